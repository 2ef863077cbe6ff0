/*
 * Times the reads that the screens make of a filled catalogue cache and prints a median for each.
 * The one-off cold reads come first, because any earlier read could have prepared what they are
 * meant to find unprepared. After a wait for the background work, the repeatable questions are put
 * into a list of closures and timed one after another. Names sampled from the same cache supply
 * the search words, so the queries suit whatever catalogue the file holds. Last, a title is typed
 * letter by letter into the real search controller and compared with plain SQLite statements on a
 * temporary copy.
 */
#include "bench_commands.h"
#include "bench_support.h"

#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/local/watch_position_store.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/search/search_controller.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

// velomar-bench browse: what the screens ask of a full cache (pages in each order, counts, name
// searches), each case as the median of several runs through IptvCacheDb, worker thread included.

namespace {

// One question to the cache with the text printed for it. The closures refer to locals of
// runBrowseBench, so a case must not outlive that call.
struct Case {
    QString label;
    std::function<qsizetype()> run; // returns the rows (or the count) it got
};

// Words of the sampled names, most frequent first; Arabic ones or the others.
QStringList wordsByFrequency(const QStringList &names, bool arabic) {
    // Cuts at white space and the listed punctuation: "The Dark-Night (2020)" gives The, Dark,
    // Night and 2020. Static, so the pattern is compiled once for the process.
    static const QRegularExpression split(QStringLiteral("[\\s:()\\-,.|]+"));
    QHash<QString, int> counts;
    for (const QString &name : names) {
        for (const QString &word : name.split(split, Qt::SkipEmptyParts)) {
            // The first character alone decides the script, by the Unicode block 0600 to 06FF.
            // front() needs a non-empty word, which SkipEmptyParts guarantees.
            const bool isArabic = word.front().unicode() >= 0x600 && word.front().unicode() < 0x700;
            // Words under three UTF-16 units are dropped, which keeps out prefixes such as "AR".
            if (isArabic == arabic && word.size() >= 3)
                ++counts[word];
        }
    }
    QStringList words = counts.keys();
    // Equal counts are ordered by the text itself. QHash hands out its keys in an order that can
    // change from one process to the next, and without the second test the chosen word could
    // change with it.
    std::sort(words.begin(), words.end(), [&](const QString &a, const QString &b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    return words;
}

// A name that occurs once in the sample: a rare search.
QString rareName(const QStringList &names) {
    QHash<QString, int> counts;
    for (const QString &name : names)
        ++counts[name];
    // Walks the sample in its own order, not the hash, so the same sample gives the same name. A
    // name must be longer than 8 UTF-16 units to be taken.
    for (const QString &name : names) {
        if (counts[name] == 1 && name.size() > 8)
            return name;
    }
    // With no such name the first one serves, and an empty sample gives an empty string.
    return names.value(0);
}

template <typename Record> QStringList namesOf(const QList<Record> &records) {
    QStringList names;
    for (const Record &r : records)
        names.append(r.name);
    return names;
}

// The search screen's three queries for one text, straight through the SQLite C API: every row
// stepped and every column read, nothing decoded.
class BareSearch {
public:
    // Opens read-only and prepares the three statements once, so that run() pays for binding and
    // stepping but not for parsing SQL.
    explicit BareSearch(const QString &file) {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        // A table name cannot be bound as a parameter, so each table gets a statement of its own,
        // built from this fixed list.
        for (const char *table : {"live_channels", "vod_items", "series_items"}) {
            const QByteArray sql =
                QByteArray("SELECT * FROM ") + table + " WHERE name LIKE ? LIMIT ? OFFSET 0";
            sqlite3_stmt *statement = nullptr;
            // The flag tells SQLite that the statement will be kept and reused many times.
            sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            m_statements.push_back(statement);
        }
    }
    // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while one is
    // still unfinalized, and the file would stay open.
    ~BareSearch() {
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    // A copy would hold the same handles, and both destructors would release them.
    BareSearch(const BareSearch &) = delete;
    BareSearch &operator=(const BareSearch &) = delete;

    // Returns the rows of the three tables together. The limit applies to each table, so a limit
    // of 50 can give up to 150.
    qsizetype run(const QString &query, int limit) {
        const QByteArray pattern = (u'%' + query + u'%').toUtf8();
        qsizetype rows = 0;
        for (sqlite3_stmt *statement : m_statements) {
            // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so pattern has to
            // live until the stepping is over. The next call binds a new pattern before it steps
            // again.
            sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
            sqlite3_bind_int(statement, 2, limit);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                    // The text is asked for before its length: sqlite3_column_text may convert the
                    // value, and sqlite3_column_bytes then gives the size of the converted form. A
                    // NULL column adds nothing to the sum.
                    m_read += sqlite3_column_text(statement, column) != nullptr;
                    m_read += sqlite3_column_bytes(statement, column);
                }
                ++rows;
            }
            // Without the reset the next bind on this statement would fail with SQLITE_MISUSE.
            sqlite3_reset(statement);
        }
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
    qint64 m_read = 0; // what was read, so that the reads stay
};

// Typing a title into the search screen, one character at a time: the time from each change of
// the text to the three lists set, against the bare queries for the same texts.
void searchAsTyped(const QString &file, const QString &title, int runs) {
    // A copy: the repository keeps a cache only for the account it was filled for, and this
    // bench signs in as nobody.
    QTemporaryDir dir;
    // The directory object is declared first and so destroyed last, once the cache and the bare
    // connection that have this copy open are gone.
    const QString copy = dir.filePath(QStringLiteral("iptv_cache.db"));
    QFile::copy(file, copy);
    PreferencesHelper prefs(dir.filePath(QStringLiteral("prefs.ini")));
    TaskWait::waitFor(prefs.init());
    prefs.appSettings().resetCatalogueState(QStringLiteral("\n"));
    IptvCacheDb cache(copy);
    TaskWait::waitFor(cache.init());
    XtreamApiService api;
    IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);
    MoviesProvider movies(repository);
    WatchPositionStore positions(prefs);
    // Holds pointers to the three objects above it, which therefore have to be declared earlier
    // and outlive it.
    SearchController search({&repository, &movies, &positions});
    BareSearch bare(copy);

    std::vector<double> app, reference;
    qsizetype appRows = 0, referenceRows = 0;
    for (int run = 0; run < runs; ++run) {
        // The title "abc" is searched as "a", "ab" and "abc". With 9 runs that makes 27 samples
        // for each side.
        for (qsizetype typed = 1; typed <= title.size(); ++typed) {
            const QString text = title.left(typed);
            QElapsedTimer timer;
            timer.start();
            search.search(text);
            // The search finishes through events on this thread, so the loop has to keep
            // delivering them. WaitForMoreEvents sleeps until one arrives instead of spinning,
            // which would take processor time from the work being measured.
            while (search.isSearching())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            app.push_back(timer.nsecsElapsed() / 1e6);
            appRows += search.rows().size();

            timer.restart();
            // Same normalised text and same limit as the application, so that both sides face the
            // same question. Here the normalisation falls inside the timed part.
            referenceRows += bare.run(IptvRepositoryImpl::normalizeQuery(text), SearchController::kLimitAll);
            reference.push_back(timer.nsecsElapsed() / 1e6);
        }
        // Empties the text outside the timing, so that the first letter of the next run is again a
        // change from nothing.
        search.search(QString());
    }
    const double appMedian = median(app);
    const double referenceMedian = median(reference);
    // The row totals run over every keystroke and run. They show whether the two sides returned a
    // similar amount of data, without which the ratio says little.
    std::printf("search as typed \"%s\" (%lld keystrokes x %d, three kinds, limit %d): %.2f ms a keystroke "
                "to the lists set, bare queries %.2f ms, ratio %.2f (%lld / %lld rows)\n",
                qPrintable(title), qlonglong(title.size()), runs, SearchController::kLimitAll, appMedian,
                referenceMedian, referenceMedian > 0 ? appMedian / referenceMedian : 0.0, qlonglong(appRows),
                qlonglong(referenceRows));
}

} // namespace

int runBrowseBench(const QStringList &args) {
    const QString file = stringOption(args, QStringLiteral("--cache"), AppPaths::cacheDatabaseFile());
    // At least one run, since the maximum below is taken from a list that must not be empty.
    const int runs = std::max(1, intOption(args, QStringLiteral("--runs"), 9));
    const int page = 50;
    // With pages of 50, a list of 120,000 is read at offset 50,000, one of 30,020 at 29,970 and
    // one of 20 at 0, where the deep page is the first page again.
    const int deep = 50000;
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "no cache at %s: run velomar-bench sync first, or pass --cache FILE\n",
                     qPrintable(file));
        return 1;
    }
    IptvCacheDb cache(file);
    // Started before init(), so the readiness time printed later includes opening the file.
    QElapsedTimer sinceOpening;
    sinceOpening.start();
    TaskWait::waitFor(cache.init());
    const int movieCount = TaskWait::waitFor(cache.getVodItemCount());
    const int seriesCount = TaskWait::waitFor(cache.getSeriesItemCount());
    const int channelCount = TaskWait::waitFor(cache.getLiveChannelCount());
    std::printf("cache %s: %d movies, %d series, %d channels; median (and max) of %d runs, pages of %d\n",
                qPrintable(file), movieCount, seriesCount, channelCount, runs, page);
    // One empty kind is enough to stop, as the samples and categories below are drawn from all
    // three.
    if (movieCount == 0 || seriesCount == 0 || channelCount == 0) {
        std::fprintf(stderr, "the cache is empty: run velomar-bench sync first\n");
        return 1;
    }
    // The deep page is at offset 50,000, or the last full page of a shorter list.
    const auto deepOffset = [&](int count) { return std::min(deep, std::max(0, count - page)); };

    // The first read of a run: from the order index kept in the file by the run that saved the
    // catalogue; SQLite sorts the whole table only when there is none for its last save.
    {
        // Has to stay ahead of every other page read in this function; after one of those it would
        // no longer be the first.
        QElapsedTimer cold;
        cold.start();
        TaskWait::waitFor(
            cache.getVodItemsPaginated({}, page, deepOffset(movieCount), QStringLiteral("name ASC")));
        std::printf("%8.2f ms  movies page name ASC, offset %d, once, the first read after opening\n",
                    cold.nsecsElapsed() / 1e6, deepOffset(movieCount));
    }
    // Up to 5,000 names of each kind. Frequent and rare are judged within this sample, so a rare
    // name may still match more rows in the whole table.
    const QStringList movieSample = namesOf(TaskWait::waitFor(cache.getVodItemsPaginated({}, 5000, 0)));
    const QStringList seriesSample = namesOf(TaskWait::waitFor(cache.getSeriesItemsPaginated({}, 5000, 0)));
    const QStringList channelSample = namesOf(TaskWait::waitFor(cache.getLiveChannelsPaginated({}, 5000, 0)));
    // The category of the first record listed, used by the category cases. A movie may have none,
    // and then the empty string is used.
    const QString vodCategory =
        TaskWait::waitFor(cache.getVodItemsPaginated({}, 1, 0)).value(0).categoryId.value_or(QString());
    const QString seriesCategory =
        TaskWait::waitFor(cache.getSeriesItemsPaginated({}, 1, 0)).value(0).categoryId;
    const QString liveCategory =
        TaskWait::waitFor(cache.getLiveChannelsPaginated({}, 1, 0)).value(0).categoryId;

    // The first reads of the movies and series read or started their order indexes, and a first
    // search of each kind reads or starts its name index; where none is kept in the file for the
    // last save (as right after a refresh), SQLite answers until the background build is done.
    {
        QElapsedTimer cold;
        cold.start();
        // Nothing is expected to match, so the limit of one row cannot end the search early.
        TaskWait::waitFor(cache.searchVodItems(QStringLiteral("qzxjv"), 1, 0));
        std::printf("%8.2f ms  search movies, absent \"qzxjv\", once, the first search after opening\n",
                    cold.nsecsElapsed() / 1e6);
    }
    TaskWait::waitFor(cache.searchSeriesItems(QStringLiteral("a"), 1, 0));
    TaskWait::waitFor(cache.searchLiveChannels(QStringLiteral("a"), 1, 0));
    // The repeated cases are meant to be timed with the background work finished, so this wait
    // must stay ahead of them.
    cache.waitForCheckpoint();
    std::printf("order and name indexes ready %.0f ms after the cache was opened\n",
                sinceOpening.nsecsElapsed() / 1e6);

    QList<Case> cases;
    // Takes the task by value and moves it on, so a task type that cannot be copied works too.
    const auto wait = [](auto task) { return TaskWait::waitFor(std::move(task)); };
    for (const char *order : {"added DESC", "name ASC", "rating DESC"}) {
        for (const int offset : {0, deepOffset(movieCount)}) {
            // order and offset are captured by value because the loops are over by the time the
            // case runs. order points to a string literal, which stays valid.
            cases.append(
                {QStringLiteral("movies page %1, offset %2").arg(QLatin1String(order)).arg(offset),
                 [&, order, offset] {
                     return wait(cache.getVodItemsPaginated({}, page, offset, QLatin1String(order))).size();
                 }});
        }
    }
    cases.append({QStringLiteral("movies page of category %1, name ASC, offset 0").arg(vodCategory), [&] {
                      return wait(cache.getVodItemsPaginated(QStringList{vodCategory}, page, 0,
                                                             QStringLiteral("name ASC")))
                          .size();
                  }});
    for (const char *order : {"last_modified DESC", "name ASC", "rating DESC"}) {
        for (const int offset : {0, deepOffset(seriesCount)}) {
            cases.append(
                {QStringLiteral("series page %1, offset %2").arg(QLatin1String(order)).arg(offset),
                 [&, order, offset] {
                     return wait(cache.getSeriesItemsPaginated({}, page, offset, QLatin1String(order)))
                         .size();
                 }});
        }
    }
    for (const int offset : {0, deepOffset(channelCount)}) {
        cases.append({QStringLiteral("channels page, offset %1").arg(offset),
                      [&, offset] { return wait(cache.getLiveChannelsPaginated({}, page, offset)).size(); }});
    }
    cases.append({QStringLiteral("channels page of category %1, offset 0").arg(liveCategory),
                  [&] { return wait(cache.getLiveChannelsPaginated(liveCategory, page, 0)).size(); }});
    // For the count cases the closure returns the count itself, and that is the number printed
    // after the arrow.
    cases.append({QStringLiteral("count movies"), [&] { return qsizetype(wait(cache.getVodItemCount())); }});
    cases.append({QStringLiteral("count movies of category %1").arg(vodCategory),
                  [&] { return qsizetype(wait(cache.getVodItemCount(QStringList{vodCategory}))); }});
    cases.append(
        {QStringLiteral("count series"), [&] { return qsizetype(wait(cache.getSeriesItemCount())); }});
    cases.append({QStringLiteral("count series of category %1").arg(seriesCategory),
                  [&] { return qsizetype(wait(cache.getSeriesItemCount(QStringList{seriesCategory}))); }});
    cases.append(
        {QStringLiteral("count channels"), [&] { return qsizetype(wait(cache.getLiveChannelCount())); }});

    // Searches go through the repository's normalisation, as the search screen's do.
    const auto searches = [&](const char *what, const QStringList &sample,
                              std::function<qsizetype(const QString &)> search) {
        const QString frequent = wordsByFrequency(sample, false).value(0);
        // A sample without Arabic words falls back to a fixed one, so the Arabic case is still
        // run.
        const QString arabic = wordsByFrequency(sample, true).value(0, QStringLiteral("الليل"));
        const QList<QPair<QString, QString>> queries = {{QStringLiteral("frequent"), frequent.toLower()},
                                                        {QStringLiteral("rare"), rareName(sample)},
                                                        {QStringLiteral("absent"), QStringLiteral("qzxjv")},
                                                        {QStringLiteral("Arabic"), arabic}};
        for (const auto &[kind, query] : queries) {
            const QString normalized = IptvRepositoryImpl::normalizeQuery(query);
            // search and the normalised text are copied into the closure, as both are gone when
            // this helper returns. Normalising happens here once, outside the timed part.
            cases.append({QStringLiteral("search %1, %2 \"%3\"").arg(QLatin1String(what), kind, normalized),
                          [search, normalized] { return search(normalized); }});
        }
    };
    searches("movies", movieSample,
             [&](const QString &q) { return wait(cache.searchVodItems(q, page, 0)).size(); });
    searches("series", seriesSample,
             [&](const QString &q) { return wait(cache.searchSeriesItems(q, page, 0)).size(); });
    searches("channels", channelSample,
             [&](const QString &q) { return wait(cache.searchLiveChannels(q, page, 0)).size(); });

    // All runs of a case follow each other directly. A slow first run therefore hardly moves the
    // median but shows up in the maximum.
    for (const Case &c : cases) {
        std::vector<double> times;
        qsizetype got = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Keeps the answer of the last run only, for the printed line.
            got = c.run();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("%8.2f ms  %-62s -> %-6lld (max %.2f ms)\n", median(times), qPrintable(c.label),
                    qlonglong(got), *std::max_element(times.begin(), times.end()));
        // Shows each result as soon as it is known, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    searchAsTyped(file, rareName(movieSample), runs);
    return 0;
}
