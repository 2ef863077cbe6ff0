#pragma once

#include "core/constants/build_settings.h"
#include "core/errors/errors.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

struct HttpSettings {
    int connectTimeoutMs = 30'000; // from the start until the request is sent on a connected socket
    int sendTimeoutMs = 15'000;    // for the request body to go out once connected
    int receiveTimeoutMs = 60'000; // no answer for that long once the request is sent
    // No byte of the body for that long once the headers are in. Shorter than the wait for the
    // answer: a server may take long to make a list before it answers, but once it sends, a pause
    // this long is a stalled connection.
    int bodyStallTimeoutMs = 30'000;
    int maxRedirects = 5;
    // From the call to the last byte, redirects included, however steadily the server sends. Before
    // the request is out on a connected socket, running out of it is a connect time-out.
    int smallReplyDeadlineMs = BuildSettings::httpSmallReplyDeadlineMs;
    int fullListDeadlineMs = BuildSettings::httpFullListDeadlineMs;
    qint64 maxReplyBytes = BuildSettings::httpMaxReplyBytes; // a longer body, announced or sent, fails
    // A body read as it arrives (the whole guide) is never held, so its limits are its own.
    int streamDeadlineMs = 30 * 60'000;
    qint64 maxStreamBytes = qint64(2) * 1024 * 1024 * 1024;
};

// Where a body goes as it arrives, when it is too large to hold. While the sink is full the client
// reads no more (the server waits, the stall timer with it) until the sink says it has drained. A
// sink that takes nothing more (write() false) ends the request as cancelled.
class BodySink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool write(QByteArray bytes) = 0;
    virtual bool full() const = 0;

signals:
    void drained();
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QUrl finalUrl;
    QUrl redirectTo; // set only between the hops of a redirect

    bool declaresJson() const { return contentType.toLower().contains("json"); }
};

// The one HTTP client of the program: GET of http and https addresses with the three time-outs, a
// deadline, a size limit, redirects and status check. Redirects go to http or https only, and
// never from https to http; other hosts are allowed (panels send through load balancers).
// Failures throw HttpError whose kind tells the time-outs, the deadline, a bad status, a body over
// the limit, a connection error and a cancellation apart. Messages never carry the password (they
// are redacted).
class HttpClient : public QObject {
    Q_OBJECT
public:
    enum class ReplySize { Small, FullList }; // chooses the deadline

    explicit HttpClient(HttpSettings settings = {}, QObject *parent = nullptr);

    QCoro::Task<HttpResponse> get(QUrl url, ReplySize size = ReplySize::Small);
    // The same request, its body (of a 2xx answer) handed to `sink` as it arrives instead of
    // returned; the response tells the status and type. `sink` outlives the call.
    QCoro::Task<HttpResponse> stream(QUrl url, BodySink *sink);

    const HttpSettings &settings() const { return m_settings; }
    void setSettings(const HttpSettings &settings) { m_settings = settings; }
    QNetworkAccessManager *manager() { return &m_manager; }

    // Aborts every request in flight; their callers get a Cancelled error.
    void cancelAll();

signals:
    void cancelRequested();

private:
    QCoro::Task<HttpResponse> fetch(QUrl url, QDeadlineTimer deadline, BodySink *sink);
    QCoro::Task<HttpResponse> getOnce(QUrl url, QDeadlineTimer deadline, BodySink *sink);

    HttpSettings m_settings;
    QNetworkAccessManager m_manager;
};
