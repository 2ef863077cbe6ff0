/*
 * Wraps the SQLite C API so that destructors release the handles and errors from opening,
 * preparing, binding, stepping and exec() arrive as DatabaseError. A connection is opened first;
 * statements are prepared on it, bound, stepped until step() returns false, and reset for another
 * run. A transaction object borrows a connection and must not outlive it. Error codes are cut to
 * their low byte, which is SQLite's primary code.
 */
#include "sqlite_wrapper.h"

#include "core/errors/errors.h"

#include <utility>

namespace {

[[noreturn]] void throwError(sqlite3 *db, int code) {
    // Without a connection there is no stored message, so the text comes from the code alone. The
    // mask keeps the primary code: extended 2067 (unique constraint) is 8 * 256 + 19 and becomes
    // 19 (constraint).
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw DatabaseError(QString::fromUtf8(message),
                        db ? (sqlite3_extended_errcode(db) & 0xff) : (code & 0xff));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, QByteArrayView sql, bool persistent) {
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DatabaseError(
            QStringLiteral("%1 in \"%2\"")
                .arg(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromUtf8(sql.data(), sql.size())),
            rc & 0xff);
    }
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail() const {
    throwError(sqlite3_db_handle(m_statement), SQLITE_ERROR);
}

void SqliteStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, double value) {
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, const QString &text) {
    if (sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail();
}

void SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindUtf8(int index, QByteArrayView utf8) {
    // An empty view may have no data pointer; SQLite reads a null pointer as SQL NULL.
    const char *data = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text(m_statement, index, data, int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // A statement that failed must be reset before it can be bound again: kept statements are
    // reused for the next save, which would otherwise fail with "bad parameter or other API misuse".
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    sqlite3_reset(m_statement);
    throw DatabaseError(message, rc & 0xff);
}

void SqliteStatement::reset() {
    // Bindings survive a reset, so a parameter that is not bound again keeps its last value in the
    // next run.
    sqlite3_reset(m_statement);
}

qint64 SqliteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

QByteArrayView SqliteStatement::columnUtf8(int column) const {
    // The text is fetched before its length: the first call may convert the value to UTF-8, and
    // the second then counts the converted bytes. SQL NULL gives an empty view.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QString SqliteStatement::columnText(int column) const {
    const QByteArrayView text = columnUtf8(column);
    return QString::fromUtf8(text.data(), text.size());
}

int SqliteStatement::columnIndex(const char *name) const {
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        if (qstrcmp(sqlite3_column_name(m_statement, i), name) == 0)
            return i;
    }
    return -1;
}

SqliteDatabase::SqliteDatabase(const QString &path, int flags) {
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        // SQLite usually hands back a handle even when opening fails, and it must be closed. The
        // message is copied first because it belongs to that handle.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(message, rc & 0xff);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept {
    if (this != &other) {
        // The v2 close puts off the real closing while statements are still unfinalised, so a
        // SqliteStatement may be destroyed after its database.
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const char *sql) {
    char *error = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        // SQLite allocated this text, so it is freed here, after the copy and before the throw.
        sqlite3_free(error);
        throw DatabaseError(QStringLiteral("%1 in \"%2\"").arg(message, QString::fromUtf8(sql)), rc & 0xff);
    }
}

SqliteStatement SqliteDatabase::prepare(QByteArrayView sql, bool persistent) {
    return SqliteStatement(m_db, sql, persistent);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase &db)
    : m_db(db) {
    // If BEGIN fails, as it does inside an open transaction, the constructor throws and this
    // object's destructor never runs, so the outer transaction is not rolled back.
    m_db.exec("BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    // Calls SQLite directly and ignores the result, since exec() could throw out of a destructor.
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    m_db.exec("COMMIT");
    // Cleared only after COMMIT has succeeded; if it throws, for example on a busy database, the
    // destructor still rolls back.
    m_open = false;
}
