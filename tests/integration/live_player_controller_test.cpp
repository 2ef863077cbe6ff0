/*
 * Plays live channels of a demo provider through the controller and checks what its session,
 * connection and overlay report. One provider serves the class and has its faults cleared after
 * each test; the test that loses its provider starts one of its own, since it stops the server. A
 * test hands over a list of addresses, and the session walks along it until one plays or all have
 * failed. Opening goes on in the event loop, so the tests poll with QTRY for the outcome and check
 * directly only what a call sets before it returns.
 */
#include "presentation/live/live_player_controller.h"
#include "provider_test.h"

#include <QSignalSpy>
#include <QTest>

// The live player's rules, driven without a window: a headless engine plays the demo provider's
// live channels, so the fallback meets real failures.
class LivePlayerControllerTest : public ProviderTest {
    Q_OBJECT

    QStringList addresses(int streamId) const {
        const QString base =
            m_provider->url() + QStringLiteral("/live/demo/demo/") + QString::number(streamId);
        // The order is the order of trying: index 0 is HLS, 1 MPEG-TS and 2 RAW. The badge and
        // index columns of fallback_data() depend on it.
        return {base + QStringLiteral(".m3u8"), base + QStringLiteral(".ts"), base};
    }

    // The headless option goes in through the constructor. Each test takes a new controller, so
    // volume, overlay and session start afresh.
    static std::unique_ptr<LivePlayerController> makeController() {
        MediaPlayerEngine::Options options;
        options.headless = true;
        return std::make_unique<LivePlayerController>(options);
    }

private slots:
    void initTestCase() { QCOMPARE(startProvider(), QString()); }
    // Runs after each data row too: a fault whose "times" were not used up would otherwise hit the
    // next row.
    void cleanup() { m_provider->resetFaults(); }

    void fallback_data() {
        QTest::addColumn<int>("streamId");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("index");
        QTest::newRow("hls plays") << 1 << QString() << "HLS" << 0;
        QTest::newRow("hls missing") << 8 << QString() << "MPEG-TS" << 1;
        // Two 404 answers use up the fault on .m3u8 and .ts, so the third address, index 2, is the
        // first to get its real answer.
        QTest::newRow("only raw") << 8 << "scope=live&kind=status&status=404&times=2"
                                  << "RAW" << 2;
    }
    void fallback() {
        QFETCH(int, streamId);
        QFETCH(QString, fault);
        QFETCH(QString, badge);
        QFETCH(int, index);
        if (!fault.isEmpty())
            m_provider->addFault(fault);
        auto player = makeController();
        player->playWithFallback(addresses(streamId));
        // Checked without waiting: the first address and the buffering state are set before
        // playWithFallback() returns.
        QCOMPARE(player->session()->formatLabel(), QStringLiteral("HLS"));
        QVERIFY(player->session()->isBuffering());
        // Waits for either outcome, so a failure ends the wait at once instead of after 30
        // seconds; the next line tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->isPlaying() || player->session()->hasError(), 30000);
        QVERIFY(!player->session()->hasError());
        QCOMPARE(player->session()->formatLabel(), badge);
        QCOMPARE(player->session()->currentUrlIndex(), index);
    }

    void everyAddressFails() {
        auto player = makeController();
        // Stream 12 fails at all three addresses. The list stays in the session afterwards, so the
        // error can name the formats tried.
        player->playWithFallback(addresses(12));
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->hasError(), 30000);
        QVERIFY(!player->session()->isBuffering());
        QCOMPARE(player->session()->urls().size(), 3);
        QCOMPARE(player->session()->formatsTried(), QStringLiteral("HLS \u2192 MPEG-TS \u2192 RAW"));
        QVERIFY(!player->session()->connection()->unreachable()); // the channel's fault, not the provider's

        // Retry starts again from the first address.
        player->playWithFallback(addresses(1));
        // A new call clears the old error and goes back to index 0 at once, before anything has
        // been opened.
        QVERIFY(!player->session()->hasError());
        QCOMPARE(player->session()->currentUrlIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->isPlaying(), 30000);
    }

    // A provider lost while a channel plays: "reconnecting" once the picture stops; a server that
    // comes back plays on, one that does not ends in the error that says the provider cannot be
    // reached; a channel chosen then says the same.
    void lostProvider() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        auto player = makeController();
        const QString base = provider.url() + QStringLiteral("/live/demo/demo/1");
        player->playWithFallback({base + QStringLiteral(".m3u8"), base + QStringLiteral(".ts")});
        // A position beyond 1 shows that playback is moving, not just that the stream was opened.
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->isPlaying() && player->engine()->position() > 1, 30000);
        QVERIFY(!player->session()->connection()->isReconnecting());

        // 20 seconds before giving up leave time for the restart below; the second round cuts this
        // to 4 seconds so that the error comes within its wait.
        player->session()->connection()->setTiming({.stallMs = 1500, .retryMs = 500, .giveUpMs = 20000});
        QVERIFY(provider.stop());
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->connection()->isReconnecting(), 60000);
        // The server comes back: the same address plays on.
        QVERIFY2(provider.restart(), qPrintable(provider.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!player->session()->connection()->isReconnecting(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->isPlaying() && player->engine()->position() > 1, 30000);
        QVERIFY(!player->session()->hasError());

        // It goes away for good: failed openings are no recovery, and the wait has an end.
        player->session()->connection()->setTiming({.stallMs = 1500, .retryMs = 500, .giveUpMs = 4000});
        QVERIFY(provider.stop());
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->connection()->isReconnecting(), 60000);
        // Reconnecting is not yet an error: the session reports one only when the waiting has run
        // out.
        QVERIFY(!player->session()->hasError());
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->hasError(), 30000);
        QVERIFY(player->session()->connection()->unreachable());
        QVERIFY(!player->session()->connection()->isReconnecting());

        player->playWithFallback({base + QStringLiteral(".m3u8"), base + QStringLiteral(".ts")});
        // Choosing a channel takes back the earlier verdict; it returns only after the new
        // addresses have failed too.
        QVERIFY(!player->session()->connection()->unreachable());
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->hasError(), 30000);
        QVERIFY(player->session()->connection()->unreachable());
    }

    // Controls fade only while playing, and never while paused.
    void controlsFadeOnlyWhilePlaying() {
        auto player = makeController();
        // A short delay, so that the fade falls well within the default wait of QTRY_VERIFY.
        player->overlay()->setHideDelayMs(150);
        player->playWithFallback(addresses(1));
        QTRY_VERIFY_WITH_TIMEOUT(player->session()->isPlaying(), 30000);
        player->overlay()->resetHideTimer();
        QTRY_VERIFY(!player->overlay()->showControls());

        player->togglePlayPause();
        QTRY_VERIFY(!player->session()->isPlaying());
        player->overlay()->toggleControls();
        QVERIFY(player->overlay()->showControls());
        // Once no hide timer is pending, controls still visible are there to stay, and not merely
        // waiting to fade.
        QTRY_VERIFY(!player->overlay()->isHideTimerActive());
        QVERIFY(player->overlay()->showControls());
    }

    void muteKeyRestoresTheLevelBefore() {
        auto player = makeController();
        // Twelve presses must end at 40 %, as steps of 5 from 100 do: 100 - 12 * 5 = 40.
        for (int i = 0; i < 12; ++i)
            QVERIFY(player->handleKey(Qt::Key_Down));
        QCOMPARE(qRound(player->overlay()->volume() * 100), 40);
        QCOMPARE(player->overlay()->overlayLabel(), QStringLiteral("Volume: 40%"));
        player->handleKey(Qt::Key_M);
        QCOMPARE(player->overlay()->volume(), 0.0);
        // The overlay holds a fraction from 0 to 1 and changes at once; the engine counts from 0
        // to 100 and follows later, so it is polled.
        QTRY_COMPARE(player->engine()->volume(), 0);
        player->handleKey(Qt::Key_M);
        QCOMPARE(qRound(player->overlay()->volume() * 100), 40);
        QTRY_COMPARE(player->engine()->volume(), 40);
    }

    // After close(), the engine's late events no longer reach the state.
    void closeWhileLoading() {
        auto player = makeController();
        player->playWithFallback(addresses(12));
        player->close();
        QVERIFY(player->engine()->isDisposed());
        // The spy starts after close(), so signals sent by close() itself do not count. Stream 12
        // would fail if loading went on, which gives late events something to report.
        QSignalSpy changed(player.get(), &LivePlayerController::changed);
        QVERIFY(!changed.wait(500));
        QVERIFY(!player->session()->hasError());
        player.reset();
    }
};

QTEST_MAIN(LivePlayerControllerTest)
#include "live_player_controller_test.moc"
