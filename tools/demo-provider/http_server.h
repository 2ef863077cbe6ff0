// A small HTTP/1.1 server over QTcpServer. The demo provider needs things a request/response
// framework hides: delaying the headers, stalling or dripping a body, streaming large cached bodies
// and files in slices (with byte ranges), and endless paced streams.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

struct HttpRequest {
    QByteArray method;
    QByteArray target; // as received
    QString path;      // percent-decoded
    // The path split at its "/" first and each piece decoded then, so that an encoded "/" in a
    // user name or password stays inside its segment.
    QStringList segments;
    QUrlQuery query;                       // "+" read as a space, as PHP reads a query
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// Supplies a response body slice by slice.
class BodySource {
public:
    virtual ~BodySource() = default;
    virtual qint64 size() const = 0; // -1: endless, sent without a length until the peer leaves
    // Up to max bytes; an empty result before the end means "nothing yet, ask again later".
    virtual QByteArray read(qint64 max) = 0;
    virtual bool atEnd() const = 0;
};

class BytesSource : public BodySource {
public:
    BytesSource(QByteArray data, qint64 offset = 0, qint64 length = -1);
    qint64 size() const override { return m_length; }
    QByteArray read(qint64 max) override;
    bool atEnd() const override { return m_pos >= m_length; }

private:
    QByteArray m_data; // shared with the cache: no copy of large lists per request
    qint64 m_offset, m_length, m_pos = 0;
};

class FileSource : public BodySource {
public:
    FileSource(const QString &path, qint64 offset, qint64 length);
    qint64 size() const override { return m_length; }
    QByteArray read(qint64 max) override;
    bool atEnd() const override { return m_pos >= m_length; }

private:
    QFile m_file;
    qint64 m_length, m_pos = 0;
};

// Plays a file again and again, no faster than its own rate after a short head start, the way a
// live source delivers a transport stream.
class LoopSource : public BodySource {
public:
    LoopSource(const QString &path, double bytesPerSecond, qint64 headStart);
    qint64 size() const override { return -1; }
    QByteArray read(qint64 max) override;
    bool atEnd() const override { return !m_file.isOpen(); }

private:
    QFile m_file;
    double m_rate;
    qint64 m_headStart, m_sent = 0;
    QElapsedTimer m_clock;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::unique_ptr<BodySource> body;
    int delayHeadersMs = 0;      // wait before anything is sent
    qint64 stallAfterBytes = -1; // stop sending the body after this many bytes
    int stallMs = -1;            // resume after this long; -1: never
    qint64 dripBytes = -1;       // send the body this many bytes at a time...
    int dripMs = 100;            // ...with this long between them

    static HttpResponse bytes(int status, const QByteArray &contentType, QByteArray body);
    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    HttpServer(Handler handler, QObject *parent = nullptr);
    ~HttpServer() override;
    bool listen(quint16 port); // 127.0.0.1 only
    quint16 port() const;
    QString errorString() const;
    void setVerbose(bool on) { m_verbose = on; }
    bool verbose() const { return m_verbose; }
    HttpResponse handle(const HttpRequest &request) { return m_handler(request); }

private:
    Handler m_handler;
    QTcpServer *m_server;
    bool m_verbose = false;
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);

private:
    void onReadyRead();
    void tryNextRequest();
    void startResponse();
    void pump();
    void finishResponse();
    void fail(int status, const QByteArray &text);

    QTcpSocket *m_socket;
    HttpServer *m_server;
    QByteArray m_in;
    bool m_busy = false;
    bool m_keepAlive = true;
    bool m_headOnly = false;
    HttpResponse m_response;
    qint64 m_sent = 0;
    QTimer m_wait;
    bool m_stalled = false;
    bool m_dripWait = false; // between two drips of the body
};
