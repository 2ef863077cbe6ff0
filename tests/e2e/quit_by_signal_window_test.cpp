// The real program told to end by a signal, as a desktop logout, systemctl or kill do: it closes as
// when its window is closed (stores closed in order, so SQLite folds its write-ahead log back into
// the file and removes it) and exits with 0.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class QuitBySignalWindowTest : public QObject {
    Q_OBJECT
private slots:
    void closesInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void closesInOrder() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(QLatin1String(name), dir.filePath(QLatin1String(name)));
        environment.insert(QStringLiteral("VELOMAR_REPORT_FRAMES"), QStringLiteral("1"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(VELOMAR_BIN_DIR "/velomar-tv"), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));

        // The first frame: the stores are open and the window is up.
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("frame ") && app.state() == QProcess::Running && clock.elapsed() < 60000) {
            app.waitForReadyRead(1000);
            out += app.readAllStandardOutput();
        }
        QVERIFY2(out.contains("frame "), out.constData());
        const QString cache = dir.filePath(QStringLiteral("XDG_DATA_HOME/velomar/velomar-tv/iptv_cache.db"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cache + QStringLiteral("-wal")), 30000);

        QCOMPARE(::kill(pid_t(app.processId()), signal), 0);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(QFile::exists(cache));
        QVERIFY2(!QFile::exists(cache + QStringLiteral("-wal")), "the cache was not closed");
    }
};

QTEST_GUILESS_MAIN(QuitBySignalWindowTest)
#include "quit_by_signal_window_test.moc"
