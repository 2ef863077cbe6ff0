/*
 * Times a whole guide import through the repository, then does the bare parts of that work
 * separately and prints the ratio of the two. The import goes first because the peak memory is
 * read right after it, before the rows of the second half fill a vector. For the limit, curl
 * fetches the guide into a file, one read of it is timed with the programmes dropped, and a
 * second, untimed read collects the rows that the bare insert then sorts and stores. The download
 * lies outside the limit's time, while the import's time includes its own.
 */
#include "bench_commands.h"
#include "bench_support.h"

#include "core/constants/api_constants.h"
#include "core/utils/task_wait.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/local/sqlite_wrapper.h"
#include "data/models/xmltv_reader.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <expat.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

// velomar-bench guide: the program's own import of a server's whole XMLTV guide (download, read,
// store in one transaction) into a fresh cache, timed with its peak memory; then the limit in the
// same run: the fastest bare parse of the same bytes plus the bare sorted insert of the same rows.
// With --parsers, the bytes are also read by Qt's QXmlStreamReader, expat and libxml2's reader
// (tokens only), which is how the reader was chosen.

namespace {

// The most bytes handed to a parser in one call, small enough for the int length that expat takes.
constexpr qsizetype kSlice = 64 * 1024;

double msSince(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

// The body through curl into a file; the address goes in through standard input, so the password
// shows neither on the screen nor in the process list.
bool download(const QString &url, const QString &file) {
    // With -f an HTTP error becomes a failing exit code instead of an error page saved as the
    // guide. --compressed has curl unpack the body, so the file holds plain XML, and -K - reads
    // the configuration from standard input.
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--compressed"),
                QStringLiteral("-o"), file, QStringLiteral("-K"), QStringLiteral("-")});
    if (!curl.waitForStarted())
        return false;
    // The address stands in double quotes in curl's configuration. Backslashes are doubled first;
    // the other way round, those added before the quotes would be doubled too. So p"q\r becomes
    // p"q\\r and then p\"q\\r.
    QString escaped = url;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    curl.write(QStringLiteral("url = \"%1\"\n").arg(escaped).toUtf8());
    // Curl reads its configuration up to the end of input, so it would wait for more if the
    // channel stayed open.
    curl.closeWriteChannel();
    curl.waitForFinished(30 * 60 * 1000);
    return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

// Reads the file in slices, as the bytes would come from the network.
template <typename Feed> bool eachSlice(const QString &file, Feed feed) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray slice(kSlice, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(slice.data(), kSlice);
        // Zero is the end of the file and a negative count a read error, so true means the whole
        // file was fed.
        if (got <= 0)
            return got == 0;
        // The view points into a buffer that the next read overwrites, so the callback must copy
        // whatever it keeps. The last slice is usually shorter, hence the length read and not
        // kSlice.
        feed(QByteArrayView(slice.constData(), got));
    }
}

// The members stand in the order of the table's columns, and runGuideBench fills them by position:
// a change of order here must be made there as well.
struct Row {
    QString channel;
    qint64 start, stop;
    QString title, description, category, episode, icon;
};

// The bare insert of the rows, sorted by channel and start, one statement, one transaction, the
// index made at the end, as the import's table has it.
double bareInsert(const QString &file, std::vector<Row> &rows) {
    // Started before the sort, so that sorting is part of the insert's time. The caller's rows are
    // left sorted.
    QElapsedTimer timer;
    timer.start();
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.channel != b.channel ? a.channel < b.channel : a.start < b.start;
    });
    SqliteDatabase db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // Set before BEGIN, since SQLite cannot change to WAL mode inside a transaction.
    db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    db.exec("CREATE TABLE guide_programmes (channel TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER NOT "
            "NULL, "
            "title TEXT NOT NULL, description TEXT NOT NULL, category TEXT NOT NULL, episode TEXT NOT NULL, "
            "icon TEXT NOT NULL)");
    // Without one transaction around the loop, SQLite would commit after every row and the commits
    // would dominate the time.
    db.exec("BEGIN");
    SqliteStatement insert = db.prepare("INSERT INTO guide_programmes VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Row &r : rows) {
        insert.bind(1, r.channel);
        insert.bind(2, r.start);
        insert.bind(3, r.stop);
        insert.bind(4, r.title);
        insert.bind(5, r.description);
        insert.bind(6, r.category);
        insert.bind(7, r.episode);
        insert.bind(8, r.icon);
        insert.step();
        // A stepped SQLite statement takes new values only after a reset; the one prepared
        // statement serves all rows this way.
        insert.reset();
    }
    db.exec("CREATE INDEX guide_by_channel ON guide_programmes (channel, start)");
    db.exec("COMMIT");
    // Taken after the commit but before the database closes, which happens as the function
    // returns.
    return msSince(timer);
}

// Each parser has a block of its own, so its timer starts fresh and its objects are gone before
// the next one runs, except those that C libraries need freed by hand. The programme counts should
// agree if the parsers saw the same document.
void compareParsers(const QString &file, qint64 size) {
    const auto report = [size](const char *name, double ms, qint64 programmes) {
        // Bytes / 1000 / ms is MB/s: 200 MB in 400 ms gives 500 MB/s.
        std::printf("  %-34s %8.0f ms  %6.0f MB/s  %lld programmes\n", name, ms, size / 1e3 / ms,
                    static_cast<long long>(programmes));
    };
    {
        QElapsedTimer timer;
        timer.start();
        qint64 n = 0;
        XmltvReader reader({nullptr, [&n](GuideProgramme &&) { ++n; }});
        eachSlice(file, [&](QByteArrayView bytes) { reader.feed(bytes); });
        reader.finish();
        report("XmltvReader (whole records)", msSince(timer), n);
    }
    {
        QElapsedTimer timer;
        timer.start();
        qint64 n = 0;
        QXmlStreamReader xml;
        eachSlice(file, [&](QByteArrayView bytes) {
            xml.addData(bytes.toByteArray());
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"programme")
                    ++n;
                // This error only says that the slice ran out in the middle of the document. The
                // next addData lets the reader go on from there, so an element split between two
                // slices is still counted once.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    break;
            }
        });
        report("QXmlStreamReader (tokens only)", msSince(timer), n);
    }
    {
        QElapsedTimer timer;
        timer.start();
        qint64 n = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &n);
        // Expat takes plain C function pointers, so the lambdas capture nothing and reach the
        // count through the user data set above.
        XML_SetElementHandler(
            parser,
            [](void *data, const XML_Char *name, const XML_Char **) {
                if (std::strcmp(name, "programme") == 0)
                    ++*static_cast<qint64 *>(data);
            },
            [](void *, const XML_Char *) {});
        // An empty handler still has expat deliver the text, so that work is part of its time.
        XML_SetCharacterDataHandler(parser, [](void *, const XML_Char *, int) {});
        eachSlice(file, [&](QByteArrayView bytes) { XML_Parse(parser, bytes.data(), int(bytes.size()), 0); });
        // An empty final call tells expat that the document has ended.
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
        report("expat (tokens only)", msSince(timer), n);
    }
    {
        QElapsedTimer timer;
        timer.start();
        qint64 n = 0;
        // libxml2 opens and reads the file itself, not through eachSlice. XML_PARSE_HUGE lifts its
        // built-in size limits, which a large guide could meet.
        xmlTextReaderPtr reader = xmlReaderForFile(file.toLocal8Bit().constData(), nullptr, XML_PARSE_HUGE);
        while (reader && xmlTextReaderRead(reader) == 1) {
            // End tags come as a node type of their own, so each programme is counted at its start
            // only.
            if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT &&
                std::strcmp(reinterpret_cast<const char *>(xmlTextReaderConstLocalName(reader)),
                            "programme") == 0)
                ++n;
        }
        if (reader)
            xmlFreeTextReader(reader);
        report("libxml2 reader (tokens only)", msSince(timer), n);
    }
}

} // namespace

int runGuideBench(const QStringList &args) {
    const QString server = stringOption(args, QStringLiteral("--server"));
    const QString username = stringOption(args, QStringLiteral("--username"));
    const QString password = stringOption(args, QStringLiteral("--password"));
    if (server.isEmpty() || username.isEmpty()) {
        std::fprintf(stderr,
                     "usage: velomar-bench guide --server URL --username U --password P [--parsers]\n");
        return 2;
    }
    QTemporaryDir dir;
    std::printf("server %s, user %s\n", qPrintable(server), qPrintable(username));

    // The program's import, first, so that its peak memory is its own.
    resetPeakMemory();
    GuideImport result;
    double importMs = 0;
    {
        // The repository is built on references to the objects above it, so it comes last and is
        // destroyed first. The block also ends them all before the limit is measured.
        PreferencesHelper prefs(dir.filePath(QStringLiteral("prefs.ini")));
        IptvCacheDb cache(dir.filePath(QStringLiteral("iptv_cache.db")));
        XtreamApiService api;
        IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);
        try {
            TaskWait::waitFor(prefs.init(), 30000);
            TaskWait::waitFor(prefs.accounts().saveCredentials({server, username, password}), 30000);
            TaskWait::waitFor(cache.init(), 30000);
            // Started only after the settings, the account and the cache are ready, so that the
            // set-up is not counted.
            QElapsedTimer timer;
            timer.start();
            // No time limit is passed here, unlike the set-up calls: a whole guide may take long.
            result = TaskWait::waitFor(repository.importGuide(QStringLiteral("en")));
            importMs = msSince(timer);
        } catch (const std::exception &e) {
            std::fprintf(stderr,
                         "the import failed: %s\n(the password goes to the keyring: run inside "
                         "scripts/test-session or a desktop session)\n",
                         e.what());
            return 1;
        }
    }
    const qint64 importPeakKiB = peakMemoryKiB();
    // An import can also end without an exception and still not keep the guide; there would then
    // be nothing to compare.
    if (!result.kept) {
        std::fprintf(stderr, "the guide was not kept (failure %d)\n", int(result.failure));
        return 1;
    }
    std::printf(
        "import: %lld programmes, %lld channels, %lld unreadable, %.1f MB read, %.2f s, peak memory %lld "
        "MiB\n",
        static_cast<long long>(result.programmes), static_cast<long long>(result.channels),
        static_cast<long long>(result.unreadable), result.bytes / 1e6, importMs / 1e3,
        static_cast<long long>(importPeakKiB / 1024));

    // The limit: the same bytes, already here, parsed bare, and their rows inserted bare.
    const QString file = dir.filePath(QStringLiteral("guide.xml"));
    if (!download(ApiConstants::xmltvUrl({server, username, password}), file)) {
        std::fprintf(stderr, "curl could not download the guide\n");
        return 1;
    }
    // The unpacked size, which is what the parsers read and what the MB/s figures are based on.
    const qint64 size = QFileInfo(file).size();
    QElapsedTimer timer;
    timer.start();
    {
        // The programmes are dropped at once, so that the time is that of reading alone.
        XmltvReader reader({nullptr, [](GuideProgramme &&) {}});
        eachSlice(file, [&](QByteArrayView bytes) { reader.feed(bytes); });
        reader.finish();
    }
    const double parseMs = msSince(timer);
    std::vector<Row> rows;
    // The import's count sizes the vector in advance, which saves it from growing and moving rows.
    rows.reserve(std::size_t(result.programmes));
    {
        XmltvReader reader({nullptr, [&rows](GuideProgramme &&p) {
                                rows.push_back({std::move(p.channel), p.start, p.stop, std::move(p.title),
                                                std::move(p.description), std::move(p.category),
                                                std::move(p.episode), std::move(p.icon)});
                            }});
        eachSlice(file, [&](QByteArrayView bytes) { reader.feed(bytes); });
        reader.finish();
    }
    const double insertMs = bareInsert(dir.filePath(QStringLiteral("bare.db")), rows);
    const double limitMs = parseMs + insertMs;
    std::printf("limit: bare parse %.2f s (%.0f MB/s) + bare sorted insert %.2f s = %.2f s\n", parseMs / 1e3,
                size / 1e3 / parseMs, insertMs / 1e3, limitMs / 1e3);
    // An import of 6 s against a parse of 1 s and an insert of 2 s gives 2.00; 1.00 would be the
    // limit itself.
    std::printf("ratio %.2f\n", importMs / limitMs);
    if (args.contains(QStringLiteral("--parsers"))) {
        std::printf("parsers on the same %.1f MB:\n", size / 1e6);
        compareParsers(file, size);
    }
    return 0;
}
