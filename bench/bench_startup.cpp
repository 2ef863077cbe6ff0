#include "bench_commands.h"
#include "bench_support.h"

#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>

// velomar-bench startup: the real program started as a child process in a real window, timed from
// its start to the first frame of each screen (the program reports its frames with
// VELOMAR_REPORT_FRAMES=1), for a fresh user and for a signed-in user with the catalogue cached;
// against a minimal Qt Quick program with one rectangle in the same kind of window.

namespace {

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Frames {
    QStringList routes;     // in the order first drawn
    std::vector<double> ms; // from the process start, same order
};

// Starts program with its stores in folder and reads its frame lines until untilRoute is drawn
// (or, without one, the first frame); then ends it.
Frames launch(const QString &program, const QString &folder, const QString &untilRoute) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELOMAR_REPORT_FRAMES"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    Frames frames;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
        while (child.canReadLine()) {
            const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == "frame") {
                frames.routes << QString::fromUtf8(parts[1]);
                frames.ms.push_back(parts[2].toDouble());
            }
        }
    });
    const double started = monotonicMs();
    child.start(program, {});
    spinUntil(
        [&] { return untilRoute.isEmpty() ? !frames.routes.isEmpty() : frames.routes.contains(untilRoute); },
        30000);
    child.kill();
    child.waitForFinished(10000);
    for (double &at : frames.ms)
        at -= started;
    return frames;
}

double frameOf(const Frames &frames, const QString &route) {
    const qsizetype i = frames.routes.indexOf(route);
    return i < 0 ? -1 : frames.ms[size_t(i)];
}

// A signed-in user's stores in folder: the account and the whole catalogue, as after a sign-in.
bool fillStores(const QString &folder, const QString &server, const QString &username,
                const QString &password) {
    qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (folder + QStringLiteral("/cache")).toUtf8());
    AppPaths::setApplicationIdentity();
    PreferencesHelper prefs(AppPaths::settingsFile());
    IptvCacheDb cache(AppPaths::cacheDatabaseFile());
    XtreamApiService api;
    IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);
    try {
        TaskWait::waitFor(prefs.init(), 30000);
        TaskWait::waitFor(prefs.accounts().saveCredentials({server, username, password}), 30000);
        TaskWait::waitFor(cache.init(), 30000);
        TaskWait::waitFor(repository.refreshAllData(), 600000);
        cache.waitForCheckpoint();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup: cannot fill the stores: %s\n", e.what());
        return false;
    }
    std::printf("signed-in stores: %d channels, %d movies, %d series cached\n",
                TaskWait::waitFor(repository.getLiveChannelCount(), 30000),
                TaskWait::waitFor(repository.getVodStreamCount(), 30000),
                TaskWait::waitFor(repository.getSeriesCount(), 30000));
    return true;
}

} // namespace

int runStartupBench(const QStringList &args) {
    const QString server = stringOption(args, "--server");
    const QString username = stringOption(args, "--username");
    const QString password = stringOption(args, "--password");
    const int runs = intOption(args, "--runs", 3);
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString app = stringOption(args, "--app", binDir + QStringLiteral("/velomar-tv"));
    const QString minimal = binDir + QStringLiteral("/velomar-bench-minimal");
    if (server.isEmpty() || username.isEmpty() || password.isEmpty()) {
        std::fprintf(stderr, "startup: --server, --username and --password are required\n");
        return 2;
    }
    for (const QString &program : {app, minimal}) {
        if (!QFileInfo(program).isExecutable()) {
            std::fprintf(stderr, "startup: %s is missing (build it)\n", qPrintable(program));
            return 1;
        }
    }
    QTemporaryDir signedIn;
    if (!fillStores(signedIn.path(), server, username, password))
        return 1;

    const QString splash = QStringLiteral("/splash");
    std::vector<double> minimalMs, freshSplash, freshLogin, signedSplash, signedNext;
    // The three alternate run by run, so that a change of load meets all of them.
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir scratch, empty;
        const Frames reference = launch(minimal, scratch.path(), QString());
        const Frames fresh = launch(app, empty.path(), QStringLiteral("/login"));
        // The signed-in stores are reused run by run, as a returning user's are.
        const Frames returning = launch(app, signedIn.path(), QStringLiteral("/home"));
        const double m = frameOf(reference, QStringLiteral("/"));
        const double fs = frameOf(fresh, splash), fl = frameOf(fresh, QStringLiteral("/login"));
        const double ss = frameOf(returning, splash), sn = frameOf(returning, QStringLiteral("/home"));
        std::printf(
            "run %d: minimal %.1f ms; fresh: splash %.1f ms, login %.1f ms; signed in: splash %.1f ms, "
            "home %.1f ms (routes drawn: %s)\n",
            run + 1, m, fs, fl, ss, sn, qPrintable(returning.routes.join(u' ')));
        std::fflush(stdout);
        if (m < 0 || fs < 0 || fl < 0 || ss < 0 || sn < 0) {
            std::fprintf(stderr, "startup: a frame was not reported (fresh: %s)\n",
                         qPrintable(fresh.routes.join(u' ')));
            return 1;
        }
        minimalMs.push_back(m);
        freshSplash.push_back(fs);
        freshLogin.push_back(fl);
        signedSplash.push_back(ss);
        signedNext.push_back(sn);
    }
    const double reference = median(minimalMs);
    std::printf("medians of %d: minimal Qt Quick program %.1f ms\n", runs, reference);
    std::printf("  fresh user:     splash %.1f ms, login %.1f ms\n", median(freshSplash), median(freshLogin));
    std::printf("  signed-in user: splash %.1f ms, home %.1f ms\n", median(signedSplash), median(signedNext));
    std::printf("ratio fresh %.2f, signed in %.2f\n", median(freshSplash) / reference,
                median(signedSplash) / reference);
    std::printf("ratio %.2f\n", std::max(median(freshSplash), median(signedSplash)) / reference);
    return 0;
}
