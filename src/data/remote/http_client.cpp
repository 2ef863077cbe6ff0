#include "data/remote/http_client.h"

#include "core/utils/redaction.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <QCoro/QCoroSignal>

namespace {

enum class Abort { None, Connect, Send, Receive, Cancel };

HttpError::Kind kindForNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return HttpError::Kind::ReceiveTimeout;
    default:
        return HttpError::Kind::Connection;
    }
}

// Free bytes kept after a body: at least what simdjson reads past the end of its input.
constexpr qsizetype kBodySlack = 64;

void drainInto(QNetworkReply &reply, QByteArray &body)
{
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return;
    if (body.isEmpty()) {
        const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && announced < qint64(1) << 31)
            body.reserve(qsizetype(announced) + kBodySlack);
    }
    const qsizetype at = body.size();
    body.resize(at + qsizetype(available));
    const qint64 got = reply.read(body.data() + at, available);
    body.resize(at + qsizetype(std::max<qint64>(got, 0)));
}

} // namespace

HttpClient::HttpClient(HttpSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Redirects are followed by get() itself: Qt 6.4's own limit is not applied reliably.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager.setAutoDeleteReplies(false);
}

void HttpClient::cancelAll() { emit cancelRequested(); }

QCoro::Task<HttpResponse> HttpClient::get(const QUrl &url)
{
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        HttpResponse response = co_await getOnce(current);
        if (!response.redirectTo.isValid())
            co_return response;
        const QUrl next = current.resolved(response.redirectTo);
        const bool downgrade = current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
        if (redirects >= m_settings.maxRedirects || downgrade || !next.isValid()) {
            throw HttpError(HttpError::Kind::BadResponse,
                            QStringLiteral("Too many or unsafe redirects (HTTP %1): %2")
                                .arg(response.status)
                                .arg(Redaction::redact(url.toString())),
                            response.status);
        }
        current = next;
    }
}

QCoro::Task<HttpResponse> HttpClient::getOnce(QUrl url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const HttpSettings settings = m_settings;

    QNetworkReply *reply = m_manager.get(request);
    auto abortReason = std::make_shared<Abort>(Abort::None);

    // One timer per phase; each aborts the reply with its reason.
    auto *connectTimer = new QTimer(reply);
    auto *sendTimer = new QTimer(reply);
    auto *receiveTimer = new QTimer(reply);
    for (auto *t : {connectTimer, sendTimer, receiveTimer})
        t->setSingleShot(true);
    auto abortWith = [reply, abortReason](Abort reason) {
        if (*abortReason == Abort::None)
            *abortReason = reason;
        reply->abort();
    };
    connect(connectTimer, &QTimer::timeout, reply, [=] { abortWith(Abort::Connect); });
    connect(sendTimer, &QTimer::timeout, reply, [=] { abortWith(Abort::Send); });
    connect(receiveTimer, &QTimer::timeout, reply, [=] { abortWith(Abort::Receive); });
    connect(this, &HttpClient::cancelRequested, reply, [=] { abortWith(Abort::Cancel); });

    connectTimer->start(settings.connectTimeoutMs);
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
        receiveTimer->start(settings.receiveTimeoutMs);
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, gotBytes);
    connect(reply, &QNetworkReply::readyRead, reply, gotBytes);
    // The body is taken as it arrives into one buffer sized from Content-Length, with room at the
    // end for the list decoder's padding: a 30 MB list is then neither held twice nor copied again.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { drainInto(*reply, *body); });

    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply,
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    connectTimer->stop();
    sendTimer->stop();
    receiveTimer->stop();

    const QString where = Redaction::redact(url.toString());
    switch (*abortReason) {
    case Abort::Connect:
        throw HttpError(HttpError::Kind::ConnectTimeout, QStringLiteral("Connection timed out: %1").arg(where));
    case Abort::Send:
        throw HttpError(HttpError::Kind::SendTimeout, QStringLiteral("Sending timed out: %1").arg(where));
    case Abort::Receive:
        throw HttpError(HttpError::Kind::ReceiveTimeout, QStringLiteral("Receiving timed out: %1").arg(where));
    case Abort::Cancel:
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("Request cancelled: %1").arg(where));
    case Abort::None:
        break;
    }

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    if (statusAttr.isValid()) {
        const int status = statusAttr.toInt();
        if (status >= 300 && status <= 399 && status != 304 && location.isValid()) {
            HttpResponse redirect;
            redirect.status = status;
            redirect.redirectTo = location;
            co_return redirect;
        }
        if (status < 200 || status > 299) {
            throw HttpError(HttpError::Kind::BadResponse,
                            QStringLiteral("Bad response (HTTP %1): %2").arg(status).arg(where), status);
        }
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw HttpError(kindForNetworkError(reply->error()),
                        QStringLiteral("Connection error (%1): %2")
                            .arg(Redaction::redact(reply->errorString()), where));
    }

    HttpResponse response;
    response.status = statusAttr.toInt();
    drainInto(*reply, *body);
    body->reserve(body->size() + kBodySlack); // no copy when the length was announced
    response.body = std::move(*body);
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.finalUrl = reply->url();
    co_return response;
}
