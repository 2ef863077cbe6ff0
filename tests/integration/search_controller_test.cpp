// The search screen's state against the demo provider and a real cache file: the filters and
// their limits, the sections and what a row opens, a blank text asking nothing, a failed search
// keeping the earlier results, an answer for an older text dropped, and a movie's progress.
#include "core/utils/parental_rules.h"
#include "data/local/watch_position_store.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/search/search_controller.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Messages of the "velomar.catalogue" category seen while one is alive.
class LogCapture {
public:
    // The lines are static and outlive a capture, so they are cleared first; otherwise a text from
    // an earlier test could satisfy saw(). The filter rule turns the category's debug messages on
    // before the handler starts to collect.
    LogCapture() {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("velomar.catalogue.debug=true"));
        // A message handler is a plain function pointer, so the lambda can capture nothing and
        // writes to the static list. It does not pass texts on to the previous handler, which is
        // kept only to be put back.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    }
    // Puts back the handler found at construction, so nested captures would have to end in the
    // reverse order of their start.
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // Looks for a part of a text and changes nothing, so a test can poll it from qWaitFor until
    // the message arrives.
    bool saw(const QString &part) const {
        return std::any_of(s_lines.begin(), s_lines.end(),
                           [&](const QString &l) { return l.contains(part); });
    }

private:
    // Shared by all instances: a second capture started while one is alive would empty the first
    // one's lines.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Works out the expected count apart from the controller, straight from the full lists: the
// trimmed text may stand anywhere in the name, in any case. "  Ab " counts the names holding "ab",
// "AB" and so on. A blank text trims to nothing and would count every record.
template <typename Record> int matching(const QList<Record> &all, const QString &text) {
    return int(std::count_if(all.begin(), all.end(), [&](const Record &r) {
        return r.name.contains(text.trimmed(), Qt::CaseInsensitive);
    }));
}

// Keeps the order of the results, so comparing two of these lists also notices a changed order.
QStringList movieNames(const SearchController &search) {
    QStringList names;
    for (const VodItemModel &movie : search.movieResults())
        names << movie.name;
    return names;
}

} // namespace

// The tests that only read share m_cached, whose controller keeps its filter and text from one
// test to the next; each therefore sets the filter it needs before it searches. The tests that add
// faults or count requests build their own Search without a database, so that their searches reach
// the provider.
class SearchControllerTest : public ProviderTest {
    Q_OBJECT

    struct Search {
        // The order of these members matters: the provider, the store and the controller are built
        // from the fixture's parts and the controller holds pointers to the others, so the fixture
        // must be built first and destroyed last.
        RepositoryFixture fixture;
        MoviesProvider movies{fixture.repo};
        WatchPositionStore positions{fixture.prefs};
        SearchController search{{&fixture.repo, &movies, &positions}};

        Search(const DemoProvider &provider, bool withDatabase)
            : fixture(provider.url(), withDatabase) {}
        // Starts a search and runs the event loop until it ends or a minute has passed. True means
        // only that the search is over: it is also the result after a failed one, which
        // failedSearchKeepsEarlierResults relies on.
        bool run(const QString &text) {
            search.search(text);
            return QTest::qWaitFor([&] { return !search.isSearching(); }, 60000);
        }
    };

    std::unique_ptr<Search> m_cached; // one filled cache for the tests that only read it
    // The complete lists as the repository gives them, against which the limited results and the
    // section counts are measured.
    QList<LiveChannelModel> m_allLive;
    QList<VodItemModel> m_allMovies;
    QList<SeriesModel> m_allSeries;

private slots:
    // Runs once before the tests. The cache has to be filled by refreshAllData before the three
    // lists are read, as they are the reference for the tests on m_cached.
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        m_cached = std::make_unique<Search>(*m_provider, true);
        wait(m_cached->fixture.repo.refreshAllData());
        m_allLive = wait(m_cached->fixture.repo.getLiveStreams());
        m_allMovies = wait(m_cached->fixture.repo.getVodStreams());
        m_allSeries = wait(m_cached->fixture.repo.getSeries());
        // The largest limit in the tests is 50, so every kind needs more than 50 matches for "a".
        // With fewer, a result could stop at the limit or simply run out, and the counts, "Show
        // all" and paging would prove nothing.
        QVERIFY2(matching(m_allLive, "a") > 50 && matching(m_allMovies, "a") > 50 &&
                     matching(m_allSeries, "a") > 50,
                 "the demo catalogue is too small to show the limits");
    }

    // Runs before each test, so a fault added by one, even one that failed halfway, does not reach
    // the next.
    void init() { QVERIFY(m_provider->resetFaults()); }

    // Without a filter each of the three kinds is cut at 30 rows, with a filter the one kind at
    // 50.
    void filterDecidesKindsAndLimits_data() {
        QTest::addColumn<QVariant>("filter");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QList<int>>("counts"); // live, movies, series
        QTest::newRow("none") << QVariant() << "Search by channel, movie, or series name"
                              << QList<int>{30, 30, 30};
        QTest::newRow("live") << QVariant("live") << "Search channels..." << QList<int>{50, 0, 0};
        QTest::newRow("movies") << QVariant("movies") << "Search movies..." << QList<int>{0, 50, 0};
        QTest::newRow("series") << QVariant("series") << "Search series..." << QList<int>{0, 0, 50};
        // An unknown filter falls back to the general hint but searches no kind, so it must not be
        // taken for "no filter".
        QTest::newRow("unknown") << QVariant("sports") << "Search by channel, movie, or series name"
                                 << QList<int>{0, 0, 0};
    }

    void filterDecidesKindsAndLimits() {
        QFETCH(QVariant, filter);
        QFETCH(QString, hint);
        QFETCH(QList<int>, counts);
        SearchController &search = m_cached->search;
        // A blank text empties the lists, so what the row before left in the shared controller
        // cannot pass for this row's results.
        search.search(QString());
        search.setFilter(filter);
        QCOMPARE(search.hintKey(), hint);
        QVERIFY(m_cached->run(QStringLiteral("a")));
        QCOMPARE(search.query(), QStringLiteral("a"));
        QCOMPARE((QList<int>{int(search.liveResults().size()), int(search.movieResults().size()),
                             int(search.seriesResults().size())}),
                 counts);
        for (const VodItemModel &movie : search.movieResults())
            QVERIFY(movie.name.contains(QLatin1Char('a'), Qt::CaseInsensitive));

        // One list of sections in the order live, movies, series, each counted in its header.
        QStringList sections;
        // Notes a section only where it changes from one row to the next. Rows of Live, Live,
        // Movies give two entries, while Live, Movies, Live would give three and fail the
        // comparison, so a section split in two is noticed.
        for (const SearchRow &row : search.rows()) {
            if (sections.isEmpty() || sections.last() != row.section)
                sections << row.section;
        }
        QStringList expected;
        if (counts[0])
            expected << "Live Channels";
        if (counts[1])
            expected << "Movies";
        if (counts[2])
            expected << "Series";
        QCOMPARE(sections, expected);
        // Each header counts everything the kind holds that matches, not only the rows shown.
        const QList<int> totals{matching(m_allLive, "a"), matching(m_allMovies, "a"),
                                matching(m_allSeries, "a")};
        // The place in the totals comes from the fixed list of three names, not from the place in
        // expected: with the "series" filter, "Series" is entry 0 of expected but entry 2 of
        // totals.
        for (const QString &section : expected)
            QCOMPARE(search.sectionCount(section),
                     totals[int(QStringList{"Live Channels", "Movies", "Series"}.indexOf(section))]);
        search.setFilter(QVariant());
    }

    // "Show all (N)" under each section that shows fewer than it found opens that kind's search with
    // the same text, which pages through all N; the start says what a filtered search looks in.
    void showAllListsTheWholeSection() {
        SearchController &search = m_cached->search;
        search.setFilter(QVariant());
        QVERIFY(m_cached->run(QStringLiteral("a")));
        // Stays -1 if there is no such row. The check for more than 0 rejects that and also a
        // "Show all" in the very first row, where no result could stand before it.
        int showAll = -1;
        for (int i = 0; i < search.rows().size(); ++i) {
            if (search.rows().at(i).showsAll && search.rows().at(i).section == QStringLiteral("Movies"))
                showAll = i;
        }
        QVERIFY(showAll > 0);
        // initTestCase made sure that each kind has over 50 matches and only 30 are shown, so all
        // three sections need the row.
        QCOMPARE(int(std::count_if(search.rows().cbegin(), search.rows().cend(),
                                   [](const SearchRow &r) { return r.showsAll; })),
                 3);
        // open() returns where to go as a map. The argument carries the filter and the text, which
        // is what the second half of this test sets by hand.
        const QVariantMap target = search.open(showAll);
        QCOMPARE(target.value("path").toString(), QStringLiteral("/search"));
        QCOMPARE(target.value("argument").toMap(), (QVariantMap{{"filter", "movies"}, {"query", "a"}}));

        search.setFilter(QStringLiteral("movies"));
        QCOMPARE(search.startKey(), QStringLiteral("Type to search movies"));
        QVERIFY(m_cached->run(QStringLiteral("a")));
        // The first page holds 50 movies and more than 50 match, so there must be a next one.
        QVERIFY(search.hasMore());
        QVERIFY(std::none_of(search.rows().cbegin(), search.rows().cend(),
                             [](const SearchRow &r) { return r.showsAll; }));
        // loadMore answers later, so each round waits for the list to grow. The wait also ends
        // when hasMore turns false; without that, a last page that adds nothing would run into the
        // time limit.
        while (search.hasMore()) {
            const qsizetype before = search.movieResults().size();
            search.loadMore();
            QVERIFY(QTest::qWaitFor(
                [&] { return search.movieResults().size() > before || !search.hasMore(); }, 30000));
        }
        QCOMPARE(int(search.movieResults().size()), matching(m_allMovies, "a"));
        // The total alone could be right with one page repeated and another left out; the set of
        // ids shrinks if any movie came twice.
        QSet<qint64> ids;
        for (const VodItemModel &movie : search.movieResults())
            ids << movie.streamId;
        QCOMPARE(int(ids.size()), int(search.movieResults().size())); // no page twice
        search.setFilter(QStringLiteral("live"));
        QCOMPARE(search.startKey(), QStringLiteral("Type to search live channels"));
        search.setFilter(QVariant());
    }

    // Each kind's row leads to its own screen, with the arguments that screen reads.
    void rowsOpenTheirScreens() {
        SearchController &search = m_cached->search;
        search.setFilter(QVariant());
        QVERIFY(m_cached->run(QStringLiteral("a")));
        const QList<SearchRow> &rows = search.rows();

        // Live channels come first, so row 0 is the first of them.
        const QVariantMap live = search.open(0);
        const LiveChannelModel &channel = search.liveResults().first();
        QCOMPARE(live.value("path").toString(), QStringLiteral("/player"));
        QCOMPARE(live.value("name").toString(), channel.name);
        // The whole map is compared, so a key too many fails as well as one missing or wrong.
        QCOMPARE(live.value("argument").toMap(),
                 (QVariantMap{{"url", m_cached->fixture.repo.getLiveStreamUrl(channel.streamId)},
                              {"title", channel.name},
                              {"backRoute", "/search"},
                              {"live", true}}));
        QCOMPARE(rows.first().subtitle, QStringLiteral("LIVE"));

        // With 30 channels in rows 0 to 29 and "Show all" in row 30, the first movie is row 31.
        const int firstMovie = int(search.liveResults().size()) + 1; // after the live section's "Show all"
        const VodItemModel &movie = search.movieResults().first();
        const QVariantMap detail = search.open(firstMovie);
        QCOMPARE(detail.value("path").toString(), QStringLiteral("/movie_detail"));
        QCOMPARE(detail.value("argument").toMap().value("stream_id").toLongLong(), movie.streamId);
        QCOMPARE(rows.at(firstMovie).subtitle, QStringLiteral("Movie"));
        // A rating above zero is shown with one decimal, 7 as "7.0"; a missing or zero one shows
        // nothing. The test for above zero also guards the dereference, as a missing rating counts
        // as 0.
        QCOMPARE(rows.at(firstMovie).rating,
                 movie.rating.value_or(0) > 0 ? QString::number(*movie.rating, 'f', 1) : QString());

        const SeriesModel &show = search.seriesResults().first();
        // Again one "Show all" row lies between: 31 + 30 + 1 makes row 62 the first series.
        const QVariantMap series = search.open(firstMovie + int(search.movieResults().size()) + 1);
        QCOMPARE(series.value("path").toString(), QStringLiteral("/series_detail"));
        QCOMPARE(series.value("argument").toMap(), (QVariantMap{{"id", QString::number(show.seriesId)},
                                                                {"name", show.name},
                                                                {"cover", show.cover.value_or(QString())}}));
        // One past the last row is out of range and must give an empty map.
        QVERIFY(search.open(int(rows.size())).isEmpty());
    }

    // A title of a restricted category is marked, and what opens it carries that category's name
    // for the parental gate, whatever the title is called.
    void restrictedTitlesAreMarkedAndGated() {
        SearchController &search = m_cached->search;
        search.setFilter(QVariant());
        // Category id to name, so the loop below can both tell whether a movie is restricted and
        // look up the name its target must carry.
        QHash<QString, QString> restricted;
        for (const CategoryModel &c : wait(m_cached->fixture.repo.getVodCategories()))
            if (ParentalRules::isRestricted(c.categoryName))
                restricted.insert(c.categoryId, c.categoryName);
        QVERIFY(!restricted.isEmpty());
        const auto adult = std::find_if(m_allMovies.cbegin(), m_allMovies.cend(), [&](const VodItemModel &m) {
            return restricted.contains(m.categoryId.value_or(QString()));
        });
        QVERIFY(adult != m_allMovies.cend());
        // Searching for the full name brings up this movie and any other whose name contains it,
        // so the loop may meet restricted and unrestricted titles.
        QVERIFY(m_cached->run(adult->name));
        int checked = 0;
        // Two positions are in play: i counts all rows and is what open() takes, while row.index
        // counts within the movies alone. They differ as soon as a live section stands above. The
        // "Show all" row is no movie and is skipped.
        for (int i = 0; i < search.rows().size(); ++i) {
            const SearchRow &row = search.rows().at(i);
            if (row.section != QStringLiteral("Movies") || row.showsAll)
                continue;
            const VodItemModel &movie = search.movieResults().at(row.index);
            const bool inRestricted = restricted.contains(movie.categoryId.value_or(QString()));
            QCOMPARE(row.restricted, inRestricted);
            if (inRestricted) {
                QCOMPARE(search.open(i).value("name").toString(), restricted.value(*movie.categoryId));
                ++checked;
            }
        }
        // Without this the test would pass even if no restricted title had been among the rows.
        QVERIFY(checked > 0);
    }

    void oneMatchingMovieShowsOnlyItsSection() {
        // The count of 1 is the movie itself, so no other movie, channel or series contains its
        // name and the search can find only this one.
        const auto unique = std::find_if(m_allMovies.begin(), m_allMovies.end(), [&](const VodItemModel &m) {
            return matching(m_allMovies, m.name) == 1 && matching(m_allLive, m.name) == 0 &&
                   matching(m_allSeries, m.name) == 0;
        });
        QVERIFY(unique != m_allMovies.end());
        SearchController &search = m_cached->search;
        search.setFilter(QVariant());
        // Typed in other case and with blanks around it, as a user might.
        QVERIFY(m_cached->run(QStringLiteral("  ") + unique->name.toUpper() + QStringLiteral(" ")));
        // A single row also shows that no "Show all" is added when everything found is on screen.
        QCOMPARE(search.rows().size(), 1);
        QCOMPARE(search.rows().first().section, QStringLiteral("Movies"));
        QCOMPARE(search.sectionCount(QStringLiteral("Movies")), 1);
    }

    void progressOfAStartedMovie() {
        SearchController &search = m_cached->search;
        search.setFilter(QStringLiteral("movies"));
        QVERIFY(m_cached->run(QStringLiteral("a")));
        // The movies filter makes the first row the first movie. Its stream address is the key
        // under which the position is saved and the progress asked for.
        const QString url = search.rows().first().streamUrl;
        QCOMPARE(url, m_cached->movies.getMovieStreamUrl(search.movieResults().first()));
        QCOMPARE(search.progressOf(url), 0.0);
        // 1800 of 7200 is a quarter, hence the 0.25 below. The position is saved after the search
        // ran, so the controller is told to refresh before it is asked again.
        m_cached->positions.savePosition(url, 1800, 7200);
        search.refreshProgress();
        QCOMPARE(search.progressOf(url), 0.25);
        // The store is shared with the other tests, and this one expects 0.0 at its start, so the
        // position must not stay.
        m_cached->positions.removePosition(url);
        search.setFilter(QVariant());
    }

    // Blanks only: the text is kept as typed, the lists empty, and nobody is asked.
    void blankTextAsksNothing() {
        Search s(*m_provider, false);
        s.search.setFilter(QStringLiteral("movies"));
        QVERIFY(s.run(QStringLiteral("a")));
        QVERIFY(!s.search.movieResults().isEmpty());
        // The search for "a" has asked the provider already, so its count of requests has to start
        // again before the blank text is tried.
        QVERIFY(m_provider->resetFaults());

        s.search.search(QStringLiteral("   "));
        // Checked without any waiting: a blank text must be dealt with inside the call itself.
        QVERIFY(!s.search.isSearching());
        QCOMPARE(s.search.query(), QStringLiteral("   "));
        QVERIFY(!s.search.hasResults());
        QCOMPARE(s.search.rows().size(), 0);
        QCOMPARE(m_provider->requests().value("all").toInt(), 0);
    }

    void failedSearchKeepsEarlierResults() {
        Search s(*m_provider, false);
        s.search.setFilter(QStringLiteral("movies"));
        QVERIFY(s.run(QStringLiteral("a")));
        const QStringList before = movieNames(s.search);
        QVERIFY(!before.isEmpty());

        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_vod_streams&kind=status&status=500")));
        // Started only after the first search, so the error it sees belongs to the search for "e".
        LogCapture log;
        QVERIFY(s.run(QStringLiteral("e")));
        // After a failure the query and the lists no longer belong together: the text is the new
        // one, the results are those for "a".
        QCOMPARE(s.search.query(), QStringLiteral("e"));
        QCOMPARE(movieNames(s.search), before);
        QCOMPARE(s.search.rows().size(), before.size());
        QVERIFY(log.saw(QStringLiteral("Search error: ")));
    }

    // The answer for "a" comes last, after the one for a later text: the lists keep the later one's.
    void answerForAnOlderTextIsDropped() {
        Search s(*m_provider, false);
        s.search.setFilter(QStringLiteral("movies"));
        // times=1 delays only the first request, the one for "a", by 1.5 seconds; the later
        // request is answered at once and overtakes it.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_vod_streams&kind=delay&ms=1500&times=1")));
        // Three characters from inside a real name, such as "bcd" out of "Abcdef", so at least one
        // movie matches.
        const QString later = m_allMovies.at(7).name.mid(1, 3);
        LogCapture log;
        // No waiting between the two calls, so the second starts while the first is still without
        // an answer.
        s.search.search(QStringLiteral("a"));
        s.search.search(later);
        QVERIFY(QTest::qWaitFor([&] { return !s.search.isSearching(); }, 60000));
        // Shows that the order is the intended one: the later text is finished and the answer for
        // "a" has not come in yet, so the names taken next are from before it.
        QVERIFY(!log.saw(QStringLiteral("older text dropped")));
        const QStringList latest = movieNames(s.search);
        QCOMPARE(latest.size(), std::min(50, matching(m_allMovies, later)));
        for (const QString &name : latest)
            QVERIFY(name.contains(later, Qt::CaseInsensitive));

        // The comparison below means something only once the old answer has arrived, and the log
        // message is the sign of that. Comparing earlier would pass even if the old answer went on
        // to replace the lists.
        QVERIFY(QTest::qWaitFor([&] { return log.saw(QStringLiteral("older text dropped")); }, 60000));
        QCOMPARE(s.search.query(), later);
        QCOMPARE(movieNames(s.search), latest);
        QVERIFY(!s.search.isSearching());
    }
};

// Runs the tests with an event loop but no GUI. The generated moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SearchControllerTest)
#include "search_controller_test.moc"
