// The series detail's load against the demo provider in both server flavours: keyed seasons and
// the list-of-lists form, unknown series, the history entry, and what playing an episode hands to
// the player.
#include "data/local/favorites_db.h"
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "demo_provider.h"
#include "presentation/series/series_detail_controller.h"
#include "repository_fixture.h"

#include <QTest>

#include <memory>

class SeriesDetailTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoProvider> m_xc;
    std::unique_ptr<DemoProvider> m_xui;

    struct Screen {
        RepositoryFixture fixture;
        FavoritesDb favorites;
        WatchHistoryStore history;
        WatchPositionStore positions;
        SeriesDetailController controller;

        Screen(const DemoProvider &provider, const QString &id, const QString &name)
            : fixture(provider.url())
            , favorites(fixture.dir.filePath(QStringLiteral("favorites.db")))
            , history(fixture.prefs)
            , positions(fixture.prefs)
            , controller(SeriesDetailController::Services{&fixture.repo, nullptr, &favorites, &history,
                                                          &positions}) {
            favorites.init();
            controller.setRouteArgs({{"id", id}, {"name", name}, {"cover", ""}});
            controller.open();
        }
        bool loaded() {
            return QTest::qWaitFor([&] { return !controller.isLoading(); }, 30000);
        }
    };

private slots:
    void initTestCase() {
        m_xc = std::make_unique<DemoProvider>();
        m_xui = std::make_unique<DemoProvider>(QStringList{"--mode", "xui"});
        QVERIFY2(m_xc->isRunning(), qPrintable(m_xc->errorString()));
        QVERIFY2(m_xui->isRunning(), qPrintable(m_xui->errorString()));
    }

    // Series 1 keys its seasons; series 4 (xc) sends them as a list of lists; series 8 has one
    // episode, and (xc) its information as an empty list.
    void seasonsAndEpisodes_data() {
        QTest::addColumn<bool>("xui");
        QTest::addColumn<QString>("id");
        QTest::newRow("xc keyed") << false << "1";
        QTest::newRow("xc list of lists") << false << "4";
        QTest::newRow("xui") << true << "4";
        QTest::newRow("xc one episode, info []") << false << "8";
        QTest::newRow("xui one episode") << true << "8";
    }
    void seasonsAndEpisodes() {
        QFETCH(bool, xui);
        QFETCH(QString, id);
        Screen screen(xui ? *m_xui : *m_xc, id, QStringLiteral("A Show"));
        QVERIFY(screen.loaded());
        QCOMPARE(screen.controller.error(), QString());
        const QStringList keys = screen.controller.seasonKeys();
        QVERIFY(!keys.isEmpty());
        for (qsizetype i = 1; i < keys.size(); ++i)
            QVERIFY(keys[i - 1].toInt() <= keys[i].toInt());
        const QList<Episode> &episodes = screen.controller.selectedEpisodes();
        QVERIFY(!episodes.isEmpty());
        for (qsizetype i = 1; i < episodes.size(); ++i)
            QVERIFY(episodes[i - 1].episodeNum <= episodes[i].episodeNum);
        for (const Episode &e : episodes)
            QVERIFY2(e.url.contains("/series/demo/demo/") && e.url.endsWith("." + e.extension),
                     qPrintable(e.url));

        // It opens on the first regular season (specials are season 0). The first episode of the
        // first season has no previous one; the last of the last season no next one.
        const int opened = screen.controller.selectedSeasonIndex();
        QCOMPARE(opened, SeriesDetailController::firstRegularSeason(screen.controller.seasons()));
        if (keys.size() > 1)
            QVERIFY(keys.at(opened).toInt() >= 1);
        const QList<Episode> firstSeason = screen.controller.seasons().seasons.value(keys.first());
        const QVariantMap first = screen.controller.playEpisodeAt(0, 0);
        QCOMPARE(
            first.value("title").toString(),
            SeriesDetailController::episodeTitle("A Show", keys.first(), firstSeason.first().episodeNum));
        QCOMPARE(first.value("hasPrevious").toBool(), false);
        QCOMPARE(first.value("hasNext").toBool(), firstSeason.size() > 1 || keys.size() > 1);
        const int lastSeason = int(keys.size() - 1);
        const QVariantMap last = screen.controller.playEpisodeAt(
            lastSeason, int(screen.controller.seasons().seasons.value(keys.last()).size() - 1));
        QCOMPARE(last.value("hasNext").toBool(), false);
        QCOMPARE(last.value("backRoute").toString(), QString("/series"));
        QCOMPARE(screen.controller.selectedSeasonIndex(), lastSeason); // playing moves the list along

        const QList<WatchHistoryItem> history = screen.history.getHistory();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().id, id);
        QCOMPARE(history.first().type, QString("series"));
    }

    // Series 4 has the specials (season 0) and season 1: after the last special comes season 1's
    // first episode, and back.
    void nextCrossesIntoTheNextSeason() {
        Screen screen(*m_xc, QStringLiteral("4"), QStringLiteral("A Show"));
        QVERIFY(screen.loaded());
        QCOMPARE(screen.controller.seasonKeys(), (QStringList{"0", "1"}));
        QCOMPARE(screen.controller.selectedSeasonIndex(), 1);
        const int specials = int(screen.controller.seasons().seasons.value("0").size());
        const QVariantMap lastSpecial = screen.controller.playEpisodeAt(0, specials - 1);
        QVERIFY(lastSpecial.value("hasNext").toBool());
        QCOMPARE(lastSpecial.value("nextSeason").toInt(), 1);
        QCOMPARE(lastSpecial.value("nextIndex").toInt(), 0);
        const QVariantMap firstOfOne = screen.controller.playEpisodeAt(1, 0);
        QVERIFY(firstOfOne.value("hasPrevious").toBool());
        QCOMPARE(firstOfOne.value("previousSeason").toInt(), 0);
        QCOMPARE(firstOfOne.value("previousIndex").toInt(), specials - 1);
        QCOMPARE(SeriesDetailController::episodesLabel(1), QStringLiteral("1 Episode"));
        QCOMPARE(SeriesDetailController::episodesLabel(12), QStringLiteral("12 Episodes"));
    }

    // A series the server does not know ends without seasons or with an error, never loading.
    void unknownSeries_data() {
        QTest::addColumn<bool>("xui");
        QTest::newRow("xc") << false;
        QTest::newRow("xui") << true;
    }
    void unknownSeries() {
        QFETCH(bool, xui);
        Screen screen(xui ? *m_xui : *m_xc, QStringLiteral("987654321"), QStringLiteral("Nowhere"));
        QVERIFY(screen.loaded());
        QVERIFY(screen.controller.seasonKeys().isEmpty());
        QVERIFY(screen.controller.playEpisode(0).isEmpty());
    }

    void titles() {
        QCOMPARE(SeriesDetailController::episodeTitle("Show", "01", 3), QString("Show S1E3"));
        QCOMPARE(SeriesDetailController::episodeTitle("Show", "10", 12), QString("Show S10E12"));
    }
};

QTEST_GUILESS_MAIN(SeriesDetailTest)
#include "series_detail_test.moc"
