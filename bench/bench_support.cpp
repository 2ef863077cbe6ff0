/*
 * Builds repeatable catalogues, times a plain SQLite store of them, and holds the option, memory
 * and app helpers that the bench commands share. Catalogue records are drawn from one seeded
 * random stream, so the order of draws decides their content. The timed store writes one table
 * after another over a single connection, and its clock leaves out opening the file and creating
 * the tables. The memory figures come from /proc and so need Linux. Starting the app changes the
 * environment of the whole process, which must happen before the app resolves its folders.
 */
#include "bench_support.h"

#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"
#include "data/local/sqlite_wrapper.h"
#include "data/models/json_text_writer.h"
#include "presentation/navigation/app_router.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSize>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <numeric>

namespace {

const char *const kWords[] = {"Silent", "River",  "Night",  "Empire",  "Shadow", "Golden", "Last", "Storm",
                              "Winter", "Secret", "Broken", "City",    "Dream",  "Fire",   "Lost", "Ocean",
                              "Hunter", "Road",   "Star",   "Kingdom", "Black",  "Summer", "Iron", "Wild",
                              "Heart",  "Echo",   "Blue",   "Stone",   "Garden", "Legacy"};

// All draws share one stream, so adding, removing or moving a call changes every value drawn after
// it, and with that the data of later runs.
class Generator {
public:
    explicit Generator(quint32 seed)
        : m_random(seed) {}

    // Gives 0 to n - 1, so n must be above 0.
    int below(int n) { return int(m_random.bounded(n)); }

    // Words are drawn with replacement, so one may repeat within a text; a count of 0 gives an
    // empty string.
    QString words(int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts.append(QLatin1String(kWords[below(int(std::size(kWords)))]));
        return parts.join(u' ');
    }

    QString token(int length) {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString text(length, Qt::Uninitialized);
        // Writes each position of the uninitialized string. 62 is 26 + 26 + 10 characters, which
        // leaves out the terminating zero of the array.
        for (int i = 0; i < length; ++i)
            text[i] = QLatin1Char(alphabet[below(62)]);
        return text;
    }

    // Distinct identifiers in random order, as servers list them by category, not by id.
    QList<qint64> shuffledIds(int count, qint64 first) {
        QList<qint64> ids(count);
        std::iota(ids.begin(), ids.end(), first);
        // A Fisher-Yates shuffle: position i swaps with one of 0 to i, itself included, hence the
        // bound i + 1. Three ids from 10 start as 10, 11, 12; i = 2 draws from 0 to 2, then i = 1
        // from 0 to 1. Swapping keeps the ids distinct, and an empty list skips the loop.
        for (qsizetype i = ids.size() - 1; i > 0; --i)
            std::swap(ids[i], ids[below(int(i + 1))]);
        return ids;
    }

    // 1.0 to 9.9 with one decimal: a draw of 57 gives "6.7".
    QString rating() { return QString::number(below(90) / 10.0 + 1.0, 'f', 1); }
    // 1500000000 to 1699999999: the length is ten digits throughout, so sorting these as text
    // gives the same order as sorting them as numbers.
    QString unixTime() { return QString::number(1500000000 + below(200000000)); }

private:
    QRandomGenerator m_random;
};

} // namespace

// Movies are drawn first, then channels, then series. Changing movieCount therefore changes the
// content of the other two lists as well, while changing seriesCount leaves movies and channels as
// they were.
Catalogue generateCatalogue(int movieCount, int channelCount, int seriesCount) {
    Generator g(20240601);
    Catalogue c;
    const QList<qint64> movieIds = g.shuffledIds(movieCount, 10000);
    c.movies.reserve(movieCount);
    for (int i = 0; i < movieCount; ++i) {
        VodItemModel m;
        m.num = i + 1;
        m.name = g.words(1 + g.below(4)) + QStringLiteral(" (%1)").arg(1960 + g.below(65));
        m.streamId = movieIds[i];
        m.streamIcon =
            QStringLiteral("https://image.tmdb.org/t/p/w600_and_h900_bestv2/%1.jpg").arg(g.token(27));
        const QString rating = g.rating();
        m.rating = rating.toDouble();
        // Half of a one-decimal rating below 10 needs at most three significant digits: "6.7"
        // becomes "3.35", and "8.0" becomes "4".
        m.rating5based = QString::number(rating.toDouble() / 2, 'g', 3);
        // One movie in 50 on average gets no category here, so the store also meets records
        // without one.
        if (g.below(50) != 0)
            m.categoryId = QString::number(100 + g.below(80));
        m.containerExtension = g.below(3) == 0 ? QStringLiteral("mp4") : QStringLiteral("mkv");
        m.added = g.unixTime();
        m.directSource = QString();
        c.movies.append(m);
    }
    const QList<qint64> channelIds = g.shuffledIds(channelCount, 1);
    c.channels.reserve(channelCount);
    for (int i = 0; i < channelCount; ++i) {
        LiveChannelModel ch;
        ch.num = i + 1;
        const QString base = g.words(1 + g.below(2));
        ch.name =
            QStringLiteral("DE: %1 %2").arg(base, g.below(2) ? QStringLiteral("HD") : QStringLiteral("FHD"));
        ch.streamId = channelIds[i];
        ch.streamIcon = QStringLiteral("http://logos.example.net/%1.png").arg(g.token(12));
        // "Silent River" gives "silentriver.de". Channels with the same base name share this id:
        // 30 words allow at most 30 + 900 = 930 different bases.
        ch.epgChannelId = base.toLower().remove(u' ') + QStringLiteral(".de");
        ch.added = g.unixTime();
        ch.categoryId = QString::number(1 + g.below(60));
        ch.customSid = QString();
        ch.tvArchive = g.below(4) == 0 ? 1 : 0;
        ch.directSource = QString();
        // Reads tvArchive, so it must come after that is set. Archived channels get 3 to 7, the
        // others 0 without a further draw.
        ch.tvArchiveDuration = *ch.tvArchive ? 3 + g.below(5) : 0;
        c.channels.append(ch);
    }
    // These ids start at 1 like the channels' ids; the two lists go to separate tables, so equal
    // ids do not collide.
    const QList<qint64> seriesIds = g.shuffledIds(seriesCount, 1);
    c.series.reserve(seriesCount);
    for (int i = 0; i < seriesCount; ++i) {
        SeriesModel s;
        s.num = i + 1;
        s.name = g.words(1 + g.below(3));
        s.seriesId = seriesIds[i];
        s.cover = QStringLiteral("https://image.tmdb.org/t/p/w600_and_h900_bestv2/%1.jpg").arg(g.token(27));
        s.plot = g.words(25 + g.below(20)) + u'.';
        s.cast = g.words(2) + QStringLiteral(", ") + g.words(2) + QStringLiteral(", ") + g.words(2);
        s.director = g.words(2);
        s.genre = QStringLiteral("Drama / Crime");
        // The literal 0 and 1 keep month and day at two digits, 01 to 09 and 10 to 19, so the date
        // is valid without padding: draws of 34, 4 and 7 give "2024-05-17".
        s.releaseDate =
            QStringLiteral("%1-0%2-1%3").arg(1990 + g.below(35)).arg(1 + g.below(9)).arg(g.below(10));
        s.lastModified = g.unixTime();
        const QString rating = g.rating();
        s.rating = rating.toDouble();
        s.rating5based = QString::number(rating.toDouble() / 2, 'g', 3);
        s.backdropPath =
            QStringList{QStringLiteral("https://image.tmdb.org/t/p/w1280/%1.jpg").arg(g.token(27))};
        s.youtubeTrailer = g.token(11);
        s.episodeRunTime = QString::number(20 + g.below(40));
        s.categoryId = QString::number(200 + g.below(40));
        c.series.append(s);
    }
    return c;
}

// The reference: everything on one thread, no task plumbing.
namespace {

// Replaces the content of one table. key returns the primary key to sort by; bind must fill every
// parameter except the last, which is kept for the JSON text.
template <typename Record, typename Key, typename Bind>
void referenceSave(SqliteDatabase &db, const QList<Record> &records, const char *table, const char *insertSql,
                   Key key, Bind bind) {
    db.exec((QByteArray("DELETE FROM ") + table).constData());
    std::vector<qsizetype> order(std::size_t(records.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions instead of records, so the caller's list is neither changed nor copied: keys
    // 30, 10, 20 give the order 1, 2, 0. Ascending keys let SQLite append at the end of the
    // table's tree. The sort is stable, so among duplicate ids the later record is inserted last
    // and wins through INSERT OR REPLACE.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return key(records[a]) < key(records[b]); });
    SqliteStatement insert = db.prepare(insertSql, true);
    // The highest parameter number, 6 for vod_items and 4 for live_channels, so data must stay the
    // last column in insertSql.
    const int dataIndex = sqlite3_bind_parameter_count(insert.handle());
    QByteArray text;
    // 4500 records make transactions of 2000, 2000 and 500. An empty list makes none and leaves
    // the table cleared.
    for (std::size_t begin = 0; begin < order.size(); begin += 2000) {
        const std::size_t end = std::min(order.size(), begin + 2000);
        db.exec("BEGIN");
        for (std::size_t i = begin; i < end; ++i) {
            const Record &record = records[order[i]];
            // Empties the buffer but keeps its capacity, so that later records can reuse the
            // memory.
            text.resize(0);
            JsonTextWriter writer(text);
            record.writeJson(writer);
            bind(insert, record);
            insert.bindUtf8(dataIndex, text);
            insert.step();
            // SQLite refuses new bindings on a stepped statement until it is reset. The reset also
            // comes before text is overwritten for the next record.
            insert.reset();
        }
        db.exec("COMMIT");
    }
}

} // namespace

double storeReference(const QString &file, const Catalogue &c) {
    SqliteDatabase db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // With WAL and synchronous=NORMAL, SQLite does not sync the disk at each commit. The map size
    // is 256 * 1024 * 1024 bytes. All this is set before the clock starts.
    db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=268435456;");
    db.exec("CREATE TABLE IF NOT EXISTS live_channels (stream_id INTEGER PRIMARY KEY, category_id TEXT, "
            "name TEXT NOT NULL DEFAULT '', data TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS vod_items (stream_id INTEGER PRIMARY KEY, category_id TEXT, "
            "name TEXT NOT NULL DEFAULT '', added TEXT, rating REAL, data TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS series_items (series_id INTEGER PRIMARY KEY, category_id TEXT, "
            "name TEXT NOT NULL DEFAULT '', last_modified TEXT, rating REAL, data TEXT NOT NULL);");
    QElapsedTimer timer;
    timer.start();
    referenceSave(
        db, c.movies, "vod_items",
        "INSERT OR REPLACE INTO vod_items (stream_id, category_id, name, added, rating, data) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        [](const VodItemModel &m) { return m.streamId; },
        [](SqliteStatement &s, const VodItemModel &m) {
            // The numbers follow the column order in the SQL above; parameter 6 is left to
            // referenceSave.
            s.bind(1, m.streamId);
            s.bind(2, m.categoryId.value_or(QString()));
            s.bind(3, m.name);
            s.bind(4, m.added);
            s.bind(5, m.rating);
        });
    referenceSave(
        db, c.channels, "live_channels",
        "INSERT OR REPLACE INTO live_channels (stream_id, category_id, name, data) VALUES (?, ?, ?, ?)",
        [](const LiveChannelModel &ch) { return ch.streamId; },
        [](SqliteStatement &s, const LiveChannelModel &ch) {
            s.bind(1, ch.streamId);
            s.bind(2, ch.categoryId);
            s.bind(3, ch.name);
        });
    referenceSave(
        db, c.series, "series_items",
        "INSERT OR REPLACE INTO series_items (series_id, category_id, name, last_modified, rating, data) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        [](const SeriesModel &s) { return s.seriesId; },
        [](SqliteStatement &st, const SeriesModel &s) {
            st.bind(1, s.seriesId);
            st.bind(2, s.categoryId);
            st.bind(3, s.name);
            st.bind(4, s.lastModified);
            st.bind(5, s.rating);
        });
    return timer.nsecsElapsed() / 1e6;
}

// Sorts its own copy, so the caller's order stays. values must not be empty. An even count gives
// the upper middle value, not a mean: 10, 20, 30, 40 gives 30.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Uses the first occurrence of name. The fallback applies when name is absent or is the last
// argument; a following text that is not a number gives 0 instead.
int intOption(const QStringList &args, const QString &name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

QString stringOption(const QStringList &args, const QString &name, const QString &fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

namespace {

// field includes the colon, so a longer field name with the same beginning does not match. From
// "VmHWM:   123456 kB" the part after the colon is trimmed and cut at the space, giving 123456.
qint64 statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 peakMemoryKiB() {
    return statusKiB("VmHWM:");
}

qint64 currentMemoryKiB() {
    return statusKiB("VmRSS:");
}

qint64 fileBackedMemoryKiB() {
    return statusKiB("RssFile:");
}

QString peakMemory() {
    const qint64 kib = peakMemoryKiB();
    return kib < 0 ? QStringLiteral("?") : QStringLiteral("%1 kB").arg(kib);
}

bool resetPeakMemory() {
    // Give freed heap back first, so the new period starts from what is really in use.
    malloc_trim(0);
    // "5" resets the peak resident set size (Linux 4.0 and later).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

std::unique_ptr<AppStartup> startSignedInApp(const char *command, const QTemporaryDir &dir, QSize size,
                                             const QString &server, const QString &username,
                                             const QString &password) {
    // Set before AppPaths and AppStartup are used, because Qt's standard paths follow these
    // variables on Linux. They stay set after the return, so dir must outlive the app.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    AppPaths::setApplicationIdentity();
    auto startup = std::make_unique<AppStartup>();
    // An empty string means the start succeeded.
    if (const QString error = startup->start(); !error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", command, qPrintable(error));
        return nullptr;
    }
    startup->window()->resize(size);
    VelomarTvApp *root = startup->root();
    // Keeps the event loop running for up to 30 s so the router can reach the login screen before
    // the account is saved.
    spinUntil([&] { return root->router().currentPath() == QStringLiteral("/login"); }, 30000);
    TaskWait::waitFor(root->preferences().accounts().saveCredentials({server, username, password}), 30000);
    return startup;
}

QQuickItem *findItem(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Walks visual children, which can differ from QObject children. One child's whole subtree is
    // searched before its next sibling, which decides the result when names repeat.
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
