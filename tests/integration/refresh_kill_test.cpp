// A full refresh of the large catalogue, killed with SIGKILL at points spread over its run: the
// stores it leaves must open, and each catalogue table must be whole or flagged as not cached, so
// that the next start fetches it again rather than trusting half a table. Then the same in the first
// seconds after the cache file was lost, while the preferences still claim every list.

#include "demo_provider.h"

#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

constexpr int kRuns = 20;

struct Counts {
    int live = 0, movies = 0, series = 0, categories = 0;
};

Counts countsOf(IptvCacheDb &cache) {
    Counts c;
    c.live = TaskWait::waitFor(cache.getLiveChannelCount(), 60000);
    c.movies = TaskWait::waitFor(cache.getVodItemCount(), 60000);
    c.series = TaskWait::waitFor(cache.getSeriesItemCount(), 60000);
    for (const char *type : {"live", "vod", "series"})
        c.categories += int(TaskWait::waitFor(cache.getCategories(QString::fromLatin1(type)), 60000).size());
    return c;
}

} // namespace

class RefreshKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<DemoProvider> m_provider;

    // The bench refreshes with the program's own stores in the program's usual places.
    std::unique_ptr<QProcess> startSync() {
        auto bench = std::make_unique<QProcess>();
        bench->setProcessChannelMode(QProcess::SeparateChannels);
        bench->start(QStringLiteral(VELOMAR_BIN_DIR "/velomar-bench"),
                     {QStringLiteral("sync"), QStringLiteral("--server"), m_provider->url(),
                      QStringLiteral("--username"), QStringLiteral("demo"), QStringLiteral("--password"),
                      QStringLiteral("demo")});
        return bench;
    }

    static bool waitForLine(QProcess &process, const QByteArray &line, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        QByteArray seen;
        while (timer.elapsed() < timeoutMs) {
            seen += process.readAllStandardOutput();
            if (seen.contains(line))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - timer.elapsed())));
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // This process and the bench it starts share the same private folders.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        AppPaths::setApplicationIdentity();
        m_provider =
            std::make_unique<DemoProvider>(QStringList{QStringLiteral("--size"), QStringLiteral("large")});
        QVERIFY2(m_provider->isRunning(), qPrintable(m_provider->errorString()));
    }

    void killedRefreshLeavesWholeTablesOrClearedFlags() {
        // A complete refresh first: the tables to keep.
        auto first = startSync();
        QVERIFY(first->waitForFinished(240000));
        const QByteArray output = first->readAllStandardOutput();
        QVERIFY2(first->exitCode() == 0, first->readAllStandardError().constData());
        const QRegularExpressionMatch total =
            QRegularExpression(QStringLiteral("total\\s+([0-9.]+) ms")).match(QString::fromUtf8(output));
        QVERIFY2(total.hasMatch(), output.constData());
        const double refreshMs = total.captured(1).toDouble();

        Counts full;
        {
            IptvCacheDb cache(AppPaths::cacheDatabaseFile());
            TaskWait::waitFor(cache.init(), 60000);
            full = countsOf(cache);
        }
        QVERIFY(full.live > 0 && full.movies > 0 && full.series > 0 && full.categories > 0);
        {
            FavoritesDb favorites(AppPaths::favoritesFile());
            favorites.init();
            favorites.addFavorite(QStringLiteral("movie"), 7, QStringLiteral("Kept"), std::nullopt);
        }
        QSettings(AppPaths::settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("language"), "ar");

        for (int run = 0; run < kRuns; ++run) {
            auto bench = startSync();
            QVERIFY2(waitForLine(*bench, "refresh started", 120000), qPrintable(QString::number(run)));
            // Spread over the refresh and a little past it.
            const int delayMs = int(refreshMs * 1.2 * run / (kRuns - 1));
            QThread::msleep(unsigned(delayMs)); // the point of the kill, not a wait for anything
            bench->kill();                      // SIGKILL
            QVERIFY(bench->waitForFinished(120000));

            const QSettings prefs(AppPaths::settingsFile(), QSettings::IniFormat);
            QCOMPARE(prefs.value(QStringLiteral("language")).toString(), QStringLiteral("ar"));
            IptvCacheDb cache(AppPaths::cacheDatabaseFile());
            TaskWait::waitFor(cache.init(), 60000);
            QVERIFY(cache.hasDatabase());
            const Counts now = countsOf(cache);
            const QString where = QStringLiteral("run %1, killed after %2 ms").arg(run).arg(delayMs);
            QVERIFY2(now.live == full.live || !prefs.value(QStringLiteral("all_live_cached")).toBool(),
                     qPrintable(where));
            QVERIFY2(now.movies == full.movies || !prefs.value(QStringLiteral("all_vod_cached")).toBool(),
                     qPrintable(where));
            QVERIFY2(now.series == full.series || !prefs.value(QStringLiteral("all_series_cached")).toBool(),
                     qPrintable(where));
            QVERIFY2(now.categories == full.categories, qPrintable(where));

            FavoritesDb favorites(AppPaths::favoritesFile());
            favorites.init();
            QVERIFY(favorites.isFavorite(QStringLiteral("movie"), 7));
        }

        // The cache file gone (deleted, or replaced by a new one) while the preferences still say
        // every list is cached, and the process killed in its first seconds, as during the splash:
        // whatever the next start trusts must be there.
        for (int run = 0; run < kRuns; ++run) {
            const QString file = AppPaths::cacheDatabaseFile();
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(file + suffix);
            {
                QSettings prefs(AppPaths::settingsFile(), QSettings::IniFormat);
                for (const char *flag : {"all_live_cached", "all_vod_cached", "all_series_cached"})
                    prefs.setValue(QLatin1String(flag), true);
            }
            auto bench = startSync();
            const int delayMs = 2500 * run / (kRuns - 1);
            QVERIFY(bench->waitForStarted(30000));
            QThread::msleep(unsigned(delayMs)); // the point of the kill, not a wait for anything
            bench->kill();
            QVERIFY(bench->waitForFinished(120000));

            // The next start, as the program makes it: the repository claims the cache first.
            PreferencesHelper prefs(AppPaths::settingsFile());
            TaskWait::waitFor(prefs.init(), 60000);
            IptvCacheDb cache(AppPaths::cacheDatabaseFile());
            TaskWait::waitFor(cache.init(), 60000);
            XtreamApiService api;
            IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);
            TaskWait::waitFor(repository.getLiveChannelCount(), 60000);
            const Counts now = countsOf(cache);
            const QString where =
                QStringLiteral("fresh file, run %1, killed after %2 ms").arg(run).arg(delayMs);
            QVERIFY2(now.live == full.live || !prefs.appSettings().allLiveCached(), qPrintable(where));
            QVERIFY2(now.movies == full.movies || !prefs.appSettings().allVodCached(), qPrintable(where));
            QVERIFY2(now.series == full.series || !prefs.appSettings().allSeriesCached(), qPrintable(where));
        }
    }
};

QTEST_GUILESS_MAIN(RefreshKillTest)
#include "refresh_kill_test.moc"
