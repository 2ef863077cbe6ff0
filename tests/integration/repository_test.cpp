/*
 * Runs the repository against a demo provider and checks which source answers, the cache or the
 * server, and what is left after a failure. Most tests fill the cache, change one thing (stop the
 * provider, plant a fault, swap the cache file, sign in elsewhere) and then compare the tables
 * with the flags kept in the preferences. The flags and the tables live in different files, so
 * much of the work is proving that a flag is not believed when its table is missing or belongs to
 * another account. The repository settles this when it is first asked for something, so the order
 * of calls in those tests matters.
 */
#include "demo_provider.h"
#include "repository_fixture.h"

#include "core/errors/errors.h"
#include "data/local/watch_history_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

using Fixture = RepositoryFixture;

// Reduces records of any type with a name to their names, keeping the order, so that pages can be
// compared and a mismatch is readable.
template <typename T> QStringList names(const QList<T> &records) {
    QStringList out;
    for (const auto &r : records)
        out << r.name;
    return out;
}

} // namespace

// There are no members: each test makes the provider and fixture it needs, so a fault or a stopped
// provider cannot reach the next test.
class RepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Asks for the same lists twice with the provider gone in between. Equal results the second
    // time can only come from what the first calls stored.
    void listsAreFetchedOnceThenServedFromCache() {
        auto provider = std::make_unique<DemoProvider>();
        QVERIFY2(provider->isRunning(), qPrintable(provider->errorString()));
        Fixture f(provider->url());
        const auto categories = wait(f.repo.getLiveCategories());
        QVERIFY(!categories.isEmpty());
        const QString categoryId = categories.at(1).categoryId;
        const auto first = wait(f.repo.getLiveStreams(categoryId));
        QVERIFY(!first.isEmpty());

        provider.reset(); // from here on only the cache can answer
        QCOMPARE(wait(f.repo.getLiveStreams(categoryId)), first);
        QCOMPARE(wait(f.repo.getLiveCategories()), categories);
    }

    void pagingCountingAndSearchRunOnTheCache() {
        auto provider = std::make_unique<DemoProvider>();
        QVERIFY2(provider->isRunning(), qPrintable(provider->errorString()));
        Fixture f(provider->url());
        // Fetches the whole movie list and sets the flag that the second call, made without a
        // provider, relies on.
        wait(f.repo.ensureVodStreamsCached());
        QVERIFY(f.prefs.appSettings().allVodCached());
        const auto all = wait(f.repo.getVodStreams());
        provider.reset();
        wait(f.repo.ensureVodStreamsCached()); // already cached: asks nobody

        QStringList sorted = names(all);
        // The database orders names by their UTF-8 bytes. Comparing QStrings directly goes by
        // UTF-16 units, which can differ for characters outside the basic plane.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        // The arguments are limit, then offset: 50 movies after skipping 100, which is mid(100,
        // 50) of the sorted names.
        QCOMPARE(names(wait(f.repo.getVodStreamsPaginated(50, 100, QStringLiteral("name ASC")))),
                 sorted.mid(100, 50));
        QCOMPARE(wait(f.repo.getVodStreamCount()), int(all.size()));

        // The category of the first movie is sure to have at least one member, so the filtered
        // count is never trivially zero.
        const QString category = *all.first().categoryId;
        const int inCategory = int(std::count_if(
            all.begin(), all.end(), [&](const VodItemModel &m) { return m.categoryId == category; }));
        QCOMPARE(wait(f.repo.getVodStreamCount(QStringList{category})), inCategory);

        // Surrounding and repeated blanks fold away before searching.
        const QString word = all.first().name.section(QLatin1Char(' '), 0, 1);
        // For a name starting "Red River" the query becomes "  Red   River ", which finds the
        // movie only if the blanks are folded first. The high limit keeps it from being cut off
        // the results.
        const auto hits = wait(f.repo.searchVodStreams(
            QStringLiteral("  ") + word.section(' ', 0, 0) + "   " + word.section(' ', 1, 1) + " ", 1000));
        QVERIFY(names(hits).contains(all.first().name));
    }

    void withoutDatabaseEverythingComesFromTheServer() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        // The second argument leaves the fixture without a cache database, so counting, paging and
        // searching have to work on the downloaded list.
        Fixture f(provider.url(), false);
        QVERIFY(!f.cache.hasDatabase());
        const auto all = wait(f.repo.getLiveStreams());
        QCOMPARE(wait(f.repo.getLiveChannelCount()), int(all.size()));
        // Limit 10 and offset 5 here, but mid() takes the position first, hence the swapped
        // numbers.
        QCOMPARE(wait(f.repo.getLiveStreamsPaginated(10, 5)), all.mid(5, 10));
        // Four characters from inside the name, in lower case: the search has to match in the
        // middle of a name and ignore case.
        const QString needle = all.at(3).name.mid(2, 4).toLower();
        const auto hits = wait(f.repo.searchLiveChannels(needle, 500));
        QVERIFY(!hits.isEmpty());
        for (const auto &c : hits)
            QVERIFY(c.name.toLower().contains(needle));
    }

    // Three refreshes on one fixture: the channels fail, then the movies fail, then all goes well.
    // Each stage builds on what the one before left in the cache.
    void refreshStopsAtTheFirstFailure() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Fixture f(provider.url());
        QVERIFY(provider.addFault(QStringLiteral("scope=get_live_streams&kind=status&status=500")));
        QVERIFY_THROWS_EXCEPTION(HttpError, wait(f.repo.refreshAllData()));
        // Categories are saved before the channels are fetched, so they are there although the
        // refresh failed.
        QVERIFY(!wait(f.cache.getCategories(QStringLiteral("series"))).isEmpty());
        QCOMPARE(wait(f.cache.getLiveChannelCount()), 0);
        QCOMPARE(wait(f.cache.getVodItemCount()), 0);
        // The update time stands for a complete refresh, so a partial one must leave it at 0.
        QCOMPARE(f.prefs.appSettings().lastDataUpdateMs(), qint64(0));
        QVERIFY(!f.prefs.appSettings().allLiveCached());

        // A list that fails after the one before it was saved: that one stays saved and flagged.
        QVERIFY(provider.resetFaults());
        // The fault moves to the movies, so the channels can now be saved before the refresh
        // stops.
        QVERIFY(provider.addFault(QStringLiteral("scope=get_vod_streams&kind=status&status=500")));
        QList<RefreshProgress> steps;
        const auto hear = [&](const RefreshProgress &p) { steps << p; };
        QVERIFY_THROWS_EXCEPTION(HttpError, wait(f.repo.refreshAllData(hear)));
        // The movies fail to download while the channels are saved: the refresh never got past "live".
        QCOMPARE(steps.size(), 2);
        // The two reports are "categories" and "live"; "movies" is never announced.
        QCOMPARE(steps.last().list, QString("live"));
        QVERIFY(wait(f.cache.getLiveChannelCount()) > 0);
        QVERIFY(f.prefs.appSettings().allLiveCached());
        QCOMPARE(wait(f.cache.getVodItemCount()), 0);
        QVERIFY(!f.prefs.appSettings().allVodCached());
        // The channels are now flagged, yet the update time still waits for a refresh that reaches
        // its end.
        QCOMPARE(f.prefs.appSettings().lastDataUpdateMs(), qint64(0));

        QVERIFY(provider.resetFaults());
        steps.clear();
        wait(f.repo.refreshAllData(hear));
        QStringList lists;
        // "done" counts the finished lists, so it equals the index: 0 with "categories" up to 3
        // with "series". The fifth report has 4 of 4 and no list name, which marks the end.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            QCOMPARE(steps[i].done, int(i));
            QCOMPARE(steps[i].total, 4);
            lists << steps[i].list;
        }
        QCOMPARE(lists, QStringList({"categories", "live", "movies", "series", ""}));
        QVERIFY(wait(f.cache.getLiveChannelCount()) > 0);
        QVERIFY(wait(f.cache.getVodItemCount()) > 0);
        QVERIFY(wait(f.cache.getSeriesItemCount()) > 0);
        QVERIFY(f.prefs.appSettings().lastDataUpdateMs() > 0);
        QVERIFY(f.prefs.appSettings().allLiveCached() && f.prefs.appSettings().allVodCached() &&
                f.prefs.appSettings().allSeriesCached());
    }

    void refreshKeepsATableWhoseListArrivesBroken_data() {
        // "fault" is joined to the scope of the movie list, and "size" holds extra arguments for
        // the provider, empty for its usual catalogue.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("size");
        // Cut short (status 200, whole length announced) and so undecodable.
        QTest::newRow("cut short") << QStringLiteral("kind=truncate") << QStringList();
        // What panels answer for a refused account: an object, no list at all.
        QTest::newRow("refused account") << QStringLiteral("kind=refused") << QStringList();
        // Well formed to the end, with a bad last record: the pieces before it go into the table
        // while it is still decoding.
        QTest::newRow("bad last record of many pieces")
            << QStringLiteral("kind=bad_record")
            << QStringList{QStringLiteral("--size"), QStringLiteral("large")};
    }

    // A good refresh sets the baseline, then the movie list alone arrives broken. The old table,
    // its flag and the update time must all be as before.
    void refreshKeepsATableWhoseListArrivesBroken() {
        QFETCH(QString, fault);
        QFETCH(QStringList, size);
        DemoProvider provider(size);
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Fixture f(provider.url());
        wait(f.repo.refreshAllData());
        const int movies = wait(f.cache.getVodItemCount());
        // The first page is kept as well as the count, since a table replaced by other movies
        // could have the same number of rows.
        const QList<VodItemModel> firstPage =
            wait(f.cache.getVodItemsPaginated({}, 50, 0, QStringLiteral("name ASC")));
        QVERIFY(movies > 0 && f.prefs.appSettings().allVodCached());
        const qint64 updated = f.prefs.appSettings().lastDataUpdateMs();

        QVERIFY(provider.addFault(QStringLiteral("scope=get_vod_streams&") + fault));
        // The macro also accepts types derived from AppError, so the rows may fail in different
        // ways.
        QVERIFY_THROWS_EXCEPTION(AppError, wait(f.repo.refreshAllData()));
        // For the bad last record this shows that the pieces already written were undone.
        QCOMPARE(wait(f.cache.getVodItemCount()), movies);
        QCOMPARE(wait(f.cache.getVodItemsPaginated({}, 50, 0, QStringLiteral("name ASC"))), firstPage);
        QVERIFY(f.prefs.appSettings().allVodCached());
        QCOMPARE(f.prefs.appSettings().lastDataUpdateMs(), updated);
    }

    // The cache file deleted or replaced after a good refresh, and the process killed right after
    // the new file was made: the flags in the preferences still say every list is cached, and the
    // next start must not believe them.
    void flagsOfAnotherFileAreNotTrusted() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        // Declared outside the block, because the path is needed after the fixture is gone.
        QString cacheFile;
        {
            // The block ends the fixture, and with it the open cache, before the files are
            // deleted.
            Fixture f(provider.url());
            wait(f.repo.refreshAllData());
            QVERIFY(f.prefs.appSettings().allVodCached());
            // The temporary folder has to outlive the fixture, since the preferences in it are the
            // point of the test. The last line of the test removes it by hand.
            f.dir.setAutoRemove(false);
            cacheFile = f.dir.filePath(QStringLiteral("iptv_cache.db"));
        }
        const QString folder = QFileInfo(cacheFile).absolutePath();
        // The pattern also takes the side files of the database, such as "-wal", so that nothing
        // of the old content can be recovered into the new file.
        for (const QString &name : QDir(folder).entryList({QStringLiteral("iptv_cache.db*")}))
            QVERIFY(QFile::remove(QDir(folder).filePath(name)));
        {
            IptvCacheDb made(cacheFile); // made, then the process ends before any read
            wait(made.init());
        }
        PreferencesHelper prefs(QDir(folder).filePath(QStringLiteral("prefs.ini")));
        wait(prefs.init());
        // Opening the preferences has not cleared the flag, so the stale claim is really in place
        // when the repository is made.
        QVERIFY(prefs.appSettings().allVodCached());
        IptvCacheDb cache(cacheFile);
        wait(cache.init());
        XtreamApiService api;
        IptvRepositoryImpl repo(api, prefs.accounts(), prefs.appSettings(), cache);
        // If the stale flag were believed, this would fetch nothing and the count below would be
        // 0.
        wait(repo.ensureVodStreamsCached());
        QVERIFY(wait(repo.getVodStreamCount()) > 0);
        QVERIFY(prefs.appSettings().allVodCached());
        QDir(folder).removeRecursively();
    }

    void emptyListReplacesATableOnlyForAnActiveAccount_data() {
        QTest::addColumn<bool>("active");
        QTest::newRow("active: emptied, and said") << true;
        QTest::newRow("refused: kept, with the reason") << false;
    }
    // [] for a whole list after a good refresh: an account the provider still serves has really
    // lost its movies; one it refuses gets [] for every list, and its catalogue must stay.
    void emptyListReplacesATableOnlyForAnActiveAccount() {
        // Both rows get the same empty movie list. Only the answer to a sign-in differs, and that
        // must decide between emptying the table and keeping it.
        QFETCH(bool, active);
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Fixture f(provider.url());
        wait(f.repo.refreshAllData());
        const int movies = wait(f.cache.getVodItemCount());
        QVERIFY(movies > 0);

        QVERIFY(provider.addFault(QStringLiteral("scope=get_vod_streams&kind=empty_list")));
        // The list alone cannot tell the two cases apart, so the refused account is refused at
        // sign-in as well.
        if (!active)
            QVERIFY(provider.addFault(QStringLiteral("scope=sign_in&kind=refused")));
        // Overwritten by each report, so after the refresh it holds the final one, which names the
        // lists that came empty.
        RefreshProgress last;
        const std::function<void(const RefreshProgress &)> hear = [&](const RefreshProgress &p) { last = p; };
        if (active) {
            wait(f.repo.refreshAllData(hear));
            QCOMPARE(last.emptyLists, QStringList{QStringLiteral("movies")});
            QCOMPARE(wait(f.cache.getVodItemCount()), 0);
        } else {
            // A plain try block rather than the throwing macro, because the message is checked
            // too. It has to carry the reason for the refusal.
            try {
                wait(f.repo.refreshAllData(hear));
                QFAIL("the refresh of a refused account succeeded");
            } catch (const AccountRefusedError &e) {
                QCOMPARE(e.message(), QStringLiteral("Invalid username or password"));
            }
            QCOMPARE(wait(f.cache.getVodItemCount()), movies);
        }
        // True in both cases: an emptied table is as much cached as a kept one.
        QVERIFY(f.prefs.appSettings().allVodCached());
    }

    void theCacheBelongsToOneAccount() {
        DemoProvider first;
        // Another seed gives another catalogue, so names from the two providers can be told apart.
        DemoProvider other({QStringLiteral("--seed"), QStringLiteral("77")});
        QVERIFY2(first.isRunning() && other.isRunning(),
                 qPrintable(first.errorString() + other.errorString()));
        Fixture f(first.url());
        wait(f.repo.refreshAllData());
        const QStringList firstNames = names(wait(f.repo.getLiveStreamsPaginated(20, 0)));
        QVERIFY(!firstNames.isEmpty() && f.prefs.appSettings().allLiveCached() &&
                f.prefs.appSettings().lastDataUpdateMs() > 0);

        // Another provider, same user name: nothing of the first catalogue may show.
        wait(f.prefs.accounts().saveCredentials(
            {other.url(), QStringLiteral("demo"), QStringLiteral("demo")}));
        // This call goes first on purpose: asking the repository is what makes it notice the new
        // account and clear the tables and flags. The checks after it look at the cache and
        // preferences directly.
        QCOMPARE(wait(f.repo.getLiveChannelCount()), 0);
        QVERIFY(wait(f.cache.getCategories(QStringLiteral("vod"))).isEmpty());
        QVERIFY(!f.prefs.appSettings().allLiveCached() && !f.prefs.appSettings().allVodCached() &&
                !f.prefs.appSettings().allSeriesCached());
        QCOMPARE(f.prefs.appSettings().lastDataUpdateMs(), qint64(0));
        // Fills the emptied table from the new provider, so the names below are its own and not
        // leftovers.
        wait(f.repo.ensureLiveChannelsCached());
        const QStringList otherNames = names(wait(f.repo.getLiveStreamsPaginated(20, 0)));
        QVERIFY(!otherNames.isEmpty());
        QVERIFY(otherNames != firstNames);

        // The same account again keeps what is cached.
        QVERIFY(f.prefs.appSettings().allLiveCached());
        // The account has not changed since the last call, so asking again must not clear
        // anything.
        QCOMPARE(names(wait(f.repo.getLiveStreamsPaginated(20, 0))), otherNames);
    }

    void aNewCacheFileIsNotTakenForCached() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Fixture f(provider.url());
        wait(f.repo.refreshAllData());
        QVERIFY(f.prefs.appSettings().allVodCached() && f.prefs.appSettings().lastDataUpdateMs() > 0);

        // The same preferences with a cache file made anew (deleted, or replaced after a failed open).
        IptvCacheDb fresh(f.dir.filePath(QStringLiteral("new_cache.db")));
        wait(fresh.init());
        // Shares the account and settings with the first repository but has an empty cache, so the
        // flags it finds describe another file.
        IptvRepositoryImpl repo(f.api, f.prefs.accounts(), f.prefs.appSettings(), fresh);
        // The first question finds the table empty and drops the flags and the update time, which
        // the next two checks read.
        QCOMPARE(wait(repo.getVodStreamCount()), 0);
        QVERIFY(!f.prefs.appSettings().allVodCached());
        QCOMPARE(f.prefs.appSettings().lastDataUpdateMs(), qint64(0));
        wait(repo.ensureVodStreamsCached());
        // The refetched table has to be as large as the one the first refresh filled.
        QCOMPARE(wait(repo.getVodStreamCount()), wait(f.repo.getVodStreamCount()));
    }

    void streamAddressesUseTheCurrentAccount() {
        // With no account the server, user name and password are all empty, which leaves the three
        // slashes before "7.mp4". The call still returns an address and does not fail.
        Fixture none({});
        QCOMPARE(none.repo.getMovieStreamUrl(7, QStringLiteral("mp4")), QStringLiteral("/movie///7.mp4"));
        Fixture f(QStringLiteral("http://h:1"));
        // Channels take no extension from the caller and get "m3u8", whereas movies and episodes
        // use the one passed in.
        QCOMPARE(f.repo.getLiveStreamUrl(42), QStringLiteral("http://h:1/live/demo/demo/42.m3u8"));
        QCOMPARE(f.repo.getSeriesStreamUrl(5, QStringLiteral("mkv")),
                 QStringLiteral("http://h:1/series/demo/demo/5.mkv"));
        // The order in the path differs from that of the arguments: the length of 90 comes first,
        // then the start, and the channel number becomes the file name.
        QCOMPARE(f.repo.getTimeshiftUrl(42, QStringLiteral("2024-05-01:20-00"), 90),
                 QStringLiteral("http://h:1/timeshift/demo/demo/90/2024-05-01:20-00/42.ts"));
    }

    // A movie in the watch history is kept without the account and plays again for it.
    void historyAddressPlaysForTheCurrentAccount() {
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        Fixture f(provider.url());
        // Taken straight from the provider, so the number and extension belong to a movie it can
        // really serve.
        const QJsonObject movie = provider.fetchArray(QStringLiteral("get_vod_streams")).first().toObject();
        const QString address =
            f.repo.getMovieStreamUrl(movie.value(QStringLiteral("stream_id")).toInteger(),
                                     movie.value(QStringLiteral("container_extension")).toString());
        WatchHistoryStore history(f.prefs);
        WatchHistoryItem entry;
        entry.id = QString::number(movie.value(QStringLiteral("stream_id")).toInteger());
        entry.streamUrl = address;
        history.addItem(entry);

        // User name and password are both "demo", so one search shows that neither was written to
        // the history.
        const QString stored = history.getHistory().first().streamUrl.value_or(QString());
        QVERIFY2(!stored.isEmpty() && !stored.contains(QStringLiteral("demo")), qPrintable(stored));
        // Puts the current account back into the stored address, which has to give exactly the one
        // the movie was first played from.
        const QString playable = f.repo.playableStreamUrl(stored);
        QCOMPARE(playable, address);
        QNetworkAccessManager nam;
        QNetworkRequest request{QUrl(playable)};
        // Asks for the first 16 bytes only. The answer 206, partial content, shows that the
        // address is accepted without downloading the movie.
        request.setRawHeader("Range", "bytes=0-15");
        // Declared after the manager and so destroyed before it, which keeps the reply from being
        // deleted twice.
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        // The signal arrives through the event loop, which first runs in wait(), so a spy made
        // here cannot miss it.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    }

    void queryNormalisation() {
        // Blanks at the ends go, and each run between words becomes one space. Tabs and line
        // breaks count as blanks, so "\ta\n\nb" gives "a b".
        QCOMPARE(IptvRepositoryImpl::normalizeQuery(QStringLiteral("  two   words ")),
                 QStringLiteral("two words"));
        QCOMPARE(IptvRepositoryImpl::normalizeQuery(QStringLiteral("\ta\n\nb")), QStringLiteral("a b"));
    }
};

// Runs on a core application without a window system, so the tests also work where there is no
// display.
QTEST_GUILESS_MAIN(RepositoryTest)
#include "repository_test.moc"
