/*
 * Checks how arguments are turned into an answer by calling CommandLine::parse directly, then
 * starts the built program to see that such answers reach its output streams and exit code. Both
 * halves are table driven: a _data function fills the rows and the function of the same name runs
 * once for each. The build has to define VELOMAR_PROJECT_VERSION and VELOMAR_BIN_DIR as string
 * literals, since they are joined to others at compile time. The program must be built before the
 * second half runs.
 */
#include "app/command_line.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Lets addColumn and QFETCH carry the enum inside a QVariant. It has to stand at namespace scope,
// ahead of the class that uses it.
Q_DECLARE_METATYPE(CommandLine::Answer)

// The command line's rules, and the built program answering --help, --version and a misuse
// without a display.
class CommandLineTest : public QObject {
    Q_OBJECT

    static QString usage() { return QStringLiteral("Usage: velomar-tv [options]\n"); }

private slots:
    // The textStart column is only a beginning, because the usage text goes on after its first
    // line. An empty one matches any text, so for the Run rows parse() checks separately that
    // there is none.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Answer>("answer");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QString>("textStart");

        using A = CommandLine::Answer;
        // parse returns an absolute folder, so the expected value has to be built from the
        // directory this process runs in.
        const QString cwd = QDir::currentPath();
        QTest::newRow("nothing") << QStringList() << A::Run << QString() << false << QString();
        QTest::newRow("full screen") << QStringList{"--fullscreen"} << A::Run << QString() << true
                                     << QString();
        // The ".." is folded away as well: "portable/../tv" ends up as the current folder plus
        // "/tv".
        QTest::newRow("data folder, relative")
            << QStringList{"--data-dir", "portable/../tv"} << A::Run << cwd + "/tv" << false << QString();
        // The value may be joined with "=", and the slash at its end is dropped.
        QTest::newRow("data folder after =") << QStringList{"--data-dir=/media/stick/tv/", "--fullscreen"}
                                             << A::Run << "/media/stick/tv" << true << QString();
        // QGuiApplication reads these from argv itself; a session manager restarts with -session.
        QTest::newRow("Qt's own options")
            << QStringList{"-platform", "xcb", "-session", "1a2b", "-reverse", "-qmljsdebugger=port:3768"}
            << A::Run << QString() << false << QString();
        QTest::newRow("help") << QStringList{"--help"} << A::Help << QString() << false << usage();
        // Full screen is expected to be false although it was asked for: a help answer does not
        // carry the other options along.
        QTest::newRow("help, short") << QStringList{"-h", "--fullscreen"} << A::Help << QString() << false
                                     << usage();
        QTest::newRow("version") << QStringList{"--version"} << A::Version << QString() << false
                                 << "velomar-tv " VELOMAR_PROJECT_VERSION "\n";
        QTest::newRow("version, short") << QStringList{"-v"} << A::Version << QString() << false
                                        << "velomar-tv " VELOMAR_PROJECT_VERSION "\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << A::Misuse << QString() << false
                                        << "velomar-tv: Unknown option 'bogus'.\n" + usage();
        // The bad option comes after --help, so the answer can be settled only once the whole list
        // has been read.
        QTest::newRow("unknown option beats help")
            << QStringList{"--help", "--bogus"} << A::Misuse << QString() << false
            << "velomar-tv: Unknown option 'bogus'.\n" + usage();
        // Were the letters split into -h and -v, this would be a request for help; it has to be
        // one unknown option named "hv".
        QTest::newRow("bundled letters are not options")
            << QStringList{"-hv"} << A::Misuse << QString() << false
            << "velomar-tv: Unknown option 'hv'.\n" + usage();
        QTest::newRow("stray argument")
            << QStringList{"http://example.com/list.m3u"} << A::Misuse << QString() << false
            << "velomar-tv: Unexpected argument 'http://example.com/list.m3u'.\n" + usage();
        QTest::newRow("data folder missing") << QStringList{"--data-dir"} << A::Misuse << QString() << false
                                             << "velomar-tv: Missing value after '--data-dir'.\n" + usage();
        // Here a value is present but empty, unlike in the row above where none follows, so the
        // message is a different one.
        QTest::newRow("data folder empty") << QStringList{"--data-dir="} << A::Misuse << QString() << false
                                           << "velomar-tv: --data-dir needs a folder.\n" + usage();
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Answer, answer);
        QFETCH(QString, dataDir);
        QFETCH(bool, fullScreen);
        QFETCH(QString, textStart);

        // The list starts with the program's path, as argv does. The messages still begin with the
        // bare "velomar-tv".
        const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/velomar-tv"} + arguments);
        QCOMPARE(line.answer, answer);
        QCOMPARE(line.dataDir, dataDir);
        QCOMPARE(line.fullScreen, fullScreen);
        QVERIFY2(line.text.startsWith(textStart), qPrintable(line.text));
        // Text is there exactly when there is something to print: Run has none, the other answers
        // must have some.
        QCOMPARE(line.text.isEmpty(), answer == CommandLine::Answer::Run);
    }

    // The help names what users and packagers set, and nothing of Qt's.
    void helpListsTheOptions() {
        const QString help = CommandLine::parse({"velomar-tv", "--help"}).text;
        for (const char *option : {"-h, --help", "-v, --version", "--data-dir <dir>", "--fullscreen"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        // Qt's options are accepted by parse, yet must not be advertised; "platform" is the one
        // looked for.
        QVERIFY2(!help.contains(QLatin1String("platform")), qPrintable(help));
    }

    // Run with no display at all: the answers come before anything needs one.
    void program_data() {
        // The two stream columns are regular expressions, hence the escaped brackets around
        // "options"; "^$" asks for a stream with no text.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardOutput");
        QTest::addColumn<QString>("standardError");

        QTest::newRow("help") << QStringList{"--help"} << 0 << "^Usage: velomar-tv \\[options\\]\n"
                              << "^$";
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << "^velomar-tv " VELOMAR_PROJECT_VERSION "\n$"
                                 << "^$";
        // A misuse exits with 2 and writes to standard error alone, so a script that reads
        // standard output never takes the complaint for a result.
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 2 << "^$"
            << "^velomar-tv: Unknown option 'bogus'.\nUsage: velomar-tv \\[options\\]\n";
    }

    void program() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, standardOutput);
        QFETCH(QString, standardError);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a value such as "offscreen", set for the test run, would let
        // Qt start without a display and hide a program that needs one too early. The rest of the
        // environment is kept.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELOMAR_BIN_DIR "/velomar-tv"), arguments);
        // start() does not wait, so a program that is missing or hangs shows up here, with the
        // reason in errorString().
        QVERIFY2(process.waitForFinished(60000), qPrintable(process.errorString()));
        // Comes before the exit code is compared, because that code means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(QRegularExpression(standardOutput).match(out).hasMatch(), qPrintable(out));
        QVERIFY2(QRegularExpression(standardError).match(err).hasMatch(), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
