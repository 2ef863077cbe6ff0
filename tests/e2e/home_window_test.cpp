// The home screen in the real program's window against the demo provider: the hero over its
// backdrop with its title, badges and rating, the dots moving by themselves and on a click,
// "Details" and the Movies block, the keyboard, the refresh with its progress and its outcome
// (a failing list says so and keeps the old catalogue), back closing the application, and the home
// of an empty catalogue. Screenshots go to build/screenshots/.
#include "app_session.h"
#include "presentation/home/home_provider.h"
#include "presentation/movies/movie_detail_controller.h"
#include "presentation/series/series_provider.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/message_bar.h"
#include "window_support.h"

#include <QSignalSpy>

#include <memory>

using namespace WindowSupport;

// Drives the running program from outside: input goes in as key presses and clicks, and results
// are read from QML items found by name and from the providers behind them. Qt Test runs the slots
// in the order they are declared, and they share one session and one window. The slots that leave
// home or resize the window go back to "/home" at 1600x900, because the next slot starts from
// there. emptyCatalogue() breaks this chain by replacing the session, so it has to stay last.
class HomeWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoProvider> m_provider;
    // Held by pointer so that emptyCatalogue() can swap in a fresh session halfway through the
    // run.
    std::unique_ptr<AppSession> m_session = std::make_unique<AppSession>();
    // This pointer and the two below are taken from the session by startOn() and are not deleted
    // here. After m_session is replaced they still refer to the old session until startOn() sets
    // them again.
    QQuickWindow *m_window = nullptr;
    AppRouter *m_router = nullptr;
    HomeProvider *m_home = nullptr;

    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }
    QQuickItem *screenOf(const QString &path) {
        QQuickItem *screen = item(path);
        // A screen's object name is its route path. It counts as present only at full opacity, so
        // waiting on this also waits for the transition to end before any input is sent.
        return screen && screen->opacity() == 1.0 ? screen : nullptr;
    }
    QString textOf(const QString &name) {
        QQuickItem *found = item(name);
        // A missing item and an empty text look the same here, so only a comparison with a
        // non-empty string also proves that the item exists.
        return found ? found->property("text").toString() : QString();
    }

    bool startOn(const DemoProvider &provider) {
        // Both variables belong to the whole process and are set ahead of start(), so what the
        // session reads from the environment while starting points at this provider. The second
        // call, for the empty catalogue, overwrites them.
        qputenv("VELOMAR_METADATA_PROXY_URL", (provider.url() + "/tmdb").toUtf8());
        qputenv("VELOMAR_TMDB_IMAGE_URL", (provider.url() + "/t/p").toUtf8());
        // start() reports failure as a text; an empty string means the window is up.
        const QString error = m_session->start(provider, QSize(1600, 900));
        if (!error.isEmpty()) {
            qWarning() << error;
            return false;
        }
        m_window = m_session->window();
        m_router = m_session->router();
        m_home = m_session->root()->holder<HomeProvider>();
        // What a sign-in stores: the account's record, expiring on 31 December 2030 (local time).
        m_session->root()->preferences().accounts().saveUserInfoMap(
            {{"username", "demo"},
             {"status", "Active"},
             {"exp_date", QString::number(QDateTime(QDate(2030, 12, 31), QTime(12, 0)).toSecsSinceEpoch())}});
        // A negative result means the navigation was not accepted, and the wait is then skipped.
        // Otherwise both the screen and its data must be ready, since the screen can be opaque
        // before the lists have loaded.
        return m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/home")) >= 0 &&
               QTest::qWaitFor([&] { return screenOf(QStringLiteral("/home")) && m_home->loaded(); }, 60000);
    }

    // The hero's backdrop drawn (the metadata picture or the provider's), the fade-in over.
    bool backdropShown() {
        return QTest::qWaitFor(
            [&] {
                // The items are looked up again on each poll, so no pointer is kept while the hero
                // changes.
                QQuickItem *content = item(QStringLiteral("homeContent"));
                if (!content || content->opacity() < 1.0)
                    return false;
                QQuickItem *backdrop = item(QStringLiteral("heroBackdrop"));
                QQuickItem *picture = backdrop ? findItem(backdrop, QStringLiteral("picture")) : nullptr;
                QQuickItem *fallback =
                    backdrop ? findItem(backdrop, QStringLiteral("fallbackPicture")) : nullptr;
                // Status 1 is Ready for a QML Image. Either picture is enough: the metadata one
                // must also have finished fading in, while the fallback only has to be visible.
                return (picture && picture->property("status").toInt() == 1 && picture->opacity() == 1.0) ||
                       (fallback && fallback->isVisible() && fallback->property("status").toInt() == 1);
            },
            30000);
    }

private slots:
    void initTestCase() {
        m_provider = std::make_unique<DemoProvider>();
        QVERIFY2(m_provider->isRunning(), qPrintable(m_provider->errorString()));
        // QVERIFY only returns from the function it stands in, which is why startOn() returns a
        // bool to be checked here. A failure in initTestCase() makes Qt Test skip the other slots.
        QVERIFY(startOn(*m_provider));
    }

    void cleanupTestCase() {
        // The program stops before its server goes, so it does not lose the provider while still
        // running. After emptyCatalogue() this is a second stop() on the same session.
        m_session->stop();
        m_provider.reset();
    }

    void heroDetailsAndBlocks() {
        // More than one hero is needed below: with a single one, (0 + 1) % 1 is 0 again and no
        // move could be seen.
        QTRY_VERIFY_WITH_TIMEOUT(!m_home->isPickingHeroes() && m_home->featuredCount() > 1, 30000);
        QVERIFY(m_home->featuredCount() <= HomeProvider::kMaxFeatured);
        QTRY_COMPARE(textOf(QStringLiteral("heroName")), m_home->heroName());
        QVERIFY(backdropShown());
        QTRY_VERIFY(item(QStringLiteral("heroRating")));
        QVERIFY(!m_home->heroGenres().isEmpty());
        QVERIFY(textOf(QStringLiteral("homeExpiry")).startsWith(QStringLiteral("Expires: ")));
        // startOn() stores noon local time, twelve hours from midnight on either side, and the
        // label shows it as day/month/year.
        QCOMPARE(textOf(QStringLiteral("homeExpiry")), QStringLiteral("Expires: 31/12/2030"));
        QVERIFY(save(m_window, QStringLiteral("home.png")));

        // The hero moves by itself, and to the dot clicked.
        const int shown = m_home->heroIndex();
        // One full interval of the hero timer plus three seconds of slack.
        QTRY_VERIFY_WITH_TIMEOUT(m_home->heroIndex() != shown, HomeProvider::kHeroIntervalMs + 3000);
        // The next dot, wrapping at the end: with 3 heroes and index 2, (2 + 1) % 3 gives dot 0.
        const int target = (m_home->heroIndex() + 1) % m_home->featuredCount();
        QVERIFY(click(m_window, item(QStringLiteral("heroDot_%1").arg(target))));
        QTRY_COMPARE(m_home->heroIndex(), target);

        // "Details" opens that movie; back returns home.
        const QString name = m_home->heroName();
        QVERIFY(click(m_window, item(QStringLiteral("heroDetails"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        // The controller is read from the screen's "details" property; a value of another type
        // would come out as null, hence the check before it is used.
        auto *detail =
            item(QStringLiteral("/movie_detail"))->property("details").value<MovieDetailController *>();
        QVERIFY(detail);
        // Compared with the name read before the click, because the timer may move the hero while
        // the detail screen opens.
        QCOMPARE(detail->name(), name);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);

        QVERIFY(click(m_window, item(QStringLiteral("navBlockMovies"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);

        m_window->resize(800, 500);
        // A resize takes effect through the event loop, so the content item's width is awaited
        // before anything is drawn or saved.
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(backdropShown());
        QVERIFY(save(m_window, QStringLiteral("home_small.png")));
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);
    }

    // Watch Now has the focus; Down reaches Details and then the blocks, Right moves along them,
    // Enter opens; Left and Right elsewhere move the hero.
    void keyboard() {
        QTRY_VERIFY(item(QStringLiteral("heroWatch"))->hasActiveFocus());
        const int shown = m_home->heroIndex();
        QTest::keyClick(m_window, Qt::Key_Right);
        // Checked at once instead of retried: a retry could also pass on a later move made by the
        // timer.
        QCOMPARE(m_home->heroIndex(), (shown + 1) % m_home->featuredCount());
        QTest::keyClick(m_window, Qt::Key_Left);
        QCOMPARE(m_home->heroIndex(), shown);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(item(QStringLiteral("heroDetails"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(item(QStringLiteral("navBlockLive"))->hasActiveFocus());
        // Two steps to the right lead from the live block to the series block.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("navBlockSeries"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series")), 10000);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
        QTRY_VERIFY(item(QStringLiteral("heroWatch"))->hasActiveFocus());
    }

    // The refresh shows its steps, then the green bar; with a list failing, the red one with the
    // reason, and the catalogue saved before stays browsable.
    void refresh() {
        auto *messages = m_session->root()->holder<MessageBar>();
        QSignalSpy steps(m_home, &HomeProvider::refreshChanged);
        QVERIFY(click(m_window, item(QStringLiteral("homeRefresh"))));
        QTRY_VERIFY(m_home->isRefreshing() && item(QStringLiteral("refreshBar")));
        QVERIFY(!item(QStringLiteral("homeRefresh"))->isEnabled());
        // A quick refresh may end before a poll catches a finished step, so the end of the refresh
        // is accepted as well.
        QTRY_VERIFY_WITH_TIMEOUT(m_home->refreshDone() >= 1 || !m_home->isRefreshing(), 30000);
        QVERIFY(save(m_window, QStringLiteral("home_refresh.png")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_home->isRefreshing(), 60000);
        // The spy was created before the click, so it has counted the changes from the very first
        // one.
        QVERIFY(steps.count() >= 5);
        QTRY_COMPARE(messages->text(), QStringLiteral("Data updated successfully!"));
        QCOMPARE(messages->durationMs(), 2000);
        QVERIFY(item(QStringLiteral("homeRefresh"))->isEnabled());

        auto *series = m_session->root()->holder<SeriesProvider>();
        // From here on the series list is answered with HTTP 500, the code the message below must
        // quote. The fault stays until resetFaults().
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_series&kind=status&status=500")));
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(click(m_window, item(QStringLiteral("homeRefresh"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_home->isRefreshing() && messages->shown(), 60000);
        QCOMPARE(messages->text(),
                 QStringLiteral("Refresh failed: the server answered with an error (HTTP 500)"));
        QCOMPARE(messages->background(), QColor(0xCC, 0, 0));
        // The message lifts home's blocks and their labels above it.
        const auto bottomOf = [&](const char *name) {
            QQuickItem *found = item(QString::fromLatin1(name));
            // The bottom edge in window coordinates, so items with different parents can be
            // compared: 20 high at scene y 400 gives 420. The item must exist.
            return found->mapToScene(QPointF(0, found->height())).y();
        };
        QQuickItem *bar = item(QStringLiteral("messageBar"));
        QTRY_VERIFY(bottomOf("homeExpiry") <= bar->mapToScene(QPointF(0, 0)).y());
        QVERIFY(save(m_window, QStringLiteral("home_refresh_failed_small.png")));
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);
        QVERIFY(save(m_window, QStringLiteral("home_refresh_failed.png")));
        // Cleared before the series screen opens, so that the screen's own requests are answered
        // normally again.
        QVERIFY(m_provider->resetFaults());
        QVERIFY(click(m_window, item(QStringLiteral("navBlockSeries"))));
        QTRY_VERIFY_WITH_TIMEOUT(
            screenOf(QStringLiteral("/series")) && series->categoriesLoaded() && !series->isLoading(), 30000);
        QVERIFY(series->totalCount() > 0);
        QTRY_VERIFY(item(QStringLiteral("card_0")));
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
    }

    // A right-to-left reader starts from the right: in Arabic, home's blocks run from the right,
    // and the live screen's categories are the rightmost pane.
    void arabicIsMirrored() {
        auto *settings = m_session->root()->holder<SettingsProvider>();
        settings->setLanguage(QStringLiteral("ar"));
        const auto sceneX = [&](const char *name) {
            QQuickItem *found = item(QString::fromLatin1(name));
            // A missing item gives -1.0, so the retries can go on polling while the layout is
            // rebuilt.
            return found ? found->mapToScene(QPointF(0, 0)).x() : -1.0;
        };
        QTRY_VERIFY(sceneX("navBlockLive") > sceneX("navBlockFavorites"));
        QTRY_VERIFY(backdropShown());
        QVERIFY(save(m_window, QStringLiteral("home_ar_mirrored.png")));
        QVERIFY(m_router->navigate(AppRouter::Operation::Push, QStringLiteral("/live")) >= 0);
        // The panes are compared only after the channel list has rows.
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/live")) && item(QStringLiteral("channelList")) &&
                                     item(QStringLiteral("channelList"))->property("count").toInt() > 0,
                                 30000);
        QTRY_VERIFY(sceneX("categoryList") > sceneX("channelList"));
        QTRY_VERIFY(sceneX("channelList") > sceneX("livePlayerArea"));
        QVERIFY(save(m_window, QStringLiteral("live_ar_mirrored.png")));
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
        // The language is put back because the later slots share this session and compare English
        // texts.
        settings->setLanguage(QStringLiteral("en"));
        QTRY_VERIFY(sceneX("navBlockLive") < sceneX("navBlockFavorites"));
    }

    // Back on home asks first: Escape stays, Enter quits; Ctrl+Q quits at once.
    void backAsksBeforeClosing() {
        // Quit requests are counted on the engine's signal, and the count adds up over the slot: 0
        // after Escape, 1 after Enter, 2 after Ctrl+Q.
        QSignalSpy quit(&m_session->startup().engine(), &QQmlEngine::quit);
        QTest::keyClick(m_window, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(item(QStringLiteral("quitText")));
        QVERIFY(save(m_window, QStringLiteral("quit_confirm.png")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("quitText")));
        QCOMPARE(quit.count(), 0);
        QVERIFY(screenOf(QStringLiteral("/home")));
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_VERIFY(item(QStringLiteral("quitText")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(quit.count(), 1);
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(quit.count(), 2);
    }

    // An empty catalogue: the fallback background, the logo, the blocks and the expiry, no hero.
    void emptyCatalogue() {
        m_session = std::make_unique<AppSession>(); // a new user, with nothing saved
        // A second provider local to this slot, beside m_provider, which keeps running until
        // cleanupTestCase().
        DemoProvider empty({QStringLiteral("--size"), QStringLiteral("empty")});
        QVERIFY2(empty.isRunning(), qPrintable(empty.errorString()));
        QVERIFY(startOn(empty));
        QTRY_VERIFY(!m_home->isPickingHeroes());
        QCOMPARE(m_home->featuredCount(), 0);
        QVERIFY(!m_home->heroTimerRunning());
        QVERIFY(!item(QStringLiteral("featuredInfo"))); // only visible items are found
        QVERIFY(item(QStringLiteral("fallbackBackground")));
        QVERIFY(item(QStringLiteral("navBlocks")));
        QVERIFY(textOf(QStringLiteral("homeExpiry")).startsWith(QStringLiteral("Expires: ")));
        QTRY_COMPARE(item(QStringLiteral("homeContent"))->opacity(), 1.0);
        // With no hero there is no "Watch Now" to hold the focus, so it starts on the first block.
        QTRY_VERIFY(item(QStringLiteral("navBlockLive"))->hasActiveFocus());
        QVERIFY(save(m_window, QStringLiteral("home_empty.png")));
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(save(m_window, QStringLiteral("home_empty_small.png")));
        // Stopped here because the empty provider is destroyed when the slot returns, before
        // cleanupTestCase() runs.
        m_session->stop();
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(HomeWindowTest)
#include "home_window_test.moc"
