#pragma once

#include "core/errors/errors.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

struct HttpSettings {
    int connectTimeoutMs = 30'000; // from the start until the request is sent on a connected socket
    int sendTimeoutMs = 15'000;    // for the request body to go out once connected
    int receiveTimeoutMs = 60'000; // no byte for that long once the request is sent
    int maxRedirects = 5;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QUrl finalUrl;
    QUrl redirectTo; // set only between the hops of a redirect

    bool declaresJson() const { return contentType.toLower().contains("json"); }
};

// The one HTTP client of the program: GET with the three time-outs, redirects and status check.
// Failures throw HttpError whose kind tells the time-outs, a bad status, a connection error and a
// cancellation apart. Messages never carry the password (they are redacted).
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(HttpSettings settings = {}, QObject *parent = nullptr);

    QCoro::Task<HttpResponse> get(const QUrl &url);

    const HttpSettings &settings() const { return m_settings; }
    void setSettings(const HttpSettings &settings) { m_settings = settings; }
    QNetworkAccessManager *manager() { return &m_manager; }

    // Aborts every request in flight; their callers get a Cancelled error.
    void cancelAll();

signals:
    void cancelRequested();

private:
    QCoro::Task<HttpResponse> getOnce(QUrl url);

    HttpSettings m_settings;
    QNetworkAccessManager m_manager;
};
