#include "core/constants/api_constants.h"

#include <QTest>

using namespace ApiConstants;

class ApiConstantsTest : public QObject {
    Q_OBJECT
private slots:
    void addresses_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QString s = QStringLiteral("http://h:8080"), u = QStringLiteral("u s"),
                      p = QStringLiteral("p&w");
        QTest::newRow("series list")
            << actionUrl(s, u, p, QStringLiteral("get_series"))
            << "http://h:8080/player_api.php?username=u s&password=p&w&action=get_series";
        QTest::newRow("auth") << authUrl(s, u, p) << "http://h:8080/player_api.php?username=u s&password=p&w";
        QTest::newRow("category") << categoryActionUrl(s, u, p, QStringLiteral("7"))
                                  << "http://h:8080/player_api.php?username=u s&password=p&w"
                                     "&action=get_live_streams&category_id=7";
        QTest::newRow("short epg") << epgUrl(s, u, p, QStringLiteral("42"))
                                   << "http://h:8080/player_api.php?username=u s&password=p&w"
                                      "&action=get_short_epg&stream_id=42&limit=2";
        QTest::newRow("full epg") << fullEpgUrl(s, u, p, QStringLiteral("42"))
                                  << "http://h:8080/player_api.php?username=u s&password=p&w"
                                     "&action=get_simple_data_table&stream_id=42";
        QTest::newRow("vod info") << vodInfoUrl(s, u, p, QStringLiteral("7"))
                                  << "http://h:8080/player_api.php?username=u s&password=p&w"
                                     "&action=get_vod_info&vod_id=7";
        QTest::newRow("series info") << seriesInfoUrl(s, u, p, QStringLiteral("9"))
                                     << "http://h:8080/player_api.php?username=u s&password=p&w"
                                        "&action=get_series_info&series_id=9";
        QTest::newRow("live") << liveStreamUrl(s, u, p, QStringLiteral("42"))
                              << "http://h:8080/live/u s/p&w/42.m3u8";
        QTest::newRow("movie") << movieStreamUrl(s, u, p, QStringLiteral("7"), QStringLiteral("mkv"))
                               << "http://h:8080/movie/u s/p&w/7.mkv";
        QTest::newRow("episode") << seriesStreamUrl(s, u, p, QStringLiteral("1001"), QStringLiteral("mp4"))
                                 << "http://h:8080/series/u s/p&w/1001.mp4";
        QTest::newRow("timeshift") << timeshiftUrl(s, u, p, QStringLiteral("42"),
                                                   QStringLiteral("2024-05-01:20-00"), 90)
                                   << "http://h:8080/timeshift/u s/p&w/90/2024-05-01:20-00/42.ts";
        QTest::newRow("trailing slash kept") << authUrl(QStringLiteral("http://h/"), u, p)
                                             << "http://h//player_api.php?username=u s&password=p&w";
        QTest::newRow("no account") << movieStreamUrl({}, {}, {}, QStringLiteral("7"), QStringLiteral("mp4"))
                                    << "/movie///7.mp4";
    }
    void addresses() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

QTEST_APPLESS_MAIN(ApiConstantsTest)
#include "api_constants_test.moc"
