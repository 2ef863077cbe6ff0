/*
 * Installs the built project into a temporary prefix and checks the resulting tree from outside,
 * by running command-line validators and by reading the installed files back. The install happens
 * once, in initTestCase, which Qt Test calls before the other slots; if it fails, they are not
 * run. The checks share only that prefix and do not modify it, so none depends on another's
 * result. External tools go through run(), whose merged output becomes the failure message. The
 * metainfo check also reads the source tree, to compare the install with the README and its
 * images.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// `cmake --install` into a fresh prefix, then what a desktop reads from there: the programs, the
// desktop entry and the metainfo (each passing the validator the desktops' tools apply) and the icon
// in the hicolor theme.
class DesktopInstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    // Turns a path relative to the prefix into a full one; it does not check that the file exists.
    QString installed(const QString &path) const { return m_prefix.filePath(path); }

    // The exit code, and standard output and error together.
    static std::pair<int, QString> run(const QString &program, const QStringList &arguments) {
        // Local to the call, so its destructor kills a child that is still running after a
        // timeout.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // The limit is 120000 ms, two minutes per command. A program that cannot be started also
        // ends up here, because waitForFinished returns false; a crash is caught by the exit
        // status. All of them yield -1, so callers need only compare the code with 0.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return {-1, program + QStringLiteral(" did not run: ") + process.errorString()};
        // Trimming removes the final newline, so a silent tool gives an empty string that callers
        // can test with isEmpty().
        return {process.exitCode(), QString::fromUtf8(process.readAll()).trimmed()};
    }

    // Flat reading of key=value lines: group headers are not tracked, so a key repeated in a later
    // group replaces the earlier value. A file that cannot be opened gives an empty hash, and the
    // callers' comparisons then fail on empty values.
    static QHash<QString, QString> desktopEntry(const QString &file) {
        QHash<QString, QString> keys;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return keys;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Only the first equals sign splits the line, so a value may contain more of them. For
            // "Exec=velomar-tv" the index is 4: the key is the first 4 characters and the value
            // starts at 5. Lines with no sign, or with one at position 0, are skipped.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                keys.insert(line.left(equals), line.mid(equals + 1));
        }
        return keys;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_prefix.isValid());
        // The VELOMAR_ macros must expand to string literals, since QStringLiteral and the literal
        // concatenations further down are resolved at compile time.
        const auto [code, output] = run(QStringLiteral(VELOMAR_CMAKE_COMMAND),
                                        {QStringLiteral("--install"), QStringLiteral(VELOMAR_BUILD_DIR),
                                         QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(code == 0, qPrintable(output));
    }

    void programsAreInBin() {
        for (const char *name : {"velomar-tv", "velomar-demo-provider"}) {
            const QFileInfo program(installed(QStringLiteral("bin/") + QLatin1String(name)));
            QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(program.filePath()));
        }
    }

    void desktopEntryValidatesAndStartsTheApp() {
        const QString file = installed(QStringLiteral("share/applications/" VELOMAR_APP_ID ".desktop"));
        const auto [code, output] = run(QStringLiteral("desktop-file-validate"), {file});
        // Hints and warnings come on the output with exit code 0: the entry must draw none.
        QVERIFY2(code == 0 && output.isEmpty(), qPrintable(output));
        const QHash<QString, QString> entry = desktopEntry(file);
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Velomar TV"));
        QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("AudioVideo;Video;Player;TV;"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral(VELOMAR_APP_ID));
        // A bare program name that the prefix's bin holds: no shell, no arguments.
        const QString exec = entry.value(QStringLiteral("Exec"));
        QCOMPARE(exec, QStringLiteral("velomar-tv"));
        // Ties the entry to the installed tree: a renamed binary would leave a valid entry that
        // starts nothing.
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + exec)).isExecutable());
    }

    void metainfoValidatesAndShowsTheReadmeScreenshots() {
        const QString file = installed(QStringLiteral("share/metainfo/" VELOMAR_APP_ID ".metainfo.xml"));
        // --no-net keeps the validator from fetching URLs, so the result does not depend on a
        // connection.
        const auto [code, output] = run(QStringLiteral("appstreamcli"),
                                        {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
        QVERIFY2(code == 0, qPrintable(output));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QStringList images;
        QString id;
        // Looks at start elements at any depth. readElementText() moves the reader to the matching
        // end tag and raises an error if it meets a child element. Of each image URL only the part
        // after the last slash is kept, in document order; a second id would replace the first.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("image"))
                images << QFileInfo(xml.readElementText()).fileName();
            else if (xml.name() == QLatin1String("id"))
                id = xml.readElementText();
        }
        // atEnd() is also true after a parse error, so without this check a malformed file would
        // look like one that merely ended early.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(id, QStringLiteral(VELOMAR_APP_ID));
        // The published screenshots are the committed ones the README opens with.
        QCOMPARE(images, QStringList({QStringLiteral("home.png"), QStringLiteral("movie_detail.png"),
                                      QStringLiteral("live_playing.png")}));
        QFile readme(QStringLiteral(VELOMAR_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QByteArray readmeText = readme.readAll();
        for (const QString &image : images) {
            const QString path = QStringLiteral("docs/screenshots/") + image;
            // A null QImage means the file is missing or cannot be decoded, so this covers more
            // than existence.
            QVERIFY2(!QImage(QStringLiteral(VELOMAR_SOURCE_DIR "/") + path).isNull(), qPrintable(path));
            QVERIFY2(readmeText.contains(path.toUtf8()), qPrintable(path));
        }
    }

    void iconIsInTheHicolorTheme() {
        const QString hicolor = installed(QStringLiteral("share/icons/hicolor/"));
        QVERIFY(QFile::exists(hicolor + QStringLiteral("scalable/apps/" VELOMAR_APP_ID ".svg")));
        // The sizes come from the build as one string separated by single spaces; "48 256" would
        // lead to 48x48/apps and 256x256/apps.
        const QStringList sizes = QStringLiteral(VELOMAR_ICON_SIZES).split(QLatin1Char(' '));
        QVERIFY(sizes.contains(QStringLiteral("48")) && sizes.contains(QStringLiteral("256")));
        for (const QString &size : sizes) {
            const QString png =
                hicolor + size + QLatin1Char('x') + size + QStringLiteral("/apps/" VELOMAR_APP_ID ".png");
            const QImage image(png);
            // Catches a missing file too: the image is then null and its size is 0x0, which
            // differs from, say, 48x48.
            QCOMPARE(image.size(), QSize(size.toInt(), size.toInt()));
            QVERIFY2(image.hasAlphaChannel(), qPrintable(png));
        }
    }
};

// The guiless main creates a QCoreApplication, so no display is needed; QImage can load files
// without a GUI application.
QTEST_GUILESS_MAIN(DesktopInstallTest)
#include "desktop_install_test.moc"
