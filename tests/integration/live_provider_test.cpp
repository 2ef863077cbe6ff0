/*
 * Drives LiveProvider over a repository and checks the categories, pages, searches, selection and
 * guide lines it gives to the screen. Most tests talk to one shared demo provider, whose faults
 * are cleared before each test; a small local HTTP server answers where the exact guide matters.
 * Injected faults make requests fail or come late, which shows what state a failure leaves and
 * which of two overlapping requests wins. Calls that return a task are awaited with wait(); the
 * others are followed through signals or by polling. Expected clock times hold only when the
 * process runs in New York time.
 */
#include "core/errors/errors.h"
#include "presentation/live/live_provider.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// An upper limit only: the waits end as soon as the signal or condition comes.
constexpr int kWaitMs = 60000;

// Member order matters: live needs repo and prefs from the base, and tester needs the model owned
// through live. Destruction runs the other way, so the tester goes before the model it watches.
struct Fixture : RepositoryFixture {
    LiveProvider live{repo, &prefs.appSettings()};
    // Checks the model after every change it signals and fails the running test on an
    // inconsistency, even in tests that never look at rows.
    QAbstractItemModelTester tester{live.channels(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    explicit Fixture(const QString &server, bool withDatabase = true)
        : RepositoryFixture(server, withDatabase) {}

    QList<qint64> ids() const {
        QList<qint64> out;
        for (const LiveChannelModel &c : live.channelList())
            out << c.streamId;
        return out;
    }
};

// Collects the debug lines written while it lives.
class LogCapture {
public:
    // Messages of every type are taken, not just debug ones, and they are not passed on to the
    // previous handler. A test that expects one line therefore also fails on an unrelated warning.
    LogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Static because a Qt message handler is a plain function and its lambda can capture nothing.
    // Two captures alive at once would share this list, and the second would clear it.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Answers every request with one of the JSON files of tests/data/live, the one named last.
class GuideServer : public QObject {
public:
    QString file;
    QByteArray body; // answered instead of the file when set
    // Counts the answers sent, so a test can tell a new request from a guide that was merely kept.
    int served = 0;

    GuideServer() {
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket) {
        // The socket is a child of the server and would otherwise stay until the server goes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may come in pieces, so they are gathered until the blank line that ends
            // the headers; a GET has nothing after it. All connections share this buffer, so
            // requests must come one after the other.
            m_received += socket->readAll();
            if (!m_received.contains("\r\n\r\n"))
                return;
            m_received.clear();
            QFile f(QStringLiteral(VELOMAR_TEST_DATA_DIR "/live/") + file);
            if (body.isEmpty())
                f.open(QIODevice::ReadOnly);
            // File and body are looked up for each request, so a test can change either between
            // two answers of the same server. An empty body means the file.
            const QByteArray answer = body.isEmpty() ? f.readAll() : body;
            ++served;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
            // Closes only after the written bytes have been sent, so the answer is not cut short.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_received;
};

// JSON written with single quotes, for readable fixtures.
QByteArray q(QByteArray json) {
    // Replaces every single quote, so a fixture's text cannot contain an apostrophe.
    return json.replace('\'', '"');
}

// Fetches an address and blocks in an event loop of its own, in which tasks already under way go
// on. A failed request gives what was read, usually nothing, so a caller that polls for a certain
// text just tries again.
QByteArray controlGet(const QString &url) {
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(url))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Waiting for a reply that has already finished would never end, as its signal is past.
    if (!reply->isFinished())
        loop.exec();
    return reply->readAll();
}

} // namespace

class LiveProviderTest : public ProviderTest {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(startProvider(), QString()); }

    // Also runs before each data row. Faults with unused "times" would otherwise fail requests of
    // the next test.
    void init() { QVERIFY(m_provider->resetFaults()); }

    // Only a load that succeeds counts as done: after a failure the next call asks again, after a
    // success further calls return without a signal.
    void categoriesLoadOnceWithTheFirstPage() {
        Fixture f(m_provider->url());
        QSignalSpy changed(&f.live, &LiveProvider::changed);
        // With times=1 only the first request fails, so the second load below meets a working
        // server.
        QVERIFY(
            m_provider->addFault(QStringLiteral("scope=get_live_categories&kind=status&status=500&times=1")));
        {
            LogCapture log;
            wait(f.live.loadCategoriesAsync());
            QVERIFY(!f.live.categoriesLoaded());
            QVERIFY(!f.live.isLoading());
            QVERIFY(f.live.categories().isEmpty());
            QCOMPARE(log.lines().size(), 1);
            QVERIFY2(log.lines().first().startsWith(QStringLiteral("LiveProvider loadCategories error: ")),
                     qPrintable(log.lines().first()));
            // The error text must not carry the account's password parameter into the log.
            QVERIFY(!log.lines().first().contains(QStringLiteral("password=demo")));
        }
        QCOMPARE(changed.size(), 2); // loading, done

        wait(f.live.loadCategoriesAsync()); // failed before, so it tries again
        QVERIFY(f.live.categoriesLoaded());
        QCOMPARE(f.live.categories().size(), 12);
        // The same call also brings the first page of all channels, with no category selected.
        QCOMPARE(f.live.channels()->rowCount(), LiveProvider::kPageSize);
        QVERIFY(f.live.hasMoreChannels());
        QCOMPARE(f.live.currentPage(), 0);
        QVERIFY(!f.live.isLoading());
        QVERIFY(!f.live.hasSelectedCategory());
        QVERIFY(f.prefs.appSettings().allLiveCached());

        changed.clear();
        wait(f.live.loadCategoriesAsync());
        QCOMPARE(changed.size(), 0);

        // What QML lists: the same categories, by role.
        auto *model = qobject_cast<QAbstractItemModel *>(f.live.property("categories").value<QObject *>());
        QVERIFY(model);
        QCOMPARE(model->property("count").toInt(), 12);
        // Roles are looked up by name because QML binds to the names; a renamed role would break
        // the list there without a compile error.
        const QHash<int, QByteArray> roles = model->roleNames();
        const QModelIndex first = model->index(0, 0);
        QCOMPARE(first.data(roles.key("categoryId")).toString(), f.live.categories().first().categoryId);
        QCOMPARE(first.data(roles.key("categoryName")).toString(), f.live.categories().first().categoryName);
    }

    // 150 channels: three full pages, then an empty one that ends the list without a row.
    void pagesOfAllChannelsUntilAnEmptyPage() {
        Fixture f(m_provider->url());
        wait(f.live.selectAllChannelsAsync());
        wait(f.live.loadNextChannelPageAsync());
        wait(f.live.loadNextChannelPageAsync());
        QCOMPARE(f.live.channels()->rowCount(), 150);
        QCOMPARE(f.live.currentPage(), 2);
        // A full page cannot tell whether another follows. 150 is exactly three pages of 50, so
        // only the fourth request shows that the list has ended.
        QVERIFY(f.live.hasMoreChannels());

        QSignalSpy inserted(f.live.channels(), &QAbstractItemModel::rowsInserted);
        wait(f.live.loadNextChannelPageAsync());
        QVERIFY(!f.live.hasMoreChannels());
        // The empty page counts as well: the number goes from 2 to 3 although no row was added.
        QCOMPARE(f.live.currentPage(), 3);
        QCOMPARE(inserted.size(), 0);
        // A set drops duplicates, so 150 different ids mean that no channel came on two pages.
        const QList<qint64> ids = f.ids();
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), 150);

        QSignalSpy changed(&f.live, &LiveProvider::changed);
        wait(f.live.loadNextChannelPageAsync()); // no page left
        QCOMPARE(changed.size(), 0);
    }

    void aCategoryIsWholeAndNotPaged() {
        Fixture f(m_provider->url());
        wait(f.live.loadCategoriesAsync());
        const QString category = f.live.categories().at(2).categoryId;
        // Unlike the list of all channels, a category comes in one piece, so nothing is left to
        // page and loadNextChannelPageAsync() returns without a signal.
        wait(f.live.selectCategoryAsync(category));
        QCOMPARE(f.live.property("selectedCategoryId").toString(), category);
        QVERIFY(f.live.hasSelectedCategory());
        const QList<LiveChannelModel> whole = wait(f.repo.getLiveStreams(category));
        QVERIFY(!whole.isEmpty());
        QCOMPARE(f.live.channelList(), whole);
        QVERIFY(!f.live.hasMoreChannels());

        QSignalSpy changed(&f.live, &LiveProvider::changed);
        wait(f.live.loadNextChannelPageAsync());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(f.live.channelList(), whole);

        // Searching and clearing the search comes back to the whole category.
        wait(f.live.filterChannelsAsync(whole.first().name));
        QVERIFY(f.live.isSearchingChannels());
        wait(f.live.filterChannelsAsync(QString()));
        QVERIFY(!f.live.isSearchingChannels());
        // Clearing a search goes back to what was shown before it: here the category, and in
        // searchPagesAndClears() the first page of all channels.
        QCOMPARE(f.live.channelList(), whole);
        QVERIFY(!f.live.hasMoreChannels());
    }

    // Without a database every page comes from the server, so a server fault fails a page.
    void aFailedPageIsAskedForAgain() {
        Fixture f(m_provider->url(), false);
        wait(f.live.selectAllChannelsAsync());
        QCOMPARE(f.live.channels()->rowCount(), 50);
        QVERIFY(
            m_provider->addFault(QStringLiteral("scope=get_live_streams&kind=status&status=500&times=1")));
        {
            LogCapture log;
            wait(f.live.loadNextChannelPageAsync());
            QCOMPARE(log.lines().size(), 1);
            QVERIFY2(
                log.lines().first().startsWith(QStringLiteral("LiveProvider loadNextChannelPage error: ")),
                qPrintable(log.lines().first()));
            QVERIFY(!log.lines().first().contains(QStringLiteral("password=demo")));
        }
        // The page number moves only when a page has arrived. Had it gone to 1 on the failure, the
        // next call would ask for page 2 and rows 50 to 99 would be missing for good.
        QCOMPARE(f.live.currentPage(), 0);
        QCOMPARE(f.live.channels()->rowCount(), 50);
        QVERIFY(f.live.hasMoreChannels());
        QVERIFY(!f.live.isLoadingMore());

        wait(f.live.loadNextChannelPageAsync());
        QCOMPARE(f.live.currentPage(), 1);
        QCOMPARE(f.live.channels()->rowCount(), 100);
    }

    void searchPagesAndClears() {
        Fixture f(m_provider->url());
        wait(f.live.selectAllChannelsAsync());
        const QList<LiveChannelModel> firstPage = f.live.channelList();

        // Only blanks is still a search here; the repository folds it to "" and so matches all.
        QSignalSpy changed(&f.live, &LiveProvider::changed);
        wait(f.live.filterChannelsAsync(QStringLiteral("   ")));
        // A search signals once, with its result; loading the categories signals at its start and
        // its end.
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.live.isSearchingChannels());
        QCOMPARE(f.live.channelQuery(), QStringLiteral("   "));
        QCOMPARE(f.live.channels()->rowCount(), 50);
        QVERIFY(f.live.hasMoreChannels());
        // Further pages continue the search, not the full list, and count from the search's own
        // page 0.
        wait(f.live.loadNextChannelPageAsync());
        QCOMPARE(f.live.channels()->rowCount(), 100);
        QCOMPARE(f.live.currentPage(), 1);

        // Four characters from inside a name, in lower case, so that the search has to match
        // anywhere in the name and whatever the case.
        const QString needle = firstPage.at(3).name.mid(1, 4).toLower();
        wait(f.live.filterChannelsAsync(needle));
        // The search before had reached page 1; a new one starts over.
        QCOMPARE(f.live.currentPage(), 0);
        QVERIFY(f.live.channels()->rowCount() > 0);
        for (const LiveChannelModel &c : f.live.channelList())
            QVERIFY2(c.name.toLower().contains(needle), qPrintable(c.name));

        wait(f.live.filterChannelsAsync(QString()));
        QVERIFY(!f.live.isSearchingChannels());
        QCOMPARE(f.live.channelList(), firstPage);
        QCOMPARE(f.live.currentPage(), 0);
    }

    // There are two ways in: filterChannelsAsync() lets the exception through to whoever awaits
    // it, while filterChannels() returns nothing to await and so has to catch and log it.
    void aFailedSearchReachesTheCaller() {
        Fixture f(m_provider->url(), false);
        wait(f.live.selectAllChannelsAsync());
        QVERIFY(
            m_provider->addFault(QStringLiteral("scope=get_live_streams&kind=status&status=500&times=1")));
        QVERIFY_THROWS_EXCEPTION(HttpError, wait(f.live.filterChannelsAsync(QStringLiteral("news"))));
        QCOMPARE(f.live.channels()->rowCount(), 50); // the list the failed step left

        // The screen's entry point logs it instead.
        QVERIFY(
            m_provider->addFault(QStringLiteral("scope=get_live_streams&kind=status&status=500&times=1")));
        LogCapture log;
        // Nothing can be awaited here, so the test polls the log. The capture is set up first, or
        // the line could be missed.
        f.live.filterChannels(QStringLiteral("news"));
        QTRY_COMPARE_WITH_TIMEOUT(log.lines().size(), 1, kWaitMs);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("LiveProvider filterChannels error: ")));
    }

    // A search that fails while the list it replaces is still loading ends that load too.
    void aFailedSearchEndsAPendingLoad() {
        Fixture f(m_provider->url(), false);
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_live_streams&kind=delay&ms=2000&times=1")));
        // The task starts at the call and runs to its first suspension, so isLoading() is already
        // true on the next line. It is kept in a variable to be awaited later.
        QCoro::Task<> slow = f.live.selectAllChannelsAsync();
        QVERIFY(f.live.isLoading());
        // A fault leaves the list once a request has used it. If the status fault were added
        // earlier, the slow request could take it instead of the search.
        QTRY_COMPARE_WITH_TIMEOUT(controlGet(m_provider->url() + QStringLiteral("/control/faults")),
                                  QByteArray("[]"), kWaitMs);
        QVERIFY(
            m_provider->addFault(QStringLiteral("scope=get_live_streams&kind=status&status=500&times=1")));
        QVERIFY_THROWS_EXCEPTION(HttpError, wait(f.live.filterChannelsAsync(QStringLiteral("news"))));
        // The search has taken the place of the slow load, so it must end the loading state
        // itself, even when it fails.
        QVERIFY(!f.live.isLoading());
        // The late answer of the replaced load must not bring the loading state back.
        wait(std::move(slow));
        QVERIFY(!f.live.isLoading());
    }

    // The first search is held back by the server until the second has been answered; its late
    // answer must not replace the newer one.
    void anOlderSearchAnswerIsDropped() {
        Fixture f(m_provider->url(), false);
        wait(f.live.selectAllChannelsAsync());
        const QString older = f.live.channelList().at(0).name.left(4);
        const QString newer = f.live.channelList().at(1).name.left(4);
        // With equal texts the newer list could not be told from the older one, and the test would
        // prove nothing.
        QVERIFY(older != newer);

        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_live_streams&kind=delay&ms=2000&times=1")));
        QCoro::Task<> slow = f.live.filterChannelsAsync(older);
        // The fault is gone from the list once the slow request has reached the server.
        QTRY_COMPARE_WITH_TIMEOUT(controlGet(m_provider->url() + QStringLiteral("/control/faults")),
                                  QByteArray("[]"), kWaitMs);
        wait(f.live.filterChannelsAsync(newer));
        const QList<LiveChannelModel> newerList = f.live.channelList();
        QVERIFY(!newerList.isEmpty());
        for (const LiveChannelModel &c : newerList)
            QVERIFY(c.name.toLower().contains(newer.toLower()));

        // The spies start only now, so any signal they count comes from the late answer.
        QSignalSpy changed(&f.live, &LiveProvider::changed);
        QSignalSpy reset(f.live.channels(), &QAbstractItemModel::modelReset);
        wait(std::move(slow));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(f.live.channelList(), newerList);
        QCOMPARE(f.live.channelQuery(), newer);
    }

    void selectingAChannelGivesAddressesAndGuide_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("xc") << "xc";
        QTest::newRow("xui: end is a Unix time") << "xui";
    }
    void selectingAChannelGivesAddressesAndGuide() {
        QFETCH(QString, mode);
        // The mode is fixed when the provider starts, so each row needs its own instead of the
        // shared one.
        DemoProvider demo({QStringLiteral("--mode"), mode});
        QVERIFY2(demo.isRunning(), qPrintable(demo.errorString()));
        Fixture f(demo.url());
        wait(f.live.selectAllChannelsAsync());
        const QList<LiveChannelModel> list = f.live.channelList();
        int guided = -1, unguided = -1;
        for (int row = 0; row < list.size(); ++row) {
            const bool hasGuide = list.at(row).epgChannelId.value_or(QString()).size() > 0;
            // A missing guide id and an empty one both count as no guide.
            if (hasGuide && guided < 0)
                guided = row;
            if (!hasGuide && unguided < 0)
                unguided = row;
        }
        QVERIFY(guided >= 0 && unguided >= 0);
        const LiveChannelModel channel = list.at(guided);
        const QString id = QString::number(channel.streamId);

        // The lines the server's reply should give: its Unix times in this test's zone (New York,
        // not the server's Dubai), "end" being the Unix time in xui.
        const QJsonObject reply = wait(f.repo.getEpg(id));
        // The expected lines are worked out here from the raw reply, not with guideText(), so an
        // error there cannot hide itself.
        QStringList expected;
        for (const QJsonValue &v : reply.value("epg_listings").toArray()) {
            const QJsonObject l = v.toObject();
            // Goes through QVariant because the Unix time may come as a number or as text.
            const auto local = [&](const char *key) {
                return QDateTime::fromSecsSinceEpoch(l.value(key).toVariant().toLongLong());
            };
            const QDateTime start = local("start_timestamp"),
                            end = local(mode == "xui" ? "end" : "stop_timestamp");
            QVERIFY(start.isValid() && end > start);
            // Characters 11 to 15 of "2024-05-01 21:30:00" are "21:30". If they matched the local
            // time, code that just copied the server's text would pass as well.
            QCOMPARE_NE(l.value("start").toString().mid(11, 5), start.toString("HH:mm")); // the zones differ
            // A line reads "01/05 13:30 - 14:00: Art", without the date when the programme starts
            // today. The marks U+2068 and U+2069 around the title keep a right-to-left one from
            // reordering the times.
            expected << (start.date() == QDate::currentDate() ? QString() : start.toString("dd/MM ")) +
                            start.toString("HH:mm") + " - " + end.toString("HH:mm") + ": \u2068" +
                            QString::fromUtf8(
                                QByteArray::fromBase64(l.value("title").toString().toLatin1())) +
                            "\u2069";
        }
        QVERIFY(!expected.isEmpty());

        // Both spies must exist before the selection. Addresses and selected row are set when
        // selectChannelAt() returns, while the guide comes later with guideLoaded.
        QSignalSpy loaded(&f.live, &LiveProvider::guideLoaded);
        QSignalSpy rowChanged(f.live.channels(), &QAbstractItemModel::dataChanged);
        f.live.selectChannelAt(guided);
        QCOMPARE(f.live.selectedChannelModel(), channel);
        QCOMPARE(f.live.streamUrlCandidates(), (QStringList{demo.url() + "/live/demo/demo/" + id + ".m3u8",
                                                            demo.url() + "/live/demo/demo/" + id + ".ts",
                                                            demo.url() + "/live/demo/demo/" + id}));
        const QVariantMap selected = f.live.property("selectedChannel").toMap();
        QCOMPARE(selected.value("streamId").toInt(), int(channel.streamId));
        QCOMPARE(selected.value("name").toString(), channel.name);
        QCOMPARE(selected.value("tvArchive").toInt(), int(channel.tvArchive.value_or(0)));
        const QModelIndex row = f.live.channels()->index(guided);
        QVERIFY(row.data(LiveChannelListModel::SelectedRole).toBool());
        QVERIFY(!f.live.channels()->index(unguided).data(LiveChannelListModel::SelectedRole).toBool());

        QVERIFY(loaded.wait(kWaitMs));
        // The selected channel has all its lines; the row in the list, like the lookup by id,
        // shows only the first.
        QCOMPARE(f.live.currentGuide(), expected.join('\n'));
        QCOMPARE(f.live.getEpgForChannel(channel.streamId), expected.first());
        QCOMPARE(f.live.epgForChannel(channel.streamId), QVariant(expected.first()));
        QCOMPARE(row.data(LiveChannelListModel::GuideLineRole).toString(), expected.first());
        // A view redraws only the roles named in dataChanged, so the signal must be for this row
        // and must name GuideLineRole.
        bool guideRowChanged = false;
        for (const QList<QVariant> &args : rowChanged)
            guideRowChanged |= args.at(0).toModelIndex() == row &&
                               args.at(2).value<QList<int>>().contains(LiveChannelListModel::GuideLineRole);
        QVERIFY(guideRowChanged);

        // The 12-hour setting rewrites the lines at once.
        f.prefs.appSettings().setTimeFormat(QStringLiteral("12h"));
        static const QRegularExpression twelve(
            QStringLiteral("^(\\d\\d/\\d\\d )?\\d{1,2}:\\d\\d [AP]M - \\d{1,2}:\\d\\d [AP]M: "));
        QVERIFY2(twelve.match(f.live.currentGuide().value_or("")).hasMatch(),
                 qPrintable(*f.live.currentGuide()));
        QVERIFY(twelve.match(row.data(LiveChannelListModel::GuideLineRole).toString()).hasMatch());
        f.prefs.appSettings().setTimeFormat(QStringLiteral("24h"));
        QCOMPARE(f.live.currentGuide(), expected.join('\n'));

        // Another channel: both rows' selection changes; no guide, so nothing is kept for it.
        rowChanged.clear();
        f.live.selectChannelAt(unguided);
        QVERIFY(!f.live.channels()->index(guided).data(LiveChannelListModel::SelectedRole).toBool());
        QVERIFY(f.live.channels()->index(unguided).data(LiveChannelListModel::SelectedRole).toBool());
        // One change for the row that loses the selection and one for the row that gains it,
        // counted before the guide's answer can add another.
        QCOMPARE(rowChanged.size(), 2);
        QVERIFY(loaded.wait(kWaitMs));
        QVERIFY(!f.live.hasCurrentGuide());
        QVERIFY(!f.live.epgForChannel(list.at(unguided).streamId).isValid());
        QCOMPARE(f.live.getEpgForChannel(channel.streamId), expected.first()); // kept
    }

    // Once the whole guide is imported, a channel it covers takes its lines from there: the server's
    // short guide is not asked.
    void theImportedGuideAnswersForTheChannelsItCovers() {
        Fixture f(m_provider->url());
        QVERIFY(wait(f.repo.importGuide(QStringLiteral("en"))).kept);
        wait(f.live.selectAllChannelsAsync());
        const QList<LiveChannelModel> list = f.live.channelList();
        const auto guided = std::find_if(list.begin(), list.end(), [](const LiveChannelModel &c) {
            return !c.epgChannelId.value_or(QString()).isEmpty();
        });
        QVERIFY(guided != list.end());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QList<GuideProgramme> imported =
            wait(f.repo.guideProgrammes(*guided->epgChannelId, now, now + 3600));
        QVERIFY(!imported.isEmpty());
        // The provider is shared and its counter keeps the requests of earlier tests, so the
        // numbers before and after are compared.
        const int asked = m_provider->requests().value("get_short_epg").toInt();

        QSignalSpy loaded(&f.live, &LiveProvider::guideLoaded);
        f.live.selectChannelAt(int(guided - list.begin()));
        // The cache may answer before the selection returns: the guide is then there at once.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, kWaitMs);
        // Only the end of the first line is checked, because its times depend on when the test
        // runs. The programme on now comes first.
        const QString line = f.live.currentGuide().value_or(QString()).section(u'\n', 0, 0);
        QVERIFY2(
            line.endsWith(QStringLiteral(": \u2068") + imported.first().title + QStringLiteral("\u2069")),
            qPrintable(line));
        QCOMPARE(m_provider->requests().value("get_short_epg").toInt(), asked);
    }

    // A guide whose listings have no title gives no guide and keeps the line an earlier one gave.
    void aGuideWithoutTitlesKeepsTheEarlierLine() {
        GuideServer server;
        Fixture f(server.url());
        // The channel is made by hand and is in no list: selectChannel() needs only its id to ask
        // for the guide.
        LiveChannelModel channel;
        channel.streamId = 5;
        channel.name = QStringLiteral("Five");
        QSignalSpy loaded(&f.live, &LiveProvider::guideLoaded);

        server.file = QStringLiteral("short_epg_one_title.json");
        f.live.selectChannel(channel);
        QVERIFY(loaded.wait(kWaitMs));
        const QString line = QStringLiteral("01/05 13:30 - 14:00: \u2068Late News\u2069"); // New York time
        QCOMPARE(f.live.currentGuide(), line);

        server.file = QStringLiteral("short_epg_empty_titles.json");
        f.live.selectChannel(channel);
        QVERIFY(loaded.wait(kWaitMs));
        // The guide of the selection and the line kept for each channel are separate: an answer
        // without titles empties the first and leaves the second.
        QVERIFY(!f.live.hasCurrentGuide());
        QCOMPARE(f.live.getEpgForChannel(qint64(5)), line);

        // With no earlier answer there is nothing to keep, and no empty entry may be stored
        // either.
        Fixture fresh(server.url());
        QSignalSpy freshLoaded(&fresh.live, &LiveProvider::guideLoaded);
        fresh.live.selectChannel(channel);
        QVERIFY(freshLoaded.wait(kWaitMs));
        QVERIFY(!fresh.live.hasCurrentGuide());
        QVERIFY(fresh.live.guideLines().isEmpty());
    }

    // When the programme on now ends, the guide is asked for again, without a new selection, and
    // the one shown stays until the new one is in.
    void guideRefreshesWhenTheProgrammeEnds() {
        GuideServer server;
        Fixture f(server.url());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // This programme began ten minutes ago and ends in two seconds, so the refresh is due
        // while the test waits.
        server.body =
            q("{'epg_listings':[{'title':'QXJ0','start_timestamp':" + QByteArray::number(now - 600) +
              ",'stop_timestamp':" + QByteArray::number(now + 2) + "}]}");
        LiveChannelModel channel;
        channel.streamId = 9;
        QSignalSpy loaded(&f.live, &LiveProvider::guideLoaded);
        f.live.selectChannel(channel);
        QVERIFY(loaded.wait(kWaitMs));
        QCOMPARE(server.served, 1);
        QSignalSpy changed(&f.live, &LiveProvider::changed);
        // Must be in place before those two seconds are over, as the next request is answered with
        // it. Its programme starts just where the first one stops.
        server.body =
            q("{'epg_listings':[{'title':'TmV4dA==','start_timestamp':" + QByteArray::number(now + 2) +
              ",'stop_timestamp':" + QByteArray::number(now + 3600) + "}]}");
        // No call is made in between: this second signal comes from a request the provider makes
        // by itself.
        QVERIFY(loaded.wait(kWaitMs));
        QCOMPARE(server.served, 2);
        QVERIFY(f.live.currentGuide()->endsWith(QStringLiteral("\u2068Next\u2069")));
        QCOMPARE(changed.size(), 1); // the new guide's arrival only: no empty guide in between
    }

    void addressesWithoutAnAccount() {
        Fixture f({});
        LiveChannelModel channel;
        channel.streamId = 7;
        // Server, user and password are empty, but their slashes stay: "" + "/live/" + "" + "/" +
        // "" + "/" + "7". The addresses are still built, without an error.
        QCOMPARE(f.live.buildStreamUrlCandidates(channel),
                 (QStringList{"/live///7.m3u8", "/live///7.ts", "/live///7"}));
    }

    void guideText_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        const QByteArray news = QByteArray("Late News").toBase64();
        const QByteArray arabic = QStringLiteral("الأخبار").toUtf8().toBase64();
        // 21:30 in the server's Dubai is 13:30 in New York, on a day that is not today.
        const QByteArray xui =
            "{'epg_listings':[{'title':'QXJ0','start':'2024-05-01 21:30:00','end':'1714586400',"
            "'stop':'2024-05-01 22:00:00','start_timestamp':'1714584600'}]}";
        // A reply without listings is an empty guide; listings of the wrong type throw, as
        // guideOfTheWrongShape() checks.
        QTest::newRow("no listings member") << q("{}") << "";
        QTest::newRow("empty list") << q("{'epg_listings':[]}") << "";
        QTest::newRow("only empty titles")
            << q("{'epg_listings':[{'title':'','start':'a','end':'b'},{'start':'c','end':'d'}]}") << "";
        QTest::newRow("unreadable times stay as sent, a title that is no Base64 too")
            << q("{'epg_listings':[{'title':'Late News','start':'s','end':'e'}]}")
            << "s - e: \u2068Late News\u2069";
        // The text is valid Base64 for four bytes 0xFF, which never occur in UTF-8, so decoding
        // alone is not enough to accept a title.
        QTest::newRow("Base64 of bytes that are no UTF-8 stays as sent")
            << q("{'epg_listings':[{'title':'/////w==','start':'s','end':'e'}]}")
            << "s - e: \u2068/////w==\u2069";
        // Both times are empty, which gives " - : " before the title; trimming the guide removes
        // the leading space.
        QTest::newRow("missing times") << q("{'epg_listings':[{'title':'" + news + "'}]}")
                                       << "- : \u2068Late News\u2069"; // the whole guide is trimmed
        QTest::newRow("two lines, titled ones only")
            << q("{'epg_listings':[{'title':'" + news +
                 "','start':'s1','end':'e1'},{'title':''},"
                 "{'title':'QXJ0','start':'s2','end':'e2'}]}")
            << "s1 - e1: \u2068Late News\u2069\ns2 - e2: \u2068Art\u2069";
        // 1714584600 is 17:30 UTC, and so 13:30 in New York. There is no stop_timestamp, so the
        // Unix time in "end" gives 14:00 and the text in "stop" is not used.
        QTest::newRow("xui: Unix times shown in the device's zone")
            << q(xui) << "01/05 13:30 - 14:00: \u2068Art\u2069";
        // Here the timestamps are numbers, not texts, and they win over the "start" and "end"
        // texts, which say 21:30 and 22:00.
        QTest::newRow("an Arabic title is isolated")
            << q("{'epg_listings':[{'title':'" + arabic +
                 "','start':'2024-05-01 21:30:00','end':'2024-05-01 22:00:00','start_timestamp':1714584600,"
                 "'stop_timestamp':1714586400}]}")
            << "01/05 13:30 - 14:00: \u2068الأخبار\u2069";
        // Without a Unix time the server's zone is unknown, so 21:30 stays 21:30 and is not
        // shifted.
        QTest::newRow("texts only: the device's time") << q("{'epg_listings':[{'title':'QXJ0','start':'2024-"
                                                            "05-01 21:30:00','end':'2024-05-01 22:00:00'}]}")
                                                       << "01/05 21:30 - 22:00: \u2068Art\u2069";
        // One unreadable time turns both into texts. The end is then written in full in UTC,
        // 18:00, and not as the 14:00 of New York.
        QTest::newRow("end a Unix time, start unreadable: texts")
            << q("{'epg_listings':[{'title':'QXJ0','start':'x','end':'1714586400'}]}")
            << "x - 2024-05-01 18:00:00: \u2068Art\u2069";
    }
    void guideText() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        // The date passed in is the day taken as today. With 2 May, programmes of 1 May carry
        // their date, whenever the test runs.
        QCOMPARE(LiveProvider::guideText(QJsonDocument::fromJson(reply).object(), QDate(2024, 5, 2)),
                 expected);
    }

    // Today's programmes carry no date; 12-hour times carry AM and PM.
    void guideTextToday() {
        const QJsonObject reply =
            QJsonDocument::fromJson(q("{'epg_listings':[{'title':'QXJ0','start_timestamp':"
                                      "1714584600,'stop_timestamp':1714586400}]}"))
                .object();
        // The same programme as in guideText_data(), but with its own day as today, so "01/05" is
        // left out.
        QCOMPARE(LiveProvider::guideText(reply, QDate(2024, 5, 1)),
                 QStringLiteral("13:30 - 14:00: \u2068Art\u2069"));
        QCOMPARE(LiveProvider::guideText(reply, QDate(2024, 5, 1), GuideTime::ClockStyle::TwelveHour),
                 QStringLiteral("1:30 PM - 2:00 PM: \u2068Art\u2069"));
    }

    // A list that is an object, or a listing that is a number, must throw and not pass for an
    // empty guide.
    void guideOfTheWrongShape() {
        QVERIFY_THROWS_EXCEPTION(
            TypeError,
            LiveProvider::guideText(QJsonDocument::fromJson(q("{'epg_listings':{}}")).object(), {}));
        QVERIFY_THROWS_EXCEPTION(
            TypeError,
            LiveProvider::guideText(QJsonDocument::fromJson(q("{'epg_listings':[1]}")).object(), {}));
    }

    void categoryFilter() {
        Fixture f(m_provider->url());
        wait(f.live.loadCategoriesAsync());
        const QString name = f.live.categories().at(4).categoryName;
        QSignalSpy changed(&f.live, &LiveProvider::changed);
        // The filter works on the categories already loaded and is done when the call returns,
        // with one signal; upper case shows that case does not count.
        f.live.filterCategories(name.toUpper());
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.live.filteredCategories().contains(f.live.categories().at(4)));
        for (const CategoryModel &c : f.live.filteredCategories())
            QVERIFY(c.categoryName.toLower().contains(name.toLower()));
        f.live.filterCategories(QStringLiteral("no category is called this"));
        QVERIFY(f.live.filteredCategories().isEmpty());
        f.live.filterCategories(QString());
        // An empty query gives an empty result, not all categories. This looks the same as a
        // search without a match, so a caller has to look at categoryQuery() to tell them apart.
        QVERIFY(f.live.filteredCategories().isEmpty());
        QCOMPARE(f.live.categoryQuery(), QString());
    }
};

// No GUI application is needed: the models, timers and network run on the core event loop.
QTEST_GUILESS_MAIN(LiveProviderTest)
#include "live_provider_test.moc"
