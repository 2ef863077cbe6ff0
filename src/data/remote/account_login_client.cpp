/*
 * Builds the login address from the base and both credentials, fetches it with this object's own
 * HTTP client and parses the body as JSON, leaving the meaning of the fields to the caller.
 */
#include "data/remote/account_login_client.h"

#include "core/errors/errors.h"

#include <QJsonParseError>

HttpSettings AccountLoginClient::defaultSettings() {
    HttpSettings settings;
    settings.connectTimeoutMs = 10'000;
    settings.sendTimeoutMs = 15'000;
    settings.receiveTimeoutMs = 15'000;
    return settings;
}

AccountLoginClient::AccountLoginClient(QString baseUrl, HttpSettings settings, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_http(settings) {}

QUrl AccountLoginClient::requestUrl(const QString &baseUrl, const QString &username,
                                    const QString &password) {
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // A password "a&b=c" goes out as "a%26b%3Dc" and stays one value instead of adding a
    // parameter.
    const QByteArray encoded = base.toUtf8() + "/auth?username=" + QUrl::toPercentEncoding(username) +
                               "&password=" + QUrl::toPercentEncoding(password);
    // Strict mode leaves a malformed base invalid for the check below, where tolerant parsing
    // would try to repair it.
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw AppError(QStringLiteral("The account service address is not an https:// address"));
    return url;
}

QCoro::Task<QJsonDocument> AccountLoginClient::login(QString username, QString password) {
    const QUrl url = requestUrl(m_baseUrl, username, password);
    // A status outside 2xx throws in here, so an error page never reaches the parser.
    const HttpResponse response = co_await m_http.get(url);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
    // An empty body ends here too.
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Invalid JSON from the account service at offset %1: %2")
                              .arg(error.offset)
                              .arg(error.errorString()));
    co_return doc;
}
