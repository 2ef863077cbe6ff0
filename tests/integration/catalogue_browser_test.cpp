// The state behind the movies and series grids, against the demo provider and a real cache file:
// paging to the end, short pages, the master genres, sort orders kept across filters, a failed
// page asked for again, and answers for a replaced selection dropped.
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "presentation/catalogue/catalogue_screen_controller.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/series/series_provider.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Any kind other than "movies" yields the series browser, so a misspelt kind in a data row would
// quietly test series. The caller owns the browser. Callers declare the fixture first, so that the
// repository is destroyed after the browser that was built on it.
std::unique_ptr<CatalogueBrowser> browserOf(const QString &kind, IptvRepository &repository) {
    if (kind == u"movies")
        return std::make_unique<MoviesProvider>(repository);
    return std::make_unique<SeriesProvider>(repository);
}

// Loads pages until the browser says there is none left; the number of further pages asked for.
int pageToTheEnd(CatalogueBrowser &browser) {
    // The count leaves out the first page, which the selection itself has loaded, and includes an
    // empty page that clears hasMore. The limit of 1000 ends the loop when a page keeps failing,
    // since a failed load leaves hasMore set.
    int pages = 0;
    while (browser.hasMore() && pages < 1000) {
        wait(browser.loadNextPageAsync());
        ++pages;
    }
    return pages;
}

} // namespace

// One demo provider serves the whole class, while the tests that need a repository build their own
// fixture, so selections and cached rows don't pass from one test to the next. The expected
// numbers rest on pages of 50 titles and a page index that starts at 0.
class CatalogueBrowserTest : public ProviderTest {
    Q_OBJECT

private slots:
    // Any text returned by startProvider fails this comparison, and Qt Test then runs none of the
    // test functions.
    void initTestCase() { QCOMPARE(startProvider(), QString()); }

    // Runs before each test function and each data row. A fault that an earlier test added but did
    // not use up would otherwise hit the next test's requests.
    void init() { QVERIFY(m_provider->resetFaults()); }

    void orderClauses_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("clause");
        QTest::newRow("movies added") << "movies"
                                      << "added"
                                      << "added DESC";
        // "newest" is not a known order and falls back to the clause for "added" instead of
        // reaching the query as it stands.
        QTest::newRow("movies unknown") << "movies"
                                        << "newest"
                                        << "added DESC";
        // The same key maps to a different column for each kind: series sort by last_modified
        // where movies sort by added.
        QTest::newRow("series added") << "series"
                                      << "added"
                                      << "last_modified DESC";
        QTest::newRow("series name") << "series"
                                     << "name"
                                     << "name ASC";
        QTest::newRow("movies rating") << "movies"
                                       << "rating"
                                       << "rating DESC";
    }
    void orderClauses() {
        QFETCH(QString, kind);
        QFETCH(QString, order);
        QFETCH(QString, clause);
        RepositoryFixture fixture(m_provider->url());
        QCOMPARE(browserOf(kind, fixture.repo)->orderClause(order), clause);
    }

    // The whole catalogue is a multiple of 50: the last full page keeps hasMore, the empty page
    // after it clears it, and then nothing more is asked.
    void pagesToTheEnd_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("total");
        // These are the sizes of the demo catalogue, so a change to the demo data must be made
        // here too. Both need to stay multiples of 50 for the empty last page to occur.
        QTest::newRow("movies") << "movies" << 1500;
        QTest::newRow("series") << "series" << 200;
    }
    void pagesToTheEnd() {
        QFETCH(QString, kind);
        QFETCH(int, total);
        RepositoryFixture fixture(m_provider->url());
        auto browser = browserOf(kind, fixture.repo);
        wait(browser->loadCategoriesAsync());
        QVERIFY(browser->categoriesLoaded());
        QVERIFY(!browser->isLoading());
        QVERIFY(!browser->categories().isEmpty());
        QCOMPARE(browser->selectedCategoryName(), QString("All"));
        QCOMPARE(browser->totalCount(), total);
        QCOMPARE(browser->items().size(), 50);
        QVERIFY(browser->hasMore());

        // With 1500 movies the first page is already in, 29 more full pages follow and the 30th
        // request comes back empty, which makes 1500 / 50 = 30. The empty page still moves
        // currentPage on, so it ends at 30 as well.
        QCOMPARE(pageToTheEnd(*browser), total / 50);
        QCOMPARE(browser->items().size(), total);
        QCOMPARE(browser->currentPage(), total / 50);
        // With hasMore cleared this call must leave currentPage alone; an index of 31 would mean
        // another page was asked for.
        wait(browser->loadNextPageAsync());
        QCOMPARE(browser->currentPage(), total / 50);

        // A second load after a success changes nothing, whatever happened in between.
        wait(browser->setSortOrderAsync(QStringLiteral("rating")));
        wait(browser->loadCategoriesAsync());
        QCOMPARE(browser->sortOrder(), QString("rating"));
        // The grid held the whole catalogue before the new order was set. Fifty items show that
        // the order change started again from the first page and that the repeated load added
        // nothing to it.
        QCOMPARE(browser->items().size(), 50);
    }

    // A category whose last page is short: that page clears hasMore.
    void shortLastPage() {
        RepositoryFixture fixture(m_provider->url());
        MoviesProvider movies(fixture.repo);
        wait(movies.loadCategoriesAsync());
        // Looks for the first category whose size is not a multiple of 50, checks that one and
        // returns. Running out of categories is a failure, so the test cannot pass without having
        // seen a short page.
        for (const CategoryModel &category : movies.categories()) {
            wait(movies.selectProviderCategoryAsync(category.categoryId, category.categoryName));
            if (movies.totalCount() % 50 == 0)
                continue;
            QCOMPARE(movies.selectedProviderCategoryId(), category.categoryId);
            QCOMPARE(movies.selectedCategoryIds(), QStringList{category.categoryId});
            QCOMPARE(movies.selectedCategoryName(), category.categoryName);
            // For 73 titles, the selection loads 50 and one further page brings 23, and 73 / 50 =
            // 1. For 20 titles the first page is already short, so no further page is asked for
            // and 20 / 50 = 0.
            QCOMPARE(pageToTheEnd(movies), movies.totalCount() / 50);
            QCOMPARE(movies.items().size(), movies.totalCount());
            for (const CatalogueCard &card : movies.items())
                QCOMPARE(card.record.value("category_id").toString(), category.categoryId);
            return;
        }
        QFAIL("every demo category holds a multiple of 50 movies");
    }

    void masterGenres() {
        RepositoryFixture fixture(m_provider->url());
        MoviesProvider movies(fixture.repo);
        wait(movies.loadCategoriesAsync());
        const int all = movies.totalCount();

        // "Others" is the whole catalogue under its own name.
        wait(movies.selectMasterGenreAsync(*GenreMapper::findMasterGenre(QStringLiteral("other"))));
        // No value means that no category filter applies. An empty list means the opposite, a
        // filter that lets nothing through, as the unmatched genre below shows.
        QCOMPARE(movies.selectedCategoryIds(), std::nullopt);
        QCOMPARE(movies.selectedCategoryName(), QString("Others"));
        QCOMPARE(movies.totalCount(), all);
        QCOMPARE(movies.items().size(), 50);

        // A genre some categories fall under: only their movies.
        const MasterGenre *matched = nullptr;
        // Both pointers are used after the loop that fills them, so they depend on the genre list
        // from GenreMapper staying in place.
        const MasterGenre *unmatched = nullptr;
        for (const MasterGenre &genre : GenreMapper::masterGenres()) {
            if (genre.keywords.isEmpty())
                continue;
            // The slot is a reference to one of the two pointers, so assigning to it sets matched
            // or unmatched itself. Only the first genre of each sort is kept. Genres without
            // keywords are passed over, so that the unmatched one has words that were compared and
            // found nothing.
            const MasterGenre *&slot =
                GenreMapper::getProviderCategoryIdsForMaster(genre, movies.categories()).isEmpty() ? unmatched
                                                                                                   : matched;
            if (!slot)
                slot = &genre;
        }
        QVERIFY(matched && unmatched);
        wait(movies.selectMasterGenreAsync(*matched));
        // A missing filter turns into an empty list here and fails the next check, instead of
        // passing as "everything".
        const QStringList ids = movies.selectedCategoryIds().value_or(QStringList());
        QVERIFY(!ids.isEmpty());
        QCOMPARE(movies.selectedMasterGenreId(), matched->id);
        QCOMPARE(movies.selectedProviderCategoryId(), std::nullopt);
        // Both bounds matter: a total equal to the whole catalogue would mean the genre was
        // ignored, and zero would mean its categories were lost.
        QVERIFY(movies.totalCount() > 0 && movies.totalCount() < all);
        for (const CatalogueCard &card : movies.items())
            QVERIFY(ids.contains(card.record.value("category_id").toString()));

        // Keywords that match no category: an empty grid at once, without asking.
        auto task = movies.selectMasterGenreAsync(*unmatched);
        // The task has to be finished as soon as the call returns, before the event loop runs; a
        // selection that waited for an answer would still be pending here.
        QVERIFY(task.isReady());
        QVERIFY(!movies.isLoading());
        QCOMPARE(movies.selectedCategoryIds(), QStringList());
        QCOMPARE(movies.totalCount(), 0);
        QVERIFY(movies.items().isEmpty());
        QVERIFY(!movies.hasMore());
        wait(movies.loadNextPageAsync());
        QCOMPARE(movies.currentPage(), 0);
    }

    // The order survives every change of filter, and the count is not asked again for a new order.
    void sortOrderIsKept() {
        RepositoryFixture fixture(m_provider->url());
        MoviesProvider movies(fixture.repo);
        wait(movies.loadCategoriesAsync());
        wait(movies.setSortOrderAsync(QStringLiteral("rating")));
        const CategoryModel category = movies.categories().first();
        wait(movies.selectProviderCategoryAsync(category.categoryId, category.categoryName));
        // The second page brings the border between two pages into the comparison below: items 49
        // and 50 come from different requests and must still be in order. Equal ratings are
        // allowed. The first category needs more than 50 movies for this.
        wait(movies.loadNextPageAsync());
        QCOMPARE(movies.sortOrder(), QString("rating"));
        QVERIFY(movies.items().size() > 50);
        for (qsizetype i = 1; i < movies.items().size(); ++i)
            QVERIFY(movies.items()[i - 1].rating >= movies.items()[i].rating);
        wait(movies.selectAllAsync());
        QCOMPARE(movies.sortOrder(), QString("rating"));
        QCOMPARE(movies.items().size(), 50);
        for (qsizetype i = 1; i < movies.items().size(); ++i)
            QVERIFY(movies.items()[i - 1].rating >= movies.items()[i].rating);
    }

    // Without a cache every page comes from the server, where faults can be injected.
    void failedPageIsAskedForAgain() {
        RepositoryFixture fixture(m_provider->url(), false);
        MoviesProvider movies(fixture.repo);
        wait(movies.loadCategoriesAsync());
        QCOMPARE(movies.currentPage(), 0);
        // The fault is used up by one request, so the next page load fails and the one after it
        // succeeds without a reset.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_vod_streams&kind=status&status=500&times=1")));
        wait(movies.loadNextPageAsync());
        // A failed page must not move the index. If it went to 1 here, the next call would ask for
        // page 2 and titles 50 to 99 would never be shown.
        QCOMPARE(movies.currentPage(), 0);
        QCOMPARE(movies.items().size(), 50);
        QVERIFY(movies.hasMore());
        QVERIFY(!movies.isLoadingMore());

        wait(movies.loadNextPageAsync());
        QCOMPARE(movies.currentPage(), 1);
        QCOMPARE(movies.items().size(), 100);
        const QJsonArray all = m_provider->fetchArray(QStringLiteral("get_vod_streams"));
        // Item 50 is the first title of the second page. Comparing it with entry 50 of the
        // provider's own list shows that the retry fetched the page that failed and not the one
        // after it.
        QCOMPARE(movies.items()[50].id, QString::number(all[50].toObject().value("stream_id").toInteger()));

        // A failed selection empties the grid; the holder stays usable.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_vod_streams&kind=status&status=500&times=1")));
        wait(movies.selectAllAsync());
        QVERIFY(movies.items().isEmpty());
        QVERIFY(!movies.isLoading());
    }

    // The older selection's answer arrives last and is dropped: the grid matches the header.
    void staleSelectionIsDropped() {
        RepositoryFixture fixture(m_provider->url(), false);
        MoviesProvider movies(fixture.repo);
        wait(movies.loadCategoriesAsync());
        const CategoryModel category = movies.categories().first();
        // The delay applies to one request only, so the older selection has to be started first to
        // take it. The newer one then answers at once and the two answers arrive in reverse order.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_vod_streams&kind=delay&ms=1500&times=1")));
        auto older = movies.selectProviderCategoryAsync(category.categoryId, category.categoryName);
        auto newer = movies.selectAllAsync();
        wait(std::move(newer));
        QCOMPARE(movies.selectedCategoryName(), QString("All"));
        const int all = movies.totalCount();
        const QList<CatalogueCard> shown = movies.items();
        QVERIFY(!movies.isLoading());
        // The late answer must have landed before the checks below, or they would pass without
        // testing anything.
        wait(std::move(older));
        QCOMPARE(movies.selectedCategoryName(), QString("All"));
        QCOMPARE(movies.totalCount(), all);
        QCOMPARE(movies.items(), shown);
    }

    // A category chosen while the first visit stores the whole list stays chosen, and shows the
    // category's titles once the list is in; the next visit keeps it.
    void choiceDuringTheFirstLoadStands() {
        RepositoryFixture fixture(m_provider->url());
        MoviesProvider movies(fixture.repo);
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_vod_streams&kind=delay&ms=1500&times=1")));
        auto first = movies.loadCategoriesAsync();
        // Only the movie list is delayed, so the categories arrive while the first load is still
        // waiting. That is the moment at which a user could choose one.
        QTRY_VERIFY(!movies.categories().isEmpty());
        const CategoryModel category = movies.categories().first();
        auto choice = movies.selectProviderCategoryAsync(category.categoryId, category.categoryName);
        wait(std::move(first));
        wait(std::move(choice));
        // The two tasks being over does not have to mean that the grid is filled, so the test
        // waits for the loading state to end before it reads the totals.
        QTRY_VERIFY(!movies.isLoading());
        QCOMPARE(movies.selectedCategoryName(), category.categoryName);
        const int inCategory = movies.totalCount();
        QVERIFY(inCategory > 0);
        QVERIFY(!movies.items().isEmpty());
        wait(movies.loadCategoriesAsync()); // the next visit
        QCOMPARE(movies.selectedCategoryName(), category.categoryName);
        QCOMPARE(movies.totalCount(), inCategory);
    }

    void movieStreamAddress() {
        RepositoryFixture fixture(m_provider->url());
        MoviesProvider movies(fixture.repo);
        VodItemModel movie;
        movie.streamId = 42;
        QVERIFY(movies.getMovieStreamUrl(movie).endsWith("/movie/demo/demo/42.mp4"));
        movie.containerExtension = QStringLiteral("mkv");
        QVERIFY(movies.getMovieStreamUrl(movie).endsWith("/42.mkv"));
        // An empty extension is treated like one that was never set: both give mp4.
        movie.containerExtension = QString();
        QVERIFY(movies.getMovieStreamUrl(movie).endsWith("/42.mp4"));
    }

    void columns_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("withSidebar");
        QTest::addColumn<int>("withoutSidebar");
        QTest::newRow("tv 1920") << "tv" << 1920.0 << 8 << 10;
        // The rows sit on both sides of the width limit: a tv at 900 still gets the narrow count,
        // while a mobile at 901 already gets the same as a desktop. Hiding the sidebar adds one
        // column on narrow screens and two on wide ones.
        QTest::newRow("tv 900 is narrow") << "tv" << 900.0 << 6 << 7;
        QTest::newRow("mobile 400") << "mobile" << 400.0 << 4 << 5;
        QTest::newRow("mobile 901") << "mobile" << 901.0 << 6 << 8;
        QTest::newRow("desktop 1600") << "desktop" << 1600.0 << 6 << 8;
        QTest::newRow("unset is not tv") << "" << 1600.0 << 6 << 8;
    }
    void columns() {
        QFETCH(QString, device);
        QFETCH(double, width);
        QFETCH(int, withSidebar);
        QFETCH(int, withoutSidebar);
        QCOMPARE(CatalogueScreenController::columnsFor(width, true, device), withSidebar);
        QCOMPARE(CatalogueScreenController::columnsFor(width, false, device), withoutSidebar);
    }

    // Progress bars, the resume list (only movies with a position worth resuming), the series'
    // recent list, the title, and a movie rebuilt from the history.
    void screenSide() {
        RepositoryFixture fixture(m_provider->url());
        WatchHistoryStore history(fixture.prefs);
        WatchPositionStore positions(fixture.prefs);
        MoviesProvider movies(fixture.repo);
        SeriesProvider series(fixture.repo);
        // The controller gets the addresses of these locals. They are declared before it, so they
        // are destroyed after it.
        CatalogueScreenController screen({&movies, &series, &history, &positions, &fixture.repo});
        screen.setKind(QStringLiteral("movies"));
        QCOMPARE(screen.browser(), &movies);

        const QString halfway = QStringLiteral("http://h/movie/u/p/1.mp4");
        const QString noDuration = QStringLiteral("http://h/movie/u/p/2.mp4");
        const QString beyond = QStringLiteral("http://h/movie/u/p/3.mkv");
        // The arguments are position and duration: 600 of 1200 gives 0.5. A duration of 0 gives no
        // value instead of a division by zero, and 1300 of 1200 is held at 1.0.
        positions.savePosition(halfway, 600, 1200);
        positions.savePosition(noDuration, 30, 0);
        positions.savePosition(beyond, 1300, 1200);
        QCOMPARE(screen.getProgress(halfway), 0.5);
        QCOMPARE(screen.getProgress(noDuration), std::nullopt);
        QCOMPARE(screen.getProgress(beyond), 1.0);
        QCOMPARE(screen.getProgress(std::nullopt), std::nullopt);
        // Nothing was saved for this address. progressOf answers with a plain 0.0 where
        // getProgress can answer with no value.
        QCOMPARE(screen.progressOf(QStringLiteral("http://h/movie/u/p/4.mp4")), 0.0);

        WatchHistoryItem started{QStringLiteral("1"),
                                 QStringLiteral("Started"),
                                 QStringLiteral("http://h/p.png"),
                                 halfway,
                                 QStringLiteral("movie"),
                                 1};
        WatchHistoryItem unstarted{QStringLiteral("4"),
                                   QStringLiteral("Not started"),
                                   std::nullopt,
                                   QStringLiteral("http://h/movie/u/p/4.mp4"),
                                   QStringLiteral("movie"),
                                   2};
        WatchHistoryItem show{QStringLiteral("77"), QStringLiteral("A Show"), std::nullopt,
                              std::nullopt,         QStringLiteral("series"), 3};
        history.addItem(started);
        history.addItem(unstarted);
        history.addItem(show);
        QSignalSpy redraw(&screen, &CatalogueScreenController::progressChanged);
        screen.refreshProgress();
        QCOMPARE(redraw.count(), 1);
        // Of the three history entries, the movie with id 4 has no saved position and the show is
        // not a movie, which leaves only the half-watched one.
        QCOMPARE(screen.recentItems().size(), 1);
        QCOMPARE(screen.recentItems().first().id, started.id);

        screen.setRecentMode(true);
        QCOMPARE(screen.title(), QString("Resume Watching"));
        QVERIFY(!screen.showsGenres());
        screen.selectAll();
        QVERIFY(!screen.recentMode());
        // selectAll gives nothing to wait on here, so the test polls until a name is set and
        // loading is over. The total used in the title is final only then.
        QTRY_VERIFY(movies.selectedCategoryName() && !movies.isLoading());
        QCOMPARE(screen.title(), QStringLiteral("All (%1)").arg(movies.totalCount()));

        const QVariantMap detail = screen.recentDetail(0);
        QCOMPARE(detail.value("path").toString(), QString("/movie_detail"));
        const VodItemModel movie =
            VodItemModel::fromJson(QJsonObject::fromVariantMap(detail.value("argument").toMap()));
        QCOMPARE(movie.streamId, 1);
        QCOMPARE(movie.name, QString("Started"));
        QCOMPARE(movie.streamIcon, QString("http://h/p.png"));
        QCOMPARE(movie.rating5based, QString("0.0"));
        QCOMPARE(movie.categoryId, QString("0"));
        QCOMPARE(movie.containerExtension, QString(""));
        QVERIFY(movies.getMovieStreamUrl(movie).endsWith("/1.mp4"));
        // An id that is not a number becomes stream id 0.
        QCOMPARE(
            CatalogueScreenController::historyToVodItem({QStringLiteral("x1"), {}, {}, {}, {}, 0}).streamId,
            0);

        CatalogueScreenController seriesScreen({&movies, &series, &history, &positions, &fixture.repo});
        seriesScreen.setKind(QStringLiteral("series"));
        seriesScreen.refreshProgress();
        // The show has no address and no saved position and is listed all the same: the position
        // rule applies to movies only.
        QCOMPARE(seriesScreen.recentItems().size(), 1);
        QCOMPARE(seriesScreen.recentItems().first().id, show.id);
        const QVariantMap opened = seriesScreen.recentDetail(0);
        QCOMPARE(opened.value("path").toString(), QString("/series_detail"));
        // The missing picture is passed on as an empty string, so the cover key is present in the
        // argument even without one.
        QCOMPARE(opened.value("argument").toMap(),
                 (QVariantMap{{"id", "77"}, {"name", "A Show"}, {"cover", ""}}));
    }
};

QTEST_GUILESS_MAIN(CatalogueBrowserTest)
#include "catalogue_browser_test.moc"
