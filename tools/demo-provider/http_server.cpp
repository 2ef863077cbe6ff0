/*
 * Each accepted socket becomes an HttpConnection that works through its requests one at a time.
 * Bytes collect in m_in until a whole request is there; the handler's response is then taken over,
 * its head written, and pump() moves the body from its BodySource to the socket in slices. Two
 * things drive pump(): the socket's bytesWritten signal and one single-shot timer, which serves
 * the delayed head, the stall, the drip and the retry of a paced source. m_busy marks a request in
 * progress and m_sent stays at -1 until its head is written, so a late signal can tell which step
 * is due.
 */
#include "http_server.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <cstdio>

namespace {
constexpr qint64 kSlice = 64 * 1024;
constexpr qint64 kMaxQueued = 256 * 1024; // keep the socket's own buffer small
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
} // namespace

// Members are initialised in declaration order, so m_data already holds the bytes when its size is
// read for m_length. A negative length means the rest after the offset: 1000 bytes from offset 200
// leave 800.
BytesSource::BytesSource(QByteArray data, qint64 offset, qint64 length)
    : m_data(std::move(data))
    , m_offset(offset)
    , m_length(length < 0 ? m_data.size() - offset : length) {}

QByteArray BytesSource::read(qint64 max) {
    const qint64 n = qMin(max, m_length - m_pos);
    if (n <= 0)
        return {};
    // fromRawData would alias the cache, but QTcpSocket::write copies anyway; slice directly.
    QByteArray slice(m_data.constData() + m_offset + m_pos, n);
    m_pos += n;
    return slice;
}

FileSource::FileSource(const QString &path, qint64 offset, qint64 length)
    : m_file(path)
    , m_length(length) {
    // A file that cannot be opened gets length 0, so size() reports 0 and atEnd() is true from the
    // start: the body is empty, not an endless "nothing yet".
    if (m_file.open(QIODevice::ReadOnly))
        m_file.seek(offset);
    else
        m_length = 0;
}

QByteArray FileSource::read(qint64 max) {
    const qint64 n = qMin(max, m_length - m_pos);
    if (n <= 0)
        return {};
    QByteArray slice = m_file.read(n);
    if (slice.isEmpty()) { // file shrank under us: end the body short rather than spin
        m_pos = m_length;
        return {};
    }
    m_pos += slice.size();
    return slice;
}

LoopSource::LoopSource(const QString &path, double bytesPerSecond, qint64 headStart)
    : m_file(path)
    , m_rate(bytesPerSecond)
    , m_headStart(headStart) {
    // atEnd() is simply "the file is closed", so closing an empty file ends the body at once. Left
    // open, it would yield empty slices and be polled for ever.
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() == 0)
        m_file.close();
    m_clock.start();
}

QByteArray LoopSource::read(qint64 max) {
    if (!m_file.isOpen())
        return {};
    // The allowance is the head start plus what the rate has earned since construction, less what
    // was handed out. At 100000 bytes a second with a head start of 50000, after 2 s and 240000
    // bytes sent, 10000 remain. A peer that reads slowly lets the allowance grow and can catch up
    // later.
    const qint64 allowed = m_headStart + qint64(m_rate * m_clock.elapsed() / 1000.0) - m_sent;
    const qint64 n = qMin(max, allowed);
    if (n <= 0)
        return {};
    QByteArray slice = m_file.read(n);
    // Rewinding right after the last byte means the next read starts at the beginning; the slice
    // at the end of the file may be shorter than n.
    if (m_file.atEnd())
        m_file.seek(0);
    m_sent += slice.size();
    return slice;
}

HttpResponse HttpResponse::bytes(int status, const QByteArray &contentType, QByteArray body) {
    HttpResponse r;
    r.status = status;
    r.headers.append({"Content-Type", contentType});
    r.body = std::make_unique<BytesSource>(std::move(body));
    return r;
}

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value) {
    // Replaces the first header whose name matches in any letter case, keeping its place and its
    // spelling, and appends only when there is none.
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpServer::HttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the queue is drained
        // until it returns null.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // As nginx does on kept-alive connections: without it the body written after the head
            // waits for the client's delayed ACK, 40 ms on every request but the first.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // No pointer is kept: the connection is a child of the server and deletes itself when
            // its socket disconnects.
            new HttpConnection(socket, this);
        }
    });
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const {
    return m_server->serverPort();
}
QString HttpServer::errorString() const {
    return m_server->errorString();
}

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server)
    , m_socket(socket)
    , m_server(server) {
    // The socket would otherwise belong to the QTcpServer; as a child of this object it goes when
    // the connection goes.
    socket->setParent(this);
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    // The state decides what the timeout means. A finished stall clears stallAfterBytes too, or
    // pump() would stall again at the same count. With m_sent still negative the delayed head is
    // due; otherwise the body goes on.
    connect(&m_wait, &QTimer::timeout, this, [this] {
        if (m_stalled) {
            m_stalled = false;
            m_response.stallAfterBytes = -1;
        }
        m_dripWait = false;
        if (m_busy && m_sent < 0)
            startResponse();
        else
            pump();
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            deleteLater();
    });
}

void HttpConnection::onReadyRead() {
    m_in += m_socket->readAll();
    // Requests sent ahead while one is being answered stay in m_in; finishResponse() picks them
    // up.
    if (!m_busy)
        tryNextRequest();
}

void HttpConnection::fail(int status, const QByteArray &text) {
    // After a malformed head there is no telling where the next request begins, so the connection
    // closes behind the answer.
    m_keepAlive = false;
    m_busy = true;
    m_response = HttpResponse::bytes(status, "text/plain", text);
    m_sent = -1;
    startResponse();
}

void HttpConnection::tryNextRequest() {
    const qsizetype end = m_in.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_in.size() > kMaxHeaderBytes)
            fail(400, "header too large\n");
        return;
    }
    const QByteArray head = m_in.left(end);
    const QList<QByteArray> lines = head.split('\n');
    HttpRequest req;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
        fail(400, "bad request line\n");
        return;
    }
    req.method = first[0];
    req.target = first[1];
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qint64 bodyLength = req.header("content-length").toLongLong();
    // Nothing is taken out of m_in until head and body are both complete, so the head is parsed
    // again when more bytes arrive. A missing or unreadable Content-Length counts as 0.
    if (m_in.size() < end + 4 + bodyLength)
        return; // wait for the (ignored) request body
    m_in.remove(0, end + 4 + bodyLength);

    const qsizetype q = req.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? req.target : req.target.left(q);
    req.path = QUrl::fromPercentEncoding(rawPath);
    // The leading "/" yields an empty first segment: "/a/b" becomes "", "a", "b".
    for (const QByteArray &segment : rawPath.split('/'))
        req.segments.append(QUrl::fromPercentEncoding(segment));
    // QUrlQuery leaves "+" as it is, so it is turned into an encoded space first; a real plus sent
    // as %2B is not touched.
    if (q >= 0)
        req.query =
            QUrlQuery(QString::fromLatin1(req.target.mid(q + 1)).replace(u'+', QStringLiteral("%20")));
    const bool http10 = first[2] == "HTTP/1.0";
    const QByteArray connection = req.header("connection").toLower();
    // HTTP/1.0 closes unless the client asks to keep the connection; HTTP/1.1 keeps it unless the
    // client asks to close.
    m_keepAlive = http10 ? connection == "keep-alive" : connection != "close";
    m_headOnly = req.method == "HEAD";

    if (m_server->verbose())
        std::fprintf(stderr, "%s %s\n", req.method.constData(), req.target.constData());

    m_busy = true;
    if (req.method != "GET" && req.method != "HEAD") {
        m_response = HttpResponse::bytes(405, "text/plain", "only GET and HEAD\n");
    } else {
        m_response = m_server->handle(req);
    }
    // Set before the timer starts, so that pump() does nothing until the head has been written.
    m_sent = -1;
    if (m_response.delayHeadersMs > 0)
        m_wait.start(m_response.delayHeadersMs);
    else
        startResponse();
}

void HttpConnection::startResponse() {
    m_sent = 0;
    const qint64 size = m_response.body ? m_response.body->size() : 0;
    // Without a length, only closing the connection can tell the client that the body has ended.
    if (size < 0)
        m_keepAlive = false;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' + reasonPhrase(m_response.status) + "\r\n";
    head += "Server: nginx\r\n";
    head += "Date: " +
            QLocale::c()
                .toString(QDateTime::currentDateTimeUtc(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'")
                .toLatin1() +
            "\r\n";
    for (const auto &h : std::as_const(m_response.headers))
        head += h.first + ": " + h.second + "\r\n";
    if (size >= 0)
        head += "Content-Length: " + QByteArray::number(size) + "\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
    // A HEAD request still gets the Content-Length its body would have had.
    if (m_headOnly || !m_response.body) {
        finishResponse();
        return;
    }
    pump();
}

void HttpConnection::pump() {
    if (!m_busy || m_sent < 0 || !m_response.body || m_stalled || m_dripWait)
        return;
    BodySource *body = m_response.body.get();
    // The queue is checked before a slice is added, so it can pass the limit by up to one slice.
    while (m_socket->bytesToWrite() < kMaxQueued) {
        qint64 max = kSlice;
        if (m_response.stallAfterBytes >= 0) {
            // The slice is capped so that the stall falls on the exact byte: with a limit of
            // 100000, one slice of 65536 is followed by one of 34464. A negative stallMs starts no
            // timer, and the body then stays stopped until the peer leaves.
            const qint64 left = m_response.stallAfterBytes - m_sent;
            if (left <= 0) {
                m_stalled = true;
                if (m_response.stallMs >= 0)
                    m_wait.start(m_response.stallMs);
                return;
            }
            max = qMin(max, left);
        }
        if (m_response.dripBytes > 0)
            max = qMin(max, m_response.dripBytes);
        const QByteArray slice = body->read(max);
        if (slice.isEmpty()) {
            if (body->atEnd())
                finishResponse();
            else
                m_wait.start(20); // a paced source: try again shortly
            return;
        }
        m_socket->write(slice);
        m_sent += slice.size();
        if (m_response.dripBytes > 0 && !body->atEnd()) {
            m_dripWait = true;
            m_wait.start(m_response.dripMs);
            return;
        }
    }
}

void HttpConnection::finishResponse() {
    if (!m_busy)
        return;
    m_busy = false;
    m_dripWait = false;
    // This frees the body source, so pump() must return without touching its pointer after calling
    // finishResponse().
    m_response = HttpResponse();
    m_sent = 0;
    if (!m_keepAlive) {
        // disconnectFromHost() sends what is still queued before it closes.
        m_socket->disconnectFromHost();
        return;
    }
    // The next request starts from the event loop, so a run of waiting requests does not nest
    // calls ever deeper. A readyRead may start it first, hence the second look at m_busy.
    if (!m_in.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (!m_busy)
                tryNextRequest();
        });
}
