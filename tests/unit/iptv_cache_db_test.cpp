/*
 * Exercises IptvCacheDb against real SQLite files: saving, paging, counting, searching, ownership,
 * damage and running without a file. Each test gets its own database file and cache object, acts
 * through the cache's coroutines (awaited by awaitTask), and checks the outcome either through the
 * cache or through a second SQLite connection that sees only what was committed. A process-wide
 * log, filled by hooks attached when a connection opens, shows how the work was split into
 * transactions and which SQL ran. Many tests ask the same question twice with waitForCheckpoint in
 * between, so that the answer comes first from SQLite and then from the index built in the
 * background, and both must agree.
 */
#include "data/local/iptv_cache_db.h"

#include "core/errors/errors.h"
#include "core/utils/task_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <mutex>
#include <sqlite3.h>

// Lets plain test functions run a coroutine to its end and get its result. The task is taken by
// value and QCoro tasks can only be moved, so a task kept in a variable is passed with std::move.
// Tests that expect an error wrap this call, so an exception from the task has to come out here.
template <typename T> T awaitTask(QCoro::Task<T> task) {
    return TaskWait::waitFor(std::move(task), 60000);
}

namespace {

// Records, per committed write transaction of the watched file, how many rows it changed.
// Installed as an SQLite auto-extension, so it sees the cache's own connection.
struct CommitLog {
    // Guards all the fields below; the SQLite callbacks and the test bodies both take it before
    // touching them.
    std::mutex mutex;
    // Compared with the path SQLite reports when a connection opens, so it has to be set before
    // the cache is created.
    std::string watchedFile;
    // The row-change total of each connection at its previous commit. SQLite's counter only grows,
    // so a transaction's own share is the difference from this value.
    std::map<sqlite3 *, int> lastTotal;
    std::vector<int> changes;
    std::vector<std::string> statements; // as they start running
};
CommitLog commitLog;

// Runs just before a commit takes effect. With a previous total of 100 and a present one of 4701,
// it logs 4601. Returning anything but 0 would make SQLite roll the transaction back.
int onCommit(void *arg) {
    auto *db = static_cast<sqlite3 *>(arg);
    std::lock_guard lock(commitLog.mutex);
    const int total = sqlite3_total_changes(db);
    // A connection not yet in the map starts from 0, because operator[] inserts a zero.
    commitLog.changes.push_back(total - commitLog.lastTotal[db]);
    commitLog.lastTotal[db] = total;
    return 0;
}

// For the statement trace event the last argument is the SQL text. It is copied, since the pointer
// belongs to SQLite.
int onStatement(unsigned, void *, void *, void *sql) {
    std::lock_guard lock(commitLog.mutex);
    commitLog.statements.emplace_back(static_cast<const char *>(sql));
    return 0;
}

// SQLite calls this for each connection opened in the process, so the helpers' own connections to
// the watched file are logged too, not just the cache's. The connection is passed on as the hook's
// argument because onCommit needs it to read the change counter.
int installCommitHook(sqlite3 *db, const char **, const sqlite3_api_routines *) {
    std::lock_guard lock(commitLog.mutex);
    const char *file = sqlite3_db_filename(db, "main");
    // An in-memory database may report an empty name, which would equal a watchedFile that has not
    // been set yet; hence the check for empty.
    if (file && !commitLog.watchedFile.empty() && commitLog.watchedFile == file) {
        sqlite3_commit_hook(db, onCommit, db);
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    }
    // Any other result would make the sqlite3_open call in progress fail, also for files that are
    // not watched.
    return SQLITE_OK;
}

// Whether a statement containing `text` ran since the log was last cleared.
bool ran(const std::string &text) {
    // The search is a plain, case-sensitive substring match, so the text has to be spelled as in
    // the SQL that is run.
    std::lock_guard lock(commitLog.mutex);
    return std::any_of(commitLog.statements.begin(), commitLog.statements.end(),
                       [&text](const std::string &sql) { return sql.find(text) != std::string::npos; });
}

// An empty category leaves categoryId unset, and an empty name becomes "Movie 7" for id 7, so
// neither an empty category string nor an empty name can be made with this helper.
VodItemModel movie(qint64 id, const QString &category = {}, const QString &name = {},
                   std::optional<QString> added = {}, std::optional<double> rating = {}) {
    VodItemModel m;
    m.streamId = id;
    m.num = id;
    m.name = name.isEmpty() ? QStringLiteral("Movie %1").arg(id) : name;
    if (!category.isEmpty())
        m.categoryId = category;
    m.added = added;
    m.rating = rating;
    return m;
}

// Unlike movie(), this sets the category even when it is empty.
LiveChannelModel channel(qint64 id, const QString &category, const QString &name = {}) {
    LiveChannelModel c;
    c.streamId = id;
    c.categoryId = category;
    c.name = name.isEmpty() ? QStringLiteral("Channel %1").arg(id) : name;
    return c;
}

SeriesModel series(qint64 id, const QString &category, const QString &name,
                   std::optional<QString> lastModified, std::optional<double> rating) {
    SeriesModel s;
    s.seriesId = id;
    s.categoryId = category;
    s.name = name;
    s.lastModified = lastModified;
    s.rating = rating;
    return s;
}

// Keeps the order of the records, so one comparison checks both which rows came back and how they
// were sorted.
template <typename Record> QList<qint64> idsOf(const QList<Record> &records) {
    QList<qint64> ids;
    for (const Record &record : records) {
        // Has to be a compile-time choice: SeriesModel names its id differently, and the branch
        // not taken must not be compiled for the other type.
        if constexpr (std::is_same_v<Record, SeriesModel>)
            ids.append(record.seriesId);
        else
            ids.append(record.streamId);
    }
    return ids;
}

// The movies of the paging and counting tables.
QList<VodItemModel> catalogue() {
    // Listed out of id order so that table order has to come from the database. The gaps are
    // deliberate: movie 3 has no category, movie 4 no rating and movie 5 no added date. The
    // lower-case "alpha" sorts after "Zulu" when names are compared by bytes.
    return {movie(6, "1", "Zulu", "1600000006", 5.5), movie(2, "2", "alpha", "1600000009", 9.0),
            movie(4, "3", "Mike", "1600000001", {}),  movie(1, "1", "Bravo", "1600000004", 7.0),
            movie(5, "4", "Echo", {}, 3.0),           movie(3, {}, "Delta", "1600000002", 8.0)};
}

} // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls init and cleanup around every row. Rows therefore never share a database file.
class IptvCacheDbTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the current test's database; the helpers open their own connections to it.
    QString m_file;
    // Declared after m_dir, so it is destroyed, and the file closed, before the temporary
    // directory is removed.
    std::unique_ptr<IptvCacheDb> m_db;

    // Changes the file behind the cache's back over a separate connection, whether the cache is
    // open or closed. A failed check here returns from this helper only: the test is marked as
    // failed, but its body goes on.
    void runSql(const char *sql) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(m_file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000); // the cache keeps its indexes in the file in the background
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // Copied before the buffer is freed, and checked only after the connection is closed, so a
        // failing statement leaves nothing open.
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));
    }

    void reopen() {
        // The old cache has to be closed first. Assigning the new object alone would open the file
        // a second time before the first connection was gone.
        m_db.reset();
        m_db = std::make_unique<IptvCacheDb>(m_file);
        awaitTask(m_db->init());
        QVERIFY(m_db->hasDatabase());
    }

    // Returns each row as its columns joined by "|", read over a separate connection, so
    // uncommitted changes do not show. SQL NULL becomes the word NULL while an empty string stays
    // empty: "8|3|Movie 8|NULL|NULL" against "7||...".
    QStringList sqlRows(const char *sql) {
        sqlite3 *db = nullptr;
        sqlite3_open(m_file.toUtf8().constData(), &db);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        QStringList rows;
        // If the SQL could not be prepared, the statement is null and the result is an empty list,
        // which shows up as a mismatch in the caller's comparison.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // The pointer is good only until the next step or conversion of the column, so the
                // text is copied at once.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                columns.append(text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            rows.append(columns.join(u'|'));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

private slots:
    // Runs once, before any connection is opened: an auto-extension is applied while a connection
    // opens and does not reach those already open.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(installCommitHook));
    }

    void init() {
        // Numbers the files across all tests and data rows, so none starts on a file left by an
        // earlier one.
        static int n = 0;
        m_file = m_dir.filePath(QStringLiteral("iptv_cache_%1.db").arg(++n));
        {
            // Done before the cache is created, because installCommitHook compares the path at
            // opening time. The block ends before that, since the hook takes the same mutex and
            // would wait forever if it were still held here.
            std::lock_guard lock(commitLog.mutex);
            commitLog.watchedFile = m_file.toStdString();
            commitLog.changes.clear();
        }
        m_db = std::make_unique<IptvCacheDb>(m_file);
        awaitTask(m_db->init());
        QVERIFY(m_db->hasDatabase());
    }

    // Closes the file before the next init replaces the log's watched path.
    void cleanup() { m_db.reset(); }

    void schema_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns"); // PRAGMA table_info: name|type|notnull|default|pk
        // The last number is the column's place in the primary key, so id and type form the key
        // together. The same category id can thus be stored once per type.
        QTest::newRow("categories") << "categories"
                                    << QStringList{"id|TEXT|1|NULL|1", "type|TEXT|1|NULL|2",
                                                   "data|TEXT|1|NULL|0"};
        QTest::newRow("live_channels")
            << "live_channels"
            << QStringList{"stream_id|INTEGER|0|NULL|1", "category_id|TEXT|0|NULL|0", "name|TEXT|1|''|0",
                           "data|TEXT|1|NULL|0"};
        QTest::newRow("vod_items") << "vod_items"
                                   << QStringList{"stream_id|INTEGER|0|NULL|1", "category_id|TEXT|0|NULL|0",
                                                  "name|TEXT|1|''|0",           "added|TEXT|0|NULL|0",
                                                  "rating|REAL|0|NULL|0",       "data|TEXT|1|NULL|0"};
        QTest::newRow("series_items")
            << "series_items"
            << QStringList{"series_id|INTEGER|0|NULL|1",  "category_id|TEXT|0|NULL|0", "name|TEXT|1|''|0",
                           "last_modified|TEXT|0|NULL|0", "rating|REAL|0|NULL|0",      "data|TEXT|1|NULL|0"};
    }

    void schema() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // notnull is quoted because it is also an SQLite keyword. The columns are selected in the
        // order in which the expected strings are written.
        const QByteArray sql =
            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + table.toUtf8() + "')";
        QCOMPARE(sqlRows(sql.constData()), columns);
        // WAL mode is recorded in the file itself, so a fresh connection reports it too.
        QCOMPARE(sqlRows("PRAGMA journal_mode"), QStringList{"wal"});
        // Pages, counts and searches come from the in-memory indexes: the table has none of its own.
        const QByteArray indexes =
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
            "AND tbl_name = '" +
            table.toUtf8() + "'";
        // Indexes that SQLite makes by itself, such as the one behind the two-column key of
        // categories, have no SQL text and are left out of the count.
        QCOMPARE(sqlRows(indexes.constData()), QStringList{"0"});
    }

    void storedColumnsAndRoundTrip() {
        VodItemModel withoutCategory =
            movie(7, {}, QString::fromUtf8("Am\u00e9lie \"1\""), "1600000000", 7.25);
        withoutCategory.containerExtension = QStringLiteral("mkv");
        // One movie with nearly everything set and one with almost nothing, so both the values and
        // the NULLs of the columns are covered.
        awaitTask(m_db->saveVodItems({withoutCategory, movie(8, "3")}));
        QCOMPARE(sqlRows("SELECT stream_id, category_id, name, added, rating FROM vod_items"),
                 (QStringList{QString::fromUtf8("7||Am\u00e9lie \"1\"|1600000000|7.25"),
                              "8|3|Movie 8|NULL|NULL"}));
        // The data column holds the whole model as JSON; the other columns repeat the fields used
        // for filtering and sorting.
        const QStringList data = sqlRows("SELECT data FROM vod_items WHERE stream_id = 7");
        QCOMPARE(data.size(), 1);
        QCOMPARE(data[0].toUtf8(), withoutCategory.toJsonText());
        // The same missing category is an empty string in its column but a null in the JSON.
        // isNull is false for an absent key, so the key has to be present.
        QVERIFY(QJsonDocument::fromJson(data[0].toUtf8()).object().value("category_id").isNull());
        // containerExtension has no column of its own, so equality here shows that models are read
        // back from the JSON.
        QCOMPARE(awaitTask(m_db->getVodItems()), (QList<VodItemModel>{withoutCategory, movie(8, "3")}));

        SeriesModel show = series(9, "5", "Dark", "1699999999", 8.7);
        // The empty entry has to survive the round trip and not be dropped from the list.
        show.backdropPath = QStringList{"a.jpg", ""};
        awaitTask(m_db->saveSeriesItems({show}));
        QCOMPARE(sqlRows("SELECT series_id, category_id, name, last_modified, rating FROM series_items"),
                 QStringList{"9|5|Dark|1699999999|8.7"});
        QCOMPARE(awaitTask(m_db->getSeriesItems()), QList<SeriesModel>{show});
    }

    void tableReplacedInOneTransaction() {
        // The old ids run from 10001 to 10100, so they do not overlap the new ones and each old
        // row has to be deleted, not overwritten.
        QList<VodItemModel> old;
        for (int i = 1; i <= 100; ++i)
            old.append(movie(10000 + i));
        awaitTask(m_db->saveVodItems(old));
        QList<VodItemModel> movies;
        // 7919 shares no factor with 4500, so no id repeats: i = 0 gives 1, i = 1 gives 3420, i =
        // 2 gives 2339. The rows arrive far out of id order.
        for (int i = 0; i < 4500; ++i)
            movies.append(movie((i * 7919) % 4500 + 1)); // a permutation of 1..4500
        {
            // Drops the record of the first save. The remembered totals stay, so the next entry
            // still counts only its own transaction.
            std::lock_guard lock(commitLog.mutex);
            commitLog.changes.clear();
        }
        // Readers keep being served while the save runs, and see the old table or the new one,
        // never part of either.
        QList<int> seen;
        bool saved = false;
        // Both lambdas are kept in named variables because their coroutines use the captures after
        // suspending; a temporary lambda would be gone by then.
        auto reader = [&]() -> QCoro::Task<> {
            while (!saved)
                seen.append(co_await m_db->getVodItemCount());
        };
        auto save = [&]() -> QCoro::Task<> {
            co_await m_db->saveVodItems(movies);
            saved = true;
        };
        // A QCoro task starts running when it is called, so the save is already under way when the
        // reader begins. The reader ends only once the save has set the flag.
        auto saving = save();
        awaitTask(reader());
        awaitTask(std::move(saving));

        std::vector<int> transactions;
        {
            std::lock_guard lock(commitLog.mutex);
            // Exactly one entry may be left: 100 deleted rows, 4500 inserted and 1 for the stamp
            // make 4601. A save split into chunks with their own commits would leave several.
            for (int changed : commitLog.changes) {
                if (changed > 1) // read transactions change nothing, a kept index one row
                    transactions.push_back(changed);
            }
        }
        // The DELETE, every insert and the catalogue's stamp.
        QCOMPARE(transactions, (std::vector<int>{100 + 4500 + 1}));
        // A single read would prove nothing about readers being served during the save.
        QVERIFY(seen.size() > 1);
        for (int count : seen)
            QVERIFY2(count == 100 || count == 4500, qPrintable(QString::number(count)));
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 4500);
        // The rows went in shuffled, yet a page without an order comes back by id.
        const QList<VodItemModel> page = awaitTask(m_db->getVodItemsPaginated({}, 3, 0));
        QCOMPARE(idsOf(page), (QList<qint64>{1, 2, 3}));
    }

    void failedSaveKeepsTheTableAndTheNextSaveWorks() {
        // These rows have no category, while the new list uses "7", so the count by category
        // further down can only reach 3000 if every row was replaced.
        awaitTask(m_db->saveVodItems({movie(1), movie(2), movie(3)}));
        // A row refused in the second chunk, as a full disk or a broken file would refuse it.
        runSql("CREATE TRIGGER refuse BEFORE INSERT ON vod_items WHEN NEW.stream_id = 2500 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QList<VodItemModel> movies;
        for (int i = 1; i <= 3000; ++i)
            movies.append(movie(i, "7"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_db->saveVodItems(movies)));
        // The failed save had already begun replacing the table, so finding 1,2,3 shows that the
        // deletion was rolled back together with the inserts. It is checked in the file and then
        // through the cache.
        QCOMPARE(sqlRows("SELECT group_concat(stream_id) FROM vod_items"), QStringList{"1,2,3"});
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 3);

        // The kept insert statement is usable again once the fault is gone.
        runSql("DROP TRIGGER refuse");
        awaitTask(m_db->saveVodItems(movies));
        QCOMPARE(awaitTask(m_db->getVodItemCount(QStringList{"7"})), 3000);
        // Saves to another table have to work after the failure as well.
        awaitTask(m_db->saveCategories("vod", {CategoryModel()}));
        QCOMPARE(awaitTask(m_db->getCategories("vod")).size(), 1);
    }

    // The owner is what the file says, from the first start on: a file created and left before
    // anyone claimed it (a process killed at once) names none when it is opened again.
    void ownerIsKeptInTheFile() {
        // No owner has two forms, told apart by predatesOwners: a file with an empty owner table,
        // as here, and a file without that table.
        QCOMPARE(m_db->owner(), std::nullopt);
        QVERIFY(!m_db->predatesOwners());
        awaitTask(m_db->saveVodItems({movie(1)}));
        reopen();
        QCOMPARE(m_db->owner(), std::nullopt);
        QVERIFY(!m_db->predatesOwners());

        // Clearing with an argument empties the catalogue and records the new owner in the same
        // call.
        awaitTask(m_db->clearAll(QStringLiteral("http://a\nalice")));
        QCOMPARE(m_db->owner(), QStringLiteral("http://a\nalice"));
        awaitTask(m_db->saveVodItems({movie(1)}));
        reopen();
        QCOMPARE(m_db->owner(), QStringLiteral("http://a\nalice"));
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 1);

        // A claim is not awaited: the new owner can be read at once, and the reopen below shows
        // that it also reached the file.
        m_db->claim(QStringLiteral("http://b\nbob"));
        QCOMPARE(m_db->owner(), QStringLiteral("http://b\nbob"));
        reopen();
        QCOMPARE(m_db->owner(), QStringLiteral("http://b\nbob"));
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 1); // a claim keeps the rows

        // A file of an earlier version: catalogue tables and no owner table.
        m_db.reset();
        // The table is dropped while the cache is closed, so the next start meets a file that
        // never seems to have had one.
        runSql("DROP TABLE cache_owner");
        reopen();
        QCOMPARE(m_db->owner(), std::nullopt);
        QVERIFY(m_db->predatesOwners());
    }

    void damagedFileIsSetAsideAndRebuilt_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("whole: kept") << "none";
        QTest::newRow("filled with random bytes") << "random";
        QTest::newRow("cut in half") << "half";
    }
    // A file that is no database, or shorter than it says, is renamed beside itself (never deleted)
    // and a new one made, once; a whole file is opened as it is.
    void damagedFileIsSetAsideAndRebuilt() {
        QFETCH(QString, damage);
        QList<VodItemModel> movies;
        for (int i = 1; i <= 3000; ++i)
            movies << movie(i);
        awaitTask(m_db->saveVodItems(movies));
        m_db.reset(); // closed: the log folded into the file
        QFile file(m_file);
        const qint64 size = file.size();
        // Makes sure there is a file of many pages to damage; halving it then cuts off real
        // content.
        QVERIFY(size > 64 * 1024);
        // ReadWrite keeps the content, where WriteOnly would truncate it. The untouched case
        // depends on that, since its file is opened and closed here too.
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == u"random") {
            // As long as the file, so the noise covers all of it, including the header SQLite
            // recognises a database by.
            QByteArray noise(size, Qt::Uninitialized);
            for (char &c : noise)
                c = char(QRandomGenerator::global()->bounded(256));
            file.write(noise);
        } else if (damage == u"half") {
            file.resize(size / 2);
        }
        file.close();

        reopen();
        // The pattern starts with this test's own file name, because files set aside by other rows
        // lie in the same directory.
        const QStringList aside =
            QDir(m_dir.path())
                .entryList({QFileInfo(m_file).fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        if (damage == u"none") {
            QVERIFY(!m_db->rebuiltAfterDamage());
            QCOMPARE(awaitTask(m_db->getVodItemCount()), 3000);
            QVERIFY(aside.isEmpty());
            return;
        }
        QVERIFY(m_db->rebuiltAfterDamage());
        // Nothing is rescued from the damaged file: the new one starts empty, and the save that
        // follows shows that it can be used.
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 0);
        awaitTask(m_db->saveVodItems({movie(1)}));
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 1);
        QCOMPARE(aside.size(), 1);
        // The size has to be that of the damaged file, so it was moved as it was and not replaced
        // by an empty one.
        QCOMPARE(QFileInfo(m_dir.filePath(aside.first())).size(), damage == u"half" ? size / 2 : size);
        reopen();
        QVERIFY(!m_db->rebuiltAfterDamage()); // said once
    }

    void laterDuplicateWins() {
        // Id 5 comes twice in one list. The save must not fail on the repeated key, and one row is
        // left, with the name and category of the last entry.
        awaitTask(m_db->saveVodItems({movie(5, "1", "first"), movie(3), movie(5, "2", "second")}));
        const QList<VodItemModel> movies = awaitTask(m_db->getVodItems());
        QCOMPARE(idsOf(movies), (QList<qint64>{3, 5}));
        QCOMPARE(movies[1].name, QString("second"));
        awaitTask(m_db->saveLiveChannels({channel(9, "a", "old"), channel(9, "b", "new")}));
        const QList<LiveChannelModel> channels = awaitTask(m_db->getLiveChannels());
        QCOMPARE(channels.size(), 1);
        QCOMPARE(channels[0].name, QString("new"));
    }

    void rowsBuiltInPieces() {
        // Decoding workers hand pieces over in any order; the position decides between duplicates.
        auto rows = std::make_shared<CatalogueRows>(CatalogueRows::Table::VodItems);
        // The first argument is the position of the piece's first element in the whole list. This
        // piece covers positions 2 and 3 and the next one 0 and 1, so the movie 5 at position 2
        // wins although it was added first.
        rows->add(2, QList<VodItemModel>{movie(5, "1", "later", "1600000005", 6.5), movie(1)});
        rows->add(0, QList<VodItemModel>{movie(5, "2", "earlier"), movie(9, {}, "Nine", {}, {})});
        // Duplicates still count here; they are resolved when the rows are saved, which leaves
        // three.
        QCOMPARE(rows->size(), 4);
        awaitTask(m_db->saveVodItems({movie(7)})); // replaced whole
        awaitTask(m_db->saveRows(rows));
        QCOMPARE(sqlRows("SELECT stream_id, category_id, name, added, rating FROM vod_items"),
                 (QStringList{"1||Movie 1|NULL|NULL", "5|1|later|1600000005|6.5", "9||Nine|NULL|NULL"}));
        QCOMPARE(awaitTask(m_db->getVodItems()).at(1), movie(5, "1", "later", "1600000005", 6.5));

        auto channels = std::make_shared<CatalogueRows>(CatalogueRows::Table::LiveChannels);
        channels->add(0, QList<LiveChannelModel>{channel(4, "b", "Four")});
        awaitTask(m_db->saveLiveChannels({channel(1, "a"), channel(2, "b")}));
        // With a category given, only its rows are replaced: channel 2 of "b" goes, channel 1 of
        // "a" stays.
        awaitTask(m_db->saveRows(channels, QStringLiteral("b")));
        QCOMPARE(sqlRows("SELECT stream_id, category_id, name FROM live_channels"),
                 (QStringList{"1|a|Channel 1", "4|b|Four"}));
    }

    void rowsSavedAsTheyCome() {
        awaitTask(m_db->saveVodItems({movie(1), movie(2)}));
        // Pieces of two elements, handed over out of turn; piece 1 lies below piece 0.
        auto rows = std::make_shared<CatalogueRows>(CatalogueRows::Table::VodItems, 2);
        // The save starts with no rows at hand and takes the pieces as they are added. The task is
        // kept so that it can be awaited after finish.
        auto saving = m_db->saveRowsAsAdded(rows);
        // The positions are list positions and say nothing about ids: this piece holds 20 and 21,
        // while the one at position 0 holds 30 and 31.
        rows->add(2, QList<VodItemModel>{movie(21), movie(20)});
        rows->add(0, QList<VodItemModel>{movie(31), movie(30)});
        // Pieces leave the container as they are written, so a size of 0 means they are in the
        // table. The macro keeps the event loop running while it polls.
        QTRY_COMPARE(rows->size(), 0);                   // both in the table before the end
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 2); // readers still see the old table
        // Pieces that meet earlier ones wait for the end; the later duplicate still wins.
        rows->add(4, QList<VodItemModel>{movie(21, "2", "later"), movie(40)});
        // A piece may hold no rows, for instance when its whole stretch of the list yielded none.
        rows->add(6, QList<VodItemModel>{});
        // Movie 40 stands at position 5 and again at position 9, so the one named "last" is kept.
        // Movie 35 fits between rows already written.
        rows->add(8, QList<VodItemModel>{movie(35), movie(40, "2", "last")});
        // Tells the save that no more pieces are coming; this has to happen before the task is
        // awaited.
        rows->finish();
        awaitTask(std::move(saving));
        QCOMPARE(sqlRows("SELECT stream_id, category_id, name FROM vod_items"),
                 (QStringList{"20||Movie 20", "21|2|later", "30||Movie 30", "31||Movie 31", "35||Movie 35",
                              "40|2|last"}));
    }

    void abandonedSaveKeepsTheOldTable() {
        awaitTask(m_db->saveVodItems({movie(1), movie(2)}));
        auto rows = std::make_shared<CatalogueRows>(CatalogueRows::Table::VodItems, 2);
        auto saving = m_db->saveRowsAsAdded(rows);
        rows->add(0, QList<VodItemModel>{movie(10), movie(11)});
        QTRY_COMPARE(rows->size(), 0); // in the table, not committed
        rows->add(2, QList<VodItemModel>{movie(12), movie(13)});
        rows->abandon(); // a later piece of the list turned out broken
        // An abandoned save ends without an exception, unlike one refused by the database, and its
        // open transaction is rolled back.
        awaitTask(std::move(saving));
        QCOMPARE(sqlRows("SELECT group_concat(stream_id) FROM vod_items"), QStringList{"1,2"});
        // The next save after a rollback works.
        awaitTask(m_db->saveVodItems({movie(3)}));
        QCOMPARE(sqlRows("SELECT group_concat(stream_id) FROM vod_items"), QStringList{"3"});
    }

    void savedPagesReachTheDatabaseFile() {
        // The cache's own connection never checkpoints; without the background checkpoints the
        // WAL would grow with every refresh and the database file would stay empty until exit.
        const qint64 before = QFileInfo(m_file).size();
        QList<VodItemModel> movies;
        for (int i = 1; i <= 3000; ++i)
            movies.append(movie(i, "1", QStringLiteral("A movie with a long enough name, number %1").arg(i)));
        awaitTask(m_db->saveVodItems(movies));
        // Polled because the checkpoint runs in the background. The 3000 rows have to add at least
        // 180000 bytes, which leaves room for any page size or row overhead.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_file).size() > before + 3000 * 60, 20000);
        QCOMPARE(sqlRows("SELECT COUNT(*) FROM vod_items"), QStringList{"3000"});
    }

    void saveReplacesTable() {
        awaitTask(m_db->saveVodItems({movie(1), movie(2)}));
        awaitTask(m_db->saveVodItems({movie(3)}));
        QCOMPARE(idsOf(awaitTask(m_db->getVodItems())), QList<qint64>{3});
        // An empty list is a real save and empties the table; it is not taken as having nothing to
        // do.
        awaitTask(m_db->saveVodItems({}));
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 0);
    }

    void liveCategorySave() {
        awaitTask(m_db->saveLiveChannels({channel(1, "a"), channel(2, "b"), channel(4, "a")}));
        // Replaces the two channels of "a" by one and leaves channel 2 of "b" alone.
        awaitTask(m_db->saveLiveChannels({channel(3, "a")}, QStringLiteral("a")));
        QCOMPARE(idsOf(awaitTask(m_db->getLiveChannels())), (QList<qint64>{2, 3}));
        QCOMPARE(idsOf(awaitTask(m_db->getLiveChannels(QStringLiteral("a")))), QList<qint64>{3});
        for (int pass = 0; pass < 2; ++pass) { // by SQLite, then through the built index
            QCOMPARE(idsOf(awaitTask(m_db->getLiveChannelsPaginated(QStringLiteral("b"), 10, 0))),
                     QList<qint64>{2});
            QCOMPARE(idsOf(awaitTask(m_db->getLiveChannelsPaginated(QStringLiteral("a"), 10, 0))),
                     QList<qint64>{3});
            // Without a category the page spans both: ids 2 and 3 in order, and offset 1 gives 3.
            QCOMPARE(idsOf(awaitTask(m_db->getLiveChannelsPaginated({}, 1, 1))), QList<qint64>{3});
            QCOMPARE(awaitTask(m_db->getLiveChannelCount()), 2);
            // Here the wait is for the index built in the background, so that the second pass no
            // longer depends on SQLite's sorting.
            m_db->waitForCheckpoint();
        }
    }

    void vodPages_data() {
        QTest::addColumn<std::optional<QStringList>>("categoryIds");
        QTest::addColumn<std::optional<QString>>("orderBy");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<qint64>>("ids");
        // Left unset on purpose: no filter. The rows below show that an empty list means the same.
        const std::optional<QStringList> all;
        const std::optional<QString> tableOrder;
        QTest::newRow("all, table order") << all << tableOrder << 50 << 0 << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("empty id list is all") << std::optional<QStringList>(QStringList{}) << tableOrder << 50
                                              << 0 << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("empty order is none")
            << all << std::optional<QString>(QString()) << 50 << 0 << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("limit and offset") << all << tableOrder << 2 << 3 << QList<qint64>{4, 5};
        // Offset 6 is the first position after the six rows, so the page is empty and no error is
        // raised.
        QTest::newRow("offset past the end") << all << tableOrder << 2 << 6 << QList<qint64>{};
        QTest::newRow("two categories") << std::optional<QStringList>(QStringList{"1", "3"}) << tableOrder
                                        << 50 << 0 << QList<qint64>{1, 4, 6};
        // Movie 3 has no category. It is stored with an empty string, so asking for "" finds it.
        QTest::newRow("no category is the empty id")
            << std::optional<QStringList>(QStringList{""}) << tableOrder << 50 << 0 << QList<qint64>{3};
        // The added dates end in 9, 6, 4, 2 and 1 for movies 2, 6, 1, 3 and 4. Movie 5 has none
        // and comes last.
        QTest::newRow("newest first")
            << all << std::optional<QString>("added DESC") << 50 << 0 << QList<qint64>{2, 6, 1, 3, 4, 5};
        QTest::newRow("newest first, a later page")
            << all << std::optional<QString>("added DESC") << 2 << 2 << QList<qint64>{1, 3};
        // Bravo, Delta, Echo, Mike, Zulu, then alpha, because lower-case letters have higher byte
        // values.
        QTest::newRow("by name") << all << std::optional<QString>("name ASC") << 50 << 0
                                 << QList<qint64>{1, 3, 5, 4, 6, 2};
        // The three categories hold movies 1 (7.0), 6 (5.5), 5 (3.0) and 4 (no rating). The limit
        // applies after sorting, so 1 and 6 are left.
        QTest::newRow("best rated, in a category")
            << std::optional<QStringList>(QStringList{"1", "3", "4"}) << std::optional<QString>("rating DESC")
            << 2 << 0 << QList<qint64>{1, 6};
    }

    void vodPages() {
        QFETCH(std::optional<QStringList>, categoryIds);
        QFETCH(std::optional<QString>, orderBy);
        QFETCH(int, limit);
        QFETCH(int, offset);
        QFETCH(QList<qint64>, ids);
        awaitTask(m_db->saveVodItems(catalogue()));
        // Sorted by SQLite while the table's order index builds, then read from the index.
        QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated(categoryIds, limit, offset, orderBy))), ids);
        m_db->waitForCheckpoint();
        QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated(categoryIds, limit, offset, orderBy))), ids);
    }

    void ordersFromTheIndexFollowSaves() {
        // Ties go by id in every order, from SQLite and from the index alike.
        const QList<VodItemModel> ties = {movie(9, "1", "Same", "1600000001", 7.0),
                                          movie(3, "2", "Same", "1600000001", 7.0),
                                          movie(5, "1", "Same", "1600000001", 7.0)};
        // All three sort keys are equal, so the full order is 3, 5, 9 and the page of two from
        // offset 1 is 5, 9. The rows are saved in a different order to show that insertion order
        // does not decide.
        awaitTask(m_db->saveVodItems(ties));
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString order : {"added DESC", "name ASC", "rating DESC"})
                QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated({}, 2, 1, order))),
                         (QList<qint64>{5, 9}));
            m_db->waitForCheckpoint();
        }
        // Names by their bytes: a prefix first, upper case before lower, then letters beyond ASCII.
        awaitTask(m_db->saveVodItems({movie(1, "1", QString::fromUtf8("\u00c4")), movie(2, "1", "a"),
                                      movie(3, "1", "Ab"), movie(4, "1", "A")}));
        for (int pass = 0; pass < 2; ++pass) {
            // The bytes are 41 for "A", 41 62 for "Ab", 61 for "a" and C3 84 for the umlaut, which
            // gives 4, 3, 2, 1.
            QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated({}, 10, 0, QStringLiteral("name ASC")))),
                     (QList<qint64>{4, 3, 2, 1}));
            m_db->waitForCheckpoint();
        }
        // A save or a clear makes the built index stale at once.
        awaitTask(m_db->saveVodItems(catalogue()));
        QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated({}, 3, 0, QStringLiteral("name ASC")))),
                 (QList<qint64>{1, 3, 5}));
        // The previous table had four movies in category "1", so a stale index would answer 4.
        QCOMPARE(awaitTask(m_db->getVodItemCount(QStringList{"1"})), 2);
        m_db->waitForCheckpoint();
        awaitTask(m_db->clearAll());
        QVERIFY(awaitTask(m_db->getVodItemsPaginated({}, 3, 0, QStringLiteral("name ASC"))).isEmpty());
        QCOMPARE(awaitTask(m_db->getVodItemCount(QStringList{"1"})), 0);
    }

    // The indexes are kept in the file: the next run reads a deep page or a search from them instead
    // of sorting or scanning the table, unless the catalogue changed since or the kept bytes are bad.
    void indexesKeptForTheNextRun_data() {
        QTest::addColumn<QByteArray>("change"); // SQL run on the file between the two runs
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("kept") << QByteArray() << true;
        // Keeps the row and its stamp but cuts the content short, so the stamp alone must not be
        // enough to accept an index.
        QTest::newRow("truncated") << QByteArray("UPDATE saved_indexes SET data = substr(data, 1, 60)")
                                   << false;
        QTest::newRow("not an index") << QByteArray("UPDATE saved_indexes SET data = zeroblob(200)") << false;
        // The last row position of the last order, and the last name's end, made to point outside.
        QTest::newRow("position out of range")
            << QByteArray("UPDATE saved_indexes SET data = substr(data, 1, length(data) - 4) || x'ffffff7f'")
            << false;
        // The index bytes stay intact; only the stamps no longer match, as after a save whose
        // index was never written.
        QTest::newRow("catalogue changed since")
            << QByteArray("UPDATE catalogue_stamp SET stamp = stamp + 1") << false;
    }

    void indexesKeptForTheNextRun() {
        QFETCH(QByteArray, change);
        QFETCH(bool, fromFile);
        awaitTask(m_db->saveVodItems(catalogue()));
        awaitTask(m_db->saveLiveChannels({channel(1, "a", "BBC One"), channel(2, "a", "Arte")}));
        // An index is built once something asks for it: the count needs the order index of the
        // movies, the search the name index of the channels. That is why exactly these two rows
        // are expected in the file.
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 6);
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels("bbc", 10, 0))), QList<qint64>{1});
        m_db->waitForCheckpoint();
        // The two saves above raised the stamp to 2. Both indexes carry that number, also the one
        // for the movies, which were saved first.
        QCOMPARE(sqlRows("SELECT name, stamp FROM saved_indexes ORDER BY name"),
                 (QStringList{"names live_channels|2", "order vod_items|2"}));

        // The cache is closed before the file is changed, so the change meets what was left for
        // the next run.
        m_db.reset();
        if (!change.isEmpty())
            runSql(change.constData());
        {
            std::lock_guard lock(commitLog.mutex);
            // Without this, the sorting and LIKE statements of the first run would be taken for
            // those of the second. The lock is released before the cache is opened, as the open
            // hook needs it.
            commitLog.statements.clear();
        }
        m_db = std::make_unique<IptvCacheDb>(m_file);
        awaitTask(m_db->init());
        // By name the order is 1, 3, 5, 4, 6, 2; skipping two and taking three gives 5, 4, 6. The
        // result has to be the same wherever it comes from.
        QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated({}, 3, 2, QStringLiteral("name ASC")))),
                 (QList<qint64>{5, 4, 6}));
        QCOMPARE(idsOf(awaitTask(
                     m_db->getVodItemsPaginated(QStringList{"1"}, 5, 0, QStringLiteral("rating DESC")))),
                 (QList<qint64>{1, 6}));
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels("bbc", 10, 0))), QList<qint64>{1});
        // The results cannot show which way was taken, so the log does: a usable kept index means
        // that SQLite neither sorted by name nor matched with LIKE.
        QCOMPARE(ran("ORDER BY name ASC"), !fromFile);
        QCOMPARE(ran("LIKE"), !fromFile);
        // What was not usable is built again and kept in its place.
        m_db->waitForCheckpoint();
        QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated({}, 3, 2, QStringLiteral("name ASC")))),
                 (QList<qint64>{5, 4, 6}));
        m_db->waitForCheckpoint();
        // Read from the file and not written as a number, because one of the changes raised it.
        const QString stamp = sqlRows("SELECT stamp FROM catalogue_stamp").value(0);
        QCOMPARE(sqlRows("SELECT name, stamp FROM saved_indexes ORDER BY name"),
                 (QStringList{"names live_channels|" + stamp, "order vod_items|" + stamp}));
    }

    void seriesPages() {
        awaitTask(m_db->saveSeriesItems({series(3, "1", "Dark", "1600000003", 8.7),
                                         series(1, "2", "Babylon", "1600000009", 7.9),
                                         series(2, "1", "Chernobyl", "1600000001", 9.4)}));
        QCOMPARE(
            idsOf(awaitTask(m_db->getSeriesItemsPaginated({}, 10, 0, QStringLiteral("last_modified DESC")))),
            (QList<qint64>{1, 3, 2}));
        // Category "1" holds series 2 (9.4) and 3 (8.7); the best rated comes first, against the
        // order of saving.
        QCOMPARE(idsOf(awaitTask(
                     m_db->getSeriesItemsPaginated(QStringList{"1"}, 10, 0, QStringLiteral("rating DESC")))),
                 (QList<qint64>{2, 3}));
        QCOMPARE(awaitTask(m_db->getSeriesItemCount(QStringList{"1"})), 2);
        QCOMPARE(awaitTask(m_db->getSeriesItemCount()), 3);
        m_db->waitForCheckpoint(); // now from the order index
        QCOMPARE(idsOf(awaitTask(
                     m_db->getSeriesItemsPaginated(QStringList{"1"}, 10, 0, QStringLiteral("rating DESC")))),
                 (QList<qint64>{2, 3}));
        QCOMPARE(awaitTask(m_db->getSeriesItemCount(QStringList{"1"})), 2);
    }

    void counts_data() {
        QTest::addColumn<std::optional<QStringList>>("categoryIds");
        QTest::addColumn<int>("count");
        QTest::newRow("absent") << std::optional<QStringList>() << 6;
        QTest::newRow("empty") << std::optional<QStringList>(QStringList{}) << 6;
        // Movies 1 and 6, movie 2 and movie 5 make four.
        QTest::newRow("three ids") << std::optional<QStringList>(QStringList{"1", "2", "4"}) << 4;
        QTest::newRow("unknown id") << std::optional<QStringList>(QStringList{"99"}) << 0;
        // A repeated id must not count its movies twice: category "1" holds two, not four.
        QTest::newRow("id twice") << std::optional<QStringList>(QStringList{"1", "1"}) << 2;
    }

    void counts() {
        QFETCH(std::optional<QStringList>, categoryIds);
        QFETCH(int, count);
        awaitTask(m_db->saveVodItems(catalogue()));
        QCOMPARE(awaitTask(m_db->getVodItemCount(categoryIds)), count);
        m_db->waitForCheckpoint(); // now from the order index
        QCOMPARE(awaitTask(m_db->getVodItemCount(categoryIds)), count);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("lower case finds upper case") << "bbc" << QList<qint64>{1, 2};
        QTest::newRow("middle of a name") << "NEWS" << QList<qint64>{2};
        // Needs a b with an s somewhere after it. "BBC News" has that; "BBC One" has no s.
        QTest::newRow("percent is a wildcard") << "b%s" << QList<qint64>{2};
        QTest::newRow("underscore is a wildcard") << "_rte" << QList<qint64>{3};
        // The quote has to reach the query as data; put into the SQL text as it is, it would end
        // the string there.
        QTest::newRow("quote is plain text") << "'" << QList<qint64>{4};
        QTest::newRow("no match") << "cnn" << QList<qint64>{};
        // Channel 5 has the same letters in upper case. Only A to Z are matched without regard to
        // case, so the accented letters differ and nothing is found.
        QTest::newRow("only ASCII ignores case") << QString::fromUtf8("\u00e9t\u00e9") << QList<qint64>{};
    }

    void search() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        awaitTask(m_db->saveLiveChannels({channel(1, "a", "BBC One"), channel(2, "a", "BBC News"),
                                          channel(3, "b", "Arte"), channel(4, "b", "Kid's TV"),
                                          channel(5, "b", QString::fromUtf8("\u00c9T\u00c9 TV"))}));
        // Found by SQLite while the table's name index builds, then through the index.
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels(query, 50, 0))), ids);
        m_db->waitForCheckpoint();
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels(query, 50, 0))), ids);
    }

    void searchMoviesAndSeries() {
        awaitTask(m_db->saveVodItems(catalogue()));
        awaitTask(
            m_db->saveSeriesItems({series(1, "1", "The Wire", {}, {}), series(2, "1", "wired", {}, {})}));
        // Delta, Mike and Echo contain an e, which gives ids 3, 4, 5. Offset 1 with limit 2 leaves
        // 4 and 5.
        QCOMPARE(idsOf(awaitTask(m_db->searchVodItems("E", 2, 1))), (QList<qint64>{4, 5}));
        QCOMPARE(idsOf(awaitTask(m_db->searchSeriesItems("WIRE", 10, 0))), (QList<qint64>{1, 2}));
    }

    // Searches read names kept in memory: each save and clear shows in the next search.
    void searchFollowsSaves() {
        awaitTask(m_db->saveLiveChannels({channel(1, "a", "BBC One"), channel(2, "b", "Arte")}));
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels("bbc", 50, 0))), (QList<qint64>{1}));
        m_db->waitForCheckpoint(); // the next save makes the built index stale
        // Replaces channel 1, so the old match has to vanish as well as the new ones appear. They
        // are given as 7, 3 and found as 3, 7.
        awaitTask(m_db->saveLiveChannels({channel(7, "a", "BBC Two"), channel(3, "a", "bbc three")},
                                         QStringLiteral("a")));
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels("bbc", 50, 0))), (QList<qint64>{3, 7}));
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels("bbc", 1, 1))), (QList<qint64>{7}));
        m_db->waitForCheckpoint();
        QCOMPARE(idsOf(awaitTask(m_db->searchLiveChannels("bbc", 1, 1))), (QList<qint64>{7}));
        awaitTask(m_db->clearAll());
        QVERIFY(awaitTask(m_db->searchLiveChannels("bbc", 50, 0)).isEmpty());
    }

    void refusedOrderBy_data() {
        QTest::addColumn<bool>("forSeries");
        QTest::addColumn<QString>("orderBy");
        // An accepted order has to equal one of the table's known strings exactly. The rows below
        // miss by a column, by case, by one blank or by belonging to the other table.
        QTest::newRow("injection") << false << "name ASC; DROP TABLE vod_items";
        QTest::newRow("other column") << false << "stream_id";
        QTest::newRow("other case") << false << "added desc";
        QTest::newRow("trailing blank") << false << "rating DESC ";
        QTest::newRow("series order on movies") << false << "last_modified DESC";
        QTest::newRow("movie order on series") << true << "added DESC";
    }

    void refusedOrderBy() {
        QFETCH(bool, forSeries);
        QFETCH(QString, orderBy);
        awaitTask(m_db->saveVodItems(catalogue()));
        if (forSeries)
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     awaitTask(m_db->getSeriesItemsPaginated({}, 10, 0, orderBy)));
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     awaitTask(m_db->getVodItemsPaginated({}, 10, 0, orderBy)));
        // All six movies are still there, so a refused order did not run any part of its text.
        QCOMPARE(awaitTask(m_db->getVodItemCount()), 6);
    }

    void categories() {
        auto category = [](const char *id, const char *name) {
            CategoryModel c;
            c.categoryId = QString::fromLatin1(id);
            c.categoryName = QString::fromLatin1(name);
            return c;
        };
        // The ids are sorted neither as numbers (3, 11, 20) nor as text (11, 20, 3), so the
        // comparison below shows that the order of the list is kept.
        awaitTask(m_db->saveCategories(
            "live", {category("20", "News"), category("3", "Kids"), category("11", "Film")}));
        // Uses id 3 again under another type; saving one type must neither collide with the other
        // nor delete it.
        awaitTask(m_db->saveCategories("vod", {category("3", "Action")}));
        QCOMPARE(
            awaitTask(m_db->getCategories("live")),
            (QList<CategoryModel>{category("20", "News"), category("3", "Kids"), category("11", "Film")}));
        awaitTask(m_db->saveCategories("live", {category("5", "Sport")}));
        QCOMPARE(awaitTask(m_db->getCategories("live")), QList<CategoryModel>{category("5", "Sport")});
        QCOMPARE(awaitTask(m_db->getCategories("vod")), QList<CategoryModel>{category("3", "Action")});
        // A type that was never saved gives an empty list and no error.
        QCOMPARE(awaitTask(m_db->getCategories("series")), QList<CategoryModel>{});
    }

    void undecodableRow_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("typeError");
        // Two kinds of failure are kept apart: text that does not parse as JSON gives a
        // FormatError, valid JSON of the wrong shape a TypeError.
        QTest::newRow("not JSON") << QByteArray("{\"num\":") << false;
        QTest::newRow("trailing text") << QByteArray("{} x") << false;
        QTest::newRow("not an object") << QByteArray("[1]") << true;
        QTest::newRow("wrong field type") << QByteArray(R"({"stream_id":"seven"})") << true;
    }

    void undecodableRow() {
        QFETCH(QByteArray, data);
        QFETCH(bool, typeError);
        awaitTask(m_db->saveVodItems({movie(1), movie(2)}));
        // The JSON is placed between single quotes in the SQL, so the test data must not contain
        // one.
        runSql(QByteArray("UPDATE vod_items SET data = '" + data + "' WHERE stream_id = 2").constData());
        if (typeError)
            QVERIFY_THROWS_EXCEPTION(TypeError, awaitTask(m_db->getVodItems()));
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(m_db->getVodItems()));
        // The statement was left reusable: a read that avoids the row still works.
        QCOMPARE(idsOf(awaitTask(m_db->getVodItemsPaginated({}, 1, 0))), QList<qint64>{1});
    }

    void clearAll() {
        CategoryModel category;
        awaitTask(m_db->saveCategories("live", {category}));
        awaitTask(m_db->saveLiveChannels({channel(1, "a")}));
        awaitTask(m_db->saveVodItems({movie(1)}));
        awaitTask(m_db->saveSeriesItems({series(1, "a", "S", {}, {})}));
        // A read issued while the clear waits behind a save comes after the clear.
        auto saving = m_db->saveCategories("vod", {category});
        auto clearing = m_db->clearAll();
        // Zero shows that the read waited for the clear. Overtaking it would have returned the
        // category just saved.
        QCOMPARE(awaitTask(m_db->getCategories("vod")).size(), 0);
        awaitTask(std::move(saving));
        awaitTask(std::move(clearing));
        // Adds up all four tables in the file, so one row left in any of them fails the check.
        QCOMPARE(sqlRows("SELECT (SELECT count(*) FROM categories) + (SELECT count(*) FROM live_channels) + "
                         "(SELECT count(*) FROM vod_items) + (SELECT count(*) FROM series_items)"),
                 QStringList{"0"});
    }

    void withoutDatabase() {
        // A directory cannot be opened as a database file.
        IptvCacheDb db(m_dir.path());
        // Has to be announced before init writes it; the test fails if the warning never comes.
        // The reason in the brackets is left open because it is SQLite's own text.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(R"(^IptvCacheDb: SQLite unavailable \(.+\), running without cache\.$)"));
        awaitTask(db.init());
        QVERIFY(!db.hasDatabase());
        // From here on the same calls are made without a file: saves and the clear finish without
        // throwing, reads give empty lists and counts give 0, so callers need no special case.
        awaitTask(db.saveCategories("live", {CategoryModel()}));
        awaitTask(db.saveLiveChannels({channel(1, "a")}));
        awaitTask(db.saveVodItems({movie(1)}));
        awaitTask(db.saveSeriesItems({series(1, "a", "S", {}, {})}));
        awaitTask(db.clearAll());
        QVERIFY(awaitTask(db.getCategories("live")).isEmpty());
        QVERIFY(awaitTask(db.getLiveChannels()).isEmpty());
        QVERIFY(awaitTask(db.getLiveChannelsPaginated({}, 10, 0)).isEmpty());
        QVERIFY(awaitTask(db.getVodItems()).isEmpty());
        QVERIFY(awaitTask(db.getVodItemsPaginated(QStringList{"1"}, 10, 0, QStringLiteral("name ASC")))
                    .isEmpty());
        QVERIFY(awaitTask(db.getSeriesItems()).isEmpty());
        QVERIFY(awaitTask(db.getSeriesItemsPaginated({}, 10, 0)).isEmpty());
        QVERIFY(awaitTask(db.searchLiveChannels("a", 10, 0)).isEmpty());
        QVERIFY(awaitTask(db.searchVodItems("a", 10, 0)).isEmpty());
        QVERIFY(awaitTask(db.searchSeriesItems("a", 10, 0)).isEmpty());
        QCOMPARE(awaitTask(db.getLiveChannelCount()), 0);
        QCOMPARE(awaitTask(db.getVodItemCount()), 0);
        QCOMPARE(awaitTask(db.getSeriesItemCount(QStringList{"1"})), 0);
    }
};

// Provides a main with an event loop but no GUI, which the awaited coroutines and the polling
// macros need. The class is declared in a source file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(IptvCacheDbTest)
#include "iptv_cache_db_test.moc"
