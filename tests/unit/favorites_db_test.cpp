/*
 * Exercises FavoritesDb on real SQLite files in a temporary folder: adding, removing, order,
 * separate accounts and files that cannot be opened. Qt Test calls init() before each test and
 * each data row, which gives every run a file of its own. Calling reopen() then puts a new object
 * on the same file, which tells what was stored from what was merely held in memory. One test goes
 * round the class and reads the table through SQLite, to pin the stored form.
 */
#include "data/local/favorites_db.h"

#include "core/errors/errors.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns each favorite into one line, "type id name icon", with "-" for a null icon, so that a
// failed comparison can be read at a glance.
QStringList describe(const QVariantList &favorites) {
    QStringList out;
    for (const QVariant &favorite : favorites) {
        const QVariantMap map = favorite.toMap();
        // Given several strings at once, arg() substitutes them in one pass, so a title that
        // contains "%4" is not filled in again.
        out.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(map.value("type").toString(),
                            QString::number(map.value("stream_id").toLongLong()),
                            map.value("name").toString(),
                            map.value("icon").isNull() ? QStringLiteral("-") : map.value("icon").toString()));
    }
    return out;
}

} // namespace

class FavoritesDbTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<FavoritesDb> m_db;

    void reopen() {
        // The new object is constructed before the assignment destroys the old one, but init()
        // runs only afterwards, when the old one is gone. An account chosen with setScope has to
        // be set again.
        m_db = std::make_unique<FavoritesDb>(m_file);
        m_db->init();
    }

private slots:
    void init() {
        static int n = 0;
        m_file = m_dir.filePath(QStringLiteral("favorites_%1.db").arg(++n));
        reopen();
    }

    void addingTwiceKeepsTheLatest() {
        QSignalSpy changed(m_db.get(), &FavoritesDb::changed);
        m_db->addFavorite("movie", 5, "Old title", QStringLiteral("old.png"));
        // The second add replaces the whole entry: the old icon is gone, not kept for want of a
        // new one.
        m_db->addFavorite("movie", 5, "New title", std::nullopt);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(describe(m_db->getFavorites("movie")), QStringList{"movie 5 New title -"});
        reopen();
        QCOMPARE(describe(m_db->getFavorites("movie")), QStringList{"movie 5 New title -"});
    }

    void sameIdDifferentTypes() {
        m_db->addFavorite("live", 7, "Channel", QStringLiteral("logo.png"));
        m_db->addFavorite("movie", 7, "Movie", QStringLiteral("poster.jpg"));
        QVERIFY(m_db->isFavorite("live", 7));
        QVERIFY(m_db->isFavorite("movie", 7));
        QVERIFY(!m_db->isFavorite("series", 7));
        QCOMPARE(describe(m_db->getFavorites("live")), QStringList{"live 7 Channel logo.png"});
        QCOMPARE(describe(m_db->getFavorites("movie")), QStringList{"movie 7 Movie poster.jpg"});
    }

    void keyOrder_data() {
        QTest::addColumn<QList<qint64>>("added");
        QTest::addColumn<QList<qint64>>("listed");
        // The keys are compared as text, where "movie_10" comes before "movie_100" and that before
        // "movie_9". The ids are added in another order, so order of insertion cannot pass for it.
        QTest::newRow("compared as text") << QList<qint64>{9, 100, 10} << QList<qint64>{10, 100, 9};
        // "-" has a lower character code than "1".
        QTest::newRow("negative ids") << QList<qint64>{1, -1} << QList<qint64>{-1, 1};
    }

    void keyOrder() {
        QFETCH(QList<qint64>, added);
        QFETCH(QList<qint64>, listed);
        for (qint64 id : added)
            m_db->addFavorite("movie", id, QString::number(id), std::nullopt);
        // An entry of another type in the same file, which must not turn up among the movies.
        m_db->addFavorite("series", 1, "other type", std::nullopt);
        for (int pass = 0; pass < 2; ++pass) { // in memory, then read back from the file
            QList<qint64> ids;
            for (const QVariant &favorite : m_db->getFavorites("movie"))
                ids.append(favorite.toMap().value("stream_id").toLongLong());
            QCOMPARE(ids, listed);
            reopen();
        }
    }

    // Two playlists whose ids name other titles: each sees its own favorites, through switches
    // away and back and a restart; what an older run kept goes to the first account set.
    void favoritesBelongToTheirAccount() {
        m_db->addFavorite("movie", 7, "Older run", std::nullopt);
        // The first account set takes over what was added while none was; the second, below, finds
        // nothing.
        m_db->setScope("aaaa");
        QCOMPARE(describe(m_db->getFavorites("movie")), QStringList{"movie 7 Older run -"});
        m_db->setScope("bbbb");
        QVERIFY(!m_db->isFavorite("movie", 7));
        QVERIFY(m_db->getFavorites("movie").isEmpty());
        m_db->addFavorite("movie", 7, "Other film", std::nullopt);
        m_db->addFavorite("movie", 8, "Second's", std::nullopt);
        m_db->setScope("aaaa");
        // The second account stored the same type and id under another name, and this entry must
        // not have been overwritten by it.
        QCOMPARE(describe(m_db->getFavorites("movie")), QStringList{"movie 7 Older run -"});
        m_db->removeFavorite("movie", 7);
        reopen();
        // After the restart the second account is set first. It must get back its own two entries
        // and nothing else.
        m_db->setScope("bbbb");
        QCOMPARE(describe(m_db->getFavorites("movie")),
                 (QStringList{"movie 7 Other film -", "movie 8 Second's -"}));
        m_db->setScope("aaaa");
        // The removal holds across the restart: the adopted entry is not handed out a second time.
        QVERIFY(m_db->getFavorites("movie").isEmpty());
    }

    void storedValue() {
        m_db->addFavorite("series", 12, QString::fromUtf8("Caf\u00e9 \"Noir\""), QStringLiteral("c.jpg"));
        // Destroys the object first, so that the file is read without its connection still in use.
        m_db.reset();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(m_file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM box", -1, &statement, nullptr);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                 QByteArray("series_12"));
        // Compared as text, so the order of the fields and the lack of spaces are part of the
        // stored form. The accented letter is kept as UTF-8, and only the quotes are escaped.
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))),
                 QString::fromUtf8("{\"type\":\"series\",\"stream_id\":12,\"name\":\"Caf\u00e9 "
                                   "\\\"Noir\\\"\",\"icon\":\"c.jpg\"}"));
        // Must come before the close: sqlite3_close refuses with SQLITE_BUSY while a statement is
        // still open.
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    void removing() {
        m_db->addFavorite("live", 1, "One", std::nullopt);
        QSignalSpy changed(m_db.get(), &FavoritesDb::changed);
        // Each of these two calls matches the stored entry in only one half of its key, first the
        // type and then the id. Neither may remove it or announce a change.
        m_db->removeFavorite("live", 2);
        m_db->removeFavorite("movie", 1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(m_db->isFavorite("live", 1));
        m_db->removeFavorite("live", 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_db->isFavorite("live", 1));
        reopen();
        QVERIFY(m_db->getFavorites("live").isEmpty());
    }

    void unopenableFile_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a directory") << m_dir.path();
        // SQLite creates a missing file but not the folders above it.
        QTest::newRow("missing folder") << m_dir.filePath("no/such/folder/favorites.db");
    }

    void unopenableFile() {
        QFETCH(QString, path);
        FavoritesDb db(path);
        // The object is constructed outside the check, so the error has to come from init() and
        // not from the constructor.
        QVERIFY_THROWS_EXCEPTION(AppError, db.init());
    }

    void notADatabase() {
        const QString path = m_dir.filePath("garbage.db");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // SQLite opens such a file without complaint and notices the wrong header only when it
        // first reads it, so init() has to get that far to fail.
        file.write(QByteArray(4096, 'x'));
        file.close();
        FavoritesDb db(path);
        QVERIFY_THROWS_EXCEPTION(AppError, db.init());
    }
};

QTEST_GUILESS_MAIN(FavoritesDbTest)
#include "favorites_db_test.moc"
