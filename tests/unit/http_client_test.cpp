/*
 * Runs the HTTP client against small servers on the loopback interface, each playing one scripted
 * behaviour, and checks how the request ends. A test picks a script, shortens the limits it cares
 * about and calls fetch(), which waits for the client's task and turns the reply or the thrown
 * error into an Outcome to compare. Server and client share the test's thread, so the server can
 * answer only while that wait processes events. The TLS cases depend on initTestCase() having made
 * the certificate and added it to Qt's default configuration. The last tests check that passwords
 * are masked in error messages and in addresses.
 */
#include "core/utils/redaction.h"
#include "core/utils/task_wait.h"
#include "data/remote/http_client.h"
#include "test_certificate.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QTimer>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kCap = 64 * 1024; // the largest reply the tests' client accepts

// Compresses size zero bytes, fed from one 1 MiB buffer that is reused, so the plain data is never
// held in full. For 200 MiB the loop runs 200 times and the last round finishes the stream; a size
// of 0 gives a valid empty stream.
QByteArray gzipOfZeros(qsizetype size) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); // gzip framing
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (qsizetype left = size; left >= 0; left -= zeros.size()) {
        const bool last = left <= zeros.size();
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(last ? std::max<qsizetype>(left, 0) : zeros.size());
        // A completely filled output chunk means deflate may still hold data for the same input,
        // so it is called again until it leaves room in the chunk.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(chunk.constData(), chunk.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// A loopback server that answers each connection with a scripted behaviour, over TLS when given a
// certificate.
class ScriptedServer : public QTcpServer {
public:
    enum class Script {
        Ok,
        Json,
        Status404Html,
        NeverAnswer,
        StallAfterHeaders,
        Redirect,
        RedirectTo,
        RelativeRedirect,
        GzipBomb,
        HugeLength,
        AtCap,
        OverCapUndeclared,
        Drip
    };
    // Read when a request arrives, so it must be set before the fetch. Servers that serve only as
    // redirect targets keep the default and answer "hello".
    Script script = Script::Ok;
    int redirectsLeft = 0;
    QByteArray location; // for RedirectTo

    explicit ScriptedServer(const TestCertificate *tls = nullptr,
                            const QHostAddress &address = QHostAddress::LocalHost)
        : m_tls(tls) {
        // Port 0 lets the system pick a free port, so several servers can run side by side; url()
        // then reports the port that was chosen.
        listen(address, 0);
    }
    QString url(const QString &path = QStringLiteral("/x")) const {
        return QStringLiteral("%1://%2:%3%4")
            .arg(QLatin1String(m_tls ? "https" : "http"), serverAddress().toString())
            .arg(serverPort())
            .arg(path);
    }

protected:
    // Takes over the raw descriptor instead of queueing a pending connection. In the plain case
    // the socket is a child of the server and is deleted with it.
    void incomingConnection(qintptr handle) override {
        QTcpSocket *socket;
        if (m_tls) {
            socket = m_tls->serverSocket(handle, this);
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(handle);
        }
        // Each readable event that carries the blank line ending the headers gets an answer, so a
        // connection kept open can serve a further request. The path is the second word of the
        // request: "GET /x/y HTTP/1.1" gives "/x/y".
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            m_path = request.split(' ').value(1);
            answer(socket);
        });
    }

private:
    void answer(QTcpSocket *socket) {
        switch (script) {
        case Script::Ok:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello");
            break;
        case Script::Json:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            break;
        case Script::Status404Html:
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n"
                          "<html></html>");
            break;
        case Script::NeverAnswer:
            break;
        case Script::StallAfterHeaders:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nabc");
            break;
        case Script::Redirect:
            // The counter drops with every request and names the next address: starting at 5, the
            // replies point to /r4, /r3, /r2, /r1 and /r0, and the sixth request gets the 200. No
            // address repeats, so the client is stopped by the number of hops and not by a loop.
            if (redirectsLeft-- > 0) {
                socket->write(
                    QStringLiteral("HTTP/1.1 302 Found\r\nLocation: %1\r\nContent-Length: 0\r\n\r\n")
                        .arg(url(QStringLiteral("/r%1").arg(redirectsLeft)))
                        .toUtf8());
            } else {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            }
            break;
        case Script::RedirectTo:
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
            break;
        // The path that was finally asked for comes back as the body, which lets the test see how
        // the client resolved the location.
        case Script::RelativeRedirect: // from /x/y to location (relative), which answers
            if (m_path == "/x/y")
                socket->write("HTTP/1.1 301 Moved\r\nLocation: " + location +
                              "\r\nContent-Length: 0\r\n\r\n");
            else
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_path.size()) +
                              "\r\n\r\n" + m_path);
            break;
        case Script::GzipBomb: { // 200 MB of zeros in a few hundred kilobytes
            const QByteArray bomb = gzipOfZeros(200 * 1024 * 1024);
            socket->write("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                          QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb);
            break;
        }
        // Only 8 bytes of body are sent, far below the cap, so a "too large" result can rest only
        // on the announced length.
        case Script::HugeLength: // 2 GB announced, a start sent, then nothing
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n[{\"a\":1}");
            break;
        case Script::AtCap:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kCap) + "\r\n\r\n");
            socket->write(QByteArray(kCap, 'x'));
            break;
        // One byte more than the cap, with no length announced, so the excess shows only while the
        // body is being read. disconnectFromHost() lets the pending bytes go out before it closes.
        case Script::OverCapUndeclared: // the end of the body is the end of the connection
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            socket->write(QByteArray(kCap + 1, 'x'));
            socket->disconnectFromHost();
            break;
        // At 20 bytes a second the announced 50000 bytes would take over 40 minutes, yet the 50 ms
        // gaps stay well below the 400 ms receive time-out, so the overall deadline has to end the
        // request. The timer is a child of the socket and stops with it.
        case Script::Drip: { // a byte every 50 ms, for as long as the client listens
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n");
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(50);
            break;
        }
        }
        socket->flush();
    }

    // Not owned; null means plain HTTP. The certificate must outlive the server, as each new
    // connection uses it.
    const TestCertificate *m_tls;
    QByteArray m_path; // of the last request
};

// The kind, status and message describe an error only when finished is true and ok is false;
// otherwise they keep their defaults.
struct Outcome {
    bool finished = true; // false: still running when the test stopped waiting
    bool ok = false;
    HttpResponse response;
    HttpError::Kind kind = HttpError::Kind::Connection;
    int status = 0;
    QString message;
};

// Waits at most 20 seconds. A request still running then is reported as finished = false instead
// of blocking the test run, and tests with much longer limits count on this to show that the wrong
// limit was applied.
Outcome fetch(HttpClient &client, const QString &url,
              HttpClient::ReplySize size = HttpClient::ReplySize::Small) {
    Outcome out;
    try {
        out.response = TaskWait::waitFor(client.get(QUrl(url), size), 20000);
        out.ok = true;
    } catch (const HttpError &e) {
        out.kind = e.kind();
        out.status = e.status();
        out.message = e.message();
    } catch (const TaskWait::TimedOut &) {
        out.finished = false;
    }
    return out;
}

// The deadlines are longer than the single time-outs, so a silent server is reported as a receive
// time-out after 400 ms and not as an exceeded deadline after 1500 ms. Tests copy these settings
// and lengthen the limits that must not fire.
HttpSettings shortTimeouts() {
    HttpSettings s;
    s.connectTimeoutMs = 400;
    s.sendTimeoutMs = 400;
    s.receiveTimeoutMs = 400;
    s.smallReplyDeadlineMs = 1500;
    s.fullListDeadlineMs = 1500;
    s.maxReplyBytes = kCap;
    return s;
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCertificate> m_certificate;

private slots:
    void initTestCase() {
        m_certificate = std::make_unique<TestCertificate>();
        QVERIFY2(m_certificate->isValid(), qPrintable(m_certificate->errorString()));
        // The client trusts the test's certificate the way it trusts the system's.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(m_certificate->certificate());
        // The default configuration applies to connections set up after this call, so it is
        // changed here, before the first test creates a client.
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    // Script and error kind travel as plain integers and are cast back in replies(). For rows that
    // succeed, kind and status are placeholders that are not compared.
    void replies_data() {
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        using S = ScriptedServer::Script;
        using K = HttpError::Kind;
        QTest::newRow("200 text") << int(S::Ok) << 0 << true << 0 << 0;
        QTest::newRow("404 html") << int(S::Status404Html) << 0 << false << int(K::BadResponse) << 404;
        QTest::newRow("no answer: receive time-out")
            << int(S::NeverAnswer) << 0 << false << int(K::ReceiveTimeout) << 0;
        QTest::newRow("body stalls: receive time-out")
            << int(S::StallAfterHeaders) << 0 << false << int(K::ReceiveTimeout) << 0;
        QTest::newRow("five redirects followed") << int(S::Redirect) << 5 << true << 0 << 0;
        // The limit lies between this row and the one above: five hops are followed, while the
        // sixth redirect is refused and its 302 is reported as the status.
        QTest::newRow("six redirects refused")
            << int(S::Redirect) << 6 << false << int(K::TooManyRedirects) << 302;
        QTest::newRow("2 GB announced: too large")
            << int(S::HugeLength) << 0 << false << int(K::TooLarge) << 0;
        QTest::newRow("body as large as the cap") << int(S::AtCap) << 0 << true << 0 << 0;
        QTest::newRow("unannounced body over the cap: too large")
            << int(S::OverCapUndeclared) << 0 << false << int(K::TooLarge) << 0;
        QTest::newRow("dripping body: deadline")
            << int(S::Drip) << 0 << false << int(K::DeadlineExceeded) << 0;
    }
    void replies() {
        QFETCH(int, script);
        QFETCH(int, redirects);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(int, status);
        ScriptedServer server;
        server.script = ScriptedServer::Script(script);
        server.redirectsLeft = redirects;
        HttpClient client(shortTimeouts());
        const Outcome out = fetch(client, server.url());
        QVERIFY(out.finished);
        QCOMPARE(out.ok, ok);
        if (!ok) {
            QCOMPARE(int(out.kind), kind);
            if (status >= 0)
                QCOMPARE(out.status, status);
        }
    }

    void relativeRedirects_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("landed"); // the path that answered; "" for a loop
        QTest::newRow("absolute path") << QByteArray("/z/final?a=1") << QByteArray("/z/final?a=1");
        // The request goes to /x/y, whose folder is /x/, so "next" becomes /x/next, "../up"
        // becomes /up, and "y" leads back to /x/y.
        QTest::newRow("relative to the folder") << QByteArray("next") << QByteArray("/x/next");
        QTest::newRow("up a folder") << QByteArray("../up") << QByteArray("/up");
        QTest::newRow("to itself: a loop") << QByteArray("y") << QByteArray();
    }
    // A relative Location is resolved against the address asked for, on the same origin; a loop
    // ends as too many redirects.
    void relativeRedirects() {
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, landed);
        ScriptedServer server;
        server.script = ScriptedServer::Script::RelativeRedirect;
        server.location = location;
        HttpClient client(shortTimeouts());
        const Outcome out = fetch(client, server.url(QStringLiteral("/x/y")));
        QVERIFY(out.finished);
        if (landed.isEmpty()) {
            QVERIFY(!out.ok);
            QCOMPARE(out.kind, HttpError::Kind::TooManyRedirects);
            QVERIFY2(out.message.startsWith(QStringLiteral("Too many redirects")), qPrintable(out.message));
        } else {
            QVERIFY2(out.ok, qPrintable(out.message));
            QCOMPARE(out.response.body, landed);
        }
    }

    // Once the headers are in, a pause in the body ends the request after the stall time-out, even
    // when the wait for an answer and the deadline are long; before them, only the wait for an
    // answer counts.
    void stalledBodyFailsBeforeTheDeadline_data() {
        QTest::addColumn<int>("script");
        QTest::addColumn<bool>("stallCounts");
        QTest::newRow("headers, then nothing") << int(ScriptedServer::Script::StallAfterHeaders) << true;
        QTest::newRow("no answer at all") << int(ScriptedServer::Script::NeverAnswer) << false;
    }
    void stalledBodyFailsBeforeTheDeadline() {
        QFETCH(int, script);
        QFETCH(bool, stallCounts);
        ScriptedServer server;
        server.script = ScriptedServer::Script(script);
        HttpSettings settings = shortTimeouts();
        // Both limits end in the same error kind, so the kind cannot tell which one fired. The
        // limit that must not count is therefore set to ten minutes: if the client relied on it,
        // fetch() would give up after 20 seconds and finished would be false.
        settings.receiveTimeoutMs = stallCounts ? 600'000 : 500;
        settings.bodyStallTimeoutMs = stallCounts ? 300 : 600'000;
        settings.smallReplyDeadlineMs = 600'000;
        HttpClient client(settings);
        const Outcome out = fetch(client, server.url());
        QVERIFY(out.finished);
        QVERIFY(!out.ok);
        QCOMPARE(out.kind, HttpError::Kind::ReceiveTimeout);
    }

    // Qt refuses a body that inflates far beyond its size, with an empty reason: the message says
    // what happened.
    void decompressionBombIsNamed() {
        ScriptedServer server;
        server.script = ScriptedServer::Script::GzipBomb;
        HttpSettings settings = shortTimeouts();
        // The cap of 512 MiB lies above the 200 MiB the body inflates to, so the size limit is not
        // what refuses it.
        settings.maxReplyBytes = qint64(512) * 1024 * 1024;
        // The server compresses the 200 MiB after the request has come in, which takes time before
        // the first byte is sent; the 400 ms limits could end the request first.
        settings.receiveTimeoutMs = settings.bodyStallTimeoutMs = 10'000;
        settings.smallReplyDeadlineMs = 20'000;
        HttpClient client(settings);
        const Outcome out = fetch(client, server.url());
        QVERIFY(out.finished);
        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains(QStringLiteral("expands too far")), qPrintable(out.message));
    }

    void listsHaveTheirOwnDeadline() {
        ScriptedServer server;
        server.script = ScriptedServer::Script::Drip;
        HttpSettings settings = shortTimeouts();
        // With the small-reply deadline at 60 seconds, beyond the 20 seconds fetch() waits, the
        // request can finish in time only by the 1500 ms full-list deadline.
        settings.smallReplyDeadlineMs = 60'000;
        HttpClient client(settings);
        const Outcome out = fetch(client, server.url(), HttpClient::ReplySize::FullList);
        QVERIFY(out.finished);
        QVERIFY(!out.ok);
        QCOMPARE(out.kind, HttpError::Kind::DeadlineExceeded);
    }

    void redirects_data() {
        QTest::addColumn<bool>("fromTls");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("http to a local file: refused") << false << "file" << false;
        QTest::newRow("http to a data address: refused") << false << "data" << false;
        QTest::newRow("https to http: refused") << true << "http" << false;
        QTest::newRow("http to another host: followed") << false << "http other host" << true;
        QTest::newRow("http to https: followed") << false << "https" << true;
        QTest::newRow("https to https: followed") << true << "https" << true;
    }
    void redirects() {
        QFETCH(bool, fromTls);
        QFETCH(QString, target);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        // The file really exists and can be read, so a client that followed the redirect would get
        // its content and the refusal would not be a mere missing file.
        QFile secret(dir.filePath(QStringLiteral("secret.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("not for the server") > 0);
        secret.close();
        ScriptedServer plain;
        ScriptedServer otherHost(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY(otherHost.isListening());
        ScriptedServer tls(m_certificate.get());
        const QMap<QString, QString> locations{
            {QStringLiteral("file"), QUrl::fromLocalFile(secret.fileName()).toString()},
            {QStringLiteral("data"), QStringLiteral("data:,not%20for%20the%20server")},
            {QStringLiteral("http"), plain.url()},
            {QStringLiteral("http other host"), otherHost.url()},
            {QStringLiteral("https"), tls.url()},
        };
        ScriptedServer from(fromTls ? m_certificate.get() : nullptr);
        from.script = ScriptedServer::Script::RedirectTo;
        from.location = locations.value(target).toUtf8();

        HttpClient client(shortTimeouts());
        const Outcome out = fetch(client, from.url());
        QVERIFY(out.finished);
        QCOMPARE(out.ok, followed);
        if (followed) {
            QCOMPARE(out.response.body, QByteArray("hello"));
        } else {
            // A refused redirect is reported as the 302 reply itself, so the target's answer never
            // shows.
            QCOMPARE(out.kind, HttpError::Kind::BadResponse);
            QCOMPARE(out.status, 302);
        }
    }

    void jsonIsDeclared() {
        ScriptedServer server;
        server.script = ScriptedServer::Script::Json;
        HttpClient client;
        const Outcome out = fetch(client, server.url());
        QVERIFY(out.ok);
        QVERIFY(out.response.declaresJson());
        QCOMPARE(out.response.body, QByteArray("{}"));
    }

    void closedPortIsConnectionError() {
        quint16 port;
        {
            // The probe obtains a free port and closes it at the end of the block, leaving a port
            // number that nothing listens on, so the connection is refused at once.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        HttpClient client(shortTimeouts());
        const Outcome out = fetch(client, QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QVERIFY(!out.ok);
        QCOMPARE(out.kind, HttpError::Kind::Connection);
    }

    // A listening socket that never accepts, with its backlog filled, drops further SYNs: the
    // connection attempt hangs the way it does to an unreachable host.
    void fullBacklogIsConnectTimeout() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(listener, 0), 0);
        // The socket was bound to port 0, so the port the system chose has to be read back before
        // anyone can connect to it.
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        const quint16 port = ntohs(addr.sin_port);
        std::vector<QTcpSocket *> fillers;
        // The first connections fill the queue and the later ones hang, so the result of
        // waitForConnected() is ignored. The sockets stay open until the fetch is over to keep the
        // queue full; being children of the test object, they are also deleted if a check returns
        // early.
        for (int i = 0; i < 4; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, port);
            s->waitForConnected(200);
            fillers.push_back(s);
        }
        HttpClient client(shortTimeouts());
        const Outcome out = fetch(client, QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QVERIFY(!out.ok);
        QCOMPARE(out.kind, HttpError::Kind::ConnectTimeout);
        qDeleteAll(fillers);
        ::close(listener);
    }

    void errorsNeverCarryThePassword() {
        ScriptedServer server;
        server.script = ScriptedServer::Script::Status404Html;
        HttpClient client(shortTimeouts());
        const Outcome out = fetch(
            client,
            server.url(QStringLiteral("/player_api.php?username=u&password=s3cr3tpw&action=get_series")));
        // Two checks are needed: the password must be gone, and the mask must stand in its place,
        // which shows that the message still contains the address.
        QVERIFY(!out.ok);
        QVERIFY(!out.message.contains(QStringLiteral("s3cr3tpw")));
        QVERIFY(out.message.contains(QStringLiteral("password=***")));
    }

    void redaction_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query") << "http://h/player_api.php?username=u&password=pw&action=x"
                               << "http://h/player_api.php?username=u&password=***&action=x";
        // In a path the password has no name and is known by its place, the second segment after
        // "live" or "timeshift". The user name before it and the rest of the path stay readable.
        QTest::newRow("live path") << "http://h:8080/live/u/pw/42.m3u8"
                                   << "http://h:8080/live/u/***/42.m3u8";
        QTest::newRow("timeshift path") << "http://h/timeshift/u/pw/90/2024-05-01:20-00/42.ts"
                                        << "http://h/timeshift/u/***/90/2024-05-01:20-00/42.ts";
        QTest::newRow("plain text untouched") << "nothing to hide"
                                              << "nothing to hide";
    }
    void redaction() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Redaction::redact(text), expected);
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "http_client_test.moc"
