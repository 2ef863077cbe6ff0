/*
 * Takes the signed-in app through home, live browsing, playback and repeated visits to the live
 * screen, and prints the resident memory after each stage. Three local lambdas carry the visits:
 * one opens the screen, one starts a channel and one leaves, each waiting on the event loop for
 * its effect before the next step. The figure taken after the first playback is the baseline for
 * the rounds, so what the first playback loads once is not counted as growth.
 */
#include "bench_commands.h"
#include "bench_support.h"

#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"
#include "data/repository/iptv_repository.h"
#include "presentation/home/home_provider.h"
#include "presentation/live/live_player_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/navigation/app_router.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

// velomar-bench memory: the real program in a real window, signed in with the catalogue cached; its
// resident memory after the home screen, after browsing the live screen, after playing a channel and
// leaving; then rounds of opening the live screen, playing and leaving, with the growth per round.

namespace {

double residentMiB() {
    // Freed heap goes back first, so that the figure is what is held, not what malloc keeps.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    return currentMemoryKiB() / 1024.0;
}

// What a step's figure is made of.
QByteArray parts() {
    // Returned by value: in the printf calls the array lives until the end of the full statement,
    // so constData stays valid for the print.
    return QStringLiteral("(mapped files %1 MiB)").arg(fileBackedMemoryKiB() / 1024.0, 0, 'f', 1).toUtf8();
}

// Turns the event loop instead of sleeping, so that playback, drawing and deferred work go on
// meanwhile. The extra second keeps spinUntil's own limit from ending the wait first.
void idle(int ms) {
    QElapsedTimer timer;
    timer.start();
    spinUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

} // namespace

int runMemoryBench(const QStringList &args) {
    const QString server = stringOption(args, "--server");
    const QString username = stringOption(args, "--username");
    const QString password = stringOption(args, "--password");
    const int rounds = intOption(args, "--rounds", 10);
    const int playSeconds = intOption(args, "--play-seconds", 30);
    const int roundSeconds = intOption(args, "--round-seconds", 3);
    // Rounds without playback tell the screen's growth from the player's.
    const bool playInRounds = !args.contains(QStringLiteral("--no-play"));
    if (server.isEmpty() || username.isEmpty() || password.isEmpty()) {
        std::fprintf(stderr, "memory: --server, --username and --password are required\n");
        return 2;
    }
    QTemporaryDir dir;
    const std::unique_ptr<AppStartup> startup =
        startSignedInApp("memory", dir, QSize(1280, 720), server, username, password);
    if (!startup)
        return 1;
    QQuickWindow *window = startup->window();
    VelomarTvApp *root = startup->root();
    AppRouter &router = root->router();
    std::printf("started: %.1f MiB %s\n", residentMiB(), parts().constData());

    // Signed in, the whole catalogue cached, the home screen shown.
    TaskWait::waitFor(root->repository().refreshAllData(), 600000);
    router.navigate(AppRouter::Operation::Go, QStringLiteral("/home"));
    if (!spinUntil([&] { return root->home().loaded(); }, 60000)) {
        std::fprintf(stderr, "memory: the home screen did not load\n");
        return 1;
    }
    idle(1000);
    std::printf("signed in, catalogue cached, home shown: %.1f MiB %s\n", residentMiB(), parts().constData());

    LiveProvider &live = root->live();
    // Pushes the route, so that the pop in leave returns to the screen below. Null means that no
    // item of that name was found.
    const auto openLive = [&]() -> QQuickItem * {
        router.navigate(AppRouter::Operation::Push, QStringLiteral("/live"));
        QQuickItem *screen = nullptr;
        spinUntil(
            [&] {
                screen = findItem(window->contentItem(), QStringLiteral("/live"));
                // The item alone is not enough: the screen must also be fully opaque, with its
                // categories and first channels loaded, before it is used.
                return screen && screen->opacity() == 1.0 && live.categoriesLoaded() &&
                       live.channels()->rowCount() > 0;
            },
            30000);
        return screen;
    };
    const auto play = [&](QQuickItem *screen, int row) {
        // The screen exposes its player as a property; without one there is nothing to wait for.
        auto *player = screen->property("player").value<LivePlayerController *>();
        if (!player)
            return false;
        // The screen's function is called by name, with its arguments wrapped as QVariant, the
        // type QML functions take. Success is judged by the session playing, not by this call.
        QMetaObject::invokeMethod(screen, "chooseChannel", Q_ARG(QVariant, row),
                                  Q_ARG(QVariant, live.channelNameAt(row)));
        return spinUntil([&] { return player->session()->isPlaying(); }, 30000);
    };
    const auto leave = [&] {
        router.pop();
        // Waits until the item has left the tree; otherwise the next openLive could find the
        // screen that is closing.
        return spinUntil([&] { return !findItem(window->contentItem(), QStringLiteral("/live")); }, 30000);
    };

    // Browsing: every category's first pages, as a user looking around does.
    QQuickItem *screen = openLive();
    if (!screen) {
        std::fprintf(stderr, "memory: the live screen did not show\n");
        return 1;
    }
    // A copy, because the loop turns the event loop while it goes through the list.
    const QList<CategoryModel> categories = live.categories();
    for (const CategoryModel &category : categories) {
        live.selectCategory(category.categoryId);
        spinUntil([&] { return !live.isLoading() && live.channels()->rowCount() > 0; }, 30000);
        // At most three pages after the first one, each finished before the next is asked for.
        for (int page = 0; page < 3 && live.hasMoreChannels(); ++page) {
            live.loadNextChannelPage();
            spinUntil([&] { return !live.isLoadingMore(); }, 30000);
        }
    }
    // Back to the whole list, so that the row played below is not one of the last category.
    live.selectAllChannels();
    spinUntil([&] { return !live.isLoading() && live.channels()->rowCount() > 0; }, 30000);
    std::printf("live screen browsed (%lld categories): %.1f MiB %s\n", qlonglong(categories.size()),
                residentMiB(), parts().constData());

    // A channel that plays on the demo provider's first address (see zap for the ones that fail).
    const int row = 0;
    if (!play(screen, row)) {
        std::fprintf(stderr, "memory: the channel did not play\n");
        return 1;
    }
    idle(playSeconds * 1000);
    if (!leave()) {
        std::fprintf(stderr, "memory: the live screen did not close\n");
        return 1;
    }
    idle(1000);
    const double afterPlay = residentMiB();
    std::printf("played %d s and left: %.1f MiB %s\n", playSeconds, afterPlay, parts().constData());

    std::vector<double> after;
    for (int round = 0; round < rounds; ++round) {
        QQuickItem *opened = openLive();
        // With --no-play the short circuit skips play, and the round only opens and leaves the
        // screen.
        if (!opened || (playInRounds && !play(opened, row))) {
            std::fprintf(stderr, "memory: round %d did not play\n", round + 1);
            return 1;
        }
        idle(roundSeconds * 1000);
        if (!leave())
            return 1;
        idle(500);
        after.push_back(residentMiB());
        // The first round is compared with the figure after the first playback, each later one
        // with the round before it.
        const double previous = round == 0 ? afterPlay : after[size_t(round) - 1];
        std::printf("round %d: %.1f MiB (%+.2f MiB)\n", round + 1, after.back(), after.back() - previous);
        // Shows each round as it ends, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    // Two rounds are needed, as the first figure divides by the count less one. From 200 MiB after
    // playing, rounds of 206, 207 and 208 give (208 - 206) / 2 = 1.00 and (208 - 200) / 3 = 2.67:
    // the first figure leaves out what the first round adds.
    if (after.size() >= 2)
        std::printf("growth per round: %.2f MiB (rounds 2 to %d), %.2f MiB (all %d)\n",
                    (after.back() - after.front()) / double(after.size() - 1), rounds,
                    (after.back() - afterPlay) / double(after.size()), rounds);
    // This function does not reset the peak, so it includes filling the catalogue cache.
    std::printf("peak (VmHWM): %.1f MiB\n", peakMemoryKiB() / 1024.0);
    return 0;
}
