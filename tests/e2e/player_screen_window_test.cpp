// The real program in a real window on the session's X server, against the demo provider: the
// player screen on "/player" (frames, tracks in the settings panel, resume, the error overlay) and
// the catch-up dialog playing a recording. Screenshots go to build/screenshots/.
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/constants/app_strings.h"
#include "core/utils/task_wait.h"
#include "data/local/app_settings.h"
#include "data/local/preferences_helper.h"
#include "data/local/watch_position_store.h"
#include "demo_movies.h"
#include "demo_provider.h"
#include "player/media_player_engine.h"
#include "player/video_item.h"
#include "presentation/live/catch_up_controller.h"
#include "presentation/player/player_controller.h"
#include "presentation/settings/settings_provider.h"
#include "window_support.h"
#include "window_test.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kPlayTimeoutMs = 30000;

} // namespace

using namespace WindowSupport;

class PlayerScreenWindowTest : public WindowTest {
    Q_OBJECT

    DemoMovies m_movies;

    PlayerController *shownPlayer() {
        QQuickItem *screen = findItem(m_window->contentItem(), QStringLiteral("/player"));
        auto *controller = screen ? screen->findChild<PlayerController *>() : nullptr;
        return controller && controller->isOpen() ? controller : nullptr;
    }

    // The player screen shown on top, once its controller exists.
    PlayerController *openPlayer(const QVariantMap &args) {
        if (m_router->navigate(AppRouter::Operation::Push, QStringLiteral("/player"), args) < 0)
            return nullptr;
        return QTest::qWaitFor([&] { return shownPlayer() != nullptr; }, 10000) ? shownPlayer() : nullptr;
    }

    // Back to the screen below the player, through the controls' back button.
    // As a user does: show the controls and press back, again if the controls hid first (a loaded
    // machine can stall the window past their four seconds, and the click then only shows them).
    bool leavePlayer(PlayerController *controller) {
        QPointer<PlayerController> watched(controller);
        const auto left = [&] { return !watched && m_router->currentPath() == QStringLiteral("/login"); };
        for (int attempt = 0; attempt < 3 && !left(); ++attempt) {
            if (watched)
                watched->overlay()->resetHideTimer();
            if (!QTest::qWaitFor([&] { return item(QStringLiteral("backButton")) != nullptr; }, 5000))
                continue;
            if (click(m_window, item(QStringLiteral("backButton"))) && QTest::qWaitFor(left, 5000))
                break;
        }
        return left();
    }

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        m_movies = DemoMovies::find(*m_provider);
        QVERIFY(m_movies.isComplete());
        QCOMPARE(startWindow(QSize(1280, 720)), QString());
    }

    // A failed test leaves no player behind for the next one.
    void cleanup() {
        while (m_router->currentPath() == QStringLiteral("/player"))
            m_router->pop();
        QTRY_VERIFY(!shownPlayer());
    }

    void cleanupTestCase() { stopWindow(); }

    void moviePlaysWithTracksAndResumes() {
        const QJSValue next = m_session.startup().engine().evaluate(QStringLiteral("(function() {})"));
        PlayerController *controller = openPlayer({{"url", m_movies.mkv},
                                                   {"title", "Demo Movie"},
                                                   {"backRoute", "/home"},
                                                   {"onNext", QVariant::fromValue(next)}});
        QVERIFY(controller);
        QVERIFY(controller->hasNext());
        QVERIFY(!controller->hasPrevious());
        MediaPlayerEngine *engine = controller->engine();
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QVERIFY(video && engine);
        QCOMPARE(engine->title(), QStringLiteral("Velomar TV"));
        QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying() && controller->position() > 0.5, kPlayTimeoutMs);
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > drawn + 5, kPlayTimeoutMs);
        QCOMPARE(controller->session()->currentUrlIndex(), 0);

        // The controls, shown again if they have hidden meanwhile.
        controller->overlay()->resetHideTimer();
        QQuickItem *controls = item(QStringLiteral("playerControls"));
        QVERIFY(controls);
        QTRY_COMPARE(controls->opacity(), 1.0);
        QVERIFY(item(QStringLiteral("nextButton")));
        QVERIFY(!item(QStringLiteral("previousButton")));
        QVERIFY(save(m_window, QStringLiteral("player_controls.png")));

        // The settings panel lists the tracks of the media: two audio; "Off" and one subtitle.
        QVERIFY(item(QStringLiteral("settingsButton")));
        QVERIFY(click(m_window, item(QStringLiteral("settingsButton"))));
        QTRY_VERIFY(item(QStringLiteral("settingsPanel")));
        QTRY_VERIFY(item(QStringLiteral("audioTrack_1")));
        QVERIFY(item(QStringLiteral("audioTrack_0")));
        QVERIFY(!item(QStringLiteral("audioTrack_2")));
        QVERIFY(item(QStringLiteral("subtitleTrack_0")));
        QVERIFY(item(QStringLiteral("subtitleTrack_1")));
        QVERIFY(!item(QStringLiteral("subtitleTrack_2")));
        QVERIFY(save(m_window, QStringLiteral("player_settings.png")));

        // The Arabic audio track, chosen by its tile, becomes the engine's track.
        int arabicRow = -1;
        int arabicId = 0;
        for (int i = 0; i < engine->audioTracks().size(); ++i) {
            if (engine->audioTracks()[i].language == QLatin1String("ara")) {
                arabicRow = i;
                arabicId = engine->audioTracks()[i].id;
            }
        }
        QVERIFY(arabicRow >= 0);
        QVERIFY(!engine->audioTracks()[arabicRow].selected);
        // The track playing is the one marked.
        QVERIFY(item(QStringLiteral("audioTrack_%1").arg(1 - arabicRow))->property("selected").toBool());
        QVERIFY(!item(QStringLiteral("audioTrack_%1").arg(arabicRow))->property("selected").toBool());
        QSignalSpy asked(controller->tracks(), &TrackChoice::audioRequested);
        QVERIFY(click(m_window, item(QStringLiteral("audioTrack_%1").arg(arabicRow))));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toInt(), arabicId);
        QTRY_VERIFY_WITH_TIMEOUT(engine->audioTracks().value(arabicRow).selected, 10000);
        QCOMPARE(engine->audioTracks()[arabicRow].id, arabicId);
        QVERIFY(!controller->tracks()->isOpen());
        QTRY_VERIFY(controller->tracks()->audioRows().value(arabicRow).selected);

        // Subtitles off from the keyboard alone: T opens the panel on the track in use, arrows
        // move to "Off", Enter chooses it: no track shown, "Off" ticked.
        QTest::keyClick(m_window, Qt::Key_T);
        QTRY_VERIFY(controller->tracks()->isOpen() && item(QStringLiteral("subtitleTrack_0")));
        const int off = int(controller->tracks()->audioRows().size()); // the first subtitle row
        while (controller->tracks()->cursor() != off) {
            const int before = controller->tracks()->cursor();
            QTest::keyClick(m_window, before < off ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY(controller->tracks()->cursor() != before);
        }
        QTRY_VERIFY(item(QStringLiteral("subtitleTrack_0"))->property("focused").toBool());
        QVERIFY(save(m_window, QStringLiteral("player_keyboard_tracks.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!controller->tracks()->isOpen());
        const auto noSubtitleShown = [engine] {
            const QList<MediaTrack> tracks = engine->subtitleTracks();
            return std::none_of(tracks.cbegin(), tracks.cend(),
                                [](const MediaTrack &t) { return t.selected; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(noSubtitleShown(), 10000);
        QTRY_VERIFY(controller->tracks()->subtitleRows().value(0).selected);
        QCOMPARE(m_session.root()->preferences().appSettings().subtitleLanguage(), QStringLiteral("off"));
        controller->overlay()->resetHideTimer();
        QVERIFY(click(m_window, item(QStringLiteral("settingsButton"))));
        QTRY_VERIFY(item(QStringLiteral("subtitleTrack_0")));
        QVERIFY(save(m_window, QStringLiteral("subtitles_off.png")));
        QTest::keyClick(m_window, Qt::Key_Escape); // closes the panel only
        QTRY_VERIFY(!controller->tracks()->isOpen());
        // ] and [ step the speed.
        QTest::keyClick(m_window, Qt::Key_BracketRight);
        QCOMPARE(controller->speed(), 1.25);
        QTest::keyClick(m_window, Qt::Key_BracketLeft);
        QCOMPARE(controller->speed(), 1.0);
        // The full-screen button says what it will do.
        const auto fullScreenIcon = [&] {
            QQuickItem *button = item(QStringLiteral("fullScreenButton"));
            return button ? button->property("icon").toString() : QString();
        };
        QTest::keyClick(m_window, Qt::Key_F);
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        controller->overlay()->resetHideTimer();
        QTRY_COMPARE(fullScreenIcon(), QStringLiteral("fullscreen_exit"));
        QTest::keyClick(m_window, Qt::Key_F);
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        controller->overlay()->resetHideTimer();
        QTRY_COMPARE(fullScreenIcon(), QStringLiteral("fullscreen"));
        // Hidden controls come back when the pointer moves over the picture, at once.
        if (controller->overlay()->showControls())
            controller->overlay()->toggleControls();
        QTRY_VERIFY(!controller->overlay()->showControls());
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2 + 40, m_window->height() / 3));
        QTRY_VERIFY(controller->overlay()->showControls());

        // Space, tapped, pauses; the rest happens paused, well inside the clip. (A track switch
        // can stall playback for a moment, and Space then means play.)
        QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying(), kPlayTimeoutMs);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!controller->isPlaying());

        // A long press on the picture starts the 2x boost, shown by its pill, until released.
        const QPoint picture(m_window->width() / 2, m_window->height() / 4);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, picture);
        QTRY_VERIFY(item(QStringLiteral("boostPill")));
        QVERIFY(save(m_window, QStringLiteral("player_boost.png")));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, picture);
        QTRY_VERIFY(!controller->speedBoost());
        QCOMPARE(controller->speed(), 1.0);

        // Locked, the controls and keys are gone until the overlay's button unlocks.
        controller->overlay()->resetHideTimer();
        QTRY_VERIFY(item(QStringLiteral("lockButton")));
        QVERIFY(click(m_window, item(QStringLiteral("lockButton"))));
        QTRY_VERIFY(item(QStringLiteral("unlockButton")));
        QVERIFY(!item(QStringLiteral("playerControls")));
        QVERIFY(save(m_window, QStringLiteral("player_locked.png")));
        QTest::keyClick(m_window, Qt::Key_Space);
        QVERIFY(controller->overlay()->isLocked());
        QVERIFY(click(m_window, item(QStringLiteral("unlockButton"))));
        QTRY_VERIFY(!controller->overlay()->isLocked());
        // L, the keyboard's lock, both ways.
        QTest::keyClick(m_window, Qt::Key_L);
        QVERIFY(controller->overlay()->isLocked());
        QTest::keyClick(m_window, Qt::Key_L);
        QVERIFY(!controller->overlay()->isLocked());
        QVERIFY(!controller->isPlaying()); // the Space pressed while locked did nothing
        QTRY_VERIFY(item(QStringLiteral("playerControls")));

        // Well into the clip, then away: the closing save keeps the position.
        engine->seek(30);
        QTRY_VERIFY_WITH_TIMEOUT(controller->position() >= 30, kPlayTimeoutMs);
        QVERIFY(leavePlayer(controller));
        const auto saved = m_session.root()->watchPositions().getPosition(m_movies.mkv);
        QVERIFY(saved);
        QVERIFY2(*saved >= 30 && *saved <= 31, qPrintable(QString::number(*saved)));

        // Opened again, it resumes there: the clock jumps to the saved position instead of
        // running up to it.
        controller = openPlayer({{"url", m_movies.mkv}, {"title", "Demo Movie"}});
        QVERIFY(controller);
        // Shared, so that positions arriving after a failed check do not write into a finished frame.
        const auto seen = std::make_shared<QList<double>>();
        connect(controller->engine(), &MediaPlayerEngine::positionChanged, this,
                [seen](double seconds) { *seen << seconds; });
        QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying() && controller->position() >= *saved, kPlayTimeoutMs);
        for (double s : std::as_const(*seen)) {
            if (s >= *saved)
                break;
            QVERIFY2(s < 2, qPrintable(QStringLiteral("ran through %1 s").arg(s)));
        }
        QVERIFY(leavePlayer(controller));
    }

    void deadAddressShowsErrorOverlay() {
        const QString dead = m_provider->url() + QStringLiteral("/movie/demo/demo/999999.mp4");
        PlayerController *controller = openPlayer({{"url", dead}, {"title", "Gone"}});
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("errorOverlay")), kPlayTimeoutMs);
        QCOMPARE(controller->session()->currentUrlIndex(), controller->session()->urls().size());
        QVERIFY(!item(QStringLiteral("videoItem")));
        QVERIFY(!item(QStringLiteral("bufferingRing")));
        QCOMPARE(item(QStringLiteral("errorTitle"))->property("text").toString(),
                 QStringLiteral("Stream Failed to Load"));
        QVERIFY(save(m_window, QStringLiteral("player_error.png")));

        // The overlay's texts follow the language.
        SettingsProvider *settings = m_session.root()->holder<SettingsProvider>();
        settings->setLanguage(QStringLiteral("ar"));
        QTRY_COMPARE(item(QStringLiteral("errorTitle"))->property("text").toString(),
                     AppStrings::translate(QStringLiteral("Stream Failed to Load")));
        QVERIFY(item(QStringLiteral("errorTitle"))->property("text").toString() !=
                QStringLiteral("Stream Failed to Load"));
        QVERIFY(save(m_window, QStringLiteral("player_error_ar.png")));
        settings->setLanguage(QStringLiteral("en"));

        QPointer<PlayerController> watched(controller);
        QVERIFY(click(m_window, item(QStringLiteral("goBackButton"))));
        QTRY_VERIFY(!watched);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/login"));
    }

    void catchUpListsAndPlaysARecording() {
        // A channel with an archive and a guide.
        qint64 streamId = 0;
        for (const QJsonValue &value : m_provider->fetchArray(QStringLiteral("get_live_streams"))) {
            const QJsonObject channel = value.toObject();
            if (channel.value("tv_archive").toInt() == 1 &&
                !channel.value("epg_channel_id").toString().isEmpty()) {
                streamId = channel.value("stream_id").toInteger();
                break;
            }
        }
        QVERIFY(streamId > 0);

        QQmlComponent component(&m_session.startup().engine());
        component.setData("import Velomar\nCatchUpDialog {}", QUrl(QStringLiteral("qrc:/catch_up_test.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
            {{"parent", QVariant::fromValue(m_window->contentItem())}, {"streamId", int(streamId)}}));
        QVERIFY2(dialog, qPrintable(component.errorString()));
        QSignalSpy chosen(dialog.get(), SIGNAL(chosen()));
        QMetaObject::invokeMethod(dialog.get(), "open");
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("catchUpList")), 20000);
        auto *controller = dialog->findChild<CatchUpController *>();
        QVERIFY(controller);
        const QList<CatchUpRow> rows = controller->rows();
        QVERIFY(!rows.isEmpty() && rows.size() <= CatchUpController::kMaxListings);
        QCOMPARE(controller->listings()->count(), rows.size());
        const CatchUpRow first = rows.first();
        QVERIFY(!first.title.isEmpty());
        QVERIFY(first.span.contains(QStringLiteral(" \u2014 ")));
        QVERIFY(first.date.contains(QLatin1Char('/')));
        QTRY_VERIFY(item(QStringLiteral("catchUpRow_0")));
        QVERIFY(save(m_window, QStringLiteral("catchup_dialog.png")));

        QVERIFY(click(m_window, item(QStringLiteral("catchUpRow_0"))));
        QCOMPARE(chosen.count(), 1);
        QTRY_COMPARE(m_router->currentPath(), QStringLiteral("/player"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(shownPlayer());
        PlayerController *player = shownPlayer();
        QCOMPARE(player->backRoute(), QStringLiteral("/live"));
        QCOMPARE(player->title(), first.title);
        QVERIFY(player->url().contains(QStringLiteral("/timeshift/demo/demo/")));
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying() && player->position() > 0.5, kPlayTimeoutMs);
        QCOMPARE(player->session()->currentUrlIndex(), 0); // the recording's own address played
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QVERIFY(video);
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > drawn + 5, kPlayTimeoutMs);
        QVERIFY(save(m_window, QStringLiteral("catchup_playing.png")));
        // Played to its end, the recording keeps no position and plays again from the start.
        const QString url = player->url();
        player->progressDragStart(0.99);
        player->progressDragEnd();
        QTRY_VERIFY_WITH_TIMEOUT(player->hasEnded(), kPlayTimeoutMs);
        QCOMPARE(m_session.root()->watchPositions().getPosition(url), std::nullopt);
        QVERIFY(save(m_window, QStringLiteral("catchup_ended.png")));
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!player->hasEnded() && player->isPlaying() && player->position() > 0.5,
                                 kPlayTimeoutMs);
        QVERIFY(player->position() < 10);
        QVERIFY(save(m_window, QStringLiteral("player_replay.png")));
        QVERIFY(leavePlayer(player));
    }

    // The provider goes away while the player screen plays a live stream: "Reconnecting…" over the
    // picture; it comes back and playback goes on; gone for good, the error says the provider
    // cannot be reached. Last, as it stops the provider (which is started again at the end).
    void lostProvider() {
        const QString url = m_provider->url() + QStringLiteral("/live/demo/demo/1.m3u8");
        PlayerController *controller = openPlayer({{"url", url}, {"title", "Channel 1"}, {"live", true}});
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying() && controller->position() > 1, kPlayTimeoutMs);
        controller->session()->connection()->setTiming({.stallMs = 1500, .retryMs = 500, .giveUpMs = 20000});
        QVERIFY(m_provider->stop());
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("reconnectingLabel")), 60000);
        QVERIFY(!item(QStringLiteral("errorOverlay")));
        QVERIFY(save(m_window, QStringLiteral("player_reconnecting.png")));

        QVERIFY2(m_provider->restart(), qPrintable(m_provider->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("reconnectingLabel")), 30000);
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QVERIFY(video);
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying() && video->framesDrawn() > drawn + 3, kPlayTimeoutMs);

        controller->session()->connection()->setTiming({.stallMs = 1500, .retryMs = 500, .giveUpMs = 4000});
        QVERIFY(m_provider->stop());
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("reconnectingLabel")), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("errorOverlay")), 30000);
        QTRY_COMPARE(item(QStringLiteral("errorTitle"))->property("text").toString(),
                     QStringLiteral("Cannot Reach the Provider"));
        QVERIFY(!item(QStringLiteral("reconnectingLabel")));
        QVERIFY(save(m_window, QStringLiteral("player_unreachable.png")));
        QVERIFY2(m_provider->restart(), qPrintable(m_provider->errorString()));
    }
};

int main(int argc, char *argv[]) {
    // libmpv draws through OpenGL, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    PlayerScreenWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_screen_window_test.moc"
