#include "core/utils/redaction.h"
#include "core/utils/task_wait.h"
#include "data/remote/http_client.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

// A loopback server that answers each connection with a scripted behaviour.
class ScriptedServer : public QTcpServer {
public:
    enum class Script { Ok, Json, Status404Html, NeverAnswer, StallAfterHeaders, Redirect };
    Script script = Script::Ok;
    int redirectsLeft = 0;

    ScriptedServer() { listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &path = QStringLiteral("/x")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            answer(socket);
        });
    }

private:
    void answer(QTcpSocket *socket)
    {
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
            if (redirectsLeft-- > 0) {
                socket->write(QStringLiteral("HTTP/1.1 302 Found\r\nLocation: %1\r\nContent-Length: 0\r\n\r\n")
                                  .arg(url(QStringLiteral("/r%1").arg(redirectsLeft)))
                                  .toUtf8());
            } else {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            }
            break;
        }
        socket->flush();
    }
};

struct Outcome {
    bool ok = false;
    HttpResponse response;
    HttpError::Kind kind = HttpError::Kind::Connection;
    int status = 0;
    QString message;
};

Outcome fetch(HttpClient &client, const QString &url)
{
    Outcome out;
    try {
        out.response = TaskWait::waitFor(client.get(QUrl(url)), 20000);
        out.ok = true;
    } catch (const HttpError &e) {
        out.kind = e.kind();
        out.status = e.status();
        out.message = e.message();
    }
    return out;
}

HttpSettings shortTimeouts()
{
    HttpSettings s;
    s.connectTimeoutMs = 400;
    s.sendTimeoutMs = 400;
    s.receiveTimeoutMs = 400;
    return s;
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT
private slots:
    void replies_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        using S = ScriptedServer::Script;
        using K = HttpError::Kind;
        QTest::newRow("200 text") << int(S::Ok) << 0 << true << 0 << 0;
        QTest::newRow("404 html") << int(S::Status404Html) << 0 << false << int(K::BadResponse) << 404;
        QTest::newRow("no answer: receive time-out") << int(S::NeverAnswer) << 0 << false
                                                     << int(K::ReceiveTimeout) << 0;
        QTest::newRow("body stalls: receive time-out") << int(S::StallAfterHeaders) << 0 << false
                                                       << int(K::ReceiveTimeout) << 0;
        QTest::newRow("five redirects followed") << int(S::Redirect) << 5 << true << 0 << 0;
        QTest::newRow("six redirects refused") << int(S::Redirect) << 6 << false << int(K::BadResponse) << 302;
    }
    void replies()
    {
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
        QCOMPARE(out.ok, ok);
        if (!ok) {
            QCOMPARE(int(out.kind), kind);
            if (status >= 0)
                QCOMPARE(out.status, status);
        }
    }

    void jsonIsDeclared()
    {
        ScriptedServer server;
        server.script = ScriptedServer::Script::Json;
        HttpClient client;
        const Outcome out = fetch(client, server.url());
        QVERIFY(out.ok);
        QVERIFY(out.response.declaresJson());
        QCOMPARE(out.response.body, QByteArray("{}"));
    }

    void closedPortIsConnectionError()
    {
        quint16 port;
        {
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
    void fullBacklogIsConnectTimeout()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        const quint16 port = ntohs(addr.sin_port);
        std::vector<QTcpSocket *> fillers;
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

    void errorsNeverCarryThePassword()
    {
        ScriptedServer server;
        server.script = ScriptedServer::Script::Status404Html;
        HttpClient client(shortTimeouts());
        const Outcome out = fetch(
            client, server.url(QStringLiteral("/player_api.php?username=u&password=s3cr3tpw&action=get_series")));
        QVERIFY(!out.ok);
        QVERIFY(!out.message.contains(QStringLiteral("s3cr3tpw")));
        QVERIFY(out.message.contains(QStringLiteral("password=***")));
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query") << "http://h/player_api.php?username=u&password=pw&action=x"
                               << "http://h/player_api.php?username=u&password=***&action=x";
        QTest::newRow("live path") << "http://h:8080/live/u/pw/42.m3u8" << "http://h:8080/live/u/***/42.m3u8";
        QTest::newRow("timeshift path") << "http://h/timeshift/u/pw/90/2024-05-01:20-00/42.ts"
                                        << "http://h/timeshift/u/***/90/2024-05-01:20-00/42.ts";
        QTest::newRow("plain text untouched") << "nothing to hide" << "nothing to hide";
    }
    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Redaction::redact(text), expected);
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "http_client_test.moc"
