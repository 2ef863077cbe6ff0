/*
 * Drives the catalogue grid of a signed-in app by timer while handlers on the window's frames and
 * the browser's changes note times into local vectors. The order matters: the cache is filled
 * first, then the memory and request baselines are taken, and only then is the screen opened, so
 * that the fill counts in none of the figures. Each page load seen during the scroll leaves its
 * offset behind, and the same offsets are queried again afterwards, which gives the page latency
 * something to be compared with. The handlers run only while the event loop turns.
 */
#include "bench_commands.h"
#include "bench_support.h"

#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"
#include "data/remote/tmdb_api_service.h"
#include "data/repository/iptv_repository.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/series/series_provider.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

// velomar-bench grid: the movies (or series) screen in a real window, its grid scrolled at a steady pace
// through thousands of titles. Measures the first page, the paging latency against the page query alone, the
// frame times, the metadata requests per title shown and the memory growth.

namespace {

// Read in nanoseconds and divided, so that times under a millisecond keep their fraction.
double msSince(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

// The demo provider's count of metadata requests ("tmdb_search" + "tmdb_details"); -1 when the
// server does not count them.
int metadataRequests(const QString &server) {
    // A nested event loop makes the request blocking: it quits when the reply finishes, whether it
    // succeeded or failed.
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(server + "/control/requests"))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject counts = QJsonDocument::fromJson(reply->readAll()).object();
    // A failed request or a body that is not a JSON object parses to an empty object, so both end
    // here. If only one of the two counters is missing, it counts as 0.
    if (counts.isEmpty())
        return -1;
    return counts.value("tmdb_search").toInt() + counts.value("tmdb_details").toInt();
}

// Takes the values by copy, so that sorting leaves the caller's order alone. The index is the
// floor of p times the count: of 10 values, 0.5 gives index 5 and 0.95 gives index 9, the largest.
// The min keeps p = 1 inside the vector.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::floor(p * double(values.size()))))];
}

} // namespace

// Returns 2 for missing options, 1 when the app or the grid does not come up, and 0 once the
// figures are printed. The handlers connected below hold references to this function's locals.
int runGridBench(const QStringList &args) {
    const QString server = stringOption(args, "--server");
    const QString username = stringOption(args, "--username");
    const QString password = stringOption(args, "--password");
    const int titles = intOption(args, "--titles", 5000);
    const int pixelsPerFrame = intOption(args, "--speed", 48);
    const bool series = stringOption(args, "--kind", QStringLiteral("movies")) == u"series";
    if (server.isEmpty() || username.isEmpty() || password.isEmpty()) {
        std::fprintf(stderr, "grid: --server, --username and --password are required\n");
        return 2;
    }
    // Declared before the app, so it is destroyed after it and the directory outlasts the app that
    // uses it.
    QTemporaryDir dir;
    const std::unique_ptr<AppStartup> startup =
        startSignedInApp("grid", dir, QSize(1600, 900), server, username, password);
    if (!startup)
        return 1;
    QQuickWindow *window = startup->window();
    VelomarTvApp *root = startup->root();
    AppRouter &router = root->router();
    // The catalogue is cached first, as after a sign-in: the screen reads pages from the cache.
    QElapsedTimer timer;
    timer.start();
    TaskWait::waitFor(series ? root->repository().ensureSeriesCached()
                             : root->repository().ensureVodStreamsCached(),
                      600000);
    std::printf("cache filled in %.0f ms\n", msSince(timer));

    // Reset after the cache fill, or the peak of the fill would count as the grid's growth.
    resetPeakMemory();
    const qint64 startKiB = currentMemoryKiB();
    const int requestsBefore = metadataRequests(server);
    // The two providers are different classes, so both branches are cast to the shared base; from
    // here on the measuring code is the same for movies and series.
    CatalogueBrowser &browser = series ? static_cast<CatalogueBrowser &>(root->series())
                                       : static_cast<CatalogueBrowser &>(root->movies());

    timer.restart();
    router.navigate(AppRouter::Operation::Go, series ? QStringLiteral("/series") : QStringLiteral("/movies"));
    QQuickItem *grid = nullptr;
    // Waits for the first card as well as the grid, since a grid without cards has nothing to show
    // yet.
    spinUntil(
        [&] {
            grid = findItem(window->contentItem(), QStringLiteral("catalogueGrid"));
            return grid && findItem(grid, QStringLiteral("card_0"));
        },
        60000);
    if (!grid) {
        std::fprintf(stderr, "grid: the movies grid did not show\n");
        return 1;
    }
    // The card's item can exist before it is on screen, so the first page counts as drawn at the
    // next frame swapped.
    bool drawn = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, grid, [&] { drawn = true; }, Qt::DirectConnection);
    spinUntil([&] { return drawn; }, 10000);
    const double firstPage = msSince(timer);

    // Scroll at a steady pace: one step per frame drawn.
    std::vector<double> frameTimes;
    std::vector<double> pageLatencies;
    std::vector<double> pageArrivals; // the page in the model, before any frame
    // The number of items held when each load began, which is also the offset of the page being
    // loaded.
    QList<int> pageOffsets;
    // Keyed by name: titles that share a name count once, in the total and in the requests per
    // title.
    QSet<QString> shown;
    QElapsedTimer frameClock;
    frameClock.start();
    // Zero means no frame yet, so the first frame only sets the start of the first interval.
    double lastFrame = 0;
    QElapsedTimer pageClock;
    // Set by the change handler when a load begins and cleared by the frame handler once the page
    // is drawn, so one page is timed at a time.
    bool waitingForPage = false;
    qsizetype itemsAtMark = 0;
    const int columns = grid->property("columns").toInt();
    const double cellHeight = grid->property("cellHeight").toDouble();
    bool done = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, grid,
        [&] {
            // frameSwapped can be emitted on the render thread. The queued connection brings the
            // handler to the grid's thread, where the change handler and the stepper also use the
            // browser and these locals.
            const double now = msSince(frameClock);
            if (lastFrame > 0)
                frameTimes.push_back(now - lastFrame);
            lastFrame = now;
            if (waitingForPage && browser.items().size() > itemsAtMark) {
                pageLatencies.push_back(msSince(pageClock));
                waitingForPage = false;
            }
        },
        Qt::QueuedConnection);
    QObject::connect(&browser, &CatalogueBrowser::changed, grid, [&] {
        // The signal can come several times for a page, so the sizes are compared to keep one
        // arrival for each offset. With 100 titles at the mark, the page has arrived once there
        // are more than 100. This comes before the marking below, which moves the mark.
        if (waitingForPage && qsizetype(pageArrivals.size()) < pageOffsets.size() &&
            browser.items().size() > itemsAtMark)
            pageArrivals.push_back(msSince(pageClock));
        if (browser.isLoadingMore() && !waitingForPage) {
            waitingForPage = true;
            itemsAtMark = browser.items().size();
            pageOffsets << int(itemsAtMark);
            pageClock.restart();
        }
    });
    QTimer stepper;
    // The timer makes the steps, not the frame signal: at 16 ms and the default 48 px, about 3000
    // px a second.
    stepper.setInterval(16);
    QObject::connect(&stepper, &QTimer::timeout, grid, [&] {
        const double contentY = grid->property("contentY").toDouble();
        const double height = grid->height();
        // Rows partly in view count as shown. With cells 300 px high, a view of 900 px, 5 columns
        // and contentY 450, the rows are 1 to 4 and the titles 5 to 24.
        const int firstRow = int(contentY / cellHeight);
        const int lastRow = int((contentY + height) / cellHeight);
        for (int i = firstRow * columns; i < (lastRow + 1) * columns && i < browser.items().size(); ++i)
            shown.insert(browser.items().at(i).name);
        // Read again at each step, because the content grows as pages arrive. Until they do, the
        // min below holds the view at the end of the rows it has.
        const double end = grid->property("contentHeight").toDouble() - height;
        if (lastRow * columns >= titles || (!browser.hasMore() && contentY >= end)) {
            done = true;
            return;
        }
        grid->setProperty("contentY", std::min(end, contentY + pixelsPerFrame));
    });
    const double scrollStart = msSince(timer);
    stepper.start();
    // Reaching the limit of 30 minutes also ends the scroll, and what was gathered so far is
    // reported.
    spinUntil([&] { return done; }, 30 * 60 * 1000);
    stepper.stop();
    const double scrollMs = msSince(timer) - scrollStart;
    // Let the lookups of the last screen end.
    spinUntil(
        [&] { return root->metadata().requestsInFlight() == 0 && root->metadata().requestsWaiting() == 0; },
        30000);
    const int requests = requestsBefore >= 0 ? metadataRequests(server) - requestsBefore : -1;
    const qint64 peakKiB = peakMemoryKiB();

    // The same page queries alone, on the same cache.
    std::vector<double> queries;
    // Run after the scroll, one at a time, with the browser's own sort order and page size, so
    // that neither drawing nor lookups compete with them.
    for (int offset : std::as_const(pageOffsets)) {
        QElapsedTimer query;
        query.start();
        const QString order = browser.orderClause(browser.sortOrder());
        if (series)
            TaskWait::waitFor(
                root->repository().getSeriesPaginated(CatalogueBrowser::kPageSize, offset, order), 60000);
        else
            TaskWait::waitFor(
                root->repository().getVodStreamsPaginated(CatalogueBrowser::kPageSize, offset, order), 60000);
        queries.push_back(msSince(query));
    }

    const double pageMedian = median(pageLatencies);
    const double queryMedian = median(queries);
    std::printf("titles scrolled: %lld in %.1f s (%d columns, %d px a step)\n", qlonglong(shown.size()),
                scrollMs / 1000, columns, pixelsPerFrame);
    std::printf("first page drawn: %.0f ms after opening\n", firstPage);
    std::printf(
        "next page: median %.1f ms from the 300 px mark to drawn (%.1f ms to the model), page query alone "
        "%.1f ms, ratio %.2f (%zu pages)\n",
        pageMedian, median(pageArrivals), queryMedian, queryMedian > 0 ? pageMedian / queryMedian : 0.0,
        pageLatencies.size());
    std::printf("frame time while scrolling: p50 %.1f ms, p95 %.1f ms\n", percentile(frameTimes, 0.5),
                percentile(frameTimes, 0.95));
    // A page can show no sooner than the frame after its rows: a query well under a frame makes the
    // ratio above measure the frame rate, so the delay is also given in frames.
    std::printf("next page drawn %.2f frames (p50) after its query alone would have ended\n",
                (pageMedian - queryMedian) / std::max(0.001, percentile(frameTimes, 0.5)));
    if (requests >= 0)
        std::printf("metadata requests: %d for %lld titles shown (%.2f a title)\n", requests,
                    qlonglong(shown.size()), shown.isEmpty() ? 0.0 : double(requests) / double(shown.size()));
    else
        std::printf("metadata requests: not counted by this server\n");
    std::printf("memory growth: peak %lld KiB over %lld KiB at opening (%.1f MiB)\n", qlonglong(peakKiB),
                qlonglong(startKiB), (peakKiB - startKiB) / 1024.0);
    return 0;
}
