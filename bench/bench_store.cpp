#include "bench_commands.h"
#include "bench_support.h"

#include "data/local/iptv_cache_db.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

// velomar-bench store: the cost of storing full catalogues (records already decoded) through
// IptvCacheDb, against a bare single-threaded SQLite loop doing the same work the fastest known
// way (sorted keys, one reused statement, 2000-row transactions, WAL, the same JSON text).

namespace {

double storeThroughCache(const QString &file, const Catalogue &c) {
    IptvCacheDb db(file);
    QCoro::waitFor(db.init());
    if (!db.hasDatabase())
        qFatal("cannot open %s", qPrintable(file));
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(db.saveVodItems(c.movies));
    QCoro::waitFor(db.saveLiveChannels(c.channels));
    QCoro::waitFor(db.saveSeriesItems(c.series));
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int runStoreBench(const QStringList &args) {
    const int movies = intOption(args, QStringLiteral("--movies"), 100000);
    const int channels = intOption(args, QStringLiteral("--channels"), 20000);
    const int series = intOption(args, QStringLiteral("--series"), 20000);
    const int runs = std::max(1, intOption(args, QStringLiteral("--runs"), 3));

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary directory");
    std::printf("generating %d movies, %d channels, %d series\n", movies, channels, series);
    const Catalogue catalogue = generateCatalogue(movies, channels, series);
    std::printf("generated; peak memory %s\n", qPrintable(peakMemory()));

    std::vector<double> cacheTimes;
    std::vector<double> referenceTimes;
    for (int run = 0; run < runs; ++run) {
        // Each run writes two fresh files; the two contenders alternate so both see a warm system.
        const double cache =
            storeThroughCache(dir.filePath(QStringLiteral("cache_%1.db").arg(run)), catalogue);
        cacheTimes.push_back(cache);
        const QString cachePeak = peakMemory();
        const double reference =
            storeReference(dir.filePath(QStringLiteral("ref_%1.db").arg(run)), catalogue);
        referenceTimes.push_back(reference);
        std::printf("run %d: IptvCacheDb %.1f ms (peak memory %s), reference %.1f ms (peak memory %s)\n",
                    run + 1, cache, qPrintable(cachePeak), reference, qPrintable(peakMemory()));
    }
    const double cache = median(cacheTimes);
    const double reference = median(referenceTimes);
    std::printf("IptvCacheDb %.1f ms (median of %d)\n", cache, runs);
    std::printf("reference %.1f ms (median of %d)\n", reference, runs);
    std::printf("ratio %.2f\n", cache / reference);
    return 0;
}
