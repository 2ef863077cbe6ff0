/*
 * Signs in end to end through LoginProvider, with a real preferences file and real HTTP clients,
 * and checks the resulting state, the message and what was stored. A filled server field takes the
 * direct road to that server, while a blank one goes to the account service, whose reply names the
 * server. The demo provider plays both sides and can be told to misbehave through faults;
 * StubServer supplies replies it does not give. Tests that sign in build their own Fixture and so
 * start from empty preferences, but the demo provider is shared and has its faults cleared between
 * runs.
 */
#include "core/errors/errors.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/models/user_info.h"
#include "data/remote/account_login_client.h"
#include "data/remote/xtream_api_service.h"
#include "presentation/login/login_provider.h"
#include "provider_test.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using State = LoginProvider::LoginState;

namespace {

// Short enough that a stalled server fails fast, long enough for a tiny reply on a busy machine.
HttpSettings shortTimeouts() {
    HttpSettings settings;
    settings.connectTimeoutMs = 3000;
    settings.sendTimeoutMs = 3000;
    // Must stay well below the 20000 ms delay used by the stalled rows in failures_data(), which
    // expect kTimeout, and below the 30000 ms that Fixture::login() waits.
    settings.receiveTimeoutMs = 1500;
    return settings;
}

// A provider over a real preferences file and the real clients.
struct Fixture {
    // Declaration order matters: prefs needs the directory's path, and provider is built from
    // prefs and api. Destruction runs backwards, so provider goes first and the directory is
    // removed last.
    QTemporaryDir dir;
    PreferencesHelper prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    XtreamApiService api{shortTimeouts()};
    LoginProvider provider;

    explicit Fixture(const QString &accountServiceUrl)
        : provider(prefs.accounts(), api, accountServiceUrl, shortTimeouts()) {
        // The provider is handed the accounts before the preferences are loaded, so the
        // constructor waits here and a test never signs in against half-initialised storage.
        TaskWait::waitFor(prefs.init(), 30000);
    }

    // Waits for the sign-in to finish, so callers can check the final state on the next line.
    // StubServer answers from this same thread through signals, so the wait has to keep events
    // running.
    void login(const QString &server, const QString &user, const QString &password) {
        TaskWait::waitFor(provider.login(server, user, password), 30000);
    }

    QStringList playlistRows() const {
        QStringList rows;
        for (const Playlist &p : prefs.accounts().playlists())
            rows << QStringList{p.server, p.username, p.password.value_or(QString()), p.nickname}.join(
                QLatin1Char('|'));
        return rows;
    }
};

// A one-answer HTTP server on loopback for replies the demo provider does not give; with a
// certificate it speaks TLS.
class StubServer : public QObject {
public:
    // Read at the moment a request is answered, so a test may change it between two sign-ins on
    // the same stub.
    QByteArray body;
    // Stays empty until a complete request header has arrived, which lets a test prove that no
    // request was sent.
    QByteArray lastRequestLine;

    explicit StubServer(bool tls = false) {
        if (tls) {
            // QSslServer derives from QTcpServer, so the listening, accepting and serving code
            // below is the same for both kinds.
            auto *server = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(read("untrusted.crt")));
            config.setPrivateKey(QSslKey(read("untrusted.key"), QSsl::Rsa));
            server->setSslConfiguration(config);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // No port is given, so the system picks a free one and tests can run side by side; url()
        // reads it back.
        m_server->listen(QHostAddress::LocalHost);
        // The signal comes once a connection is in the pending queue, which for QSslServer means
        // after its TLS handshake. The loop empties the queue, since several connections may be
        // waiting, and ends when nextPendingConnection() returns null.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString &scheme = QStringLiteral("http")) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_server->serverPort());
    }

private:
    static QByteArray read(const char *name) {
        QFile file(QStringLiteral(VELOMAR_TEST_DATA_DIR "/login/") + QLatin1String(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    void serve(QTcpSocket *socket) {
        // A request may arrive in several pieces, so the bytes are gathered in a buffer that
        // outlives this call. It belongs to the connection and is freed when the socket
        // disconnects.
        auto *received = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
            delete received;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            // The blank line ends the HTTP header. Until it is seen the request is incomplete and
            // the handler waits for more data; these are GET requests, so no body follows.
            if (!received->contains("\r\n\r\n"))
                return;
            // Keeps the part before the first line break, for example "GET
            // /auth?username=u&password=p HTTP/1.1".
            lastRequestLine = received->left(received->indexOf("\r\n"));
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes after the written bytes have gone out, so the reply is not cut off. This
            // matches the "Connection: close" header: one answer for each connection.
            socket->disconnectFromHost();
        });
    }

    QTcpServer *m_server = nullptr;
};

// Turns a missing message into "<absent>", so that a comparison can tell "no message" from an
// empty one. Rows that expect success use the same text.
QString messageOf(const LoginProvider &provider) {
    return provider.errorMessage().value_or(QStringLiteral("<absent>"));
}

} // namespace

class LoginProviderTest : public ProviderTest {
    Q_OBJECT

    QString demoUrl() const { return m_provider->url(); }

private slots:
    // startProvider() returns an empty text on success. Comparing it, rather than testing a flag,
    // puts the returned text in the test output, and a failure here keeps the other tests from
    // running.
    void initTestCase() { QCOMPARE(startProvider(), QString()); }

    // Qt Test calls this before every test function and again for every data row, so a fault added
    // by one row cannot leak into the next.
    void init() { QVERIFY(m_provider->resetFaults()); }

    // Both roads against the demo provider; "BASE" stands for its address, "HOSTPORT" for it
    // without the scheme.
    void signIn_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedServer"); // "" when nothing may be stored

        // Has to match the placeholder that messageOf() returns when there is no message.
        const QString ok = QStringLiteral("<absent>");
        const QString invalid = LoginProvider::kInvalidCredentials;
        const QString expired = LoginProvider::kExpiredOrDisabled;
        QTest::newRow("direct") << "BASE"
                                << "demo"
                                << "demo" << State::success << ok << "BASE";
        // The address is typed without a scheme but expected back as BASE, so the stored form is
        // the completed one and not the text from the form.
        QTest::newRow("direct, no scheme") << "HOSTPORT"
                                           << "demo"
                                           << "demo" << State::success << ok << "BASE";
        QTest::newRow("direct, spaces around") << "  BASE \t"
                                               << "demo"
                                               << "demo" << State::success << ok << "BASE";
        QTest::newRow("direct, wrong password") << "BASE"
                                                << "demo"
                                                << "nope" << State::error << invalid << "";
        QTest::newRow("direct, expired")
            << "BASE"
            << "expired"
            << "demo" << State::error << LoginProvider::kSubscriptionExpired << "";
        // On the direct road a banned account gets a different message from an expired one, though
        // both are refused and store nothing.
        QTest::newRow("direct, banned") << "BASE"
                                        << "banned"
                                        << "demo" << State::error << expired << "";
        QTest::newRow("service") << ""
                                 << "demo"
                                 << "demo" << State::success << ok << "BASE";
        QTest::newRow("service, only spaces") << "   "
                                              << "demo"
                                              << "demo" << State::success << ok << "BASE";
        // The service hands out expired accounts: they stay on the form, with nothing stored.
        QTest::newRow("service, expired")
            << ""
            << "expired"
            << "demo" << State::error << LoginProvider::kSubscriptionExpired << "";
        QTest::newRow("service, wrong password") << ""
                                                 << "demo"
                                                 << "nope" << State::error << invalid << "";
        // Here the expected text is a sentence and not one of the provider's constants: on this
        // road the wording shown for a banned account differs from the direct road's.
        QTest::newRow("service, banned")
            << ""
            << "banned"
            << "demo" << State::error << "This account has been suspended. Please contact support."
            << "";
        QTest::newRow("empty password") << "BASE"
                                        << "demo"
                                        << "" << State::error << LoginProvider::kFillAllFields << "";
        QTest::newRow("empty user") << ""
                                    << ""
                                    << "demo" << State::error << LoginProvider::kFillAllFields << "";
    }

    void signIn() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(State, state);
        QFETCH(QString, message);
        QFETCH(QString, storedServer);
        const QString hostPort = QUrl(demoUrl()).authority();
        server.replace(QLatin1String("BASE"), demoUrl()).replace(QLatin1String("HOSTPORT"), hostPort);
        storedServer.replace(QLatin1String("BASE"), demoUrl());

        Fixture f(demoUrl());
        QCOMPARE(f.provider.state(), State::idle);
        QSignalSpy changes(&f.provider, &LoginProvider::changed);
        QList<State> seen;
        // Records the state at the moment of each change signal, so the order of the steps is
        // checked as well as the last one.
        connect(&f.provider, &LoginProvider::changed, this, [&] { seen << f.provider.state(); });
        f.login(server, user, password);

        QCOMPARE(f.provider.state(), state);
        QCOMPARE(messageOf(f.provider), message);
        const bool filled = !user.isEmpty() && !password.isEmpty();
        // With both fields filled, exactly two signals are expected: loading, then the outcome.
        // With an empty field the provider goes straight to error and never shows loading.
        QCOMPARE(seen, (filled ? QList<State>{State::loading, state} : QList<State>{state}));
        // An empty storedServer marks a refused sign-in. Credentials, user info and playlists are
        // checked separately, because a partial write could leave just one of them behind.
        if (storedServer.isEmpty()) {
            QVERIFY(!f.prefs.accounts().hasCredentials());
            QVERIFY(!f.prefs.accounts().userInfo());
            QCOMPARE(f.playlistRows(), QStringList());
            return;
        }
        QCOMPARE(f.prefs.accounts().serverUrl(), storedServer);
        QCOMPARE(f.prefs.accounts().username(), user);
        QCOMPARE(f.prefs.accounts().password(), password);
        QVERIFY(f.prefs.accounts().userInfo());
        QCOMPARE(f.prefs.accounts().userInfo()->username, user);
        QCOMPARE(f.playlistRows(),
                 QStringList{storedServer + QLatin1Char('|') + user + QLatin1Char('|') + password + '|'});
    }

    // Failures of the exchange itself, made by the provider's faults.
    void failures_data() {
        // The road and the fault's scope must agree: "sign_in" hits the direct request and "auth"
        // the account service. A mismatch would leave the sign-in undisturbed, and it would
        // succeed.
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");

        QTest::newRow("direct 401") << true << "scope=sign_in&kind=status&status=401"
                                    << LoginProvider::kInvalidCredentials;
        QTest::newRow("service 401") << false << "scope=auth&kind=status&status=401"
                                     << LoginProvider::kInvalidCredentials;
        // A 401 is reported as wrong credentials, while other failing statuses such as 500 and 429
        // count as connection trouble.
        QTest::newRow("direct 500") << true << "scope=sign_in&kind=status&status=500"
                                    << LoginProvider::kConnectionError;
        QTest::newRow("service 429") << false << "scope=auth&kind=status&status=429"
                                     << LoginProvider::kConnectionError;
        QTest::newRow("direct stalled")
            << true << "scope=sign_in&kind=delay&ms=20000" << LoginProvider::kTimeout;
        QTest::newRow("service stalled")
            << false << "scope=auth&kind=delay&ms=20000" << LoginProvider::kTimeout;
        // The exchange itself completes, but the body cannot be read as JSON, which gives
        // kOtherError instead of a connection error.
        QTest::newRow("direct, cut-off JSON")
            << true << "scope=sign_in&kind=truncate" << LoginProvider::kOtherError;
        QTest::newRow("service, empty body")
            << false << "scope=auth&kind=empty" << LoginProvider::kOtherError;
    }

    void failures() {
        QFETCH(bool, direct);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // The fault has to be in place before the sign-in starts, since it acts on the request
        // that login() sends.
        QVERIFY(m_provider->addFault(fault));

        Fixture f(demoUrl());
        f.login(direct ? demoUrl() : QString(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(f.provider.state(), State::error);
        QCOMPARE(messageOf(f.provider), message);
        QVERIFY(!f.prefs.accounts().hasCredentials());
        QCOMPARE(f.playlistRows(), QStringList());
    }

    void nobodyListening_data() {
        QTest::addColumn<bool>("direct");
        QTest::newRow("direct") << true;
        QTest::newRow("service") << false;
    }

    void nobodyListening() {
        QFETCH(bool, direct);
        QString closed;
        {
            // Borrows a free port from the system and gives it up at the end of the block, which
            // leaves an address where a connection is refused at once.
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost));
            closed = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        }
        Fixture f(closed);
        f.login(direct ? closed : QString(), QStringLiteral("demo"), QStringLiteral("demo"));
        // The user's own server is named, without the scheme; the service is not the user's.
        QCOMPARE(messageOf(f.provider),
                 direct ? LoginProvider::kServerDidNotAnswer : LoginProvider::kConnectionError);
        QCOMPARE(f.provider.errorSubject(), direct ? closed.mid(7) : QString());
    }

    // Replies of the account service that the demo provider never sends, served as plain text
    // (a text body is still read as JSON). "stored" lists what must be in the preferences after.
    void serviceReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // "credentials", "credentials+playlist", or ""

        // A fragment without braces, to be spliced between a "success" member and the closing
        // brace. Rows that use it carry complete credentials, so a refusal must come from the part
        // that differs.
        const QByteArray account =
            R"("server_url":"http://iptv.example:8080","username":"u1","password":"p1")";
        // Only the JSON value true counts as success. The text "true" here and the number 1 in the
        // next row are treated as a refusal, even with credentials present.
        QTest::newRow("success as text") << QByteArray(R"({"success":"true",)" + account + "}")
                                         << State::error << LoginProvider::kInvalidCredentials << "";
        QTest::newRow("success 1") << QByteArray(R"({"success":1,)" + account + "}") << State::error
                                   << LoginProvider::kInvalidCredentials << "";
        // A refusal's own message is shown word for word; when it is null, as in the next row, the
        // text falls back to kInvalidCredentials.
        QTest::newRow("refused with message")
            << QByteArray(R"({"success":false,"message":"Subscription paused"})") << State::error
            << "Subscription paused"
            << "";
        QTest::newRow("refused, message null") << QByteArray(R"({"success":false,"message":null})")
                                               << State::error << LoginProvider::kInvalidCredentials << "";
        // Valid JSON of the wrong shape is taken as a refusal, whereas the next row, which is not
        // JSON at all, is a reading error.
        QTest::newRow("not an object")
            << QByteArray("[true]") << State::error << LoginProvider::kInvalidCredentials << "";
        QTest::newRow("not JSON") << QByteArray("<html>ok</html>") << State::error
                                  << LoginProvider::kOtherError << "";
        // Once success is true, a field of the wrong type is a broken reply and not a refusal,
        // hence kOtherError.
        QTest::newRow("server_url not a text")
            << QByteArray(R"({"success":true,"server_url":8080,"username":"u1","password":"p1"})")
            << State::error << LoginProvider::kOtherError << "";
        // The whole reply is read before anything is stored: a failed sign-in leaves nothing.
        QTest::newRow("user_info not an object")
            << QByteArray(R"({"success":true,)" + account + R"(,"user_info":"x"})") << State::error
            << LoginProvider::kOtherError << "";
        // user_info is optional: without it the sign-in still succeeds and stores the credentials
        // and a playlist.
        QTest::newRow("no user_info")
            << QByteArray(R"({"success":true,)" + account + "}") << State::success << "<absent>"
            << "credentials+playlist";
    }

    void serviceReplies() {
        QFETCH(QByteArray, body);
        QFETCH(State, state);
        QFETCH(QString, message);
        QFETCH(QString, stored);

        StubServer stub;
        stub.body = body;
        Fixture f(stub.url());
        // The typed name and password differ from the "u1" and "p1" in the replies, and the server
        // field is empty, so the stored address can only come from the reply.
        f.login(QString(), QStringLiteral("someone"), QStringLiteral("secret"));
        QCOMPARE(f.provider.state(), state);
        QCOMPARE(messageOf(f.provider), message);
        QCOMPARE(f.prefs.accounts().hasCredentials(), !stored.isEmpty());
        if (!stored.isEmpty())
            QCOMPARE(f.prefs.accounts().serverUrl(), QStringLiteral("http://iptv.example:8080"));
        // Holds for the success row too, because no row supplies a usable user_info.
        QVERIFY(!f.prefs.accounts().userInfo());
        QCOMPARE(f.playlistRows().size(), stored.contains(QLatin1String("playlist")) ? 1 : 0);
    }

    void serviceRequestIsEncodedInOrder() {
        StubServer stub;
        stub.body = R"({"success":false})";
        // The extra slash at the end of the address must not end up doubled: the request is still
        // expected to start with "/auth".
        Fixture f(stub.url() + QLatin1Char('/'));
        // Characters with a meaning in a query must be escaped: "&" becomes %26, "=" %3D, "+" %2B
        // and "/" %2F. The space is sent as %20, and "é" as its two UTF-8 bytes, %C3%A9. The user
        // name comes before the password.
        f.login(QString(), QStringLiteral("a&b c"), QStringLiteral("p=1+2/é"));
        QCOMPARE(stub.lastRequestLine,
                 QByteArray("GET /auth?username=a%26b%20c&password=p%3D1%2B2%2F%C3%A9 HTTP/1.1"));
    }

    void serviceAddressMustBeHttpOrHttps_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://accounts.example" << true;
        QTest::newRow("http") << "http://127.0.0.1:9" << true;
        QTest::newRow("ftp") << "ftp://accounts.example" << false;
        QTest::newRow("no scheme") << "accounts.example" << false;
        QTest::newRow("empty") << "" << false;
    }

    void serviceAddressMustBeHttpOrHttps() {
        QFETCH(QString, base);
        QFETCH(bool, accepted);
        // Stays true unless requestUrl() throws an AppError, which is how an address is rejected.
        // For accepted ones the comparison inside the try block also checks the finished URL. No
        // server is needed, as the URL is built but not requested.
        bool ok = true;
        try {
            const QUrl url = AccountLoginClient::requestUrl(base, QStringLiteral("u"), QStringLiteral("p"));
            QCOMPARE(url.toString(), base + QStringLiteral("/auth?username=u&password=p"));
        } catch (const AppError &) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    // HTTPS to a service whose certificate nobody vouches for is refused before anything is sent.
    void untrustedCertificateIsRefused() {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        StubServer stub(true);
        // This reply would sign the user in if it were ever read, so the expected error can only
        // come from refusing the connection.
        stub.body = R"({"success":true,"server_url":"http://iptv.example","username":"u1","password":"p1"})";
        Fixture f(stub.url(QStringLiteral("https")));
        f.login(QString(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(messageOf(f.provider), LoginProvider::kConnectionError);
        // The password travels in the request line, so an empty line here shows that the stub
        // never received it.
        QCOMPARE(stub.lastRequestLine, QByteArray());
        QVERIFY(!f.prefs.accounts().hasCredentials());
    }

    void signingInTwiceKeepsOnePlaylistWithTheLatestPassword() {
        StubServer stub;
        Fixture f(stub.url());
        const QString server = QStringLiteral("http://iptv.example:8080");
        // Signs in once with a reply that names the given account. The typed name and password
        // stay the same, so differences in what is stored come from the reply alone.
        auto serve = [&](const char *user, const char *password) {
            stub.body =
                QStringLiteral(R"({"success":true,"server_url":"%1","username":"%2","password":"%3"})")
                    .arg(server, QLatin1String(user), QLatin1String(password))
                    .toUtf8();
            f.login(QString(), QStringLiteral("someone"), QStringLiteral("secret"));
            QCOMPARE(f.provider.state(), State::success);
        };
        serve("u1", "first");
        // Same server and user name as before, so the existing playlist takes the new password and
        // no second row appears.
        serve("u1", "second");
        QCOMPARE(f.playlistRows(), QStringList{server + "|u1|second|"});
        // Another user name on the same server is a separate playlist, added after the first, and
        // the current credentials move to it.
        serve("u2", "other");
        QCOMPARE(f.playlistRows(), (QStringList{server + "|u1|second|", server + "|u2|other|"}));
        QCOMPARE(f.prefs.accounts().username(), QStringLiteral("u2"));
    }

    void bothRoadsToTheSameAccountShareOnePlaylist() {
        Fixture f(demoUrl());
        f.login(demoUrl(), QStringLiteral("demo"), QStringLiteral("demo"));
        // The same server reached in three ways: full address, host and port alone, and through
        // the account service. All must end in the same stored address, or the playlist would be
        // duplicated.
        f.login(QUrl(demoUrl()).authority(), QStringLiteral("demo"), QStringLiteral("demo"));
        f.login(QString(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(f.provider.state(), State::success);
        QCOMPARE(f.playlistRows(), QStringList{demoUrl() + "|demo|demo|"});
        f.login(QString(), QStringLiteral("second"), QStringLiteral("demo"));
        QCOMPARE(f.playlistRows(), (QStringList{demoUrl() + "|demo|demo|", demoUrl() + "|second|demo|"}));
    }

    // The form forwards trimmed texts and does nothing unless both are filled in.
    void submit_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<State>("state");
        QTest::newRow("both") << " demo "
                              << " demo " << State::success;
        // Trimming leaves this password empty, so submit() does nothing. That differs from
        // login(), which reports kFillAllFields for an empty field.
        QTest::newRow("password blank") << "demo"
                                        << "   " << State::idle;
        QTest::newRow("user empty") << ""
                                    << "demo" << State::idle;
    }

    void submit() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(State, state);
        Fixture f(demoUrl());
        f.provider.submit(QStringLiteral(" ") + demoUrl(), user, password);
        if (state == State::idle) {
            QCOMPARE(f.provider.state(), State::idle);
            return;
        }
        // Loading must already be set when submit() returns, before any event has been processed.
        // The result comes later, so the next check polls while events run.
        QCOMPARE(f.provider.state(), State::loading);
        QTRY_COMPARE_WITH_TIMEOUT(f.provider.state(), state, 30000);
        // Typed as " demo ", stored as "demo": the trimmed text is what was sent and kept.
        QCOMPARE(f.prefs.accounts().password(), QStringLiteral("demo"));
    }

    // A sign-out leaves the provider ready for the form again.
    void signingOutReturnsToIdle() {
        Fixture f(demoUrl());
        f.login(demoUrl(), QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(f.provider.state(), State::success);
        // Clears the preferences without calling the provider, so it has to notice the change by
        // itself and leave the success state.
        TaskWait::waitFor(f.prefs.clearAll(), 30000);
        QCOMPARE(f.provider.state(), State::idle);
        QVERIFY(!f.provider.errorMessage());
    }

    // Neither a log line nor the message on screen carries the password.
    void passwordNeverLogged() {
        // Static because a message handler is a plain function pointer, so its lambda cannot
        // capture a local list.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
        // Forces a failure, so that the sign-in reaches the path that writes an error to the log.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=sign_in&kind=status&status=503")));
        const QString password = QStringLiteral("Pa55-word-xyz");
        Fixture f(demoUrl());
        f.login(demoUrl(), QStringLiteral("demo"), password);
        // The earlier handler is put back before the results are checked, because a failing check
        // returns at once and would leave this one installed.
        qInstallMessageHandler(previous);

        QCOMPARE(messageOf(f.provider), LoginProvider::kConnectionError);
        // Requires the error line to be there; otherwise the loop below would pass simply because
        // nothing was logged.
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(QLatin1String("LoginProvider login error: ")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(password), qPrintable(line));
    }

    // Lets go of the shared demo provider after the last test, while the application object still
    // exists.
    void cleanupTestCase() { m_provider.reset(); }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it for the test slots to be found.
QTEST_MAIN(LoginProviderTest)
#include "login_provider_test.moc"
