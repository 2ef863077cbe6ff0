// The movie detail screen's rules against the demo provider: the merge of the server's
// information and the metadata, the lookup year, the history entry written only while the screen
// is shown, favorites, and the trailer address.
#include "data/local/favorites_db.h"
#include "data/local/watch_history_store.h"
#include "presentation/movies/movie_detail_controller.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/trailer/trailer_controller.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

// Text that fails to parse gives an empty object, not an error, so a typo in a literal shows up as
// a server that sent no fields.
QJsonObject parse(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// One demo provider serves the whole class, while each test that needs a screen builds its own
// Screen, so favorites and history start empty and nothing saved in one test reaches the next. The
// merge, year and trailer tests call static functions and need no screen.
class MovieDetailTest : public ProviderTest {
    Q_OBJECT

    struct Screen {
        // The order of these members matters: the stores and the provider are built from the
        // fixture, and the controller takes pointers to them. Declared last, the controller is
        // built last and destroyed first, so its pointers stay valid for its whole life.
        RepositoryFixture fixture;
        TmdbApiService metadata;
        FavoritesDb favorites;
        WatchHistoryStore history;
        MoviesProvider movies;
        MovieDetailController controller;

        explicit Screen(const DemoProvider &provider)
            : fixture(provider.url())
            , metadata(settingsFor(provider))
            , favorites(fixture.dir.filePath(QStringLiteral("favorites.db")))
            , history(fixture.prefs)
            , movies(fixture.repo)
            , controller(MovieDetailController::Services{&fixture.repo, &metadata, &favorites, &history,
                                                         &movies, nullptr, nullptr}) {
            favorites.init();
        }

        // All three addresses point at the demo provider, so a metadata lookup stays on this
        // machine and can be counted there.
        static TmdbApiService::Settings settingsFor(const DemoProvider &provider) {
            TmdbApiService::Settings s;
            s.baseUrl = provider.url() + QStringLiteral("/tmdb");
            s.imageBase = provider.url() + QStringLiteral("/t/p");
            s.watchUrl = provider.url() + QStringLiteral("/watch?v=");
            return s;
        }

        // The movie travels as a JSON map, so the controller sees only the fields that survive
        // toJson().
        void show(const VodItemModel &movie) {
            controller.setRouteArgs({{"movie", movie.toJson().toVariantMap()}});
        }
    };

    VodItemModel demoMovie(int index) {
        return VodItemModel::fromJson(
            m_provider->fetchArray(QStringLiteral("get_vod_streams"))[index].toObject());
    }

private slots:
    // startProvider() returns an error text, empty on success. A failure here makes QTest skip all
    // the tests.
    void initTestCase() { QCOMPARE(startProvider(), QString()); }

    void merge_data() {
        QTest::addColumn<QJsonObject>("server");
        QTest::addColumn<bool>("withMetadata");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("plot");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("ratingSource");
        // The record carries no date, so the date still comes from the server, while genre and
        // plot come from the record.
        QTest::newRow("metadata first")
            << parse(R"({"genre":"Drama","plot":"Server plot","releasedate":"2014-11-05"})") << true
            << "Action, Drama"
            << "Metadata plot"
            << "2014-11-05" << true;
        // Uses the other key names, description and release_date. Neither side has a rating here,
        // so no rating source is expected.
        QTest::newRow("empty record keeps the server's")
            << parse(
                   R"({"genre":"Drama","description":"Described","release_date":"1999","duration":"01:40:00"})")
            << false << "Drama"
            << "Described"
            << "1999" << false;
        // The JSON number 2001 must come out as the text "2001", and a server rating alone counts
        // as a rating source. With no plot on either side the result is empty.
        QTest::newRow("numbers as text")
            << parse(R"({"genre":"Drama","rating":7.5,"releasedate":2001})") << false << "Drama"
            << ""
            << "2001" << true;
    }
    void merge() {
        QFETCH(QJsonObject, server);
        QFETCH(bool, withMetadata);
        QFETCH(QString, genre);
        QFETCH(QString, plot);
        QFETCH(QString, date);
        QFETCH(bool, ratingSource);
        MetadataRecord record;
        if (withMetadata) {
            record.found = true;
            record.genre = QStringLiteral("Action, Drama");
            record.plot = QStringLiteral("Metadata plot");
            record.rating = 8.1;
        }
        VodItemModel movie;
        movie.containerExtension = QStringLiteral("mkv");
        const MovieDetails d = MovieDetails::merge(movie, server, record);
        QCOMPARE(d.genre, genre);
        QCOMPARE(d.plot, plot);
        QCOMPARE(d.releaseDate, date);
        QCOMPARE(d.hasRatingSource, ratingSource);
        QCOMPARE(d.format, QString("MKV"));
        // A movie rebuilt from the history names no container: no format chip.
        movie.containerExtension = QString();
        QCOMPARE(MovieDetails::merge(movie, server, record).format, QString());
    }

    void lookupYear() {
        // The year is the leading four digits under either date key: "2014-11-05" gives "2014". A
        // shorter value such as "99", or no date, gives nullopt, not an empty string.
        QCOMPARE(MovieDetails::lookupYear(parse(R"({"releasedate":"2014-11-05"})")), QString("2014"));
        QCOMPARE(MovieDetails::lookupYear(parse(R"({"release_date":"1999"})")), QString("1999"));
        QCOMPARE(MovieDetails::lookupYear(parse(R"({"releasedate":"99"})")), std::nullopt);
        QCOMPARE(MovieDetails::lookupYear(QJsonObject()), std::nullopt);
    }

    // Opening a movie: the server's information, then the metadata, then the history entry.
    void loadsAndRecords() {
        Screen screen(*m_provider);
        const VodItemModel movie = demoMovie(3);
        screen.show(movie);
        screen.controller.open();
        // Loading goes on after open() returns, so this runs the event loop until it ends, for 30
        // seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.controller.isLoading(), 30000);
        QVERIFY(!screen.controller.plot().isEmpty());
        QVERIFY(!screen.controller.releaseDate().isEmpty());
        const QList<WatchHistoryItem> history = screen.history.getHistory();
        // A wrong size ends the test here, before first() could be called on an empty list.
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().id, QString::number(movie.streamId));
        QCOMPARE(history.first().title, movie.name);
        QCOMPARE(history.first().type, QString("movie"));

        QVERIFY(!screen.controller.isFavorite());
        // The store is read straight after the toggle, with no wait, so the change must be written
        // before toggleFavorite() returns.
        screen.controller.toggleFavorite();
        QVERIFY(screen.controller.isFavorite());
        QVERIFY(screen.favorites.isFavorite(QStringLiteral("movie"), movie.streamId));
        screen.controller.toggleFavorite();
        QVERIFY(!screen.favorites.isFavorite(QStringLiteral("movie"), movie.streamId));
    }

    // Leaving before the server answers: nothing is recorded.
    void closedScreenRecordsNothing() {
        Screen screen(*m_provider);
        screen.show(demoMovie(4));
        screen.controller.open();
        screen.controller.close();
        // Without this wait the empty history would prove little, as an answer might still be on
        // its way.
        TaskWait::waitFor(screen.controller.loadMovieInfo(), 30000);
        QVERIFY(screen.history.getHistory().isEmpty());
        QCOMPARE(screen.controller.plot(), QString());
    }

    // A movie the server knows nothing of: no metadata lookup and no history entry.
    void noInformation() {
        Screen screen(*m_provider);
        VodItemModel unknown;
        unknown.streamId = 987654321;
        unknown.name = QStringLiteral("Nowhere");
        screen.show(unknown);
        // Comes before open() because earlier tests use the same provider, and the tmdb count
        // below must cover this screen alone.
        QVERIFY(m_provider->resetFaults());
        screen.controller.open();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.controller.isLoading(), 30000);
        QCOMPARE(m_provider->requests().value("tmdb").toInt(), 0);
        QVERIFY(screen.history.getHistory().isEmpty());
        QCOMPARE(screen.controller.director(), QString());
    }

    void trailerAddress() {
        const QString page = QStringLiteral("http://127.0.0.1:9/watch?v=");
        // A bare id is appended to the page address, a full address passes through unchanged, and
        // an empty trailer gives an empty result, not a page address without an id.
        QCOMPARE(TrailerController::watchAddress("abcDEF12345", page), page + "abcDEF12345");
        QCOMPARE(TrailerController::watchAddress("https://youtu.be/abcDEF12345", page),
                 QString("https://youtu.be/abcDEF12345"));
        QCOMPARE(TrailerController::watchAddress("", page), QString());
        const QJsonObject server = parse(R"({"youtube_trailer":"abcDEF12345"})");
        // merge() also accepts no record at all, and the server's trailer id is then kept as it
        // stands.
        QCOMPARE(MovieDetails::merge(VodItemModel(), server, std::nullopt).trailer, QString("abcDEF12345"));
    }
};

// The waits and network calls need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(MovieDetailTest)
#include "movie_detail_test.moc"
