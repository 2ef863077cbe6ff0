/*
 * Dispatches a benchmark by name: the first command-line argument is looked up in a table, and the
 * matching function gets the remaining arguments and supplies the exit code. The same table feeds
 * the help text, so an entry added there is both runnable and listed. The kind of Qt application
 * is settled before the lookup, from a separate list of names, because only one application object
 * can exist and it must be in place before a command runs.
 */
#include "bench_commands.h"

#include "app/platform_init.h"
#include "core/constants/app_paths.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Command {
    const char *name;
    // The returned value becomes the exit status of the process.
    int (*run)(const QStringList &args);
    const char *summary;
};

// Add a sub-command here and declare its function in bench_commands.h.
const Command commands[] = {
    {"store", runStoreBench,
     "store generated catalogues through IptvCacheDb and through a bare SQLite reference "
     "[--movies N] [--channels N] [--series N] [--runs N]"},
    {"decode", runDecodeBench,
     "decode generated reply text with the program's list decoders and with a bare simdjson loop "
     "[--movies N] [--channels N] [--series N] [--runs N]"},
    {"sync", runSyncBench,
     "refreshAllData against a server into the app's own stores, step by step, against the bare insert "
     "of its rows (and curl + that insert): --server URL --username U --password P [--breakdown]"},
    {"browse", runBrowseBench, "pages, counts and searches on the app's cache [--cache FILE] [--runs N]"},
    {"zap", runZapBench,
     "live channel switching to the first frame drawn in a real window, against mpv: --server URL "
     "--username U --password P [--switches N] (needs an X server)"},
    {"grid", runGridBench,
     "the movies or series screen in a real window, its grid scrolled through N titles: --server URL "
     "--username U --password P [--kind movies|series] [--titles N] [--speed PX] (needs an X server)"},
    {"startup", runStartupBench,
     "the program started as a child process to the first frame of the splash, the login screen and the "
     "screen after the splash, against a minimal Qt Quick program: --server URL --username U --password P "
     "[--runs N] [--app PATH] (needs an X server)"},
    {"memory", runMemoryBench,
     "resident memory of the program in a real window after signing in, browsing the live screen and "
     "playing a channel, then rounds of opening the live screen, playing and leaving: --server URL "
     "--username U --password P [--rounds N] [--play-seconds S] [--round-seconds S] [--no-play] (needs an X "
     "server)"},
    {"guide", runGuideBench,
     "the whole XMLTV guide of a server imported into a fresh cache, against the bare parse and sorted "
     "insert "
     "of the same bytes: --server URL --username U --password P [--parsers]"},
    {"reply", runReplyBench,
     "the peak memory of one big list downloaded and decoded, and of a chunked reply over the limit that is "
     "refused, from a loopback server [--list-mb N] [--refused-mb N]"},
};

// Prints to stderr, which keeps the help out of redirected results, and returns 2 for the caller
// to pass on as the exit status.
int usage() {
    std::fprintf(stderr, "usage: velomar-bench <command> [options]\n");
    for (const Command &command : commands)
        std::fprintf(stderr, "  %-8s %s\n", command.name, command.summary);
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    PlatformInit::tuneHeap(); // as the program does
    // Only zap, grid and memory show a window; the others stay free of a display.
    const bool needsWindow =
        argc > 1 && (std::strcmp(argv[1], "zap") == 0 || std::strcmp(argv[1], "grid") == 0 ||
                     std::strcmp(argv[1], "memory") == 0);
    // Held by base pointer so that one variable serves both kinds of application; it lives until
    // main returns, so it outlasts the command. A new command that opens a window must be added to
    // the test above as well as to the table: with a plain QCoreApplication, zap for one gives up
    // with status 1.
    std::unique_ptr<QCoreApplication> appHolder;
    if (needsWindow) {
        // Qt Quick takes the graphics API only before the first window is created.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); // libmpv renders with OpenGL
        appHolder = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        appHolder = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *appHolder;
    AppPaths::setApplicationIdentity();
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return usage();
    // Names must match exactly, including case. For "velomar-bench zap --switches 5", args[1] is
    // "zap" and mid(2) hands over "--switches", "5".
    for (const Command &command : commands) {
        if (args[1] == QLatin1String(command.name))
            return command.run(args.mid(2));
    }
    // Reached when no name matched.
    return usage();
}
