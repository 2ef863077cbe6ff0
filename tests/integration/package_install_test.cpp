#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <unistd.h>

// The Debian packages made from this build by CPack, as a user meets them: their fields, lintian's
// verdict, and velomar-tv installed, started and removed again. As root (CI's throw-away machine)
// apt-get installs them into the system; otherwise they are unpacked into a folder of their own.
class PackageInstallTest : public QObject {
    Q_OBJECT

    struct Result {
        int code = -1;
        QString out;
        QString err;
    };

    QString m_dir; // the packages and, when not root, the unpacked tree
    QString m_app;
    QString m_demo;

    static Result run(const QString &program, const QStringList &arguments, int timeoutMs = 300000,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, program + QStringLiteral(" did not finish: ") + process.errorString()};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static QString field(const QString &deb, const QString &name) {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, name}).out.trimmed();
    }

    // The package names of a relation field, alternatives and versions left out.
    static QSet<QString> names(const QString &relations) {
        QSet<QString> set;
        static const QRegularExpression separator(QStringLiteral("[,|]"));
        for (const QString &part : relations.split(separator, Qt::SkipEmptyParts))
            set.insert(part.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0));
        return set;
    }

    static QString owner(const QString &file) {
        const Result found = run(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), file});
        return found.code == 0 ? found.out.section(QLatin1Char(':'), 0, 0).trimmed() : QString();
    }

    static bool installed(const QString &package) {
        return run(QStringLiteral("dpkg-query"),
                   {QStringLiteral("--show"), QStringLiteral("--showformat=${Status}"), package})
            .out.endsWith(QLatin1String(" installed"));
    }

    // The Qt QML modules the screens import, with what each pulls in through its qmldir.
    static QSet<QString> qmlModuleDirs() {
        QStringList pending;
        static const QRegularExpression import(QStringLiteral("^import\\s+([A-Za-z][A-Za-z0-9.]*)"),
                                               QRegularExpression::MultilineOption);
        QDirIterator files(QStringLiteral(VELOMAR_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = import.globalMatch(text); match.hasNext();)
                pending << match.next().captured(1);
        }
        const QString root = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        static const QRegularExpression dependency(
            QStringLiteral("^(?:import|depends)\\s+([A-Za-z][A-Za-z0-9.]*)"),
            QRegularExpression::MultilineOption);
        QSet<QString> dirs;
        while (!pending.isEmpty()) {
            const QString module = pending.takeLast();
            if (module == QLatin1String("Velomar"))
                continue;
            const QString dir =
                root + QLatin1Char('/') + QString(module).replace(QLatin1Char('.'), QLatin1Char('/'));
            if (dirs.contains(dir))
                continue;
            dirs.insert(dir);
            QFile qmldir(dir + QStringLiteral("/qmldir"));
            if (!qmldir.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(qmldir.readAll());
            for (auto match = dependency.globalMatch(text); match.hasNext();)
                pending << match.next().captured(1);
        }
        return dirs;
    }

private slots:
    void initTestCase() {
        // A folder of its own in the build tree, made afresh: a failed run's packages stay to look at.
        m_dir = QStringLiteral(VELOMAR_BUILD_DIR "/package-test");
        QVERIFY(QDir(m_dir).removeRecursively());
        const Result cpack =
            run(QStringLiteral(VELOMAR_CPACK_COMMAND),
                {QStringLiteral("--config"), QStringLiteral(VELOMAR_BUILD_DIR "/CPackConfig.cmake"),
                 QStringLiteral("-B"), m_dir},
                900000);
        QVERIFY2(cpack.code == 0, qPrintable(cpack.out + cpack.err));
        const QString arch =
            run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
        m_app = m_dir + QStringLiteral("/velomar-tv_" VELOMAR_PROJECT_VERSION "_") + arch +
                QStringLiteral(".deb");
        m_demo = m_dir + QStringLiteral("/velomar-tv-demo_" VELOMAR_PROJECT_VERSION "_") + arch +
                 QStringLiteral(".deb");
        QVERIFY2(QFile::exists(m_app), qPrintable(QDir(m_dir).entryList().join(QLatin1Char(' '))));
        QVERIFY2(QFile::exists(m_demo), qPrintable(QDir(m_dir).entryList().join(QLatin1Char(' '))));
    }

    // What dpkg-shlibdeps found, and what the program opens by name at run time: libmpv and the QML
    // modules the screens import. Each file's package must be one the player depends on.
    void dependsCoverWhatTheProgramLoads() {
        const QSet<QString> depends = names(field(m_app, QStringLiteral("Depends")));
        QVERIFY2(depends.contains(QStringLiteral("libqt6core6")), qPrintable(depends.values().join(u' ')));
        QStringList files{QStringLiteral("libmpv.so." VELOMAR_MPV_MAJOR)};
        for (const QString &dir : qmlModuleDirs())
            files << dir + QStringLiteral("/qmldir");
        QVERIFY(files.size() > 5);
        for (const QString &file : files) {
            const QString package = owner(file);
            QVERIFY2(!package.isEmpty(),
                     qPrintable(file + QStringLiteral(" belongs to no installed package")));
            QVERIFY2(depends.contains(package), qPrintable(file + QStringLiteral(" is in ") + package));
        }
        const QSet<QString> recommends = names(field(m_app, QStringLiteral("Recommends")));
        for (const char *helper : {"yt-dlp", "gnome-keyring"})
            QVERIFY2(recommends.contains(QLatin1String(helper)), helper);
    }

    // The menu holds the player alone: the demo provider comes in its own package, without an entry.
    void demoProviderIsApart() {
        const QString app = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_app}).out;
        const QString demo = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_demo}).out;
        QVERIFY(app.contains(QStringLiteral("./usr/bin/velomar-tv\n")));
        QVERIFY(app.contains(QStringLiteral("./usr/share/applications/" VELOMAR_APP_ID ".desktop\n")));
        QVERIFY(!app.contains(QStringLiteral("velomar-demo-provider\n")));
        QVERIFY(demo.contains(QStringLiteral("./usr/bin/velomar-demo-provider\n")));
        QVERIFY(!demo.contains(QStringLiteral("/share/applications/")));
        QVERIFY(!demo.contains(QStringLiteral("./usr/bin/velomar-tv\n")));
    }

    void lintianFindsNoErrors() {
        const Result lintian = run(QStringLiteral("lintian"),
                                   {QStringLiteral("--fail-on"), QStringLiteral("error"), m_app, m_demo});
        QVERIFY2(lintian.code == 0, qPrintable(lintian.out + lintian.err));
    }

    void installsRunsAndRemoves() {
        // A velomar-tv the machine already has is the user's: it is neither replaced nor removed.
        const bool intoSystem = ::geteuid() == 0 && !installed(QStringLiteral("velomar-tv")) &&
                                !installed(QStringLiteral("velomar-tv-demo"));
        QString root = QStringLiteral("/");
        QProcessEnvironment apt = QProcessEnvironment::systemEnvironment();
        apt.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
        // Only what the packages depend on, so the removal leaves the system as it was; another
        // apt run holding the lock is waited for.
        const QStringList aptOptions{QStringLiteral("-y"), QStringLiteral("-q"),
                                     QStringLiteral("--no-install-recommends"), QStringLiteral("-o"),
                                     QStringLiteral("DPkg::Lock::Timeout=300")};
        const auto purge = [&] {
            return run(QStringLiteral("apt-get"),
                       aptOptions + QStringList{QStringLiteral("purge"), QStringLiteral("velomar-tv"),
                                                QStringLiteral("velomar-tv-demo")},
                       600000, apt);
        };
        // Whatever fails after the install, the system is left without the packages.
        auto removal = qScopeGuard([&] { purge(); });
        if (intoSystem) {
            const Result install =
                run(QStringLiteral("apt-get"),
                    aptOptions + QStringList{QStringLiteral("install"), m_app, m_demo}, 600000, apt);
            QVERIFY2(install.code == 0, qPrintable(install.out + install.err));
            QVERIFY(installed(QStringLiteral("velomar-tv")));
        } else {
            removal.dismiss();
            root = m_dir + QStringLiteral("/root/");
            for (const QString &deb : {m_app, m_demo}) {
                const Result unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
                QVERIFY2(unpack.code == 0, qPrintable(unpack.err));
            }
        }

        // The menu entry starts the installed program by name, from /usr/bin.
        QFile entry(root + QStringLiteral("usr/share/applications/" VELOMAR_APP_ID ".desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("\nExec=velomar-tv\n"));
        const QString program = root + QStringLiteral("usr/bin/velomar-tv");

        // Without a display, as from a terminal over ssh.
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            bare.remove(QLatin1String(name));
        const Result version = run(program, {QStringLiteral("--version")}, 60000, bare);
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, QStringLiteral("velomar-tv " VELOMAR_PROJECT_VERSION "\n"));
        const Result demo = run(root + QStringLiteral("usr/bin/velomar-demo-provider"),
                                {QStringLiteral("--help")}, 60000, bare);
        QVERIFY2(demo.code == 0 && demo.out.startsWith(QStringLiteral("Usage:")),
                 qPrintable(demo.out + demo.err));

        if (!intoSystem)
            return;
        removal.dismiss();
        const Result purged = purge();
        QVERIFY2(purged.code == 0, qPrintable(purged.out + purged.err));
        for (const char *file :
             {"/usr/bin/velomar-tv", "/usr/bin/velomar-demo-provider",
              "/usr/share/applications/" VELOMAR_APP_ID ".desktop", "/usr/share/doc/velomar-tv"})
            QVERIFY2(!QFileInfo::exists(QLatin1String(file)), file);
        QVERIFY(!installed(QStringLiteral("velomar-tv")));
    }
};

QTEST_GUILESS_MAIN(PackageInstallTest)
#include "package_install_test.moc"
