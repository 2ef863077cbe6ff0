#include "core/constants/api_constants.h"
#include "core/utils/stream_address.h"
#include "data/local/preferences_helper.h"
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "data/models/watch_history_item.h"
#include "presentation/playback/address_fallback.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

WatchHistoryItem item(const QString &id, const QString &type, qint64 timestamp) {
    WatchHistoryItem entry;
    entry.id = id;
    entry.title = QStringLiteral("Title ") + id;
    entry.type = type;
    entry.timestamp = timestamp;
    if (type == QLatin1String("movie"))
        entry.streamUrl = QStringLiteral("http://h/movie/u/p/%1.mp4").arg(id);
    return entry;
}

QStringList ids(const QList<WatchHistoryItem> &items) {
    QStringList list;
    for (const auto &entry : items)
        list.append(entry.type.left(1) + entry.id);
    return list;
}

} // namespace

class WatchStoresTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<PreferencesHelper> m_prefs;
    std::unique_ptr<WatchHistoryStore> m_history;
    std::unique_ptr<WatchPositionStore> m_positions;

    // (Re)opens the stores over the test's settings file.
    void open() {
        m_history.reset();
        m_positions.reset();
        m_prefs = std::make_unique<PreferencesHelper>(m_file);
        QCoro::waitFor(m_prefs->init());
        m_history = std::make_unique<WatchHistoryStore>(*m_prefs);
        m_positions = std::make_unique<WatchPositionStore>(*m_prefs);
    }

    void storeRaw(const QString &key, const QVariant &value) {
        m_prefs->settings().setValue(key, value);
        m_prefs->persist();
    }

    // Neither in the file's text, nor in what its keys decode to, in any encoding.
    void assertFileHoldsNo(const QString &secret) {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const QByteArray bytes = secret.toUtf8();
        for (const QByteArray &form :
             {bytes, QUrl::toPercentEncoding(secret), bytes.toBase64(),
              bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)})
            QVERIFY2(!text.contains(form), text.constData());
        for (const QString &key : m_prefs->settings().allKeys()) {
            const QByteArray decoded =
                QByteArray::fromBase64(key.mid(3).toLatin1(), QByteArray::Base64UrlEncoding);
            QVERIFY2(!decoded.contains(bytes), decoded.constData());
        }
    }

private slots:
    void init() {
        static int counter = 0;
        m_file = m_dir.filePath(QStringLiteral("velomar-tv-%1.ini").arg(++counter));
        open();
    }

    // Two playlists of one server: the same id is another title in each, so history and positions
    // stay with the playlist they were made in, through switches away and back; what older runs
    // kept goes to the account stored when they are first opened.
    void entriesBelongToTheirAccount() {
        const QString address = QStringLiteral("http://h/movie/demo/demo/7.mp4");
        storeRaw("watch_history_list", "[{\"id\":\"7\",\"type\":\"movie\",\"timestamp\":5}]");
        m_positions->savePosition(address, 600, 5400); // no account yet: an older run's entry
        const auto signInAs = [&](const QString &user) {
            storeRaw("server_url", "http://h");
            storeRaw("username", user);
            open();
        };
        signInAs(QStringLiteral("demo"));
        QCOMPARE(ids(m_history->getHistory()), QStringList{"m7"});
        QCOMPARE(m_positions->getPosition(address), 600);
        QVERIFY(!m_prefs->settings().contains("watch_history_list"));
        for (const QString &key : m_prefs->settings().allKeys())
            QVERIFY2(!key.startsWith("wp_") && !key.startsWith("wd_"), qPrintable(key));

        signInAs(QStringLiteral("second"));
        QVERIFY(m_history->getHistory().isEmpty());
        QCOMPARE(m_positions->getPosition(address), std::nullopt);
        m_history->addItem(item("9", "movie", 8));
        m_positions->savePosition(address, 1200, 3000);

        signInAs(QStringLiteral("demo"));
        QCOMPARE(ids(m_history->getHistory()), QStringList{"m7"});
        QCOMPARE(m_positions->getPosition(address), 600);
        QCOMPARE(m_positions->getDuration(address), 5400);
        signInAs(QStringLiteral("second"));
        QCOMPARE(ids(m_history->getHistory()), QStringList{"m9"});
        QCOMPARE(m_positions->getPosition(address), 1200);
    }

    void itemFromJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<bool>("hasPoster");
        QTest::newRow("numeric id, defaults") << QByteArray("{\"id\":42}") << "42"
                                              << ""
                                              << "movie" << qint64(0) << false;
        QTest::newRow("text id") << QByteArray("{\"id\":\"s7\",\"type\":\"series\",\"timestamp\":5}") << "s7"
                                 << ""
                                 << "series" << qint64(5) << false;
        QTest::newRow("no id, nulls")
            << QByteArray("{\"title\":\"T\",\"posterUrl\":null,\"streamUrl\":null}") << ""
            << "T"
            << "movie" << qint64(0) << false;
        QTest::newRow("poster")
            << QByteArray("{\"id\":1,\"posterUrl\":\"http://p/1.jpg\",\"timestamp\":1700000000123}") << "1"
            << ""
            << "movie" << qint64(1700000000123) << true;
    }

    void itemFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, type);
        QFETCH(qint64, timestamp);
        QFETCH(bool, hasPoster);
        const auto entry = WatchHistoryItem::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(entry.id, id);
        QCOMPARE(entry.title, title);
        QCOMPARE(entry.type, type);
        QCOMPARE(entry.timestamp, timestamp);
        QCOMPARE(entry.posterUrl.has_value(), hasPoster);
    }

    void itemTextKeepsOrderAndRoundTrips() {
        WatchHistoryItem entry = item("12", "movie", 99);
        const QByteArray expected =
            "{\"id\":\"12\",\"title\":\"Title 12\",\"posterUrl\":null,"
            "\"streamUrl\":\"http://h/movie/u/p/12.mp4\",\"type\":\"movie\",\"timestamp\":99}";
        QCOMPARE(entry.toJsonText(), expected);
        entry.posterUrl = QStringLiteral("http://p/\"q\".jpg");
        QCOMPARE(WatchHistoryItem::fromJson(QJsonDocument::fromJson(entry.toJsonText()).object()), entry);
        QCOMPARE(WatchHistoryItem::fromJson(entry.toJson()), entry);
    }

    void addSameTitleTwice() {
        m_history->addItem(item("1", "movie", 100));
        m_history->addItem(item("2", "movie", 200));
        m_history->addItem(item("1", "movie", 300));
        const auto history = m_history->getHistory();
        QCOMPARE(ids(history), (QStringList{"m1", "m2"}));
        QCOMPARE(history.first().timestamp, qint64(300));
    }

    void movieAndSeriesWithOneId() {
        m_history->addItem(item("7", "movie", 100));
        m_history->addItem(item("7", "series", 200));
        m_history->addItem(item("8", "movie", 300));
        open(); // what was written is read back from the file
        QCOMPARE(ids(m_history->getHistory()), (QStringList{"m8", "s7", "m7"}));
        QCOMPARE(ids(m_history->getMoviesList()), (QStringList{"m8", "m7"}));
        QCOMPARE(ids(m_history->getSeriesList()), (QStringList{"s7"}));
    }

    void keepsFiftyNewest() {
        for (int i = 1; i <= 51; ++i)
            m_history->addItem(item(QString::number(i), "movie", 1000 + i));
        const auto history = m_history->getHistory();
        QCOMPARE(history.size(), 50);
        QCOMPARE(history.first().id, QStringLiteral("51"));
        QCOMPARE(history.last().id, QStringLiteral("2"));
    }

    void sortsByTimestamp() {
        storeRaw("watch_history_list",
                 "[{\"id\":1,\"timestamp\":5},{\"id\":2,\"timestamp\":9},{\"id\":3,\"timestamp\":7}]");
        QCOMPARE(ids(m_history->getHistory()), (QStringList{"m2", "m3", "m1"}));
    }

    void damagedHistory_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("not JSON") << "[{";
        QTest::newRow("object") << "{\"id\":1}";
        QTest::newRow("not objects") << "[1,2]";
        QTest::newRow("numeric title") << "[{\"id\":1,\"title\":5}]";
        QTest::newRow("text timestamp") << "[{\"id\":1,\"timestamp\":\"5\"}]";
        QTest::newRow("one bad among good") << "[{\"id\":1},{\"id\":2,\"type\":[\"movie\"]}]";
    }

    void damagedHistory() {
        QFETCH(QString, value);
        storeRaw("watch_history_list", value);
        QVERIFY(m_history->getHistory().isEmpty());
        QCOMPARE(m_prefs->settings().value("watch_history_list").toString(), value);
        m_history->addItem(item("5", "series", 1));
        QCOMPARE(ids(m_history->getHistory()), QStringList{"s5"});
    }

    void positionKey_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("keyed"); // what the key encodes
        QTest::newRow("extension") << "http://h/movie/u/p/12.mp4"
                                   << "http://h/movie/u/p/12"
                                   << "http://h/movie/12";
        QTest::newRow("double extension") << "http://h/a/x.tar.gz"
                                          << "http://h/a/x.tar"
                                          << "http://h/a/x.tar";
        QTest::newRow("no extension") << "http://h.example.com/live/u/p/12"
                                      << "http://h.example.com/live/u/p/12"
                                      << "http://h.example.com/live/12";
        QTest::newRow("dot in a folder") << "http://h/a.b/c"
                                         << "http://h/a.b/c"
                                         << "http://h/a.b/c";
        QTest::newRow("no slash") << "name.ts"
                                  << "name"
                                  << "name";
        QTest::newRow("neither") << "name"
                                 << "name"
                                 << "name";
    }

    void positionKey() {
        QFETCH(QString, address);
        QFETCH(QString, normalised);
        QFETCH(QString, keyed);
        QCOMPARE(WatchPositionStore::normalizeAddress(address), normalised);
        QCOMPARE(WatchPositionStore::positionKey(address),
                 QString::fromLatin1(keyed.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    }

    void positionKeyAlphabet_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "http://h/movie/u/p/12.mkv"
                               << "aHR0cDovL2gvbW92aWUvMTI=";
        QTest::newRow("dash and fill") << ">>>?"
                                       << "Pj4-Pw==";
        QTest::newRow("underscore") << "???"
                                    << "Pz8_";
    }

    void positionKeyAlphabet() {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QCOMPARE(WatchPositionStore::positionKey(address), key);
        m_positions->savePosition(address, 60, 120);
        open();
        QCOMPARE(m_prefs->settings().value("wp_" + key).toInt(), 60);
        QCOMPARE(m_prefs->settings().value("wd_" + key).toInt(), 120);
    }

    // Every address form that carries the account, as ApiConstants builds it or as a server may
    // hand it out. The key and the history keep the stream without the user and password, the
    // extension variants still meet in one position, and the account puts them back for playing.
    void credentials_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server"); // of the account that plays it; "": not a stream form
        const QString s = QStringLiteral("http://tv.example:8080");
        const QString u = QStringLiteral("alice"), p = QStringLiteral("s3cret");
        QTest::newRow("live") << ApiConstants::liveStreamUrl({s, u, p}, "42") << s + "/live/42.m3u8" << u << p
                              << s;
        QTest::newRow("live without extension")
            << s + "/live/alice/s3cret/42" << s + "/live/42" << u << p << s;
        QTest::newRow("movie") << ApiConstants::movieStreamUrl({s, u, p}, "7", "mkv") << s + "/movie/7.mkv"
                               << u << p << s;
        QTest::newRow("episode") << ApiConstants::seriesStreamUrl({s, u, p}, "1001", "mp4")
                                 << s + "/series/1001.mp4" << u << p << s;
        QTest::newRow("timeshift") << ApiConstants::timeshiftUrl({s, u, p}, "42", "2024-05-01:20-00", 90)
                                   << s + "/timeshift/90/2024-05-01:20-00/42.ts" << u << p << s;
        QTest::newRow("server with a folder and a trailing slash")
            << ApiConstants::movieStreamUrl({"http://h/tv/", u, p}, "7", "mp4") << "http://h/tv//movie/7.mp4"
            << u << p << "http://h/tv/";
        QTest::newRow("user named like a kind")
            << ApiConstants::liveStreamUrl({s, "movie", p}, "42") << s + "/live/42.m3u8"
            << "movie" << p << s;
        QTest::newRow("password with a slash") << ApiConstants::movieStreamUrl({s, u, "ab/cd12"}, "7", "mp4")
                                               << s + "/movie/7.mp4" << u << "ab/cd12" << s;
        QTest::newRow("password with a question mark")
            << ApiConstants::seriesStreamUrl({s, u, "wh?t12"}, "1001", "mkv") << s + "/series/1001.mkv" << u
            << "wh?t12" << s;
        QTest::newRow("password with a hash and a space")
            << ApiConstants::liveStreamUrl({s, u, "x#y z12"}, "42") << s + "/live/42.m3u8" << u << "x#y z12"
            << s;
        QTest::newRow("credentials in the query")
            << s + "/play/42.ts?username=alice&password=s3cret&quality=hd" << s + "/play/42.ts?quality=hd"
            << u << p << "";
        QTest::newRow("query password with an ampersand")
            << s + "/play/42.m3u8?password=pa&ss99&username=alice" << s + "/play/42.m3u8" << u << "pa&ss99"
            << "";
        QTest::newRow("user information") << "http://alice:s3cret@tv.example/live/alice/s3cret/42.ts"
                                          << "http://tv.example/live/42.ts" << u << p << "";
    }

    void credentials() {
        QFETCH(QString, address);
        QFETCH(QString, plain);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, server);
        QCOMPARE(StreamAddress::withoutCredentials(address), plain);
        QCOMPARE(StreamAddress::withoutCredentials(plain), plain);
        if (!server.isEmpty()) {
            QCOMPARE(StreamAddress::forAccount(plain, {server, user, password}), address);
            QCOMPARE(StreamAddress::forAccount(address, {server, user, password}), address);
        }

        const QString key = WatchPositionStore::positionKey(address);
        for (const QString &variant : AddressFallback::variantsOf(address)) {
            QCOMPARE(WatchPositionStore::positionKey(variant), key);
            QCOMPARE(WatchPositionStore::positionKey(StreamAddress::withoutCredentials(variant)), key);
        }
        const QString keyed =
            QString::fromUtf8(QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding));
        QVERIFY2(!keyed.contains(user) && !keyed.contains(password), qPrintable(keyed));

        m_positions->savePosition(address, 600, 5400);
        WatchHistoryItem entry = item("7", "movie", 1);
        entry.streamUrl = address;
        m_history->addItem(entry);
        open();
        QCOMPARE(m_positions->getPosition(address), std::optional<int>(600));
        QCOMPARE(m_history->getHistory().first().streamUrl, std::optional<QString>(plain));
        QVERIFY(m_prefs->settings().allKeys().contains("wp_" + key));
        assertFileHoldsNo(password);
    }

    // Positions and history kept by older runs under addresses with credentials are gone from the
    // file once the stores open; positions under plain keys stay.
    void olderEntriesWithCredentials() {
        const QString old = QStringLiteral("http://h/movie/alice/pa&ss99/7");
        const QString oldKey = QString::fromLatin1(old.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
        storeRaw("wp_" + oldKey, 120);
        storeRaw("wd_" + oldKey, 5400);
        m_positions->savePosition("http://h/movie/alice/pa&ss99/8.mkv", 300, 0);
        storeRaw("watch_history_list", "[{\"id\":7,\"streamUrl\":\"http://h/movie/alice/pa&ss99/7.mp4\","
                                       "\"timestamp\":5},{\"id\":8,\"type\":\"series\",\"timestamp\":9}]");
        open();
        QCOMPARE(m_positions->getPosition("http://h/movie/bob/other/8.mp4"), std::optional<int>(300));
        QVERIFY(!m_positions->getPosition("http://h/movie/alice/pa&ss99/7.mp4"));
        QCOMPARE(m_history->getMoviesList().first().streamUrl,
                 std::optional<QString>("http://h/movie/7.mp4"));
        QCOMPARE(ids(m_history->getHistory()), (QStringList{"s8", "m7"}));
        assertFileHoldsNo(QStringLiteral("pa&ss99"));
    }

    void savePosition_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("storedPosition"); // -1: absent
        QTest::addColumn<int>("storedDuration"); // -1: absent
        QTest::addColumn<bool>("resumable");
        QTest::newRow("9 s") << 9 << 100 << -1 << -1 << false;
        QTest::newRow("10 s") << 10 << 100 << 10 << 100 << false;
        QTest::newRow("11 s") << 11 << 100 << 11 << 100 << true;
        QTest::newRow("no duration") << 11 << 0 << 11 << -1 << true;
    }

    void savePosition() {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(int, storedPosition);
        QFETCH(int, storedDuration);
        QFETCH(bool, resumable);
        const QString address = QStringLiteral("http://h/movie/u/p/3.mp4");
        m_positions->savePosition(address, position, duration);
        open();
        QCOMPARE(m_positions->getPosition(address).value_or(-1), storedPosition);
        QCOMPARE(m_positions->getDuration(address).value_or(-1), storedDuration);
        QCOMPARE(m_positions->hasPosition(address), resumable);
    }

    void variantsShareOnePosition() {
        m_positions->savePosition("http://h/movie/u/p/3.mp4", 300, 5400);
        m_positions->savePosition("http://h/movie/u/p/3.m3u8", 400,
                                  0); // an unknown duration keeps the known one
        QCOMPARE(m_positions->getPosition("http://h/movie/u/p/3.mkv"), std::optional<int>(400));
        QCOMPARE(m_positions->getDuration("http://h/movie/u/p/3.ts"), std::optional<int>(5400));
        QVERIFY(!m_positions->getPosition("http://h/movie/u/p/4.mp4"));
    }

    void removePosition() {
        m_positions->savePosition("http://h/movie/u/p/3.mp4", 300, 5400);
        m_positions->savePosition("http://h/movie/u/p/4.mp4", 30, 60);
        m_positions->removePosition("http://h/movie/u/p/3.mkv");
        open();
        QVERIFY(!m_positions->getPosition("http://h/movie/u/p/3.mp4"));
        QVERIFY(!m_positions->getDuration("http://h/movie/u/p/3.mp4"));
        QVERIFY(!m_positions->hasPosition("http://h/movie/u/p/3.mp4"));
        QCOMPARE(m_positions->getPosition("http://h/movie/u/p/4.mp4"), std::optional<int>(30));
    }

    // Another writer of the file (another process) is seen after reload.
    void reloadSeesOtherWriters() {
        const QString address = QStringLiteral("http://h/movie/u/p/9.mp4");
        m_positions->savePosition(address, 20, 0);
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
        const QString key = WatchPositionStore::positionKey(address).replace("=", "%3D");
        file.write(QStringLiteral("wd_%1=777\n").arg(key).toUtf8());
        file.close();
        m_positions->reload();
        QCOMPARE(m_positions->getDuration(address), std::optional<int>(777));
        QCOMPARE(m_positions->getPosition(address), std::optional<int>(20));
    }
};

QTEST_GUILESS_MAIN(WatchStoresTest)
#include "watch_stores_test.moc"
