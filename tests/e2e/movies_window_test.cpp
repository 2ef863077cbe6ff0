// The movies and series screens in the real program's window against the demo provider: from
// Home to Movies, a genre chip, the order menu, paging by keyboard to a second page, a
// movie's detail, "Watch Now" playing it, the return with its progress bar and "Resume Watching",
// a restricted category behind the PIN, and the series screen. Screenshots go to build/screenshots/.
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "player/media_player_engine.h"
#include "player/video_item.h"
#include "presentation/catalogue/catalogue_screen_controller.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/parental/pin_helper.h"
#include "presentation/player/player_controller.h"
#include "presentation/series/series_detail_controller.h"
#include "presentation/series/series_provider.h"
#include "presentation/settings/settings_provider.h"
#include "window_support.h"
#include "window_test.h"

#include <memory>

using namespace WindowSupport;

// Drives one running window with synthesized keys and clicks, then checks both the items on screen
// and the providers and controllers behind them. Qt Test runs the private slots in the order they
// are declared, and they share the window, the router, the session and m_movies, so selection,
// history and window size carry over from one slot to the next. A slot therefore starts by
// navigating to the screen it needs, and several end by putting back what they changed. Waiting is
// done by polling conditions, since navigation, loading and drawing finish after the call that
// starts them.
class MoviesWindowTest : public WindowTest {
    Q_OBJECT

    MoviesProvider *m_movies = nullptr;

    // The search is limited to one parent because names repeat: "picture" is looked up under a
    // card and under the detail poster, and "card_0" inside "recentGrid" as well as in the whole
    // window.
    QQuickItem *in(QQuickItem *parent, const QString &name) { return findItem(parent, name); }

    // Returns null when the screen is not there, and also when its "catalogue" property holds no
    // such controller, so a caller can check one pointer for both cases.
    CatalogueScreenController *controller(const QString &path) {
        QQuickItem *screen = item(path);
        return screen ? screen->property("catalogue").value<CatalogueScreenController *>() : nullptr;
    }

    // An absent title item gives an empty string, so a comparison fails with a readable message
    // instead of following a null pointer.
    QString title() {
        QQuickItem *text = item(QStringLiteral("catalogueTitle"));
        return text ? text->property("text").toString() : QString();
    }

    // The movies screen, opened from Home unless it is shown already.
    bool openMovies() {
        // A negative result from navigate counts as failure. When the screen is already shown
        // nothing is navigated, so its selection and scroll position stay as the previous slot
        // left them.
        if (!screenOf(QStringLiteral("/movies")) &&
            m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/movies")) < 0)
            return false;
        // The QTRY macros leave a function with a bare return, which a bool helper cannot use.
        // qWaitFor also runs the event loop while it polls, and its result is passed on for the
        // caller to verify.
        return QTest::qWaitFor(
            [&] {
                return screenOf(QStringLiteral("/movies")) && m_movies->categoriesLoaded() &&
                       !m_movies->isLoading();
            },
            60000);
    }

    // Waits until the page's cards have their pictures (metadata or provider) in place.
    bool picturesShown(const QString &card) {
        return QTest::qWaitFor(
            [&] {
                // The card is looked up afresh at each poll, so an item created or replaced during
                // the wait is still found.
                QQuickItem *found = item(card);
                QQuickItem *picture = found ? in(found, QStringLiteral("picture")) : nullptr;
                // Full opacity is required as well as the status, so a screenshot taken next does
                // not catch a picture that is still fading in.
                return picture && picture->property("status").toInt() == 1 && picture->opacity() == 1.0;
            },
            30000);
    }

private slots:
    void initTestCase() {
        // The returned string is compared rather than tested for emptiness, so its text appears in
        // the log when the start fails.
        QCOMPARE(startProvider(), QString());
        // Both addresses are built from the provider's URL, so they can be set only after
        // startProvider. They are set before startWindow so that the program has them from its
        // start. detailWatchAndResume relies on the second one when it checks where the poster
        // comes from.
        qputenv("VELOMAR_METADATA_PROXY_URL", (m_provider->url() + "/tmdb").toUtf8());
        qputenv("VELOMAR_TMDB_IMAGE_URL", (m_provider->url() + "/t/p").toUtf8());
        QCOMPARE(startWindow(QSize(1600, 900)), QString());
        // Fetched once, after the window has started, and used by the later slots; openMovies
        // dereferences it without a check.
        m_movies = m_session.root()->holder<MoviesProvider>();
    }

    void cleanupTestCase() { stopWindow(); }

    // Home → Movies: the side list, the chips and the first page, paged on by the keyboard.
    void browseGenreOrderAndPages() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/home")) >= 0);
        // The first content of Home gets a full minute, as QTRY without an explicit timeout gives
        // up after five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("navBlockMovies")), 60000);
        QTRY_VERIFY(screenOf(QStringLiteral("/home")));
        QVERIFY(click(m_window, item(QStringLiteral("navBlockMovies"))));
        QTRY_COMPARE(m_router->currentPath(), QStringLiteral("/movies"));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);
        // Both conditions are needed: the categories can be there while a page of movies is still
        // loading, and the total compared below has to be the final one.
        QTRY_VERIFY_WITH_TIMEOUT(m_movies->categoriesLoaded() && !m_movies->isLoading(), 60000);
        QTRY_VERIFY(item(QStringLiteral("card_0")));
        QCOMPARE(title(), QStringLiteral("All (%1)").arg(m_movies->totalCount()));
        QVERIFY(item(QStringLiteral("categoryAll")) && item(QStringLiteral("genreChips")));

        // A genre that some provider categories fall under.
        QString genreId;
        // Which genres have content depends on the provider's categories, so the test picks the
        // first usable one instead of naming it. Genres without keywords are passed over, and so
        // are those that match no category.
        for (const MasterGenre &genre : GenreMapper::masterGenres()) {
            if (!genre.keywords.isEmpty() &&
                !GenreMapper::getProviderCategoryIdsForMaster(genre, m_movies->categories()).isEmpty()) {
                genreId = genre.id;
                break;
            }
        }
        QVERIFY(!genreId.isEmpty());
        QVERIFY(click(m_window, item(QStringLiteral("chip_") + genreId)));
        // The selection and the end of loading are waited for together, because the title checked
        // next contains the total for the new genre.
        QTRY_VERIFY(m_movies->selectedMasterGenreId() == genreId && !m_movies->isLoading());
        QCOMPARE(title(), QStringLiteral("%1 (%2)")
                              .arg(GenreMapper::findMasterGenre(genreId)->name)
                              .arg(m_movies->totalCount()));

        // The order menu.
        QVERIFY(click(m_window, item(QStringLiteral("sortButton"))));
        QTRY_VERIFY(item(QStringLiteral("sort_rating")));
        QVERIFY(click(m_window, item(QStringLiteral("sort_rating"))));
        QTRY_VERIFY(m_movies->sortOrder() == QStringLiteral("rating") && !m_movies->isLoading());

        // Back to everything; the keyboard walks down the grid and the next page arrives.
        QVERIFY(click(m_window, item(QStringLiteral("chip_all"))));
        QTRY_VERIFY(!m_movies->hasSelectedCategoryIds() && !m_movies->isLoading());
        // Changing the genre must not reset the order chosen from the menu before it.
        QCOMPARE(m_movies->sortOrder(), QStringLiteral("rating"));
        QTRY_VERIFY(item(QStringLiteral("card_0")));
        item(QStringLiteral("categoryAll"))->forceActiveFocus(); // any item of the side list
        QQuickItem *sideList = item(QStringLiteral("catalogueCategories"));
        // The arrow key goes to whatever has focus, so the side list needs it first; Right then
        // moves from the list to the first card of the grid.
        sideList->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("card_0"))->hasActiveFocus());
        QVERIFY(picturesShown(QStringLiteral("card_0")));
        QVERIFY(save(m_window, QStringLiteral("movies_grid.png")));
        // Stops as soon as more than one page of 50 is loaded, or after 12 presses. qWait(0) lets
        // the event loop deliver the key's effects and any page that has arrived before the size
        // is checked again.
        for (int i = 0; i < 12 && m_movies->items().size() <= 50; ++i) {
            QTest::keyClick(m_window, Qt::Key_Down);
            QTest::qWait(0);
        }
        // With 50 cards a page, the second page brings the list to 100. Pages are counted from
        // zero, so the current page is then 1.
        QTRY_VERIFY_WITH_TIMEOUT(m_movies->items().size() == 100, 10000);
        QCOMPARE(m_movies->currentPage(), 1);
        QQuickItem *grid = item(QStringLiteral("catalogueGrid"));
        const int focused = grid->property("currentIndex").toInt();
        // Appending a page must not send the grid back to its start: the current index has to be
        // well down the list, and the card at that index must still hold the keyboard focus.
        QVERIFY(focused >= 36);
        QVERIFY(item(QStringLiteral("card_%1").arg(focused))->hasActiveFocus());

        // Home and End reach the first and the last card loaded; Page Down moves rows at a time.
        const int columns = grid->property("columns").toInt();
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(grid->property("currentIndex").toInt(), 0);
        // The card is tested for existence before its focus, since the lookup can return null
        // until the grid has scrolled back and created it again.
        QTRY_VERIFY(item(QStringLiteral("card_0")) && item(QStringLiteral("card_0"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QVERIFY(grid->property("currentIndex").toInt() >= columns);
        // Starting from index 0, Page Down has to stay in the first column. With 4 columns, for
        // example, index 8 passes and index 6 fails.
        QCOMPARE(grid->property("currentIndex").toInt() % columns, 0);
        QTest::keyClick(m_window, Qt::Key_End);
        // The last of 100 cards has index 99. A larger index is accepted too, as reaching the end
        // may load a further page.
        QVERIFY(grid->property("currentIndex").toInt() >= 99);
    }

    // The keyboard alone from home: Tab from "Details" reaches the blocks, Enter opens Movies, a
    // card's detail and back leave the keyboard on that card, Escape goes home; after a tab of
    // the top bar, Escape still goes home.
    void keyboardFromHome() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/home")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
        // Gives false while the item does not exist, so the QTRY macros can poll it during a
        // screen change without following a null pointer.
        const auto focused = [&](const char *name) {
            QQuickItem *found = item(QString::fromLatin1(name));
            return found && found->hasActiveFocus();
        };
        QTRY_VERIFY_WITH_TIMEOUT(focused("heroWatch"), 30000);
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(focused("heroDetails"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(focused("navBlockLive"));
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused("navBlockMovies"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);
        // Home has to lie beneath Movies on the stack, as the Escape at the end of this walk is
        // expected to lead back to it.
        QCOMPARE(m_router->stackPaths(), QStringList({"/home", "/movies"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_movies->categoriesLoaded() && !m_movies->isLoading(), 60000);
        QTRY_VERIFY(focused("catalogueCategories"));
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("card_0")) && item(QStringLiteral("card_0"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("card_1")) && item(QStringLiteral("card_1"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);
        // The second card was opened, not the first, so this tells a restored focus from one that
        // merely fell back to the start of the grid.
        QTRY_VERIFY(item(QStringLiteral("card_1")) && item(QStringLiteral("card_1"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);

        // Tab 1 is /live and tab 3 is /series. Two tabs are opened in a row so that Escape is seen
        // to go straight to Home and not to the tab opened before.
        QVERIFY(m_router->openTab(1));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/live")), 10000);
        QVERIFY(m_router->openTab(3));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series")), 10000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
    }

    // A movie opened from the grid: its detail (metadata poster, plot, cast), "Watch Now" plays it,
    // and back on the grid its card shows how far it got and it is listed under "Resume Watching".
    void detailWatchAndResume() {
        QVERIFY(openMovies());
        auto *catalogue = controller(QStringLiteral("/movies"));
        QVERIFY(catalogue);
        QQuickItem *grid = item(QStringLiteral("catalogueGrid"));
        // An earlier slot may have left the grid scrolled down, where the first card need not
        // exist as an item.
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
        QTRY_VERIFY(item(QStringLiteral("card_0")));
        // Kept as a copy, so the name and stream address compared after playback are those of the
        // card that was opened, whatever happens to the provider's list meanwhile.
        const CatalogueCard card = m_movies->items().first();
        // The later progress check means something only if this movie starts unwatched, so no
        // earlier slot may play the first card.
        QCOMPARE(catalogue->progressOf(card.streamUrl), 0.0);

        QVERIFY(click(m_window, item(QStringLiteral("card_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("detailPlot")) && item(QStringLiteral("detailCast")),
                                 30000);
        QQuickItem *poster = in(item(QStringLiteral("detailPoster")), QStringLiteral("picture"));
        // The prefix is the image address set in initTestCase, which shows that the poster comes
        // from the metadata and not from the provider's own picture.
        QTRY_VERIFY_WITH_TIMEOUT(
            poster->property("source").toString().startsWith(m_provider->url() + "/t/p/"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(poster->property("status").toInt() == 1 && poster->opacity() == 1.0, 30000);
        QCOMPARE(item(QStringLiteral("detailTitle"))->property("text").toString(), card.name);
        // The Enter key sent further down acts on the focused item, so the button must have focus
        // before playback can be started that way.
        QTRY_VERIFY(item(QStringLiteral("watchNow"))->hasActiveFocus());
        // Opening the detail records the movie, whether or not it is then played.
        QTRY_VERIFY_WITH_TIMEOUT(!m_session.root()->watchHistory().getHistory().isEmpty(), 30000);
        QVERIFY(save(m_window, QStringLiteral("movie_detail.png")));

        // Enter on the focused "Watch Now": the player screen plays the movie; two steps forward.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/player")), 10000);
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QVERIFY(video);
        // Drawn frames prove that the video is really running, which the player screen being open
        // does not. The forward keys are sent only after that.
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 5, 30000);
        auto *player = item(QStringLiteral("/player"))->findChild<PlayerController *>();
        QVERIFY(player);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 15, 30000);
        // Two steps back are needed because the player was opened on top of the detail, which
        // itself lies on top of the grid.
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);

        // The controller was fetched before the movie was opened and is used again here, so the
        // movies screen must stay alive beneath the detail and the player.
        QTRY_VERIFY(catalogue->progressOf(card.streamUrl) > 0.3);
        QTRY_VERIFY(item(QStringLiteral("card_0")));
        QTRY_VERIFY(in(item(QStringLiteral("card_0")), QStringLiteral("progressTrack")));
        // keyboardFromHome has also opened a detail, that of the second card, and left it without
        // playing; one entry is still expected here.
        QCOMPARE(catalogue->recentItems().size(), 1);

        QVERIFY(click(m_window, item(QStringLiteral("categoryRecent"))));
        QTRY_VERIFY(catalogue->recentMode());
        QCOMPARE(title(), QStringLiteral("Resume Watching"));
        QVERIFY(!item(QStringLiteral("genreChips")));
        QQuickItem *recent = item(QStringLiteral("recentGrid"));
        QVERIFY(recent);
        // The resume list is a grid of its own that reuses the card names, so the card is searched
        // for inside it.
        QTRY_VERIFY(in(recent, QStringLiteral("card_0")));
        QVERIFY(in(in(recent, QStringLiteral("card_0")), QStringLiteral("progressTrack")));
        QVERIFY(picturesShown(QStringLiteral("card_0")));
        QVERIFY(save(m_window, QStringLiteral("movies_resume.png")));

        // A movie rebuilt from the history opens the detail screen too.
        QVERIFY(click(m_window, in(recent, QStringLiteral("card_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        QTRY_COMPARE(item(QStringLiteral("detailTitle"))->property("text").toString(), card.name);
        QVERIFY(!item(QStringLiteral("chipFormat")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);

        // Leaves the resume list, so that the slots after this one find the normal grid and its
        // chips again.
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
        QTRY_VERIFY(!catalogue->recentMode());
        QVERIFY(item(QStringLiteral("genreChips")));
    }

    // A restricted category asks for the PIN; refusing it leaves the selection as it was.
    void restrictedCategoryAsksForPin() {
        QVERIFY(openMovies());
        auto *settings = m_session.root()->holder<SettingsProvider>();
        // The setting takes the digest of the PIN, while the plain digits are what gets typed into
        // the field below.
        settings->setParentalPIN(PinHelper::digest(QStringLiteral("1234")));
        QString adultId;
        // The loop does not stop at the first match, so it ends with the last restricted category.
        // That suits the scroll to the end of the list below, which brings the entries there into
        // existence.
        for (const CategoryModel &c : m_movies->categories()) {
            if (PinHelper::isRestricted(c.categoryName))
                adultId = c.categoryId;
        }
        QVERIFY(!adultId.isEmpty());
        QMetaObject::invokeMethod(item(QStringLiteral("catalogueCategories")), "positionViewAtEnd");
        QTRY_VERIFY(item(QStringLiteral("category_") + adultId));
        // The selection is optional, so the comparison after the refusal also works when no
        // provider category was selected at all.
        const std::optional<QString> before = m_movies->selectedProviderCategoryId();
        QVERIFY(click(m_window, item(QStringLiteral("category_") + adultId)));
        QTRY_VERIFY(item(QStringLiteral("pinField")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("pinField")));
        QCOMPARE(m_movies->selectedProviderCategoryId(), before);

        QVERIFY(click(m_window, item(QStringLiteral("category_") + adultId)));
        QTRY_VERIFY(item(QStringLiteral("pinField")));
        typeText(m_window, QStringLiteral("1234"));
        QTest::keyClick(m_window, Qt::Key_Return);
        // An optional equals a plain string only when it holds a value, so this also proves that a
        // category is selected.
        QTRY_VERIFY_WITH_TIMEOUT(m_movies->selectedProviderCategoryId() == adultId && !m_movies->isLoading(),
                                 10000);
        QVERIFY(!item(QStringLiteral("genreChips")));
        // Clears the PIN for the later slots. The restricted category stays selected, which is why
        // smallWindow begins by clicking "All".
        settings->setParentalPIN(QString());
    }

    void smallWindow() {
        QVERIFY(openMovies());
        m_window->resize(800, 500);
        // A resize takes effect later, so the content's width is awaited before anything is
        // clicked. It is a floating-point value, and QCOMPARE wants both sides of the same type,
        // hence 800.0.
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
        QTRY_VERIFY(!m_movies->isLoading() && item(QStringLiteral("card_0")));
        QCOMPARE(item(QStringLiteral("catalogueGrid"))->property("columns").toInt(), 4);
        QVERIFY(picturesShown(QStringLiteral("card_0")));
        QVERIFY(save(m_window, QStringLiteral("movies_small.png")));
        QVERIFY(click(m_window, item(QStringLiteral("card_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("detailPlot")), 30000);
        QVERIFY(save(m_window, QStringLiteral("movie_detail_small.png")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);
        // The next slot expects the large window, so the size is put back and awaited here.
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);
    }

    // The series screen is the same screen over the series: a genre chip, a series, its second
    // season, an episode played and the next one through the player's control (the player route
    // replaced, so back returns to the detail), its progress, and the series under "Recently Viewed".
    void seriesDetailAndEpisodes() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/home")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
        QVERIFY(click(m_window, item(QStringLiteral("navBlockSeries"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series")), 10000);
        auto *series = m_session.root()->holder<SeriesProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(series->categoriesLoaded() && !series->isLoading(), 60000);
        QTRY_VERIFY(item(QStringLiteral("card_0")));
        QCOMPARE(title(), QStringLiteral("All (%1)").arg(series->totalCount()));
        QCOMPARE(item(QStringLiteral("categoryRecent"))->property("title").toString(),
                 QStringLiteral("Recently Viewed"));
        QVERIFY(picturesShown(QStringLiteral("card_0")));
        QVERIFY(save(m_window, QStringLiteral("series_grid.png")));

        QString genreId;
        for (const MasterGenre &genre : GenreMapper::masterGenres()) {
            if (!genre.keywords.isEmpty() &&
                !GenreMapper::getProviderCategoryIdsForMaster(genre, series->categories()).isEmpty()) {
                genreId = genre.id;
                break;
            }
        }
        QVERIFY(!genreId.isEmpty());
        QVERIFY(click(m_window, item(QStringLiteral("chip_") + genreId)));
        QTRY_VERIFY(series->selectedMasterGenreId() == genreId && !series->isLoading());

        // The first series of the genre with two seasons or more.
        QString name;
        // Opens the cards one after another, since the seasons are read from the detail screen. An
        // unsuitable series is left with Escape; a suitable one ends the loop with its detail
        // still open, and the steps below continue from there.
        for (int row = 0; row < series->items().size() && name.isEmpty(); ++row) {
            // Only the first card is waited for. For later rows the condition holds at once, and a
            // card that has not been created ends the search.
            QTRY_VERIFY(item(QStringLiteral("card_%1").arg(row)) || row > 0);
            QQuickItem *card = item(QStringLiteral("card_%1").arg(row));
            if (!card)
                break;
            QVERIFY(click(m_window, card));
            QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series_detail")), 10000);
            auto *detail =
                item(QStringLiteral("/series_detail"))->property("details").value<SeriesDetailController *>();
            QTRY_VERIFY_WITH_TIMEOUT(detail && !detail->isLoading(), 30000);
            // Two episodes in the second season are needed for the path played below: from its
            // first episode back to the season before, forward again, and then on to its second
            // episode.
            if (detail->seasonKeys().size() >= 2 && detail->episodeCount(detail->seasonKeys()[1]) >= 2) {
                name = detail->name();
                break;
            }
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series")), 10000);
        }
        QVERIFY(!name.isEmpty());
        auto *detail =
            item(QStringLiteral("/series_detail"))->property("details").value<SeriesDetailController *>();
        // Seasons and episodes are numbered from zero in the item names, so "season_1" is the
        // second season.
        QTRY_VERIFY(item(QStringLiteral("season_1")));
        QVERIFY(click(m_window, item(QStringLiteral("season_1"))));
        QTRY_COMPARE(detail->selectedSeasonIndex(), 1);
        QTRY_VERIFY(item(QStringLiteral("episode_0")));
        QVERIFY(save(m_window, QStringLiteral("series_detail.png")));

        const QString firstUrl = detail->selectedEpisodes().first().url;
        QVERIFY(click(m_window, item(QStringLiteral("episode_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/player")), 10000);
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QTRY_VERIFY_WITH_TIMEOUT(video && video->framesDrawn() > 5, 30000);
        auto *player = item(QStringLiteral("/player"))->findChild<PlayerController *>();
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 15, 30000);
        // Taken while the player is on top. If a later episode were pushed instead of replacing
        // the route, the stack would grow by one and no longer equal this list.
        const QStringList before = m_router->stackPaths();
        // The second season's first episode has a next one, and a previous one: the first season's
        // last; next replaces the player route.
        QVERIFY(player->hasNext());
        QVERIFY(player->hasPrevious());
        const QString secondSeasonTitle = player->title();
        // Gives the new controller once the stack is unchanged, the player is shown and its
        // controller differs from the old one; until then it gives null, so it can be polled. The
        // old pointer is compared but never followed, as that player may be gone already.
        const auto replaced = [&](PlayerController *old) {
            QQuickItem *screen = item(QStringLiteral("/player"));
            auto *now = screen ? screen->findChild<PlayerController *>() : nullptr;
            return m_router->stackPaths() == before && screenOf(QStringLiteral("/player")) && now &&
                           now != old
                       ? now
                       : nullptr;
        };
        // Back across the seasons to the first one's last episode, and on again into the next season.
        player->previous();
        QTRY_VERIFY_WITH_TIMEOUT(replaced(player), 20000);
        player = replaced(player);
        QVERIFY(player->title() != secondSeasonTitle);
        QVERIFY(player->hasNext());
        player->next();
        QTRY_VERIFY_WITH_TIMEOUT(replaced(player), 20000);
        player = replaced(player);
        QCOMPARE(player->title(), secondSeasonTitle);
        // The replaced screen has its own video item, so the pointer from the first episode must
        // not be used any longer.
        video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QTRY_VERIFY_WITH_TIMEOUT(video && video->framesDrawn() > 5, 30000);
        QVERIFY(save(m_window, QStringLiteral("series_next_season.png")));
        player->next();
        QTRY_VERIFY_WITH_TIMEOUT(replaced(player), 20000);
        QTRY_VERIFY(item(QStringLiteral("/player"))->findChild<PlayerController *>()->hasPrevious());
        // Near its end, an episode that has a next one announces it, with Cancel.
        auto *second = item(QStringLiteral("/player"))->findChild<PlayerController *>();
        // If this is the last episode of the series there is nothing to announce, and the
        // countdown part is skipped.
        if (second->hasNext()) {
            // The length must be known before the target can be worked out. An episode of 30
            // seconds, for example, is moved to second 22, which leaves 8 for the countdown to
            // appear.
            QTRY_VERIFY_WITH_TIMEOUT(second->duration() > 20, 30000);
            second->engine()->seek(second->duration() - 8);
            QTRY_VERIFY_WITH_TIMEOUT(
                second->nextCountdown() > 0 && item(QStringLiteral("nextEpisodeCountdown")), 30000);
            QVERIFY(save(m_window, QStringLiteral("next_episode_countdown.png")));
            // Cancelling keeps the countdown from replacing the player while the test goes back.
            QVERIFY(click(m_window, item(QStringLiteral("nextEpisodeCancel"))));
            QTRY_VERIFY(!item(QStringLiteral("nextEpisodeCountdown")));
        }
        // One step is enough although four episodes were opened in turn, because each replaced the
        // one before it on the stack.
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series_detail")), 10000);
        // Progress is asked for by address, so this concerns the second season's first episode and
        // not the one played last.
        QTRY_VERIFY(detail->progressOf(firstUrl) > 0.3);
        QTRY_VERIFY(item(QStringLiteral("episode_0")) &&
                    in(item(QStringLiteral("episode_0")), QStringLiteral("episodeProgress")));

        // The keyboard alone: from the episodes up to the top bar, along it, and back down.
        QTRY_VERIFY(item(QStringLiteral("episodeList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_VERIFY(item(QStringLiteral("seriesFavorite"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_VERIFY(item(QStringLiteral("seriesBack"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(item(QStringLiteral("episodeList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_VERIFY(item(QStringLiteral("seasonList"))->hasActiveFocus());
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QTRY_VERIFY(item(QStringLiteral("episode_0")));
        // The selected season scrolls into view when the keyboard reaches it.
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(detail->selectedSeasonIndex(), 2);
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_COMPARE(detail->selectedSeasonIndex(), 1);
        QTRY_VERIFY(picturesShown(QStringLiteral("seriesPoster")));
        QVERIFY(save(m_window, QStringLiteral("series_detail_small.png")));
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series")), 10000);
        auto *catalogue = controller(QStringLiteral("/series"));
        QTRY_VERIFY(!catalogue->recentItems().isEmpty());
        // The search above may have opened other series first, so the test checks that the newest
        // entry leads the list instead of counting entries.
        QCOMPARE(catalogue->recentItems().first().title, name);
        QVERIFY(click(m_window, item(QStringLiteral("categoryRecent"))));
        QTRY_VERIFY(in(item(QStringLiteral("recentGrid")), QStringLiteral("card_0")));
        QVERIFY(picturesShown(QStringLiteral("card_0")));
        QVERIFY(save(m_window, QStringLiteral("series_recent.png")));
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
    }
};

QTEST_MAIN(MoviesWindowTest)
#include "movies_window_test.moc"
