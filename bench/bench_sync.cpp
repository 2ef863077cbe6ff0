#include "bench_commands.h"
#include "bench_support.h"

#include "core/constants/api_constants.h"
#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/models/record_lists.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <exception>
#include <sys/resource.h>
#include <utility>

// velomar-bench sync: the program's own refreshAllData against a server, with the app's own stores
// in the app's usual places, timed step by step from the outside; then a reference made of curl
// downloading the same three lists and the bare SQLite insert of the same rows.

namespace {

// A reference download that hangs must not keep the bench alive.
constexpr int kCurlSeconds = 120;

double msSince(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

// CPU time of this process so far, every thread included.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The machine's busy and total CPU time so far (all cores, every process), in clock ticks.
std::pair<double, double> machineTicks() {
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> fields =
        stat.readLine().simplified().split(' '); // "cpu user nice system idle iowait ..."
    double busy = 0, all = 0;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const double ticks = fields[i].toDouble();
        all += ticks;
        if (i != 4 && i != 5) // idle, iowait
            busy += ticks;
    }
    return {busy, all};
}

QString describe(const std::exception &e) {
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

// The download alone, as curl does it. The address goes in through standard input so that the
// password shows neither on the screen nor in the process list.
double curlDownload(const QString &url) {
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--max-time"),
                QString::number(kCurlSeconds), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-K"), QStringLiteral("-")});
    if (!curl.waitForStarted())
        throw std::runtime_error("curl did not start");
    QString escaped = url;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    curl.write(QStringLiteral("url = \"%1\"\n").arg(escaped).toUtf8());
    curl.closeWriteChannel();
    curl.waitForFinished((kCurlSeconds + 5) * 1000);
    const double ms = msSince(timer);
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        throw std::runtime_error("curl failed");
    return ms;
}

// The body itself, for the breakdown below.
QByteArray curlBody(const QString &url) {
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--max-time"),
                QString::number(kCurlSeconds), QStringLiteral("-K"), QStringLiteral("-")});
    QString escaped = url;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    curl.write(QStringLiteral("url = \"%1\"\n").arg(escaped).toUtf8());
    curl.closeWriteChannel();
    curl.waitForFinished((kCurlSeconds + 5) * 1000);
    return curl.readAllStandardOutput();
}

// Decode and store of one list on their own, outside refreshAllData: where a step's time goes.
template <typename Record, typename Save>
void breakdown(const char *label, const QByteArray &body, QList<Record> (*parse)(const QByteArray &),
               Save save) {
    QElapsedTimer timer;
    timer.start();
    QList<Record> records = parse(body);
    const double decode = msSince(timer);
    timer.restart();
    TaskWait::waitFor(save(std::move(records)));
    std::printf("  %-8s %6.1f MB: decode %7.1f ms, IptvCacheDb save %7.1f ms\n", label, body.size() / 1e6,
                decode, msSince(timer));
}

QCoro::Task<> finished(QFuture<void> future) {
    co_await future;
}

// The same list decoded in pieces on every core while IptvCacheDb inserts them as they come, in
// one transaction (what refreshAllData does with each list).
template <typename Record>
void streamedBreakdown(const char *label, const QByteArray &body, CatalogueRows::Table table,
                       void (*decode)(const QByteArray &, qsizetype, const RecordPieceSink<Record> &),
                       IptvCacheDb &cache) {
    QElapsedTimer timer;
    timer.start();
    const auto rows = std::make_shared<CatalogueRows>(table, XtreamApiService::pieceSize);
    QCoro::Task<> save = cache.saveRowsAsAdded(rows);
    QFuture<void> decoding = QtConcurrent::run([&body, rows, decode] {
        decode(body, XtreamApiService::pieceSize,
               [rows](qsizetype first, QList<Record> &&records) { rows->add(first, records); });
        rows->finish();
    });
    TaskWait::waitFor(finished(decoding));
    const double decoded = msSince(timer);
    TaskWait::waitFor(std::move(save));
    std::printf("  %-8s decode and streamed save %7.1f ms (decoding done at %.1f ms)\n", label,
                msSince(timer), decoded);
}

// Where refreshAllData is, seen from outside: each finished list download, and the preference
// writes that close the list steps (live, movies, series flags, then the update time).
struct Progress {
    QElapsedTimer clock;
    double categoriesDownloaded = -1; // the last category reply; saving ~200 rows adds well under 1 ms
    double downloaded[3] = {-1, -1, -1};
    double done[3] = {-1, -1, -1};
    qint64 peakKiB[3] = {0, 0, 0};
    int preferenceWrites = 0;
};

const char *const kListActions[] = {"get_live_streams", "get_vod_streams", "get_series"};

} // namespace

int runSyncBench(const QStringList &args) {
    const QString server = stringOption(args, QStringLiteral("--server"));
    const QString username = stringOption(args, QStringLiteral("--username"));
    const QString password = stringOption(args, QStringLiteral("--password"));
    if (server.isEmpty() || username.isEmpty()) {
        std::fprintf(stderr, "usage: velomar-bench sync --server URL --username U --password P\n");
        return 2;
    }
    std::printf("server %s, user %s\n", qPrintable(server), qPrintable(username));
    std::printf("settings %s\ncache %s\n", qPrintable(AppPaths::settingsFile()),
                qPrintable(AppPaths::cacheDatabaseFile()));

    PreferencesHelper prefs(AppPaths::settingsFile());
    IptvCacheDb cache(AppPaths::cacheDatabaseFile());
    XtreamApiService api;
    IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);
    try {
        TaskWait::waitFor(prefs.init(), 30000);
        TaskWait::waitFor(prefs.accounts().saveCredentials({server, username, password}), 30000);
        TaskWait::waitFor(cache.init(), 30000);
    } catch (const std::exception &e) {
        std::fprintf(stderr,
                     "cannot prepare the stores: %s\n(the password goes to the keyring: run inside "
                     "scripts/test-session or a desktop session)\n",
                     qPrintable(describe(e)));
        return 1;
    }
    if (!cache.hasDatabase()) {
        std::fprintf(stderr, "the cache database did not open\n");
        return 1;
    }

    // The reference, first part: curl downloads the three lists. It runs first, so that a server
    // which builds a list on its first request has done so before either side is timed; the
    // first curl pass is that warm-up, the second is timed.
    double download = 0;
    try {
        for (int pass = 0; pass < 2; ++pass) {
            download = 0;
            for (const char *action : kListActions)
                download += curlDownload(
                    ApiConstants::actionUrl({server, username, password}, QLatin1String(action)));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "reference download failed: %s\n", e.what());
        return 1;
    }

    // The first use of the cache claims it for this account (a preference write when it was filled
    // for another): done here, so that only the refresh's own writes mark its steps below.
    TaskWait::waitFor(repository.getLiveChannelCount(), 30000);

    Progress progress;
    QObject::connect(api.httpClient().manager(), &QNetworkAccessManager::finished, &prefs,
                     [&progress](QNetworkReply *reply) {
                         const QString query = reply->url().query();
                         const double at = msSince(progress.clock);
                         if (query.contains(QLatin1String("action=get_series_categories")))
                             progress.categoriesDownloaded = at;
                         for (int i = 0; i < 3; ++i) {
                             if (query.contains(QLatin1String("action=") + QLatin1String(kListActions[i])) &&
                                 !query.contains(QLatin1String("category_id")))
                                 progress.downloaded[i] = at;
                         }
                     });
    QObject::connect(&prefs, &PreferencesHelper::changed, &prefs, [&progress] {
        const int step = progress.preferenceWrites++;
        if (step < 3) {
            progress.done[step] = msSince(progress.clock);
            progress.peakKiB[step] = peakMemoryKiB();
        }
    });

    resetPeakMemory();
    std::printf("refresh started\n");
    std::fflush(stdout);
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    const double cpuBefore = processCpuMs();
    const auto [machineBusyBefore, machineAllBefore] = machineTicks();
    progress.clock.start();
    try {
        TaskWait::waitFor(repository.refreshAllData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "refreshAllData threw: %s\n", qPrintable(describe(e)));
        return 1;
    }
    const double total = msSince(progress.clock);
    const double cpu = processCpuMs() - cpuBefore;
    const auto [machineBusyAfter, machineAllAfter] = machineTicks();
    const int cores = QThread::idealThreadCount();
    const double machineBusy =
        machineAllAfter > machineAllBefore
            ? cores * (machineBusyAfter - machineBusyBefore) / (machineAllAfter - machineAllBefore)
            : 0;
    // What the screens meet right after a refresh, while the new order indexes are still built:
    // SQLite sorts the new table.
    QElapsedTimer afterRefresh;
    afterRefresh.start();
    TaskWait::waitFor(cache.getVodItemsPaginated({}, 50, 0, QStringLiteral("added DESC")));
    const double firstPageAfter = msSince(afterRefresh);
    afterRefresh.restart();
    TaskWait::waitFor(cache.getVodItemsPaginated({}, 50, 50000, QStringLiteral("name ASC")));
    const double deepPageAfter = msSince(afterRefresh);
    // The last list's pages reach the database file afterwards, and the order indexes are built,
    // on the cache's background thread; the reference below must not share the machine with that.
    cache.waitForCheckpoint();
    const double checkpointTail = msSince(progress.clock) - total;
    const qint64 peakKiB = peakMemoryKiB();
    // Success also shows as the update time the refresh writes last.
    if (prefs.appSettings().lastDataUpdateMs() < startedMs || progress.preferenceWrites < 4) {
        std::fprintf(stderr,
                     "the refresh stopped early (after %d of 3 lists); is the server up and the "
                     "account valid?\n",
                     std::min(progress.preferenceWrites, 3));
        return 1;
    }

    const int liveCategories = int(TaskWait::waitFor(cache.getCategories(QStringLiteral("live"))).size());
    const int vodCategories = int(TaskWait::waitFor(cache.getCategories(QStringLiteral("vod"))).size());
    const int seriesCategories = int(TaskWait::waitFor(cache.getCategories(QStringLiteral("series"))).size());
    const int counts[3] = {TaskWait::waitFor(repository.getLiveChannelCount()),
                           TaskWait::waitFor(repository.getVodStreamCount()),
                           TaskWait::waitFor(repository.getSeriesCount())};
    const char *const labels[3] = {"live", "movies", "series"};
    const char *const units[3] = {"channels", "movies", "series"};

    std::printf("categories   %8.1f ms  %d live, %d vod, %d series categories\n",
                progress.categoriesDownloaded, liveCategories, vodCategories, seriesCategories);
    double stepStart = progress.categoriesDownloaded;
    for (int i = 0; i < 3; ++i) {
        std::printf("%-12s %8.1f ms  %6d %-8s (download %7.1f ms, decode + store %7.1f ms), peak memory %lld "
                    "MiB\n",
                    labels[i], progress.done[i] - stepStart, counts[i], units[i],
                    progress.downloaded[i] - stepStart, progress.done[i] - progress.downloaded[i],
                    progress.peakKiB[i] / 1024);
        stepStart = progress.done[i];
    }
    std::printf("total        %8.1f ms  refreshAllData, peak memory (VmHWM) %lld MiB\n", total,
                peakKiB / 1024);
    std::printf("background   %8.1f ms  checkpoint and order indexes after the end (not in the total)\n",
                checkpointTail);
    std::printf("right after %8.1f ms  movies page added DESC, offset 0; %.1f ms name ASC, offset 50000 "
                "(before the new order index)\n",
                firstPageAfter, deepPageAfter);
    // Whether the refresh had the cores to itself: decoding, the server and the writer share them.
    std::printf("cpu          %8.1f ms  of this process during the refresh, %.2f cores on average; machine "
                "busy %.2f of %d cores (the server included)\n",
                cpu, cpu / total, machineBusy, cores);
    std::fflush(stdout);

    // The reference, second part: the bare insert of the rows now stored.
    Catalogue rows;
    rows.channels = TaskWait::waitFor(cache.getLiveChannels());
    rows.movies = TaskWait::waitFor(cache.getVodItems());
    rows.series = TaskWait::waitFor(cache.getSeriesItems());
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const double insert = storeReference(dir.filePath(QStringLiteral("reference.db")), rows);
    const double reference = download + insert;
    std::printf("reference    %8.1f ms  curl download %.1f ms + bare insert %.1f ms\n", reference, download,
                insert);
    std::printf("ratio with download %.2f\n", total / reference);
    // The single writer is the limit (downloads and decoding overlap with it): the refresh against
    // the bare sorted insert of all its rows alone.
    std::printf("ratio %.2f\n", total / insert);
    std::fflush(stdout);

    if (args.contains(QStringLiteral("--breakdown"))) {
        IptvCacheDb scratch(dir.filePath(QStringLiteral("breakdown.db")));
        TaskWait::waitFor(scratch.init());
        std::printf("breakdown (each list alone, into a fresh file):\n");
        const auto url = [&](const char *action) {
            return ApiConstants::actionUrl({server, username, password}, QLatin1String(action));
        };
        breakdown("live", curlBody(url(kListActions[0])), &parseLiveChannelList,
                  [&](QList<LiveChannelModel> r) { return scratch.saveLiveChannels(std::move(r)); });
        breakdown("movies", curlBody(url(kListActions[1])), &parseVodItemList,
                  [&](QList<VodItemModel> r) { return scratch.saveVodItems(std::move(r)); });
        breakdown("series", curlBody(url(kListActions[2])), &parseSeriesList,
                  [&](QList<SeriesModel> r) { return scratch.saveSeriesItems(std::move(r)); });
        streamedBreakdown<LiveChannelModel>("live", curlBody(url(kListActions[0])),
                                            CatalogueRows::Table::LiveChannels, &decodeLiveChannelList,
                                            scratch);
        streamedBreakdown<VodItemModel>("movies", curlBody(url(kListActions[1])),
                                        CatalogueRows::Table::VodItems, &decodeVodItemList, scratch);
        streamedBreakdown<SeriesModel>("series", curlBody(url(kListActions[2])),
                                       CatalogueRows::Table::SeriesItems, &decodeSeriesList, scratch);
    }
    return 0;
}
