// The home state against the demo provider: the heroes picked from the latest movies (backdrops
// as a list or as text, none found, an empty catalogue, the first hero before the walk ends), the
// hero index and its timer, the swipe speeds, the genre badges, and the background refresh of an
// expired cache.
#include "core/utils/account_dates.h"
#include "core/utils/parental_rules.h"
#include "presentation/home/home_provider.h"
#include "presentation/movies/movies_provider.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class HomeProviderTest : public ProviderTest {
    Q_OBJECT

    struct Home {
        RepositoryFixture fixture;
        MoviesProvider movies{fixture.repo};
        HomeProvider home{fixture.prefs.accounts(), fixture.prefs.appSettings(), fixture.repo, movies};

        explicit Home(const DemoProvider &provider)
            : fixture(provider.url()) {}
        bool load() {
            home.loadHomeData();
            return QTest::qWaitFor([&] { return !home.isLoading() && !home.isPickingHeroes(); }, 60000);
        }
    };

private slots:
    void initTestCase() { QCOMPARE(startProvider(), QString()); }

    // Of the 20 latest movies, those whose information has a backdrop (a list, whose first entry
    // counts, or a text) and whose category is not restricted, in order; the first shown before
    // the walk has ended.
    void heroesHaveBackdrops() {
        Home h(*m_provider);
        bool firstWhileWalking = false;
        connect(&h.home, &HomeProvider::changed, this, [&] {
            if (h.home.featuredCount() == 1 && h.home.heroTimerRunning())
                firstWhileWalking = h.home.isPickingHeroes();
        });
        QVERIFY(h.load());
        QVERIFY(h.home.loaded());
        QVERIFY(firstWhileWalking);

        const QList<VodItemModel> latest = wait(
            h.fixture.repo.getVodStreamsPaginated(HomeProvider::kLatest, 0, QStringLiteral("added DESC")));
        // Titles of restricted categories are never heroes.
        QSet<QString> restricted;
        for (const CategoryModel &category : wait(h.fixture.repo.getVodCategories()))
            if (ParentalRules::isRestricted(category.categoryName))
                restricted << category.categoryId;
        QList<qint64> expected;
        int lists = 0, texts = 0, skipped = 0, adult = 0;
        for (const VodItemModel &movie : latest) {
            const QJsonValue backdrop = wait(h.fixture.repo.getVodInfo(QString::number(movie.streamId)))
                                            .value("info")
                                            .toObject()
                                            .value("backdrop_path");
            const bool asList = backdrop.isArray() && !backdrop.toArray().isEmpty();
            const bool asText = backdrop.isString() && !backdrop.toString().isEmpty();
            if (movie.categoryId && restricted.contains(*movie.categoryId)) {
                ++adult;
                continue;
            }
            if ((asList || asText) && expected.size() < HomeProvider::kMaxFeatured) {
                expected << movie.streamId;
                QCOMPARE(h.home.backdrops().value(movie.streamId),
                         asList ? backdrop.toArray().first().toString() : backdrop.toString());
            }
            lists += asList;
            texts += asText;
            skipped += !asList && !asText;
        }
        QVERIFY2(lists > 0 && texts > 0 && skipped > 0, "the demo's latest movies lack a backdrop form");
        QVERIFY2(adult > 0, "none of the demo's latest movies is restricted");
        QList<qint64> featured;
        for (const VodItemModel &movie : h.home.featured())
            featured << movie.streamId;
        QCOMPARE(featured, expected);
        QVERIFY(!h.home.genres().isEmpty());
        QCOMPARE(h.home.heroGenres(), HomeProvider::genreBadges(h.home.genres().value(featured.first())));

        // The index wraps both ways, and each move gives the next change a full interval.
        const int count = h.home.featuredCount();
        h.home.setHeroIndex(count - 1);
        QCOMPARE(h.home.heroIndex(), count - 1);
        h.home.goNext();
        QCOMPARE(h.home.heroIndex(), 0);
        h.home.goPrevious();
        QCOMPARE(h.home.heroIndex(), count - 1);
        QVERIFY(h.home.heroTimerRemainingMs() > HomeProvider::kHeroIntervalMs - 1000);
        QSignalSpy ticks(&h.home, &HomeProvider::changed);
        QVERIFY(ticks.wait(HomeProvider::kHeroIntervalMs + 2000));
        QCOMPARE(h.home.heroIndex(), 0);

        // Swipes: only faster than 100 px/s count.
        h.home.swiped(-100);
        QCOMPARE(h.home.heroIndex(), 0);
        h.home.swiped(-100.5);
        QCOMPARE(h.home.heroIndex(), 1);
        h.home.swiped(100);
        QCOMPARE(h.home.heroIndex(), 1);
        h.home.swiped(250);
        QCOMPARE(h.home.heroIndex(), 0);

        // What the hero's buttons open.
        const QVariantMap watch = h.home.heroWatch();
        QCOMPARE(watch.value("path").toString(), QString("/player"));
        QCOMPARE(watch.value("argument").toMap().value("backRoute").toString(), QString("/home"));
        QCOMPARE(watch.value("argument").toMap().value("url").toString(),
                 h.movies.getMovieStreamUrl(h.home.featured().first()));
        QCOMPARE(h.home.heroDetail().value("path").toString(), QString("/movie_detail"));
    }

    // No information answers: the first 10 latest movies, in order.
    // The Home tab or a back link makes a new home screen before the old one goes; a refresh
    // leaves the heroes as they were: they keep turning through both.
    void heroesKeepTurning() {
        Home h(*m_provider);
        QVERIFY(h.load());
        QVERIFY(h.home.featuredCount() > 0);
        QVERIFY(h.home.heroTimerRunning());
        h.home.loadHomeData(); // the new screen
        h.home.dispose();      // the old one
        QVERIFY(h.home.heroTimerRunning());
        QSignalSpy finished(&h.home, &HomeProvider::refreshFinished);
        h.home.refresh();
        QVERIFY(finished.wait(60000));
        QVERIFY(h.home.heroTimerRunning());
        h.home.dispose();
        QVERIFY(!h.home.heroTimerRunning());
    }

    void noBackdropFound() {
        DemoProvider provider({"--fault", "scope=get_vod_info&kind=status&status=500"});
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Home h(provider);
        QVERIFY(h.load());
        const QList<VodItemModel> latest = wait(
            h.fixture.repo.getVodStreamsPaginated(HomeProvider::kLatest, 0, QStringLiteral("added DESC")));
        QCOMPARE(h.home.featured(), latest.mid(0, HomeProvider::kMaxFeatured));
        QVERIFY(h.home.heroTimerRunning());
        QVERIFY(h.home.backdrops().isEmpty());
    }

    void emptyCatalogue() {
        DemoProvider provider({"--size", "empty"});
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Home h(provider);
        QVERIFY(h.load());
        QVERIFY(h.home.loaded());
        QCOMPARE(h.home.featuredCount(), 0);
        QVERIFY(!h.home.heroTimerRunning());
        QVERIFY(!h.home.hasHero());
        h.home.goNext();
        h.home.goPrevious();
        QCOMPARE(h.home.heroIndex(), 0);
        QVERIFY(h.home.heroWatch().isEmpty());
    }

    // A load that found the cache filled a day ago refreshes it in the background; one that has
    // just fetched everything does not fetch it again.
    void expiredCacheRefreshes() {
        Home fresh(*m_provider);
        QVERIFY(fresh.load());
        QVERIFY(!fresh.home.isRefreshing());
        QCOMPARE(fresh.fixture.prefs.appSettings().lastDataUpdateMs(), qint64(0));

        Home old(*m_provider);
        wait(old.fixture.repo.refreshAllData());
        const qint64 dayAgo = QDateTime::currentMSecsSinceEpoch() - 25 * 3600 * 1000LL;
        old.fixture.prefs.appSettings().setLastDataUpdateMs(dayAgo);
        QSignalSpy finished(&old.home, &HomeProvider::refreshFinished);
        bool shown = false, ran = false;
        connect(&old.home, &HomeProvider::refreshChanged, this, [&] {
            shown = shown || old.home.isRefreshing();
            ran = ran || old.home.isRefreshRunning();
        });
        QVERIFY(old.load());
        QTRY_VERIFY_WITH_TIMEOUT(old.fixture.prefs.appSettings().lastDataUpdateMs() > dayAgo, 60000);
        QTRY_VERIFY(!old.home.isRefreshRunning());
        QVERIFY(ran);
        QVERIFY(!shown);               // no steps, no disabled refresh button
        QCOMPARE(finished.count(), 0); // nobody asked: nothing to tell
    }

    // A refresh held up by a server that sends a byte now and then: Cancel ends it at once, and
    // the catalogue stays as it was.
    void refreshCanBeCancelled() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Home h(provider);
        wait(h.fixture.repo.refreshAllData());
        const int movies = wait(h.fixture.cache.getVodItemCount());
        QVERIFY(movies > 0);
        QVERIFY(provider.addFault(QStringLiteral("scope=get_vod_streams&kind=drip&bytes=1&ms=200")));
        QSignalSpy finished(&h.home, &HomeProvider::refreshFinished);
        h.home.refresh();
        QVERIFY(h.home.isRefreshing());
        QTRY_VERIFY_WITH_TIMEOUT(provider.requests().value(QStringLiteral("get_vod_streams")).toInt() > 0,
                                 30000);
        h.home.cancelRefresh();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(),
                 QStringLiteral("Refresh cancelled; the catalogue is as it was"));
        QVERIFY(!h.home.isRefreshing());
        QCOMPARE(wait(h.fixture.cache.getVodItemCount()), movies);
        QVERIFY(h.fixture.prefs.appSettings().allVodCached());
    }

    void genreBadges() {
        QCOMPARE(HomeProvider::genreBadges("Action, Drama, , Comedy"),
                 QStringList({"ACTION", "DRAMA", "COMEDY"}));
        QCOMPARE(HomeProvider::genreBadges(""), QStringList());
    }

    // Midnight UTC on 1 January 2026, and the epoch, on both sides of UTC.
    void expiryDates_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("east") << "Asia/Dubai" << QVariant("1767225600") << "01/01/2026";
        QTest::newRow("west") << "America/New_York" << QVariant("1767225600") << "31/12/2025";
        QTest::newRow("UTC") << "UTC" << QVariant("1767225600") << "01/01/2026";
        QTest::newRow("epoch west") << "America/New_York" << QVariant("0") << "31/12/1969";
        QTest::newRow("spaces") << "UTC" << QVariant(" 1767225600 ") << "01/01/2026";
        QTest::newRow("a word") << "UTC" << QVariant("never") << "never";
        QTest::newRow("formatted") << "UTC" << QVariant("2026-01-01") << "2026-01-01";
        QTest::newRow("empty") << "UTC" << QVariant("") << "--";
        QTest::newRow("none") << "UTC" << QVariant() << "--";
    }
    void expiryDates() {
        QFETCH(QString, zone);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        const std::optional<QString> seconds =
            value.isValid() ? std::optional(value.toString()) : std::nullopt;
        QCOMPARE(AccountDates::format(seconds, QTimeZone(zone.toUtf8())), shown);
    }
};

QTEST_GUILESS_MAIN(HomeProviderTest)
#include "home_provider_test.moc"
