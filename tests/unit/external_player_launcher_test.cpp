/*
 * Drives ExternalPlayerLauncher::play with real preferences, a router and a message bar, and looks
 * at what comes of it: a push to the built-in player, a red message, or a started vlc. PATH is
 * pointed at a temporary folder where a small script plays the part of vlc, and the file that
 * script writes shows what it was given. PATH therefore has to be replaced before play is called.
 * The last test checks the values of intentFor alone, without launching anything.
 */
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "presentation/navigation/app_router.h"
#include "presentation/playback/external_player_launcher.h"
#include "presentation/shared/message_bar.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The order of the members matters, as they are built from top to bottom: the folder before the
// preferences file inside it, and the launcher after the three objects it is given. They are
// destroyed in reverse, so the folder goes last.
struct Fixture {
    QTemporaryDir dir;
    PreferencesHelper prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    AppRouter router{nullptr};
    MessageBar messages{nullptr};
    ExternalPlayerLauncher launcher{prefs.appSettings(), router, messages};

    // An absent setting is not the same as an empty one: std::nullopt leaves the preference
    // unwritten, while an empty string is stored.
    explicit Fixture(const std::optional<QString> &setting) {
        TaskWait::waitFor(prefs.init(), 30000);
        if (setting)
            prefs.appSettings().setExternalPlayer(*setting);
    }
};

// PATH is what decides whether a player is installed; each test sets its own and puts it back.
class PathOverride {
public:
    // The old value is saved before it is overwritten. The environment belongs to the whole
    // process, so the object must live until the launch is over; the tests declare it before the
    // Fixture, which is thus destroyed first.
    explicit PathOverride(const QString &path)
        : m_saved(qgetenv("PATH")) {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

bool writeScript(const QString &path, const QByteArray &text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    file.close();
    // The file is closed by now, which matters: Linux refuses to execute a file that is still open
    // for writing.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const QString kUrl = QStringLiteral("http://tv.example:8080/live/alice/s3cret/42.m3u8");
// The form for messages: both path parts that hold the credentials are masked, while host and
// stream number stay readable.
const QString kUrlShown = QStringLiteral("http://tv.example:8080/live/***/***/42.m3u8");

} // namespace

class ExternalPlayerLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void builtInPlayer_data() {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("default") << std::optional<QString>(QStringLiteral("default"));
        QTest::newRow("empty") << std::optional<QString>(QString());
    }
    void builtInPlayer() {
        QFETCH(std::optional<QString>, setting);
        Fixture f(setting);
        QSignalSpy navigated(&f.router, &AppRouter::navigationRequested);
        f.launcher.play(kUrl, QStringLiteral("News 24"), QStringLiteral("/live"));
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(navigated.first().at(0).value<AppRouter::Operation>(), AppRouter::Operation::Push);
        QCOMPARE(f.router.currentPath(), QStringLiteral("/player"));
        // The signal's third argument is a map that holds the route's own arguments one level
        // down, under "routeArgs".
        const QVariantMap args = navigated.first().at(2).toMap().value(QStringLiteral("routeArgs")).toMap();
        // The built-in player needs the full address; masking is for messages only.
        QCOMPARE(args.value(QStringLiteral("url")).toString(), kUrl);
        QCOMPARE(args.value(QStringLiteral("title")).toString(), QStringLiteral("News 24"));
        QCOMPARE(args.value(QStringLiteral("backRoute")).toString(), QStringLiteral("/live"));
        QVERIFY(!f.messages.shown());
    }

    // What cannot be launched is said on red, with the stream's credentials left out.
    void failures_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("vlcScript"); // empty: no vlc on PATH
        QTest::addColumn<QString>("message");
        QTest::newRow("vlc not installed")
            << "vlc" << QByteArray() << "Could not launch vlc. Is it installed? (Error: vlc not found)";
        // The script is there and executable, so the search in PATH succeeds and the failure comes
        // later, from exec. The missing interpreter gives the same "No such file" error as a
        // missing program would.
        QTest::newRow("vlc that cannot start")
            << "vlc" << QByteArray("#!/nonexistent/interpreter\n")
            << "Could not launch vlc. Is it installed? (Error: execvp: No such file or directory)";
        QTest::newRow("mx") << "mx" << QByteArray()
                            << "Could not launch mx. Is it installed? (Error: no application here handles "
                               "com.mxtech.videoplayer.ad for " +
                                   kUrlShown + ")";
        // A name without a known package is described by the media type instead, again with the
        // masked address.
        QTest::newRow("any other player")
            << "kodi" << QByteArray()
            << "Could not launch kodi. Is it installed? (Error: no application here handles video/* for " +
                   kUrlShown + ")";
    }
    void failures() {
        QFETCH(QString, setting);
        QFETCH(QByteArray, vlcScript);
        QFETCH(QString, message);
        QTemporaryDir bin;
        if (!vlcScript.isEmpty())
            QVERIFY(writeScript(bin.filePath(QStringLiteral("vlc")), vlcScript));
        // The temporary folder is the whole PATH, so a vlc installed on the machine cannot be
        // found.
        PathOverride path(bin.path());
        Fixture f(setting);
        QSignalSpy navigated(&f.router, &AppRouter::navigationRequested);
        f.launcher.play(kUrl, QStringLiteral("News 24"), QStringLiteral("/live"));
        QVERIFY(f.messages.shown());
        QCOMPARE(f.messages.text(), message);
        QCOMPARE(f.messages.background(), QColor(0xCC, 0x00, 0x00));
        // A failed launch does not fall back to the built-in player.
        QCOMPARE(navigated.size(), 0);
    }

    // Any local user can read a command line, and the address holds the password: vlc is given a
    // playlist that only this user can read, which is gone once vlc has ended (or, should the
    // program end first, at the next launch).
    void vlcGetsTheAddressInAPrivatePlaylist() {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("record.txt"));
        // The script writes to a ".part" file and renames it at the end. The test waits for the
        // record to exist, and so can never read one that is half written.
        const QByteArray to = record.toLocal8Bit();
        // Records its arguments, then the mode and the text of the file it was given last.
        QVERIFY(writeScript(bin.filePath(QStringLiteral("vlc")),
                            "#!/bin/sh\nfor last; do :; done\n"
                            "{ for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                            "  printf 'mode %s\\n' \"$(stat -c %a \"$last\")\"; cat \"$last\"; } > \"" +
                                to + ".part\"\nmv \"" + to + ".part\" \"" + to + "\"\n"));
        // The system folders are needed here because the script calls stat, cat and mv. The
        // temporary one comes first, so its vlc wins over an installed one.
        PathOverride path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
        Fixture f(QStringLiteral("vlc"));
        // Has characters a shell would act on and a piece that looks like an option; all of it
        // must arrive unchanged.
        const QString url = kUrl + QStringLiteral("?a=1&b=$(touch x);--fullscreen");

        QString playlist;
        // A line break in a title would end the #EXTINF line and turn the rest into an entry of
        // its own. Both titles must therefore give the same "News 24".
        for (const QString &title : {QStringLiteral("News 24"), QStringLiteral("News\n24")}) {
            // Otherwise the second pass would find the first one's record and not wait for its
            // own.
            QFile::remove(record);
            QString stale;
            if (!playlist.isEmpty()) { // left by a run that ended while its player played
                // The folder is known only from the first pass, so the leftover is planted in the
                // second. writeScript serves here just to create a file.
                stale = QFileInfo(playlist).absolutePath() + QStringLiteral("/vlc-left.m3u");
                QVERIFY(writeScript(stale, "#EXTM3U\n"));
            }
            f.launcher.play(url, title, QStringLiteral("/live"));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            // Two arguments, the mode, three playlist lines, and the empty string that split()
            // yields after the last line break.
            QCOMPARE(lines.size(), 7);
            // Ends the options, so that what follows can only be taken as a file.
            QCOMPARE(lines.at(0), QStringLiteral("arg --"));
            playlist = lines.at(1).mid(4);
            QVERIFY2(playlist.endsWith(QStringLiteral(".m3u")) &&
                         !playlist.contains(QStringLiteral("s3cret")),
                     qPrintable(playlist));
            QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("mode 600"), QStringLiteral("#EXTM3U"),
                                                QStringLiteral("#EXTINF:-1,News 24"), url, QString()}));
            const QFileInfo folder(QFileInfo(playlist).absolutePath());
            // permissions() also reports what the current user may do, in the User flags. With
            // those masked out, what remains must be exactly 0700.
            QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // The script ends right after its record is in place, but the launcher learns of it
            // later, through the event loop, which this macro keeps running while it waits.
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(playlist), 10000);
            if (!stale.isEmpty())
                QVERIFY(!QFile::exists(stale));
        }
        QVERIFY(!f.messages.shown());
    }

    void intentValues() {
        const auto vlc = ExternalPlayerLauncher::intentFor(QStringLiteral("vlc"), kUrl, QStringLiteral("T"));
        QCOMPARE(vlc.action, QStringLiteral("action_view"));
        QCOMPARE(vlc.mimeType, QStringLiteral("video/*"));
        QCOMPARE(vlc.data, kUrl);
        QCOMPARE(vlc.package, QStringLiteral("org.videolan.vlc"));
        QCOMPARE(vlc.extras, (QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}}));
        QCOMPARE(ExternalPlayerLauncher::intentFor(QStringLiteral("mx"), kUrl, {}).package,
                 QStringLiteral("com.mxtech.videoplayer.ad"));
        // An unknown player leaves the package unset; its name is not passed on as one.
        QVERIFY(!ExternalPlayerLauncher::intentFor(QStringLiteral("other"), kUrl, {}).package);
    }
};

QTEST_GUILESS_MAIN(ExternalPlayerLauncherTest)
#include "external_player_launcher_test.moc"
