// Starts the bundled demo provider on a free loopback port for a test, and stops it again.
//
//   DemoProvider provider({"--mode", "xui"});
//   QVERIFY2(provider.isRunning(), qPrintable(provider.errorString()));
//   const QString base = provider.url(); // http://127.0.0.1:PORT
//   provider.addFault("scope=get_vod_streams&kind=status&status=500&times=1");
//
// The media are made on first use (CTest fixture "demo_media" makes them before the tests that
// declare it), in VELOMAR_DEMO_MEDIA_DIR when set.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

#ifndef VELOMAR_BIN_DIR
#error "VELOMAR_BIN_DIR must name the folder of the built executables"
#endif

class DemoProvider {
public:
    static QString executable() { return QStringLiteral(VELOMAR_BIN_DIR "/velomar-demo-provider"); }

    // Starts the provider with --port 0 and the given arguments (for example "--mode", "xui",
    // "--size", "large", "--seed", "7", "--fault", "scope=...&kind=..."), and waits up to
    // timeoutMs for it to report its address.
    explicit DemoProvider(const QStringList &arguments = {}, int timeoutMs = 120000) {
        m_process.setProgram(executable());
        m_process.setArguments(
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-parent")} +
            arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start(timeoutMs);
    }

    ~DemoProvider() { stop(); }

    DemoProvider(const DemoProvider &) = delete;
    DemoProvider &operator=(const DemoProvider &) = delete;

    bool isRunning() const { return !m_url.isEmpty() && m_process.state() == QProcess::Running; }
    QString errorString() const { return m_error; }
    QString url() const { return m_url; } // "http://127.0.0.1:PORT", "" when not running
    quint16 port() const { return m_port; }
    QProcess &process() { return m_process; }

    // The player-API address for an account, with an action when one is given.
    QString playerApi(const QString &user = QStringLiteral("demo"),
                      const QString &password = QStringLiteral("demo"), const QString &action = {}) const {
        QString u = m_url + QStringLiteral("/player_api.php?username=") + user +
                    QStringLiteral("&password=") + password;
        if (!action.isEmpty())
            u += QStringLiteral("&action=") + action;
        return u;
    }

    // An account's reply to a player-API action ("get_short_epg&stream_id=5" carries its parameters).
    QJsonDocument fetchReply(const QString &action, const QString &user = QStringLiteral("demo")) const {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(playerApi(user, QStringLiteral("demo"), action)));
        request.setTransferTimeout(30000);
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        return QJsonDocument::fromJson(reply->readAll());
    }
    // A reply that is a JSON list ([] when it is not).
    QJsonArray fetchArray(const QString &action, const QString &user = QStringLiteral("demo")) const {
        return fetchReply(action, user).array();
    }

    // Adds a fault through the control endpoint; faultQuery is the query, for example
    // "scope=get_vod_streams&kind=status&status=429&times=1". True when the provider accepted it.
    bool addFault(const QString &faultQuery) {
        return control(QStringLiteral("/control/fault?") + faultQuery);
    }
    // Adds an active account like demo with any user name and password.
    bool addAccount(const QString &user, const QString &password) {
        return control(QStringLiteral("/control/account?username=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(user)) + QStringLiteral("&password=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(password)));
    }
    // Removes every fault and zeroes the request counts.
    bool resetFaults() { return control(QStringLiteral("/control/reset")); }

    // How many requests the provider has handled since it started or was last reset, by scope:
    // {"tmdb_search": 2, "tmdb": 3, "all": 3, ...}. Control requests are not counted.
    QJsonObject requests() const {
        return QJsonDocument::fromJson(fetch(QStringLiteral("/control/requests"))).object();
    }

    // Sends SIGTERM and waits for the provider to end; true when it ended on its own with code 0.
    bool stop(int timeoutMs = 10000) {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.terminate();
        if (!m_process.waitForFinished(timeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(timeoutMs);
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // Starts the stopped provider again on the port it had, as a server that comes back.
    bool restart(int timeoutMs = 120000) {
        if (m_port == 0 || m_process.state() != QProcess::NotRunning)
            return false;
        QStringList arguments = m_process.arguments();
        arguments[1] = QString::number(m_port); // after "--port"
        m_process.setArguments(arguments);
        const quint16 port = m_port;
        m_url.clear();
        m_error.clear();
        start(timeoutMs);
        return isRunning() && m_port == port;
    }

private:
    void start(int timeoutMs) {
        m_process.start();
        if (!m_process.waitForStarted(30000)) {
            m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process.errorString());
            return;
        }
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (clock.elapsed() < timeoutMs) {
            out += m_process.readAllStandardOutput();
            const qsizetype end = out.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = out.left(end).trimmed();
                const QByteArray prefix = "listening on ";
                if (line.startsWith(prefix)) {
                    m_url = QString::fromLatin1(line.mid(prefix.size()));
                    m_port = quint16(QUrl(m_url).port());
                } else {
                    m_error = QStringLiteral("unexpected first line: ") + QString::fromLocal8Bit(line);
                }
                return;
            }
            if (m_process.state() == QProcess::NotRunning) {
                m_error = QStringLiteral("the demo provider exited with code %1").arg(m_process.exitCode());
                return;
            }
            m_process.waitForReadyRead(qMax<qint64>(1, qMin<qint64>(1000, timeoutMs - clock.elapsed())));
        }
        m_error = QStringLiteral("the demo provider did not report its address within %1 ms").arg(timeoutMs);
    }

    // The body of a control request; empty when it failed.
    QByteArray fetch(const QString &path) const {
        if (!isRunning())
            return {};
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(m_url + path));
        request.setTransferTimeout(10000);
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    }
    bool control(const QString &path) { return fetch(path).contains("\"ok\":true"); }

    QProcess m_process;
    QString m_url;
    QString m_error;
    quint16 m_port = 0;
};
