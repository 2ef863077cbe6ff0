/*
 * Checks the addresses ApiConstants builds for the player_api.php calls and for live, movie,
 * series and timeshift streams. Each row calls its function while the table is being filled and
 * stores the result beside the expected text, so the test slot only compares two strings. The
 * shared user name and password hold characters that need percent-encoding, so a function that
 * joins them raw fails its row.
 */
#include "core/constants/api_constants.h"

#include <QTest>

using namespace ApiConstants;

class ApiConstantsTest : public QObject {
    Q_OBJECT
private slots:
    void addresses_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // These must come out as u%20s and p%26w. A raw & would end the password early and start
        // another member named w.
        const QString s = QStringLiteral("http://h:8080"), u = QStringLiteral("u s"),
                      p = QStringLiteral("p&w");
        QTest::newRow("series list")
            << actionUrl({s, u, p}, QStringLiteral("get_series"))
            << "http://h:8080/player_api.php?username=u%20s&password=p%26w&action=get_series";
        QTest::newRow("auth") << authUrl({s, u, p})
                              << "http://h:8080/player_api.php?username=u%20s&password=p%26w";
        QTest::newRow("category") << categoryActionUrl({s, u, p}, QStringLiteral("7"))
                                  << "http://h:8080/player_api.php?username=u%20s&password=p%26w"
                                     "&action=get_live_streams&category_id=7";
        // The caller gives only the stream id; the function adds limit=2 itself. The full guide
        // below uses another action and has no limit.
        QTest::newRow("short epg") << epgUrl({s, u, p}, QStringLiteral("42"))
                                   << "http://h:8080/player_api.php?username=u%20s&password=p%26w"
                                      "&action=get_short_epg&stream_id=42&limit=2";
        QTest::newRow("full epg") << fullEpgUrl({s, u, p}, QStringLiteral("42"))
                                  << "http://h:8080/player_api.php?username=u%20s&password=p%26w"
                                     "&action=get_simple_data_table&stream_id=42";
        QTest::newRow("vod info") << vodInfoUrl({s, u, p}, QStringLiteral("7"))
                                  << "http://h:8080/player_api.php?username=u%20s&password=p%26w"
                                     "&action=get_vod_info&vod_id=7";
        QTest::newRow("series info") << seriesInfoUrl({s, u, p}, QStringLiteral("9"))
                                     << "http://h:8080/player_api.php?username=u%20s&password=p%26w"
                                        "&action=get_series_info&series_id=9";
        QTest::newRow("live") << liveStreamUrl({s, u, p}, QStringLiteral("42"))
                              << "http://h:8080/live/u%20s/p%26w/42.m3u8";
        QTest::newRow("movie") << movieStreamUrl({s, u, p}, QStringLiteral("7"), QStringLiteral("mkv"))
                               << "http://h:8080/movie/u%20s/p%26w/7.mkv";
        QTest::newRow("episode") << seriesStreamUrl({s, u, p}, QStringLiteral("1001"), QStringLiteral("mp4"))
                                 << "http://h:8080/series/u%20s/p%26w/1001.mp4";
        // The path does not follow the order of the arguments: the call gives id, start, 90, and
        // the address has 90, start, id. The colon in the start stays as it is.
        QTest::newRow("timeshift") << timeshiftUrl({s, u, p}, QStringLiteral("42"),
                                                   QStringLiteral("2024-05-01:20-00"), 90)
                                   << "http://h:8080/timeshift/u%20s/p%26w/90/2024-05-01:20-00/42.ts";
        // The server text is used as given, so its own slash and the one the function adds both
        // appear.
        QTest::newRow("trailing slash kept") << authUrl({QStringLiteral("http://h/"), u, p})
                                             << "http://h//player_api.php?username=u%20s&password=p%26w";
        // Empty account values leave empty segments: no server before /movie, then three slashes
        // in a row. The address is built all the same, so an empty result cannot serve as the sign
        // of a missing account.
        QTest::newRow("no account") << movieStreamUrl({}, QStringLiteral("7"), QStringLiteral("mp4"))
                                    << "/movie///7.mp4";
        // Values that would end a member or a segment early, or that servers decode ("+" as a
        // space), go whole.
        QTest::newRow("odd password")
            << actionUrl({s, u, QStringLiteral("Kp4&Zx/9+r%T#wQ")}, QStringLiteral("a"))
            << "http://h:8080/player_api.php?username=u%20s"
               "&password=Kp4%26Zx%2F9%2Br%25T%23wQ&action=a";
        // Text outside ASCII is encoded byte by byte from its UTF-8 form: the first Arabic letter
        // gives the two bytes %D9%85, the emoji the four bytes %F0%9F%94%91.
        QTest::newRow("arabic and emoji in a path")
            << liveStreamUrl({s, QStringLiteral("مستخدم"), QStringLiteral("🔑?=")}, QStringLiteral("42"))
            << "http://h:8080/live/%D9%85%D8%B3%D8%AA%D8%AE%D8%AF%D9%85/%F0%9F%94%91%3F%3D/42.m3u8";
        // Joined raw, this id would add a second action member to the query; encoded, it stays a
        // single vod_id value.
        QTest::newRow("ids from the server encoded too")
            << vodInfoUrl({s, u, p}, QStringLiteral("7&action=x"))
            << "http://h:8080/player_api.php?username=u%20s"
               "&password=p%26w&action=get_vod_info"
               "&vod_id=7%26action%3Dx";
    }
    void addresses() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// No application object is created; building and comparing strings needs none.
QTEST_APPLESS_MAIN(ApiConstantsTest)
#include "api_constants_test.moc"
