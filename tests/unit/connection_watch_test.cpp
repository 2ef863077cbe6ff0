// The stall rule both players share, on short timings: what starts reconnecting, what ends it,
// which failures it keeps to itself, and when it gives up.
#include "presentation/playback/connection_watch.h"

#include <QSignalSpy>
#include <QTest>

class ConnectionWatchTest : public QObject {
    Q_OBJECT

    static constexpr ConnectionWatch::Timing kTiming{.stallMs = 60, .retryMs = 40, .giveUpMs = 400};

private slots:
    // Nothing is watched before a position: loading is the spinner's and the fallback's business.
    void notBeforePlaying() {
        ConnectionWatch watch(kTiming, nullptr);
        QSignalSpy reopen(&watch, &ConnectionWatch::reopenRequested);
        watch.setPlaying(true);
        watch.lost();
        QVERIFY(!reopen.wait(200));
        QVERIFY(!watch.isReconnecting());
        QVERIFY(!watch.takeFailure(true));
    }

    // Positions before the address has loaded may be the previous address's: they arm nothing.
    void positionsWhileLoading() {
        ConnectionWatch watch(kTiming, nullptr);
        watch.setPlaying(true);
        watch.positionChanged();
        QVERIFY(!watch.takeFailure(false)); // a new channel's failure is the fallback's
        watch.setBuffering(false);
        watch.positionChanged();
        QVERIFY(watch.takeFailure(false)); // now one that played: a lost connection
        QVERIFY(watch.isReconnecting());
        watch.reset();
        watch.positionChanged();
        QVERIFY(!watch.takeFailure(false));
    }

    // A pause by the user is no stall.
    void pauseIsNoStall() {
        ConnectionWatch watch(kTiming, nullptr);
        QSignalSpy reopen(&watch, &ConnectionWatch::reopenRequested);
        watch.setPlaying(true);
        watch.setBuffering(false);
        watch.positionChanged();
        watch.setPlaying(false);
        QVERIFY(!reopen.wait(200));
        QVERIFY(!watch.isReconnecting());
    }

    // A stall reopens the address until a position comes back; failures meanwhile are its own.
    void stallThenRecovery() {
        ConnectionWatch watch(kTiming, nullptr);
        QSignalSpy reopen(&watch, &ConnectionWatch::reopenRequested);
        QSignalSpy gaveUp(&watch, &ConnectionWatch::gaveUp);
        watch.setPlaying(true);
        watch.setBuffering(false);
        watch.positionChanged();
        QVERIFY(reopen.wait(1000));
        QVERIFY(watch.isReconnecting());
        QVERIFY(watch.takeFailure(true));
        QVERIFY(watch.unreachable());
        QVERIFY(reopen.wait(1000)); // again, after the retry interval
        watch.positionChanged();    // the opening's first position: not loaded yet
        QVERIFY(watch.isReconnecting());
        // An opening that fails ends its loading and resets the position: no recovery.
        watch.setPlaying(false);
        watch.setBuffering(false);
        watch.positionChanged();
        QVERIFY(watch.isReconnecting());
        QVERIFY(reopen.wait(1000));
        watch.setPlaying(true);
        watch.setBuffering(false);
        watch.positionChanged();
        QVERIFY(!watch.isReconnecting());
        QVERIFY(!watch.unreachable());
        watch.setPlaying(false);
        QVERIFY(!gaveUp.wait(700)); // recovered: the give-up was called off
        const int asked = int(reopen.size());
        watch.setPlaying(true); // and watching goes on
        QVERIFY(reopen.wait(1000));
        QCOMPARE(reopen.size(), asked + 1);
        QVERIFY(watch.isReconnecting());
    }

    // Reconnecting too long gives up; with no failure heard, the provider is taken as silent.
    void givesUp_data() {
        QTest::addColumn<int>("failure"); // -1 none, 0 a refused address, 1 a network failure
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("no answer at all") << -1 << true;
        QTest::newRow("the address refused") << 0 << false;
        QTest::newRow("connection refused") << 1 << true;
    }
    void givesUp() {
        QFETCH(int, failure);
        QFETCH(bool, unreachable);
        ConnectionWatch watch(kTiming, nullptr);
        QSignalSpy gaveUp(&watch, &ConnectionWatch::gaveUp);
        QSignalSpy reopen(&watch, &ConnectionWatch::reopenRequested);
        watch.setBuffering(false);
        watch.positionChanged();
        watch.lost(); // a live stream that ended
        QVERIFY(watch.isReconnecting());
        QCOMPARE(reopen.size(), 1);
        if (failure >= 0)
            QVERIFY(watch.takeFailure(failure == 1));
        QVERIFY(gaveUp.wait(2000));
        QVERIFY(!watch.isReconnecting());
        QCOMPARE(watch.unreachable(), unreachable);
        const int asked = int(reopen.size());
        QVERIFY(!reopen.wait(200)); // nothing more is tried
        QCOMPARE(reopen.size(), asked);
        watch.reset();
        QVERIFY(!watch.unreachable());
    }
};

QTEST_GUILESS_MAIN(ConnectionWatchTest)
#include "connection_watch_test.moc"
