// The live player's rules, driven without a window or media: engine events go in through the
// apply… calls, the engine work that comes out is read from the …Requested signals.
#include "presentation/live/live_player_controller.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The three addresses differ just in their ending, which is what the format label is checked
// against. Their order is the order of fallback, so the expected indexes below depend on it.
const QString kBase = QStringLiteral("http://h:8080/live/u/p/7");
const QStringList kAddresses = {kBase + ".m3u8", kBase + ".ts", kBase};

// Each call builds a fresh controller, so no test or row inherits state from another. The session
// and overlay pointers used below come from the controller, so it has to outlive their use.
std::unique_ptr<LivePlayerController> makeController() {
    return std::make_unique<LivePlayerController>(std::nullopt);
}

// Gathers the first argument of each recorded signal, in the order emitted, so a whole sequence of
// opened addresses can be compared at once.
QStringList urlsOf(const QSignalSpy &spy) {
    QStringList urls;
    for (const auto &call : spy)
        urls << call.at(0).toString();
    return urls;
}

} // namespace

class LivePlayerRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each failure opens the next address and names its format; after the last, the error panel.
    void fallback_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QString>("formatsTried");
        // The list of formats is complete from the first open: the row with no failures expects
        // the same text as the row where all three addresses failed.
        const QString all = QStringLiteral("HLS \u2192 MPEG-TS \u2192 RAW");
        QTest::newRow("hls first") << kAddresses << 0 << "HLS" << 0 << false << all;
        QTest::newRow("hls fails") << kAddresses << 1 << "MPEG-TS" << 1 << false << all;
        QTest::newRow("only raw left") << kAddresses << 2 << "RAW" << 2 << false << all;
        // After the third failure the index is 3, one past the last address, while the badge keeps
        // the last format shown.
        QTest::newRow("every address fails") << kAddresses << 3 << "RAW" << 3 << true << all;
        QTest::newRow("one address fails")
            << QStringList{kBase + ".ts"} << 1 << "MPEG-TS" << 1 << true << "HLS";
        // An empty list goes straight to the error state without a failure being applied, and
        // nothing is opened.
        QTest::newRow("no address") << QStringList{} << 0 << "" << 0 << true << "";
    }

    void fallback() {
        QFETCH(QStringList, addresses);
        QFETCH(int, failures);
        QFETCH(QString, badge);
        QFETCH(int, index);
        QFETCH(bool, hasError);
        QFETCH(QString, formatsTried);
        auto player = makeController();
        // The spy has to exist before playWithFallback, because the first address is requested
        // during that call.
        QSignalSpy opened(player->session(), &StreamSession::openRequested);
        player->playWithFallback(addresses);
        for (int i = 0; i < failures; ++i)
            player->session()->applyError(QStringLiteral("404"));
        // One open comes from the start and one from each failure, capped by the list: 3 failures
        // on 3 addresses give min(4, 3) = 3 opens. The type is spelled out for std::min because
        // failures + 1 is an int and size() is a qsizetype.
        QCOMPARE(urlsOf(opened), addresses.mid(0, std::min<qsizetype>(failures + 1, addresses.size())));
        QCOMPARE(player->session()->urls(), addresses);
        QCOMPARE(player->session()->formatLabel(), badge);
        QCOMPARE(player->session()->currentUrlIndex(), index);
        QCOMPARE(player->session()->hasError(), hasError);
        // Between failures the player is waiting for the next address, so in these rows it is
        // buffering exactly when no error is shown.
        QCOMPARE(player->session()->isBuffering(), !hasError);
        QCOMPARE(player->session()->formatsTried(), formatsTried);
    }

    // Retry and the reload button start again from the first address; reload also rewinds.
    void startOver_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("retry") << false;
        QTest::newRow("reload") << true;
    }

    void startOver() {
        QFETCH(bool, reload);
        auto player = makeController();
        player->playWithFallback(kAddresses);
        // Uses up all the addresses first, so the restart is made from the error state and has
        // something to clear.
        for (int i = 0; i < kAddresses.size(); ++i)
            player->session()->applyError(QStringLiteral("404"));
        QVERIFY(player->session()->hasError());
        // Both spies are created after the failures, so they record just the requests made by the
        // restart.
        QSignalSpy opened(player->session(), &StreamSession::openRequested);
        QSignalSpy seek(player->session(), &StreamSession::seekRequested);
        reload ? player->reload(kAddresses) : player->playWithFallback(kAddresses);
        QCOMPARE(urlsOf(opened), QStringList{kAddresses.first()});
        // Reload sends one seek to position 0 and retry sends none. The position is read only for
        // reload, since the spy is empty otherwise.
        QCOMPARE(seek.count(), reload ? 1 : 0);
        if (reload)
            QCOMPARE(seek.first().at(0).toDouble(), 0.0);
        QVERIFY(!player->session()->hasError());
        QVERIFY(player->session()->isBuffering());
        QCOMPARE(player->session()->currentUrlIndex(), 0);
        QCOMPARE(player->session()->formatLabel(), QStringLiteral("HLS"));
    }

    // Space and the centre button ask for the opposite of what the engine last reported.
    void playPause() {
        auto player = makeController();
        QSignalSpy play(player->session(), &StreamSession::playRequested);
        QSignalSpy pause(player->session(), &StreamSession::pauseRequested);
        // A stream must be open before the key is pressed; without one, Space would ask for a new
        // start instead of play.
        player->playWithFallback(kAddresses);
        // No playing state has been reported yet, so the key asks for play. Once
        // applyPlaying(true) arrives, the same toggle asks for pause and the play count stays at
        // 1.
        QVERIFY(player->handleKey(Qt::Key_Space));
        QCOMPARE(play.count(), 1);
        player->session()->applyPlaying(true);
        QVERIFY(player->session()->isPlaying());
        player->togglePlayPause();
        QCOMPARE(pause.count(), 1);
        QCOMPARE(play.count(), 1);
    }

    // Play with no stream open (a new screen showing the last channel, or a stopped one) cannot
    // resume anything: it asks for the channel to start again.
    void playWithNothingOpenStartsAgain_data() {
        QTest::addColumn<bool>("openedThenStopped");
        QTest::newRow("nothing opened yet") << false;
        QTest::newRow("stopped under another screen") << true;
    }
    void playWithNothingOpenStartsAgain() {
        QFETCH(bool, openedThenStopped);
        auto player = makeController();
        QSignalSpy play(player->session(), &StreamSession::playRequested);
        QSignalSpy start(player.get(), &LivePlayerController::startRequested);
        // The second row opens and plays a stream, then stops it. stopEngine must clear the
        // playing state by itself, as no applyPlaying(false) is sent here.
        if (openedThenStopped) {
            player->playWithFallback(kAddresses);
            player->session()->applyPlaying(true);
            player->stopEngine();
            QVERIFY(!player->session()->isPlaying());
        }
        // The key and the button take the same path: two presses give two start requests and no
        // play request.
        QVERIFY(player->handleKey(Qt::Key_Space));
        player->togglePlayPause();
        QCOMPARE(start.count(), 2);
        QCOMPARE(play.count(), 0);
        // With addresses given, a stream is open again, so the toggle goes back to asking for play
        // and the start count stays at 2.
        player->playWithFallback(kAddresses);
        player->togglePlayPause();
        QCOMPARE(start.count(), 2);
        QCOMPARE(play.count(), 1);
    }

    // F toggles the area's full screen; locked, neither F nor Space is the player's.
    void fullscreenAndLock() {
        auto player = makeController();
        QSignalSpy play(player->session(), &StreamSession::playRequested);
        QVERIFY(player->handleKey(Qt::Key_F));
        QVERIFY(player->isFullscreen());
        // Locking must not leave full screen; it just makes handleKey return false, which tells
        // the caller that the key was not used.
        player->overlay()->lock();
        QVERIFY(!player->handleKey(Qt::Key_F));
        QVERIFY(!player->handleKey(Qt::Key_Space));
        QVERIFY(player->isFullscreen());
        QCOMPARE(play.count(), 0);
        player->overlay()->unlock();
        QVERIFY(player->handleKey(Qt::Key_F));
        QVERIFY(!player->isFullscreen());
        // Outside full screen Escape is refused as well, so the surrounding screen can use it.
        QVERIFY(!player->handleKey(Qt::Key_Escape));
    }

    // After close() the engine's late events change nothing and nothing more is asked of it.
    void closeIgnoresLaterEvents() {
        auto player = makeController();
        player->playWithFallback(kAddresses);
        // This spy is created before stopEngine and kept past close(), so its count of 1 at the
        // end shows that the later stopEngine sent no second stop.
        QSignalSpy stop(player->session(), &StreamSession::stopRequested);
        player->stopEngine();
        QCOMPARE(stop.count(), 1);
        player->close();
        // These spies start after close(), so the changes caused by playing, stopping and closing
        // are not counted.
        QSignalSpy changed(player.get(), &LivePlayerController::changed);
        QSignalSpy opened(player->session(), &StreamSession::openRequested);
        QSignalSpy pause(player->session(), &StreamSession::pauseRequested);
        // Before close() this failure would have opened the second address; now it must neither
        // open anything nor raise the error.
        player->session()->applyError(QStringLiteral("late"));
        player->session()->applyPlaying(true);
        player->session()->applyBuffering(false);
        player->session()->applyVolume(10);
        player->stopEngine();
        player->pauseEngine();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(pause.count(), 0);
        QCOMPARE(stop.count(), 1);
        QVERIFY(!player->session()->hasError());
        // The late report of 10 would have made the level 0.1; it stays at the starting 1.0.
        QCOMPARE(player->overlay()->volume(), 1.0);
    }
};

QTEST_GUILESS_MAIN(LivePlayerRulesTest)
#include "live_player_rules_test.moc"
