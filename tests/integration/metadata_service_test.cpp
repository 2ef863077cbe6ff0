/*
 * Drives the TMDB lookup service against the proxy inside the demo provider and checks what it
 * parses, remembers, shares and queues. Cases build their own service through settingsFor(), so
 * its memory and queue start empty, while the provider and its request counters are shared by the
 * whole run. Request checks therefore compare a counter before and after a step. initTestCase()
 * has to find a movie the proxy knows first, as later lookups use its title and id.
 * TaskWait::waitFor() drives the coroutines to their end, and the last case puts picture views on
 * top of the service.
 */
#include "core/utils/task_wait.h"
#include "data/remote/tmdb_api_service.h"
#include "presentation/widgets/metadata_artwork.h"
#include "provider_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Malformed JSON gives an empty object and no error, so a typo in a literal shows up as missing
// fields in the record.
QJsonObject parse(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Points all three bases at the demo provider instead of the public services. maxInFlight is the
// width of the request queue; the queue cases narrow it to 1 or 2 so that lookups really have to
// wait.
TmdbApiService::Settings settingsFor(const DemoProvider &provider, int maxInFlight = 4) {
    TmdbApiService::Settings s;
    s.baseUrl = provider.url() + QStringLiteral("/tmdb");
    s.imageBase = provider.url() + QStringLiteral("/t/p");
    s.watchUrl = provider.url() + QStringLiteral("/watch?v=");
    s.maxInFlight = maxInFlight;
    return s;
}

} // namespace

class MetadataServiceTest : public ProviderTest {
    Q_OBJECT

    QString m_knownTitle; // a demo movie the proxy knows, with its TMDB id
    // Kept as text, the form in which records carry it, so it can be compared and passed back as
    // it is.
    QString m_knownId;

    // A running total for one kind of request. A scope without an entry reads as 0, so callers can
    // subtract an earlier reading without a special case.
    int requests(const QString &scope) { return m_provider->requests().value(scope).toInt(); }

    // Appends `label` to `log` when the poster lookup for `view` ends, " dropped" when it failed.
    static QCoro::Task<> posterInto(TmdbApiService &service, QString title, QObject *view, QStringList *log,
                                    QString label) {
        // title and label are taken by value because the coroutine outlives the caller's
        // temporaries once it suspends here. service and log are not copied and must live until
        // the task ends.
        const auto url = co_await service.getPosterOrBackdrop(title, true, false, view);
        *log << (url ? label : label + " dropped");
    }

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        // The first demo movie the proxy knows, with a poster and a rating.
        TmdbApiService service(settingsFor(*m_provider));
        for (const QJsonValue &value : m_provider->fetchArray(QStringLiteral("get_vod_streams"))) {
            const QString name = value.toObject().value(QStringLiteral("name")).toString();
            const auto record =
                TaskWait::waitFor(service.getMovieInfo(std::nullopt, name, std::nullopt), 30000);
            // A positive rating is required, not just a present one, because the picture view case
            // waits for rating() > 0 and would time out on a movie rated 0.
            if (record && record->found && record->posterUrl && record->rating.value_or(0) > 0) {
                m_knownTitle = name;
                m_knownId = record->tmdbId.value_or(QString());
                break;
            }
        }
        // Without such a movie the remaining cases mean nothing; failing here makes Qt Test skip
        // them.
        QVERIFY(!m_knownTitle.isEmpty());
    }

    // Faults live in the provider, so one left unused by a failed case would otherwise break the
    // next.
    void init() { QVERIFY(m_provider->resetFaults()); }

    void cleanTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        // Bracketed parts go with their brackets, the language word goes as a word, and the spaces
        // left at the end are trimmed.
        QTest::newRow("year, quality and language") << "Avatar (2009) [FHD] EN"
                                                    << "Avatar";
        // A title made up only of removed words ends empty, so callers must be ready for an empty
        // result.
        QTest::newRow("only a removed word") << "US"
                                             << "";
        // Only the ends are trimmed: the double space inside the name has to survive.
        QTest::newRow("any case, inner spaces kept") << "4k The  Matrix hd"
                                                     << "The  Matrix";
        // Enemy begins with EN and Arabica with AR, both of which are removed elsewhere in this
        // table when they stand alone.
        QTest::newRow("whole words only") << "Vodka Enemy Arabica"
                                          << "Vodka Enemy Arabica";
        // A greedy match would run from the first [ to the last ] and take "Dune" away with "[VIP]
        // Dune [Part 2]".
        QTest::newRow("shortest brackets") << "[VIP] Dune [Part 2] (2024) (IMAX)"
                                           << "Dune";
        // Whole-word removal must work next to Arabic letters too. The bar is no removed word, so
        // it stays.
        QTest::newRow("arabic title") << "AR | الرسالة 1080p"
                                      << "| الرسالة";
    }
    void cleanTitle() {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(TmdbApiService::cleanTitle(title), cleaned);
    }

    // Read together, the rows fix the order of choice: a YouTube entry with "official" in its
    // name, then type Trailer, then Teaser, then the first YouTube entry. An empty key means that
    // no trailer is expected.
    void trailerChoice_data() {
        QTest::addColumn<QByteArray>("videos");
        QTest::addColumn<QString>("key");
        QTest::newRow("official trailer beats an earlier teaser")
            << QByteArray(R"([{"name":"Teaser","site":"YouTube","type":"Teaser","key":"t1"},
                             {"name":"Official Trailer","site":"YouTube","type":"Trailer","key":"t2"}])")
            << "t2";
        // The second entry is a mere Clip and still wins, so the name is looked at before the
        // type.
        QTest::newRow("official in the name beats the type")
            << QByteArray(R"([{"name":"Trailer","site":"YouTube","type":"Trailer","key":"t1"},
                             {"name":"Official Clip","site":"YouTube","type":"Clip","key":"t2"}])")
            << "t2";
        // Neither name contains "official", which leaves the type to decide, and it does so
        // against the order of the list.
        QTest::newRow("type Trailer beats Teaser")
            << QByteArray(R"([{"name":"Teaser 2","site":"YouTube","type":"Teaser","key":"t1"},
                             {"name":"Final","site":"YouTube","type":"Trailer","key":"t2"}])")
            << "t2";
        QTest::newRow("a teaser when nothing else")
            << QByteArray(R"([{"name":"Clip","site":"YouTube","type":"Clip","key":"t1"},
                             {"name":"Teaser","site":"YouTube","type":"Teaser","key":"t2"}])")
            << "t2";
        // The Vimeo entry would win on both name and type, so the site has to be filtered first.
        // Of the two left, list order decides.
        QTest::newRow("first YouTube entry otherwise")
            << QByteArray(R"([{"name":"Official","site":"Vimeo","type":"Trailer","key":"v1"},
                             {"name":"Making of","site":"YouTube","type":"Featurette","key":"t1"},
                             {"name":"Clip","site":"YouTube","type":"Clip","key":"t2"}])")
            << "t1";
        QTest::newRow("no YouTube entry")
            << QByteArray(R"([{"name":"Official Trailer","site":"Vimeo","type":"Trailer","key":"v1"}])")
            << "";
        QTest::newRow("no videos") << QByteArray("[]") << "";
    }
    void trailerChoice() {
        QFETCH(QByteArray, videos);
        QFETCH(QString, key);
        TmdbApiService service(settingsFor(*m_provider));
        // Wraps the list in videos.results, the place where formatResponse() looks for it.
        const QJsonObject object{
            {"videos", QJsonObject{{"results", QJsonDocument::fromJson(videos).array()}}}};
        const MetadataRecord record = service.formatResponse(object);
        // No trailer must leave the field unset; a watch address without a key would look like a
        // working link.
        if (key.isEmpty())
            QVERIFY(!record.trailerUrl);
        else
            QCOMPARE(record.trailerUrl.value_or(QString()), m_provider->url() + "/watch?v=" + key);
    }

    void formatResponse() {
        TmdbApiService service(settingsFor(*m_provider));
        const MetadataRecord details = service.formatResponse(parse(R"({
            "id": 27205, "poster_path": "/p.jpg", "backdrop_path": null, "vote_average": 0,
            "overview": "", "genres": [{"id": 1, "name": "Action"}, {"id": 2, "name": "Drama"}],
            "credits": {"cast": [{"name":"A"},{"name":"B"},{"name":"C"},{"name":"D"},{"name":"E"},
                                 {"name":"F"},{"name":"G"},{"name":"H"}]}})"));
        // The list is compared in order, so the order of entries() is fixed as well. A null
        // backdrop and an empty overview both become "no value", but a vote of 0 stays 0.0. The
        // eight cast names are cut to five, and the numeric id becomes text.
        const QList<std::pair<QString, QVariant>> expected = {
            {"poster_url", m_provider->url() + "/t/p/w500/p.jpg"},
            {"backdrop_url", QVariant()},
            {"rating", 0.0},
            {"plot", QVariant()},
            {"cast", "A, B, C, D, E"},
            {"genre", "Action, Drama"},
            {"tmdb_id", "27205"},
            {"trailer_url", QVariant()},
        };
        QCOMPARE(details.entries(), expected);

        // A search result carries genre ids only and no credits.
        const MetadataRecord searchResult =
            service.formatResponse(parse(R"({"id": "7", "genre_ids": [1], "overview": "Plot"})"));
        QVERIFY(searchResult.found);
        // Missing fields stay unset instead of turning into 0 or empty text, and bare genre ids
        // are not shown as a genre.
        QVERIFY(!searchResult.genre && !searchResult.cast && !searchResult.rating && !searchResult.posterUrl);
        QCOMPARE(searchResult.plot.value_or(QString()), "Plot");
        // The id is text in this input and a number in the first one; both must come out as the
        // same kind of text.
        QCOMPARE(searchResult.tmdbId.value_or(QString()), "7");
        // An empty cast list gives an empty text, not an unset field. The fallback "null" is there
        // to tell the two apart.
        QCOMPARE(service.formatResponse(parse(R"({"credits": {"cast": []}})")).cast.value_or("null"), "");

        QVERIFY(MetadataRecord::empty().entries().isEmpty());
        // Without a path the result is empty, not an address that stops after the size.
        QCOMPARE(service.getImageUrl("", "w500"), "");
    }

    void lookupById() {
        TmdbApiService service(settingsFor(*m_provider));
        // Read just before the lookup, so that requests made by earlier cases drop out of the
        // difference.
        const int searches = requests("tmdb_search"), details = requests("tmdb_details");
        const auto record =
            TaskWait::waitFor(service.getMovieInfo(m_knownId, m_knownTitle, std::nullopt), 30000);
        QVERIFY(record && record->found);
        QCOMPARE(record->tmdbId.value_or(QString()), m_knownId);
        QVERIFY(record->cast && record->genre);
        // A usable id leads straight to the details: no search, one details request. The title
        // passed along is not needed here.
        QCOMPARE(requests("tmdb_search") - searches, 0);
        QCOMPARE(requests("tmdb_details") - details, 1);
    }

    // An id of "0" or "", or one the proxy does not know, goes to the title search.
    void lookupBySearch_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("detailRequests");
        // With "0" or "" the id is not even tried: one search, then the details of the movie it
        // found.
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("empty") << "" << 1;
        // This id is tried first and fails, so there are two details requests: the failed one and
        // the one that follows the search.
        QTest::newRow("unknown id") << "999999999" << 2;
    }
    void lookupBySearch() {
        QFETCH(QString, id);
        QFETCH(int, detailRequests);
        TmdbApiService service(settingsFor(*m_provider));
        const int searches = requests("tmdb_search"), details = requests("tmdb_details");
        const auto record = TaskWait::waitFor(service.getMovieInfo(id, m_knownTitle, std::nullopt), 30000);
        QVERIFY(record && record->found);
        // The search must end at the same movie that the id lookup gives for this title.
        QCOMPARE(record->tmdbId.value_or(QString()), m_knownId);
        QCOMPARE(requests("tmdb_search") - searches, 1);
        QCOMPARE(requests("tmdb_details") - details, detailRequests);
    }

    void unknownTitleIsRememberedAsNothing() {
        TmdbApiService service(settingsFor(*m_provider));
        const QString title = QStringLiteral("Qzxv Nowhere Film");
        const auto record =
            TaskWait::waitFor(service.getMovieInfo(std::nullopt, title, QString("2001")), 30000);
        QVERIFY(record);
        // The lookup did get its answer, so there is a record, but one with nothing in it.
        QVERIFY(record->isEmpty());

        // Read after the first lookup, so only the poster and rating lookups below are counted.
        const int searches = requests("tmdb_search");
        QCOMPARE(TaskWait::waitFor(service.getPosterOrBackdrop(title, true), 30000), std::nullopt);
        QCOMPARE(requests("tmdb_search") - searches, 1);
        // The empty answer is remembered: neither this repeat nor the rating lookup for the same
        // title searches again, and the count stays at 1.
        QCOMPARE(TaskWait::waitFor(service.getPosterOrBackdrop(title, true), 30000), std::nullopt);
        QCOMPARE(TaskWait::waitFor(service.getRating(title, true), 30000), std::nullopt);
        QCOMPARE(requests("tmdb_search") - searches, 1);
        // Gives the same result for a title known to have nothing as for one never asked about, so
        // this getter alone cannot tell them apart.
        QCOMPARE(service.getCachedPosterOrBackdrop(title, true, false), std::nullopt);
    }

    void simultaneousLookupsShareOneRequestPair() {
        TmdbApiService service(settingsFor(*m_provider));
        const int searches = requests("tmdb_search"), details = requests("tmdb_details");
        std::optional<QString> first, second;
        std::optional<double> rating;
        // The closure is a temporary that lives until waitFor() returns, which keeps its captures
        // valid while the coroutine is suspended.
        TaskWait::waitFor(
            [&]() -> QCoro::Task<> {
                // QCoro tasks start running when they are created, so all three lookups are under
                // way before the first co_await. Awaiting each one as it is made would run them in
                // turn and test the memory instead of the sharing.
                auto a = service.getPosterOrBackdrop(m_knownTitle, true);
                auto b = service.getPosterOrBackdrop(m_knownTitle, true);
                auto c = service.getRating(m_knownTitle, true);
                first = co_await std::move(a);
                second = co_await std::move(b);
                rating = co_await std::move(c);
            }(),
            30000);
        QVERIFY(first && first->startsWith(m_provider->url() + "/t/p/w500/"));
        QCOMPARE(second, first);
        // Three lookups, one search and one details request: the rating shares the poster's
        // requests as well.
        QCOMPARE(requests("tmdb_search") - searches, 1);
        QCOMPARE(requests("tmdb_details") - details, 1);
        QCOMPARE(service.getCachedPosterOrBackdrop(m_knownTitle, true, false), first);
        QCOMPARE(service.getCachedRating(m_knownTitle, true), rating);
        // The backdrop has a key of its own.
        QCOMPARE(service.getCachedPosterOrBackdrop(m_knownTitle, true, true), std::nullopt);
    }

    // A failure is not remembered; a 429 or 5xx holds the queue back for Retry-After.
    void failuresAreTriedAgain_data() {
        // times=1 makes only the first matching request fail, so the second lookup meets a healthy
        // server.
        QTest::addColumn<QString>("fault");
        QTest::newRow("server error") << "scope=tmdb&kind=status&status=500&times=1";
        QTest::newRow("too many requests") << "scope=tmdb&kind=status&status=429&retry_after=1&times=1";
        // Here the status is fine but the body is cut short, which must count as a failure too and
        // not as "nothing found".
        QTest::newRow("cut-off reply") << "scope=tmdb_search&kind=truncate&times=1";
    }
    void failuresAreTriedAgain() {
        QFETCH(QString, fault);
        TmdbApiService service(settingsFor(*m_provider));
        QVERIFY(m_provider->addFault(fault));
        QCOMPARE(TaskWait::waitFor(service.getPosterOrBackdrop(m_knownTitle, true), 30000), std::nullopt);
        QCOMPARE(service.getCachedPosterOrBackdrop(m_knownTitle, true, false), std::nullopt);

        // Started but not awaited yet: the task runs up to the queue, so its place there can be
        // read at once.
        auto again = service.getPosterOrBackdrop(m_knownTitle, true);
        // Only this row sets a waiting time. During that second the new lookup has to sit in the
        // queue with nothing in flight.
        if (fault.contains("retry_after")) {
            QCOMPARE(service.requestsInFlight(), 0);
            QCOMPARE(service.requestsWaiting(), 1);
        }
        // The held lookup goes out by itself once the wait is over; nothing here prods the queue.
        QVERIFY(TaskWait::waitFor(std::move(again), 30000).has_value());
        QVERIFY(service.getCachedPosterOrBackdrop(m_knownTitle, true, false));
    }

    // A lookup whose view is gone before its turn is never sent; the rest wait newest first.
    void queueDropsLookupsNobodyShows() {
        // With a width of 1 the first lookup takes the only slot, and the other two have to wait.
        TmdbApiService service(settingsFor(*m_provider, 1));
        const QJsonArray movies = m_provider->fetchArray(QStringLiteral("get_vod_streams"));
        QVERIFY(movies.size() > 3);
        const QString a = movies[0].toObject().value("name").toString();
        const QString b = movies[1].toObject().value("name").toString();
        const QString c = movies[2].toObject().value("name").toString();
        // Held by pointers so that one view can be destroyed in the middle of the test.
        auto viewA = std::make_unique<QObject>(), viewB = std::make_unique<QObject>(),
             viewC = std::make_unique<QObject>();
        QStringList finished;
        const int searches = requests("tmdb_search");
        TaskWait::waitFor(
            [&]() -> QCoro::Task<> {
                auto lookupA = posterInto(service, a, viewA.get(), &finished, "a");
                auto lookupB = posterInto(service, b, viewB.get(), &finished, "b");
                auto lookupC = posterInto(service, c, viewC.get(), &finished, "c");
                // No co_await has run yet, so b is still waiting for its turn when its view goes
                // away.
                viewB.reset();
                co_await std::move(lookupA);
                co_await std::move(lookupB);
                co_await std::move(lookupC);
            }(),
            60000);
        // b is first in the log because it ends without waiting for a reply. Its coroutine must
        // still end, or the co_await on it would hang.
        QCOMPARE(finished, QStringList({"b dropped", "a", "c"}));
        // One search each for a and c, and none for b.
        QCOMPARE(requests("tmdb_search") - searches, 2);
        QCOMPARE(service.getCachedPosterOrBackdrop(b, true, false), std::nullopt);
    }

    // Many lookups through a narrow queue all end, and the queue ends empty with no slot held.
    void everyQueuedLookupEnds() {
        // Sixteen lookups through two slots, so a slot that was not given back would soon stall
        // the rest.
        TmdbApiService service(settingsFor(*m_provider, 2));
        // The loops below index sixteen entries, so the demo provider must list at least that many
        // movies.
        const QJsonArray movies = m_provider->fetchArray(QStringLiteral("get_vod_streams"));
        QObject view;
        QStringList finished;
        TaskWait::waitFor(
            [&]() -> QCoro::Task<> {
                // Collecting the tasks first starts them all before any is awaited, which is what
                // fills the queue.
                std::vector<QCoro::Task<>> lookups;
                for (int i = 0; i < 16; ++i)
                    lookups.push_back(posterInto(service, movies[i].toObject().value("name").toString(),
                                                 &view, &finished, QString::number(i)));
                for (QCoro::Task<> &lookup : lookups)
                    co_await std::move(lookup);
            }(),
            60000);
        // Only the number is checked: lookups may end in another order than they were started, and
        // dropped ones are logged too.
        QCOMPARE(finished.size(), 16);
        // All answered and remembered: asking again sends nothing.
        const int searches = requests("tmdb_search");
        for (int i = 0; i < 16; ++i)
            TaskWait::waitFor(
                service.getPosterOrBackdrop(movies[i].toObject().value("name").toString(), true), 30000);
        QCOMPARE(requests("tmdb_search"), searches);
        // Checked after all the work is done: a count above 0 would mean a slot or a queue entry
        // was never released.
        QCOMPARE(service.requestsInFlight(), 0);
        QCOMPARE(service.requestsWaiting(), 0);
    }

    // A picture view: the provider's picture until the lookup answers, then the metadata poster
    // and rating; a new title starts over and keeps the provider's picture when nothing is found;
    // a second view of a known title shows it at once without asking again.
    void artworkShowsProviderPictureUntilFound() {
        TmdbApiService service(settingsFor(*m_provider));
        // Only the text of this address is compared, so no picture has to exist behind it.
        const QString fallback = QStringLiteral("http://127.0.0.1:9/provider.png");
        // The view is given a bare pointer, so the service is declared first and outlives it.
        MetadataArtwork view(MetadataArtwork::Services{&service});
        view.setTitle(m_knownTitle);
        view.setFallbackUrl(fallback);
        view.setShowsRating(true);
        // Called by hand because no QML engine does it here. As in QML, the properties are set
        // first and the lookup starts from the complete set.
        view.componentComplete();
        QCOMPARE(view.currentUrl(), fallback);
        // Still before any event loop turn, so the lookup must be under way while the provider's
        // picture is shown.
        QVERIFY(view.isLooking());
        QTRY_VERIFY_WITH_TIMEOUT(view.currentUrl().startsWith(m_provider->url() + "/t/p/w500/"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(view.rating() > 0, 30000);
        QVERIFY(!view.isLooking());
        const QString poster = view.currentUrl();

        view.setTitle(QStringLiteral("Qzxv Nowhere Film"));
        // The old poster has to make way for the provider's picture, or the new title would show
        // another movie's poster.
        QTRY_COMPARE(view.currentUrl(), fallback);
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLooking(), 30000);
        // Checked again once the lookup has ended, as finding nothing must not clear the picture.
        QCOMPARE(view.currentUrl(), fallback);
        // The rating of the previous title must be gone too.
        QCOMPARE(view.rating(), 0.0);
        // Without a metadata rating the provider's shows, as a grid sorted by rating needs.
        view.setFallbackRating(7.5);
        QCOMPARE(view.rating(), 7.5);

        // Read before the second view exists, so a single request made by it would show.
        const int searches = requests("tmdb_search");
        MetadataArtwork again(MetadataArtwork::Services{&service});
        again.setTitle(m_knownTitle);
        again.setShowsRating(true);
        again.componentComplete();
        // No event loop has run since componentComplete(), and this view has no fallback picture,
        // so the poster can only come from what the service remembers.
        QCOMPARE(again.currentUrl(), poster);
        QVERIFY(again.rating() > 0);
        QCOMPARE(requests("tmdb_search"), searches);
    }
};

// A QCoreApplication is enough even for the picture views, as they are only asked for their values
// and never drawn.
QTEST_GUILESS_MAIN(MetadataServiceTest)
#include "metadata_service_test.moc"
