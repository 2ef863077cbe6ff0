#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <sqlite3.h>

// Thin owners of an SQLite connection and a prepared statement. Every failure throws
// DatabaseError with SQLite's message. Neither is thread-safe: each connection belongs to one
// thread at a time.

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, QByteArrayView sql, bool persistent = false);
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    // Indexes start at 1, as in SQLite.
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString &text); // copied
    void bindNull(int index);
    // The bytes are not copied: they must stay alive and unchanged until step() has run.
    void bindUtf8(int index, QByteArrayView utf8);
    template <typename T> void bind(int index, const std::optional<T> &value) {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }

    // True while a row is available; false when the statement has run to the end. On failure the
    // statement is reset before DatabaseError is thrown.
    bool step();
    void reset();

    qint64 columnInt64(int column) const;
    QByteArrayView columnUtf8(int column) const; // valid until the next step() or reset()
    QString columnText(int column) const;
    int columnIndex(const char *name) const; // -1 when there is no such column

    sqlite3_stmt *handle() const { return m_statement; }

private:
    [[noreturn]] void fail() const;

    sqlite3_stmt *m_statement = nullptr;
};

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    // Opens (flags as sqlite3_open_v2); throws DatabaseError and keeps no handle on failure.
    SqliteDatabase(const QString &path, int flags);
    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;
    ~SqliteDatabase();

    // Runs one or more statements that return no rows the caller needs.
    void exec(const char *sql);
    SqliteStatement prepare(QByteArrayView sql, bool persistent = false);

    sqlite3 *handle() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }

private:
    sqlite3 *m_db = nullptr;
};

// Rolls back unless commit() was reached, so a failed batch leaves nothing half-written.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit();

private:
    SqliteDatabase &m_db;
    bool m_open = true;
};
