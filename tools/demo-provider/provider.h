// The demo provider's behaviour: the player API, streams, the account-login service, the
// metadata proxy, images, and faults on request.
#pragma once

#include "catalogue.h"
#include "http_server.h"
#include "media.h"

#include <QCache>
#include <QHash>
#include <QTimeZone>

#include <functional>

class JsonWriter;

enum class ServerMode { Xc, Xui };

struct Account {
    QString username, password, status;
    qint64 expiry = 0, created = 0;
    int catalogue = 0; // which of the provider's catalogues the account sees
};

// One fault: what it applies to, what it does, and how many more times.
struct Fault {
    QString scope; // "all", "player_api", an action ("get_vod_streams", "sign_in"), or a path kind
    QString kind;  // delay, stall, drip, status, truncate, empty
    int status = 500;
    int ms = -1;
    qint64 bytes = -1;
    int times = -1;      // -1: until reset
    int retryAfter = -1; // status faults: a Retry-After of this many seconds; -1: none
};

class Provider {
public:
    // `second` is what the account "second" sees.
    Provider(const Catalogue &catalogue, const Catalogue &second, const Media &media, ServerMode mode,
             const QTimeZone &zone);

    void setPort(quint16 port);
    HttpResponse handle(const HttpRequest &request);
    // Parses a fault in the control endpoint's query form; empty on success, else the reason.
    QString addFault(const QUrlQuery &query);

    // The scope names a request falls under (for faults and request counts), most specific first;
    // none for the control endpoint.
    static QStringList scopesOf(const HttpRequest &request);

private:
    HttpResponse route(const HttpRequest &request);
    HttpResponse playerApi(const HttpRequest &request);
    HttpResponse xmltv(const HttpRequest &request);
    HttpResponse liveStream(const QStringList &parts);
    HttpResponse hlsSegment(const QStringList &parts, const HttpRequest &request);
    HttpResponse vodStream(const QStringList &parts, const HttpRequest &request, bool series);
    HttpResponse timeshift(const QStringList &parts, const HttpRequest &request);
    HttpResponse accountService(const HttpRequest &request);
    HttpResponse metadata(const QStringList &parts, const HttpRequest &request);
    HttpResponse image(const QStringList &parts);
    HttpResponse watchPage(const HttpRequest &request);
    HttpResponse trailerClip(const QStringList &parts, const HttpRequest &request);
    // The title a video key belongs to (its name and the video's), when the provider hands the key
    // out: in a metadata answer's videos or as a title's trailer in the player API.
    std::optional<QPair<QString, QString>> videoOf(const QString &key);
    HttpResponse control(const QStringList &parts, const HttpRequest &request);
    void applyFault(const QStringList &scopes, HttpResponse &response);

    const Account *findAccount(const QString &user, const QString &password) const;
    // Finds the account and serves its catalogue for the rest of the request.
    const Account *useAccount(const QString &user, const QString &password);
    HttpResponse streamAuthFailure(const QString &user, const QString &password) const;
    HttpResponse json(QByteArray body, int status = 200) const;
    HttpResponse html(int status) const;
    HttpResponse file(const HttpRequest &request, const QString &path, const QByteArray &type) const;

    QByteArray accountObject(const Account &a) const;
    void writeUserInfo(JsonWriter &w, const Account &a) const;
    void writeServerInfo(JsonWriter &w) const;
    QByteArray categories(const QList<Category> &list) const;
    QByteArray liveList(int categoryId) const;
    QByteArray vodList(int categoryId) const;
    QByteArray seriesList(int categoryId) const;
    void writeChannel(JsonWriter &w, const Channel &c) const;
    void writeMovie(JsonWriter &w, const Movie &m) const;
    void writeSeries(JsonWriter &w, const Series &s) const;
    void writeRating(JsonWriter &w, const std::optional<double> &rating) const;
    void writeBackdrops(JsonWriter &w, const Series &s) const;
    QByteArray vodInfo(qint64 id) const;
    QByteArray seriesInfo(qint64 id) const;
    QByteArray guide(qint64 streamId, int limit, bool table) const;
    QByteArray cached(const QString &key, const std::function<QByteArray()> &make);

    QString imageUrl(const QString &size, const QString &file) const;
    QString formatTime(qint64 secs) const;

    QList<const Catalogue *> m_catalogues;
    const Catalogue *m_catalogue; // the current request's
    const Media &m_media;
    ServerMode m_mode;
    QTimeZone m_zone;
    QString m_base; // http://127.0.0.1:PORT
    quint16 m_port = 0;
    QList<Account> m_accounts;
    QList<Fault> m_faults;
    QHash<QString, qint64> m_requests;                // by scope, since the start or the last reset
    QHash<QString, QPair<QString, QString>> m_videos; // video key -> title and video names, made on first use
    QHash<QString, QByteArray> m_lists;               // encoded replies, built once
    QCache<QString, QByteArray> m_images;
};
