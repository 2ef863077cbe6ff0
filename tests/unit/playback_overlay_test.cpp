// What both players share above the picture, checked on each player's own overlay: drags, volume
// keys and mute, the fit cycle, the lock and when the controls fade. Rows name the player; where
// the two differ on purpose, a column says how.
#include "presentation/live/live_player_controller.h"
#include "presentation/player/player_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One player under test, driven through its controller as its screen does.
struct Player {
    // Owns the player. The overlay, the session and the functions below all point into it, so they
    // are valid only while it lives. Returning or moving a Player is fine, as the controller
    // itself stays where it is on the heap.
    std::unique_ptr<QObject> controller;
    PlaybackOverlay *overlay = nullptr;
    StreamSession *session = nullptr;
    // Returns whether the player took the key; false leaves it to the rest of the screen.
    std::function<bool(int)> key;
    std::function<void(bool)> applyPlaying;
    std::function<void(int)> applyVolume;
};

// Any kind other than "live" gives the player screen, so a mistyped row name would silently test
// that one.
Player makePlayer(const QString &kind) {
    Player player;
    if (kind == QLatin1String("live")) {
        auto *live = new LivePlayerController(std::nullopt);
        player.controller.reset(live);
        player.overlay = live->overlay();
        player.session = live->session();
        // Captures the controller's pointer by value and not the local Player, which is gone once
        // this function returns.
        player.key = [live](int key) { return live->handleKey(key); };
        player.applyPlaying = [live](bool playing) { live->session()->applyPlaying(playing); };
        player.applyVolume = [live](int volume) { live->session()->applyVolume(volume); };
    } else {
        auto *screen = new PlayerController(PlayerController::Services{});
        // The player screen is opened before use, with an empty set of services; the live
        // controller is used as constructed.
        screen->open();
        player.controller.reset(screen);
        player.overlay = screen->overlay();
        player.session = screen->session();
        player.key = [screen](int key) { return screen->handleKeyPress(key); };
        player.applyPlaying = [screen](bool playing) { screen->session()->applyPlaying(playing); };
        player.applyVolume = [screen](int volume) { screen->session()->applyVolume(volume); };
    }
    return player;
}

// For tests whose expected results are the same on both players; the others declare their own
// columns.
void addKinds() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("player") << "player";
    QTest::newRow("live") << "live";
}

} // namespace

class PlaybackOverlayTest : public QObject {
    Q_OBJECT

private slots:
    void verticalDrags_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("isVolume");
        QTest::addColumn<double>("fromY");
        QTest::addColumn<double>("toY");
        QTest::addColumn<double>("height");
        // The level falls by the distance dragged down as a share of the height: from 200 to 400
        // on 800 is a quarter, so 1.0 becomes 0.75.
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("label");
        // Both start at full brightness.
        QTest::newRow("player: brightness down a quarter")
            << "player" << false << 200.0 << 400.0 << 800.0 << 0.75 << "Brightness: 75%";
        // Dragging up 2400 on a height of 800 would add 3 to the level, which is held at 1.0.
        QTest::newRow("player: brightness clamps at full")
            << "player" << false << 400.0 << -2000.0 << 800.0 << 1.0 << "Brightness: 100%";
        QTest::newRow("live: brightness down")
            << "live" << false << 200.0 << 500.0 << 1000.0 << 0.7 << "Brightness: 70%";
        // Two full heights down would give 1 - 2 = -1, which is held at 0.
        QTest::newRow("live: brightness clamps at zero")
            << "live" << false << 0.0 << 2000.0 << 1000.0 << 0.0 << "Brightness: 0%";
        for (const char *kind : {"player", "live"}) {
            const QString name = QString::fromLatin1(kind);
            QTest::addRow("%s: volume down a quarter", kind)
                << name << true << 100.0 << 350.0 << 1000.0 << 0.75 << "Volume: 75%";
            QTest::addRow("%s: volume clamps at full", kind)
                << name << true << 900.0 << 0.0 << 1000.0 << 1.0 << "Volume: 100%";
            // 875 of 1000 leaves 0.125, that is 12.5%, shown as 13. The level itself keeps its
            // fraction; just the label and the engine's value are rounded.
            QTest::addRow("%s: half rounds away from zero", kind)
                << name << true << 0.0 << 875.0 << 1000.0 << 0.125 << "Volume: 13%";
        }
    }

    void verticalDrags() {
        QFETCH(QString, kind);
        QFETCH(bool, isVolume);
        QFETCH(double, fromY);
        QFETCH(double, toY);
        QFETCH(double, height);
        QFETCH(double, expected);
        QFETCH(QString, label);
        Player player = makePlayer(kind);
        PlaybackOverlay *overlay = player.overlay;
        // Created after the player is built, so a volume request made during set-up would not be
        // counted.
        QSignalSpy volume(player.session, &StreamSession::volumeRequested);
        overlay->onVerticalDragStart(isVolume, fromY);
        QCOMPARE(overlay->isDraggingVolume(), isVolume);
        QCOMPARE(overlay->isDraggingBrightness(), !isVolume);
        overlay->onVerticalDragUpdate(isVolume, toY, height);
        QCOMPARE(isVolume ? overlay->volume() : overlay->brightness(), expected);
        QCOMPARE(overlay->overlayLabel(), label);
        if (isVolume) {
            QCOMPARE(volume.count(), 1);
            // The overlay holds the volume as 0 to 1, while the engine is asked for a whole
            // percentage.
            QCOMPARE(volume.first().at(0).toInt(), qRound(expected * 100));
        } else {
            // Brightness is drawn by the overlay, so the engine is asked for nothing. The dimming
            // is the missing brightness scaled by 0.7: a level of 0.75 gives 0.175, and a level of
            // 0 gives 0.7, so the picture is not fully blacked out.
            QCOMPARE(volume.count(), 0);
            QCOMPARE(overlay->dimOpacity(), (1 - expected) * 0.7);
        }
        // Releasing ends either kind of drag and removes the label at once, without waiting for a
        // delay.
        overlay->onVerticalDragEnd();
        QVERIFY(!overlay->isDraggingVolume() && !overlay->isDraggingBrightness());
        QVERIFY(!overlay->hasOverlayLabel());
    }

    // Up and Down step the volume by 5 and show it. The player screen's label goes after a while; the
    // live area's stays until the controls hide, even where it replaced a fit label that would go.
    void volumeKeys_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("labelExpires");
        QTest::newRow("player") << "player" << true;
        QTest::newRow("live") << "live" << false;
    }

    void volumeKeys() {
        QFETCH(QString, kind);
        QFETCH(bool, labelExpires);
        Player player = makePlayer(kind);
        PlaybackOverlay *overlay = player.overlay;
        // Shortens the label's life so that the test can wait for it to end.
        overlay->setLabelDelayMs(100);
        QSignalSpy volume(player.session, &StreamSession::volumeRequested);
        // At full volume Up is still taken and still shows the label, though the level cannot
        // rise.
        QVERIFY(player.key(Qt::Key_Up));
        QCOMPARE(overlay->volume(), 1.0);
        QCOMPARE(overlay->overlayLabel(), QStringLiteral("Volume: 100%"));
        // Starts a label that does expire, and Down replaces it straight away. On the live area
        // the timer left by the fit label must not remove the volume label.
        overlay->cycleFit();
        QVERIFY(player.key(Qt::Key_Down));
        QCOMPARE(volume.last().at(0).toInt(), 95);
        QCOMPARE(overlay->overlayLabel(), QStringLiteral("Volume: 95%"));
        if (labelExpires) {
            QTRY_VERIFY(!overlay->hasOverlayLabel());
        } else {
            QTest::qWait(300); // past the label's 100 ms: what must not happen has no signal
            QCOMPARE(overlay->overlayLabel(), QStringLiteral("Volume: 95%"));
        }
    }

    // M silences; pressed again it restores full volume, whatever the volume was before.
    void muteKey_data() { addKinds(); }

    // M goes back to the level in force when it silenced: the keys bring the volume to 40, the
    // engine then reports 30, and 30 is what returns.
    void muteKey() {
        QFETCH(QString, kind);
        Player player = makePlayer(kind);
        PlaybackOverlay *overlay = player.overlay;
        for (int i = 0; i < 12; ++i)
            QVERIFY(player.key(Qt::Key_Down));
        // Twelve steps of 5 from 100 leave 40. Comparing whole percentages ignores the small error
        // that repeated fractional steps can leave.
        QCOMPARE(qRound(overlay->volume() * 100), 40);
        QCOMPARE(overlay->overlayLabel(), QStringLiteral("Volume: 40%"));
        // The engine's report replaces the level the keys had asked for, so the overlay follows
        // what is really playing.
        player.applyVolume(30); // what the engine reports
        QCOMPARE(overlay->volume(), 0.3);
        // Starts after the twelve Down presses, so the two requests counted below are the mute and
        // the restore.
        QSignalSpy volume(player.session, &StreamSession::volumeRequested);
        QVERIFY(player.key(Qt::Key_M));
        QCOMPARE(overlay->volume(), 0.0);
        QVERIFY(overlay->isMuted()); // the badge shows
        QCOMPARE(overlay->overlayLabel(), QStringLiteral("Volume: 0%"));
        QVERIFY(player.key(Qt::Key_M));
        QCOMPARE(overlay->volume(), 0.3); // the level before, not full
        QVERIFY(!overlay->isMuted());
        QCOMPARE(overlay->overlayLabel(), QStringLiteral("Volume: 30%"));
        QCOMPARE(volume.count(), 2);
        QCOMPARE(volume.at(0).at(0).toInt(), 0);
        QCOMPARE(volume.at(1).at(0).toInt(), 30);
    }

    void fitCycle_data() { addKinds(); }

    void fitCycle() {
        QFETCH(QString, kind);
        Player player = makePlayer(kind);
        PlaybackOverlay *overlay = player.overlay;
        overlay->setLabelDelayMs(100);
        QCOMPARE(overlay->fitIcon(), QStringLiteral("fit_contain"));
        // The three lists are read by the same index: entry i is the state after press i + 1. The
        // cycle starts at Contain, so Contain comes last and four presses make a full round.
        const QStringList labels = {"Stretch", "Crop", "100%", "Fit"};
        const QStringList icons = {"fit_fill", "fit_cover", "fit_none", "fit_contain"};
        const QList<MediaPlayerEngine::FitMode> modes = {
            MediaPlayerEngine::FitMode::Fill, MediaPlayerEngine::FitMode::Cover,
            MediaPlayerEngine::FitMode::None, MediaPlayerEngine::FitMode::Contain};
        for (int i = 0; i < labels.size(); ++i) {
            overlay->cycleFit();
            QCOMPARE(overlay->overlayLabel(), labels[i]);
            QCOMPARE(overlay->fitMode(), modes[i]);
            QCOMPARE(overlay->fitIcon(), icons[i]);
        }
        // Unlike the volume label, the fit label expires on both players.
        QTRY_VERIFY(!overlay->hasOverlayLabel());
    }

    // Locked, taps and keys change nothing. The player screen swallows the keys; the live area
    // leaves them to the rest of its screen.
    void lock_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("lockedKeyTaken");
        QTest::newRow("player") << "player" << true;
        QTest::newRow("live") << "live" << false;
    }

    // Each locked call is repeated in kind after unlocking, which shows that the lock was what
    // held it back.
    void lock() {
        QFETCH(QString, kind);
        QFETCH(bool, lockedKeyTaken);
        Player player = makePlayer(kind);
        PlaybackOverlay *overlay = player.overlay;
        QSignalSpy volume(player.session, &StreamSession::volumeRequested);
        overlay->lock();
        QVERIFY(overlay->isLocked());
        // The controls are showing at this point, so a toggle that got through would hide them.
        overlay->toggleControls();
        QVERIFY(overlay->showControls());
        // The return value differs between the players, but for both of them the volume and the
        // engine must stay untouched.
        for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_M})
            QCOMPARE(player.key(key), lockedKeyTaken);
        QCOMPARE(volume.count(), 0);
        QCOMPARE(overlay->volume(), 1.0);
        overlay->unlock();
        QVERIFY(player.key(Qt::Key_Down));
        QCOMPARE(volume.count(), 1);
        overlay->toggleControls();
        QVERIFY(!overlay->showControls());
    }

    // The controls fade after the delay while playing, and stay while paused.
    void fadeOnlyWhilePlaying_data() { addKinds(); }

    void fadeOnlyWhilePlaying() {
        QFETCH(QString, kind);
        Player player = makePlayer(kind);
        PlaybackOverlay *overlay = player.overlay;
        // The timer runs on real time, so a short delay keeps the waits brief.
        overlay->setHideDelayMs(50);
        overlay->resetHideTimer();
        // Waits for the timer to run out before looking at the controls; checking earlier would
        // pass even if the timeout hid them.
        QTRY_VERIFY(!overlay->isHideTimerActive());
        QVERIFY(overlay->showControls());

        player.applyPlaying(true);
        // Restarted after playing begins, as the previous run of the timer has already ended.
        overlay->resetHideTimer();
        QTRY_VERIFY(!overlay->showControls());

        player.applyPlaying(false);
        // The fade left the controls hidden, so this toggle shows them again. Being paused, they
        // must outlast the next timeout.
        overlay->toggleControls();
        QVERIFY(overlay->showControls());
        QTRY_VERIFY(!overlay->isHideTimerActive());
        QVERIFY(overlay->showControls());
    }
};

// Needs an application object for its event loop, which drives the label and hide timers, but no
// window system.
QTEST_GUILESS_MAIN(PlaybackOverlayTest)
#include "playback_overlay_test.moc"
