#pragma once

#include "data/remote/http_client.h"

#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

// The maker's account-login service: turns a user name and password into an IPTV server address
// and credentials. Its own HTTP client and time-outs; like the player-API client it never catches.
// The request goes to the endpoint's own scheme: https, with the certificate checked (the network
// manager's default; no TLS error is ever ignored), or http only when the endpoint itself is http.
class AccountLoginClient : public QObject {
    Q_OBJECT
public:
    static HttpSettings defaultSettings(); // connect 10 s, send 15 s, receive 15 s

    explicit AccountLoginClient(QString baseUrl, HttpSettings settings = defaultSettings(),
                                QObject *parent = nullptr);

    // base + "/auth?username=…&password=…", both values percent-encoded. AppError for an endpoint
    // that is neither http nor https.
    static QUrl requestUrl(const QString &baseUrl, const QString &username, const QString &password);

    // The reply decoded as JSON whatever its declared type. HttpError from the client, FormatError
    // for a body that is not JSON.
    QCoro::Task<QJsonDocument> login(QString username, QString password);

    QString baseUrl() const { return m_baseUrl; }
    HttpClient &httpClient() { return m_http; }

private:
    QString m_baseUrl;
    HttpClient m_http;
};
