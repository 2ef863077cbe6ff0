#include "data/remote/http_client.h"

#include "core/utils/redaction.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

#include <QCoro/QCoroSignal>

namespace {

enum class Abort { None, Connect, Send, Receive, Deadline, TooLarge, Cancel };

HttpError::Kind kindForNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return HttpError::Kind::ReceiveTimeout;
    default:
        return HttpError::Kind::Connection;
    }
}

bool isWebAddress(const QUrl &url) {
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// What Qt may hold of a reply before it is read.
constexpr qint64 kReadBufferBytes = qint64(4) * 1024 * 1024;
// Free bytes kept after a body: at least what simdjson reads past the end of its input.
constexpr qsizetype kBodySlack = 64;
// At most this much is set aside from an announced length before the bytes arrive: enough for
// the usual full list in one piece, while a false length costs no more than this.
constexpr qint64 kMaxReserve = qint64(64) * 1024 * 1024;

// Appends what the reply has to the body; false, with nothing read, when that would take the body
// over maxBytes.
bool drainInto(QNetworkReply &reply, QByteArray &body, qint64 maxBytes) {
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return true;
    if (body.size() + available > maxBytes)
        return false;
    if (body.isEmpty()) {
        const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0)
            body.reserve(qsizetype(std::min({announced, maxBytes, kMaxReserve})) + kBodySlack);
    }
    const qsizetype at = body.size();
    // Grown by half at a time, never past the limit: a body of the limit's size then holds about
    // the limit, where doubling could set aside twice as much.
    if (const qsizetype needed = at + qsizetype(available); needed > body.capacity())
        body.reserve(qsizetype(std::min<qint64>(
            std::max<qint64>(needed, body.capacity() + body.capacity() / 2), maxBytes + kBodySlack)));
    body.resize(at + qsizetype(available));
    const qint64 got = reply.read(body.data() + at, available);
    body.resize(at + qsizetype(std::max<qint64>(got, 0)));
    return true;
}

// Retry-After gives either seconds or an HTTP date; -1 when absent or unreadable.
int retryAfterSeconds(const QByteArray &value) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (ok)
        return seconds < 0 ? -1 : int(qMin<qint64>(seconds, 24 * 3600));
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!at.isValid())
        return -1;
    return int(qBound(qint64(0), QDateTime::currentDateTimeUtc().secsTo(at), qint64(24 * 3600)));
}

} // namespace

HttpClient::HttpClient(HttpSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    // Redirects are followed by get() itself: Qt 6.4's own limit is not applied reliably, and only
    // get() knows which targets are safe.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager.setAutoDeleteReplies(false);
}

void HttpClient::cancelAll() {
    emit cancelRequested();
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, ReplySize size) {
    const QDeadlineTimer deadline(size == ReplySize::FullList ? m_settings.fullListDeadlineMs
                                                              : m_settings.smallReplyDeadlineMs);
    return fetch(std::move(url), deadline, nullptr);
}

QCoro::Task<HttpResponse> HttpClient::stream(QUrl url, BodySink *sink) {
    return fetch(std::move(url), QDeadlineTimer(m_settings.streamDeadlineMs), sink);
}

QCoro::Task<HttpResponse> HttpClient::fetch(QUrl url, QDeadlineTimer deadline, BodySink *sink) {
    // Qt would read a file: or data: address as if it were the reply.
    if (!isWebAddress(url)) {
        throw HttpError(
            HttpError::Kind::Connection,
            QStringLiteral("Not an http or https address: %1").arg(Redaction::redact(url.toString())));
    }
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        HttpResponse response = co_await getOnce(current, deadline, sink);
        if (!response.redirectTo.isValid())
            co_return response;
        const QUrl next = current.resolved(response.redirectTo);
        const QString refused =
            !isWebAddress(next) ? QStringLiteral("to a %1: address").arg(next.scheme())
            : current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")
                ? QStringLiteral("from https to http")
                : QString();
        if (!refused.isEmpty()) {
            throw HttpError(HttpError::Kind::BadResponse,
                            QStringLiteral("Refused redirect (HTTP %1) %2: %3")
                                .arg(response.status)
                                .arg(refused, Redaction::redact(url.toString())),
                            response.status);
        }
        if (redirects >= m_settings.maxRedirects) {
            throw HttpError(HttpError::Kind::TooManyRedirects,
                            QStringLiteral("Too many redirects (HTTP %1): %2")
                                .arg(response.status)
                                .arg(Redaction::redact(url.toString())),
                            response.status);
        }
        current = next;
    }
}

QCoro::Task<HttpResponse> HttpClient::getOnce(QUrl url, QDeadlineTimer deadline, BodySink *sink) {
    const QString where = Redaction::redact(url.toString());
    if (deadline.hasExpired())
        throw HttpError(HttpError::Kind::DeadlineExceeded,
                        QStringLiteral("Request outlasted its deadline: %1").arg(where));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const HttpSettings settings = m_settings;

    QNetworkReply *reply = m_manager.get(request);
    // Qt's own buffer in front of the body is bounded too: unbounded, a fast server filled it while
    // the body grew, and a refused reply cost twice the limit.
    reply->setReadBufferSize(kReadBufferBytes);
    auto abortReason = std::make_shared<Abort>(Abort::None);

    // One timer per phase, and one for the whole request; each aborts the reply with its reason.
    auto *connectTimer = new QTimer(reply);
    auto *sendTimer = new QTimer(reply);
    auto *receiveTimer = new QTimer(reply);
    auto *deadlineTimer = new QTimer(reply);
    for (auto *t : {connectTimer, sendTimer, receiveTimer, deadlineTimer})
        t->setSingleShot(true);
    auto abortWith = [reply, abortReason](Abort reason) {
        if (*abortReason == Abort::None)
            *abortReason = reason;
        reply->abort();
    };
    connect(connectTimer, &QTimer::timeout, reply, [=] { abortWith(Abort::Connect); });
    connect(sendTimer, &QTimer::timeout, reply, [=] { abortWith(Abort::Send); });
    connect(receiveTimer, &QTimer::timeout, reply, [=] { abortWith(Abort::Receive); });
    // Until the request is out the server has not answered at all: that stays a connect time-out.
    connect(deadlineTimer, &QTimer::timeout, reply,
            [=] { abortWith(connectTimer->isActive() ? Abort::Connect : Abort::Deadline); });
    connect(this, &HttpClient::cancelRequested, reply, [=] { abortWith(Abort::Cancel); });

    connectTimer->start(settings.connectTimeoutMs);
    if (!deadline.isForever())
        deadlineTimer->start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
    connect(reply, &QNetworkReply::requestSent, reply, [=] {
        connectTimer->stop();
        sendTimer->stop();
        receiveTimer->start(settings.receiveTimeoutMs);
    });
    connect(reply, &QNetworkReply::uploadProgress, reply, [=](qint64, qint64) {
        if (!connectTimer->isActive() || sendTimer->isActive())
            sendTimer->start(settings.sendTimeoutMs);
    });
    auto gotBytes = [=] {
        connectTimer->stop();
        receiveTimer->start(std::min(settings.receiveTimeoutMs, settings.bodyStallTimeoutMs));
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, gotBytes);
    connect(reply, &QNetworkReply::readyRead, reply, gotBytes);
    const qint64 maxBytes = sink ? settings.maxStreamBytes : settings.maxReplyBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [=] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            abortWith(Abort::TooLarge);
    });
    // The body is taken as it arrives into one buffer sized from Content-Length, with room at the
    // end for the list decoder's padding: a 30 MB list is then neither held twice nor copied again.
    auto body = std::make_shared<QByteArray>();
    // A streamed body goes to the sink while it has room (a redirect's or a refusal's page is kept
    // as any other); while it is full nothing is read, and no stall is counted.
    auto streamed = std::make_shared<qint64>(0);
    const auto pour = [=] {
        while (!sink->full() && reply->bytesAvailable() > 0) {
            QByteArray chunk = reply->read(kReadBufferBytes);
            *streamed += chunk.size();
            if (*streamed > maxBytes) {
                abortWith(Abort::TooLarge);
                return;
            }
            if (!sink->write(std::move(chunk))) {
                abortWith(Abort::Cancel);
                return;
            }
        }
        if (sink->full())
            receiveTimer->stop();
    };
    const auto toSink = [=] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return sink && status >= 200 && status <= 299;
    };
    connect(reply, &QNetworkReply::readyRead, reply, [=] {
        if (toSink())
            pour();
        else if (!drainInto(*reply, *body, maxBytes))
            abortWith(Abort::TooLarge);
    });
    if (sink) {
        connect(sink, &BodySink::drained, reply, [=] {
            if (!toSink())
                return;
            if (!reply->isFinished())
                receiveTimer->start(std::min(settings.receiveTimeoutMs, settings.bodyStallTimeoutMs));
            pour();
        });
    }

    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    connectTimer->stop();
    sendTimer->stop();
    receiveTimer->stop();
    deadlineTimer->stop();

    const auto tooLarge = [&] {
        return HttpError(HttpError::Kind::TooLarge,
                         QStringLiteral("Reply larger than the %1-byte limit: %2").arg(maxBytes).arg(where));
    };
    switch (*abortReason) {
    case Abort::Connect:
        throw HttpError(HttpError::Kind::ConnectTimeout,
                        QStringLiteral("Connection timed out: %1").arg(where));
    case Abort::Send:
        throw HttpError(HttpError::Kind::SendTimeout, QStringLiteral("Sending timed out: %1").arg(where));
    case Abort::Receive:
        throw HttpError(HttpError::Kind::ReceiveTimeout,
                        QStringLiteral("Receiving timed out: %1").arg(where));
    case Abort::Deadline:
        throw HttpError(HttpError::Kind::DeadlineExceeded,
                        QStringLiteral("Request outlasted its deadline: %1").arg(where));
    case Abort::TooLarge:
        throw tooLarge();
    case Abort::Cancel:
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("Request cancelled: %1").arg(where));
    case Abort::None:
        break;
    }

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Read here, not through Qt's Location header, which drops a relative address (HTTP allows one:
    // it is resolved against the address asked for).
    const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location").trimmed());
    if (statusAttr.isValid()) {
        const int status = statusAttr.toInt();
        if (status >= 300 && status <= 399 && status != 304 && location.isValid() && !location.isEmpty()) {
            HttpResponse redirect;
            redirect.status = status;
            redirect.redirectTo = location;
            co_return redirect;
        }
        if (status < 200 || status > 299) {
            HttpError error(HttpError::Kind::BadResponse,
                            QStringLiteral("Bad response (HTTP %1): %2").arg(status).arg(where), status);
            error.setRetryAfterSeconds(retryAfterSeconds(reply->rawHeader("Retry-After")));
            throw error;
        }
    }
    if (reply->error() != QNetworkReply::NoError) {
        QString reason = reply->errorString();
        // Qt gives no reason when it stops inflating a body that grows out of all proportion.
        if (reason.trimmed().endsWith(u':'))
            reason =
                reason.trimmed() +
                QStringLiteral(" the compressed body is damaged or expands too far (a decompression bomb)");
        throw HttpError(kindForNetworkError(reply->error()),
                        QStringLiteral("Connection error (%1): %2").arg(Redaction::redact(reason), where));
    }

    HttpResponse response;
    response.status = statusAttr.toInt();
    if (toSink()) {
        // What the reply still holds goes as the sink makes room. The sink may say so on another
        // thread between the look and the wait: the wait is short, and the look comes again.
        while (reply->bytesAvailable() > 0) {
            if (sink->full())
                co_await qCoro(sink, &BodySink::drained, std::chrono::milliseconds(100));
            pour();
            if (*abortReason == Abort::TooLarge)
                throw tooLarge();
            if (*abortReason == Abort::Cancel)
                throw HttpError(HttpError::Kind::Cancelled,
                                QStringLiteral("Request cancelled: %1").arg(where));
        }
    } else if (!drainInto(*reply, *body, maxBytes)) {
        throw tooLarge();
    }
    body->reserve(body->size() + kBodySlack); // no copy when the length was announced
    response.body = std::move(*body);
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.finalUrl = reply->url();
    co_return response;
}
