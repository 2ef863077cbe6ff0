/*
 * Sends the service's calls to a demo server and checks the records, errors and time limits that
 * come back. The tables name a call by a text: outcomeOfCall finds the call for it, and outcomeOf
 * waits for the task and turns its return or its exception into one Outcome that a row can state.
 * Faults and shortened limits have to be set before the call is made. The tests with faults start
 * a fresh server for each row, so no fault reaches another row, while the rows with unusual
 * credentials share one server and add their accounts to it.
 */
#include "core/constants/api_constants.h"
#include "core/errors/errors.h"
#include "core/utils/task_wait.h"
#include "data/remote/xtream_api_service.h"
#include "demo_provider.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Puts the exception types and the kinds of HttpError on one level, so a table row needs a single
// value for what it expects.
enum class Outcome { Ok, TypeErr, FormatErr, BadResponse, ReceiveTimeout, DeadlineExceeded, ConnectionErr };

// Waits for the task and reports how it ended. The status is written only for an HttpError and is
// otherwise left as the caller set it. An exception of another type is not caught here and reaches
// the test.
template <typename T> Outcome outcomeOf(QCoro::Task<T> task, int *status = nullptr) {
    try {
        // A minute is far more than the 1 and 1.5 second limits the tests set, and far less than
        // the ten minutes of the deadline that must not apply.
        TaskWait::waitFor(std::move(task), 60000);
        return Outcome::Ok;
    } catch (const TypeError &) {
        return Outcome::TypeErr;
    } catch (const FormatError &) {
        return Outcome::FormatErr;
    } catch (const HttpError &e) {
        // The pointer may be null, for callers that only want the outcome.
        if (status)
            *status = e.status();
        if (e.kind() == HttpError::Kind::BadResponse)
            return Outcome::BadResponse;
        if (e.kind() == HttpError::Kind::ReceiveTimeout)
            return Outcome::ReceiveTimeout;
        if (e.kind() == HttpError::Kind::DeadlineExceeded)
            return Outcome::DeadlineExceeded;
        // What remains after the three kinds above counts as a connection error, so a new kind of
        // HttpError would land here until it gets its own case.
        return Outcome::ConnectionErr;
    }
}

// Both the user name and the password of the demo account.
const QString kDemo = QStringLiteral("demo");

// One call of the service by its name in the test tables.
Outcome outcomeOfCall(XtreamApiService &api, const QString &call, const QString &server, const QString &user,
                      int *status = nullptr) {
    // Built anew on each call, since the lambdas refer to this call's arguments. They only
    // describe the requests: nothing is sent until one of them is run, and just the chosen one is.
    // The password is the demo one in all of them, so only the user varies.
    const std::map<QString, std::function<Outcome()>> calls = {
        {"vod_streams",
         [&] {
             return outcomeOf(api.getVodStreams({server, user, kDemo}), status);
         }},
        {"vod_categories",
         [&] {
             return outcomeOf(api.getVodCategories({server, user, kDemo}), status);
         }},
        {"series",
         [&] {
             return outcomeOf(api.getSeries({server, user, kDemo}), status);
         }},
        {"series_info_unknown",
         [&] {
             // An id that the server does not know, for the row about its answer to an unknown
             // series.
             return outcomeOf(api.getSeriesInfo({server, user, kDemo}, "999999"), status);
         }},
        {"vod_info",
         [&] {
             return outcomeOf(api.getVodInfo({server, user, kDemo}, "1"), status);
         }},
        {"auth",
         [&] {
             return outcomeOf(api.authenticate({server, user, kDemo}), status);
         }},
    };
    // at() throws for a name that is not listed, so a typing error in a table stops the test and
    // does not pass as some outcome.
    return calls.at(call)();
}

} // namespace

// Each row gets its own service object; servers are shared only through m_shared.
class ServiceClientTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoProvider> m_shared; // for the rows of one test that add accounts to it

private slots:
    // Runs once after the last test. The pointer is still null if the credentials test was not
    // run, and resetting it then does nothing.
    void cleanupTestCase() { m_shared.reset(); }

    void everyCall_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("xc") << QStringLiteral("xc");
        QTest::newRow("xui") << QStringLiteral("xui");
    }
    // Every call against a server of each dialect gives well-formed records.
    void everyCall() {
        QFETCH(QString, mode);
        // One server for each row, as the dialect is chosen by an argument at its start.
        DemoProvider provider({QStringLiteral("--mode"), mode});
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        XtreamApiService api;
        const QString s = provider.url();

        const AuthResponse auth = TaskWait::waitFor(api.authenticate({s, kDemo, kDemo}), 30000);
        QCOMPARE(auth.auth, 1);
        QCOMPARE(auth.userInfo.username, kDemo);
        QVERIFY(!auth.userInfo.isExpired());
        QVERIFY(auth.serverInfo.has_value());

        const auto liveCats = TaskWait::waitFor(api.getLiveCategories({s, kDemo, kDemo}), 30000);
        const auto vodCats = TaskWait::waitFor(api.getVodCategories({s, kDemo, kDemo}), 30000);
        const auto seriesCats = TaskWait::waitFor(api.getSeriesCategories({s, kDemo, kDemo}), 30000);
        QVERIFY(!liveCats.isEmpty() && !vodCats.isEmpty() && !seriesCats.isEmpty());

        const auto live = TaskWait::waitFor(api.getLiveStreams({s, kDemo, kDemo}), 30000);
        const auto movies = TaskWait::waitFor(api.getVodStreams({s, kDemo, kDemo}), 30000);
        const auto series = TaskWait::waitFor(api.getSeries({s, kDemo, kDemo}), 30000);
        // Lower bounds and not exact numbers, so the demo catalogue can grow without breaking the
        // test.
        QVERIFY(live.size() > 100);
        QVERIFY(movies.size() > 1000);
        QVERIFY(series.size() > 100);
        // Quoted archive durations stand next to plain ones in the same list.
        QVERIFY(std::any_of(live.begin(), live.end(),
                            [](const auto &c) { return c.tvArchiveDuration.value_or(0) > 0; }));

        // The id comes from the server's own list, so it is one the server knows. The check for an
        // empty list is needed because the loop after it would pass without a single channel.
        const QString categoryId = liveCats.first().categoryId;
        const auto inCategory = TaskWait::waitFor(api.getLiveStreams({s, kDemo, kDemo}, categoryId), 30000);
        QVERIFY(!inCategory.isEmpty());
        for (const auto &channel : inCategory)
            QCOMPARE(channel.categoryId, categoryId);

        // The records hold ids as numbers while the calls take text, hence the conversion here and
        // for the series and channel below.
        const QString vodId = QString::number(movies.first().streamId);
        QVERIFY(TaskWait::waitFor(api.getVodInfo({s, kDemo, kDemo}, vodId), 30000)
                    .contains(QStringLiteral("info")));
        const QString seriesId = QString::number(series.first().seriesId);
        QVERIFY(TaskWait::waitFor(api.getSeriesInfo({s, kDemo, kDemo}, seriesId), 30000)
                    .contains(QStringLiteral("info")));
        const QString streamId = QString::number(live.first().streamId);
        // Asks only for the form: a channel without programmes passes with an empty array, while a
        // missing key gives an undefined value and fails.
        QVERIFY(TaskWait::waitFor(api.getShortEpg({s, kDemo, kDemo}, streamId), 30000)
                    .value(QStringLiteral("epg_listings"))
                    .isArray());
        QVERIFY(TaskWait::waitFor(api.getFullEpg({s, kDemo, kDemo}, streamId), 30000)
                    .value(QStringLiteral("epg_listings"))
                    .isArray());
    }

    // The expected outcome is stored as the number of the Outcome. A status of 0 stands for no
    // HTTP status, as in the rows where the reply has the wrong form or comes too late.
    void shapesAndFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("status");
        // An expired account in this dialect gets its account object instead of a list: no list
        // at all, not an empty one.
        QTest::newRow("list answered with an object") << ""
                                                      << "vod_streams"
                                                      << "expired" << int(Outcome::TypeErr) << 0;
        QTest::newRow("categories answered with an object") << ""
                                                            << "vod_categories"
                                                            << "expired" << int(Outcome::TypeErr) << 0;
        // The reply is whole, readable JSON but an array where the call needs an object, so it
        // counts as a wrong type and not as a wrong format.
        QTest::newRow("unknown series: bare array") << ""
                                                    << "series_info_unknown"
                                                    << "demo" << int(Outcome::TypeErr) << 0;
        // In a fault, scope picks the request it applies to and kind says what happens to it. The
        // scope must fit the row's call, or the call would succeed and the row fail.
        QTest::newRow("401") << "scope=get_vod_categories&kind=status&status=401"
                             << "vod_categories"
                             << "demo" << int(Outcome::BadResponse) << 401;
        QTest::newRow("404 html") << "scope=get_series&kind=status&status=404"
                                  << "series"
                                  << "demo" << int(Outcome::BadResponse) << 404;
        QTest::newRow("429") << "scope=get_vod_streams&kind=status&status=429"
                             << "vod_streams"
                             << "demo" << int(Outcome::BadResponse) << 429;
        // A text cut off in the middle cannot be parsed at all. That is the line between the two
        // errors: FormatErr for what is not JSON, TypeErr for JSON of another shape.
        QTest::newRow("truncated list") << "scope=get_vod_streams&kind=truncate"
                                        << "vod_streams"
                                        << "demo" << int(Outcome::FormatErr) << 0;
        QTest::newRow("truncated object") << "scope=get_vod_info&kind=truncate"
                                          << "vod_info"
                                          << "demo" << int(Outcome::FormatErr) << 0;
        // No body at all is not JSON either, so it ends as a format error and not as a refused
        // sign-in.
        QTest::newRow("empty body") << "scope=sign_in&kind=empty"
                                    << "auth"
                                    << "demo" << int(Outcome::FormatErr) << 0;
        QTest::newRow("stalled body") << "scope=get_series&kind=stall&ms=20000"
                                      << "series"
                                      << "demo" << int(Outcome::ReceiveTimeout) << 0;
        // Here not even the headers arrive in time, and this too must be reported as a receive
        // timeout and not as a failed connection.
        QTest::newRow("late headers") << "scope=get_vod_categories&kind=delay&ms=20000"
                                      << "vod_categories"
                                      << "demo" << int(Outcome::ReceiveTimeout) << 0;
    }
    void shapesAndFaults() {
        QFETCH(QString, fault);
        QFETCH(QString, call);
        QFETCH(QString, user);
        QFETCH(int, expected);
        QFETCH(int, status);
        DemoProvider provider;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        // The rows without a fault get their odd reply from the expired account or the unknown id
        // alone.
        if (!fault.isEmpty())
            QVERIFY(provider.addFault(fault));
        // Starts from the defaults and changes one value, so the other limits stay as the program
        // uses them.
        HttpSettings settings = XtreamApiService::defaultSettings();
        settings.receiveTimeoutMs = 1500; // the stall and delay faults outlast it
        XtreamApiService api(settings);
        // Has to start at 0, because outcomeOf leaves it alone when the call ends without an
        // HttpError. A timeout is an HttpError too, and must itself report 0.
        int actualStatus = 0;
        QCOMPARE(int(outcomeOfCall(api, call, provider.url(), user, &actualStatus)), expected);
        QCOMPARE(actualStatus, status);
    }

    // fullList says which of the two deadlines the call belongs to: the one for full lists or the
    // one for small replies.
    void eachCallHasItsDeadline_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("fullList");
        QTest::newRow("full list of movies") << "vod_streams" << true;
        QTest::newRow("full list of series") << "series" << true;
        QTest::newRow("categories") << "vod_categories" << false;
        QTest::newRow("movie information") << "vod_info" << false;
        QTest::newRow("sign-in") << "auth" << false;
    }
    // A body that never stops dripping in ends at the call's deadline; only the other deadline is
    // long enough to outlast the wait.
    void eachCallHasItsDeadline() {
        QFETCH(QString, call);
        QFETCH(bool, fullList);
        // The fault is given at the start and its scope covers every call in the table, the
        // sign-in included. Unlike a stall, a drip keeps delivering data, so it is the total time
        // that has to end the call.
        DemoProvider provider(
            {QStringLiteral("--fault"), QStringLiteral("scope=player_api&kind=drip&ms=200")});
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        HttpSettings settings = XtreamApiService::defaultSettings();
        // The deadline that should apply is one second and the other ten minutes. A call using the
        // wrong one would still be running when the minute in outcomeOf is over, so the row cannot
        // pass by mistake.
        settings.fullListDeadlineMs = fullList ? 1000 : 600'000;
        settings.smallReplyDeadlineMs = fullList ? 600'000 : 1000;
        XtreamApiService api(settings);
        QCOMPARE(outcomeOfCall(api, call, provider.url(), kDemo), Outcome::DeadlineExceeded);
    }

    // Each row holds characters that change the meaning of an address if they are not escaped. The
    // user names differ, so the accounts can stand side by side on the shared server.
    void credentialsThatAreNotPlainLetters_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Unescaped, the ampersand would start a new query parameter, the hash would end the part
        // sent to the server, and the slash would split the password into two path segments.
        QTest::newRow("ampersand, slash, plus, percent, hash")
            << QStringLiteral("odd") << QStringLiteral("Kp4&Zx/9+r%T#wQ");
        // The tail would read as a second action parameter and could change which call the server
        // sees.
        QTest::newRow("question mark and equals")
            << QStringLiteral("odd2") << QStringLiteral("a?b=c&action=x");
        // The blanks at both ends also show that nothing trims the password on its way.
        QTest::newRow("spaces in both") << QStringLiteral("with space") << QStringLiteral(" lead and trail ");
        // In a query a bare plus is commonly read as a space, so it has to be sent as %2B.
        QTest::newRow("plus that must not become a space")
            << QStringLiteral("p+lus") << QStringLiteral("1+1=2");
        QTest::newRow("arabic") << QStringLiteral("مستخدم") << QStringLiteral("كلمة/سر");
        // The emoji need more than one UTF-16 unit each. The %41 must go out as %2541: sent as it
        // stands, the server would decode it to the letter A.
        QTest::newRow("emoji") << QStringLiteral("emoji") << QStringLiteral("🔑🎬%41");
    }
    // The server receives the user name and password as typed in every address the program
    // builds: the player API, the guide, and the stream paths.
    void credentialsThatAreNotPlainLetters() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The first row starts the server and the later ones find it running, with the accounts
        // added so far.
        if (!m_shared)
            m_shared = std::make_unique<DemoProvider>();
        DemoProvider &provider = *m_shared;
        QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
        QVERIFY(provider.addAccount(user, password));
        XtreamApiService api;
        const QString s = provider.url();

        const AuthResponse auth = TaskWait::waitFor(api.authenticate({s, user, password}), 30000);
        QCOMPARE(auth.auth, 1);
        // The name in the reply is the server's own view of it, so a wrongly escaped name shows
        // here even if the sign-in worked.
        QCOMPARE(auth.userInfo.username, user);
        QVERIFY(!TaskWait::waitFor(api.getVodCategories({s, user, password}), 30000).isEmpty());
        const QList<LiveChannelModel> live =
            TaskWait::waitFor(api.getLiveStreams({s, user, password}), 30000);
        // A channel with a guide whose HLS form plays (see the provider's quirks).
        const auto guided = std::find_if(live.cbegin(), live.cend(), [](const LiveChannelModel &c) {
            // The optional is tested before it is read. The two remainders leave out streams such
            // as 8, 37 and 66 for the first and 12, 65 and 118 for the second: 37 - 1 = 36, and 36
            // % 29 = 7.
            return c.epgChannelId && !c.epgChannelId->isEmpty() && (c.streamId - 1) % 29 != 7 &&
                   (c.streamId - 1) % 53 != 11;
        });
        QVERIFY(guided != live.cend());
        const QJsonObject epg =
            TaskWait::waitFor(api.getShortEpg({s, user, password}, QString::number(guided->streamId)), 30000);
        QVERIFY(!epg.value(QStringLiteral("epg_listings")).toArray().isEmpty());

        QNetworkAccessManager nam;
        // Taken from the provider directly and not through the service, so the movie's id and file
        // extension do not depend on the credentials under test.
        const QList<QVariant> movies = provider.fetchArray(QStringLiteral("get_vod_streams")).toVariantList();
        QVERIFY(!movies.isEmpty());
        const QVariantMap movie = movies.first().toMap();
        // In these addresses the credentials are parts of the path and not of the query, where
        // other characters need escaping; a slash is the plainest case.
        for (const QString &address :
             {ApiConstants::liveStreamUrl({s, user, password}, QString::number(guided->streamId)),
              ApiConstants::movieStreamUrl({s, user, password}, movie.value("stream_id").toString(),
                                           movie.value("container_extension").toString())}) {
            // A HEAD request gets the status without downloading the stream. The reply is owned by
            // this round of the loop and gone before the network manager is.
            std::unique_ptr<QNetworkReply> reply(nam.head(QNetworkRequest(QUrl(address))));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            // A reply that has already finished would not send the signal again, so that is asked
            // first and the spy waits only if needed.
            QVERIFY(reply->isFinished() || finished.wait(30000));
            // Without an answer the status attribute is empty and converts to 0, so a failed
            // connection fails here too and prints its error text.
            QVERIFY2(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200,
                     qPrintable(reply->errorString()));
        }
    }

    // The inner block ends the server before the call is made, and the port is copied out first.
    // What remains is a number that was in use a moment ago and on which that server no longer
    // listens.
    void closedPortIsConnectionError() {
        quint16 port;
        {
            DemoProvider provider;
            QVERIFY(provider.isRunning());
            port = provider.port();
        }
        XtreamApiService api;
        // No status is passed, as a refused connection has no HTTP reply to take one from.
        QCOMPARE(
            outcomeOf(api.getVodStreams({QStringLiteral("http://127.0.0.1:%1").arg(port), kDemo, kDemo})),
            Outcome::ConnectionErr);
    }
};

QTEST_GUILESS_MAIN(ServiceClientTest)
#include "service_client_test.moc"
