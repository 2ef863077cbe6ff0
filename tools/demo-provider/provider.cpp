/*
 * Answers the HTTP requests of a demo IPTV provider: sign-in, channel, film and series lists,
 * guides, streams, a metadata service, pictures and video pages, with faults that can be injected.
 * A request enters at handle, which counts its scopes, lets route build the real answer and then
 * lets applyFault spoil it. The state shared along the way is m_catalogue: route sets it to the
 * first catalogue, and useAccount or the picture path may switch it, so this has to happen before
 * a lookup or an image URL is made. List bodies, pictures and video keys are cached between
 * requests, and a new port drops the cached lists because they hold absolute URLs.
 */
#include "provider.h"

#include "guide_document.h"
#include "images.h"
#include "json_writer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {
constexpr qint64 kDay = 86400;
constexpr int kLiveWindow = 5; // segments in a live playlist

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

// The guide's titles and descriptions travel in this form. The text becomes UTF-8 first, so Arabic
// titles survive the encoding.
QString base64(const QString &text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Each part is padded to at least two digits: 3725 seconds give 3725 / 3600 = 1, 3725 / 60 % 60 =
// 2 and 3725 % 60 = 5, so "01:02:05".
QString hms(int seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Maps a genre name to the number the metadata answers use for it. A name that is not in the table
// gets 18, the number of Drama, so a genre always has an id.
int genreId(const QString &name) {
    static const QHash<QString, int> ids{{"Action", 28},    {"Adventure", 12},  {"Animation", 16},
                                         {"Comedy", 35},    {"Crime", 80},      {"Documentary", 99},
                                         {"Drama", 18},     {"Family", 10751},  {"Fantasy", 14},
                                         {"History", 36},   {"Horror", 27},     {"Music", 10402},
                                         {"Mystery", 9648}, {"Romance", 10749}, {"Science Fiction", 878},
                                         {"Thriller", 53},  {"War", 10752},     {"Western", 37}};
    return ids.value(name, 18);
}

// One entry of a title's video list as metadata() reports it. The site is only reported: watchPage
// serves a key whatever site its entry names, Vimeo included.
struct Video {
    const char *name, *site, *type;
};

// The videos a title's metadata lists; their keys are the title's trailer key with the last
// character varied (videoKey).
const QList<Video> &videosOf(int title) {
    // Six lists shared out by title index, so the shapes a client may meet all occur: several
    // videos, one video, a site other than YouTube, and none. Title 8 takes list 8 % 6 = 2, and
    // titles 3, 9 and 15 have no videos. The order inside a list matters, as videoKey derives a
    // key from the position.
    static const QList<QList<Video>> variants{
        {{"Teaser", "YouTube", "Teaser"}, {"Official Trailer", "YouTube", "Trailer"}},
        {{"Behind the Scenes", "YouTube", "Featurette"},
         {"Trailer", "YouTube", "Trailer"},
         {"Official Clip", "YouTube", "Clip"}},
        {{"Official Trailer", "Vimeo", "Trailer"}},
        {},
        {{"Clip: The Chase", "YouTube", "Clip"},
         {"Teaser 2", "YouTube", "Teaser"},
         {"Final Trailer", "YouTube", "Trailer"}},
        {{"Making Of", "YouTube", "Featurette"}},
    };
    return variants[title % variants.size()];
}

// Both metadata(), which hands the keys out, and videoOf(), which looks them up, call this with
// the same positions, so the two must go on using it together. Position 0 ends the key in A and
// position 2 in C. The trailer key must not be empty, as its last character is replaced.
QString videoKey(const Title &title, int index) {
    QString key = title.trailerKey;
    key[key.size() - 1] = QChar(u'A' + index);
    return key;
}

// Builds a small error page in the style of a web server, with CRLF line ends. A status that is
// not in the table gets the reason "Error", which matters for injected faults, as they may use any
// status from 100 to 599.
QByteArray htmlPage(int status) {
    static const QHash<int, QByteArray> reasons{{400, "Bad Request"},       {401, "Unauthorized"},
                                                {403, "Forbidden"},         {404, "Not Found"},
                                                {429, "Too Many Requests"}, {500, "Internal Server Error"},
                                                {502, "Bad Gateway"},       {503, "Service Unavailable"}};
    const QByteArray line = QByteArray::number(status) + ' ' + reasons.value(status, "Error");
    return "<html>\r\n<head><title>" + line + "</title></head>\r\n<body>\r\n<center><h1>" + line +
           "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
}
} // namespace

// Keeps the addresses of both catalogues, so they must outlive the provider. The picture cache is
// bounded by cost, and image() gives each entry its size in bytes as cost, so the limit is 64 MiB
// of PNG data.
Provider::Provider(const Catalogue &catalogue, const Catalogue &second, const Media &media, ServerMode mode,
                   const QTimeZone &zone)
    : m_catalogues{&catalogue, &second}
    , m_catalogue(&catalogue)
    , m_media(media)
    , m_mode(mode)
    , m_zone(zone)
    , m_images(64 * 1024 * 1024) {
    // One reading of the clock serves all the accounts, so their dates are relative to when the
    // provider was made. The dates are only reported to clients; what an account may do depends on
    // its status text, not on its expiry.
    const qint64 now = nowSecs();
    // The trailing 1 of the second account is its index in m_catalogues, which useAccount applies.
    // Between them the accounts cover a working login, a login with other content, and two that
    // sign in but are refused lists and streams.
    m_accounts = {{"demo", "demo", "Active", now + 365 * kDay, now - 200 * kDay},
                  {"second", "demo", "Active", now + 180 * kDay, now - 20 * kDay, 1},
                  {"expired", "demo", "Expired", now - 30 * kDay, now - 400 * kDay},
                  {"banned", "demo", "Banned", now + 365 * kDay, now - 100 * kDay},
                  // A password found nowhere else, so tests can search every file and log for it.
                  {"careful", "Zq7vaultKx9", "Active", now + 365 * kDay, now - 50 * kDay}};
}

// Must run before URLs are handed out, since picture, trailer and server addresses are built on
// m_base. The cached lists hold picture URLs with the old port, so they are dropped here and
// encoded again on demand.
void Provider::setPort(quint16 port) {
    m_port = port;
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    m_lists.clear();
}

// Writes the time in the server's zone, the same zone in which timeshift() reads a start time
// back. Changing one without the other would shift catch-up requests by the zone's offset.
QString Provider::formatTime(qint64 secs) const {
    return QDateTime::fromSecsSinceEpoch(secs, m_zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The result depends on m_catalogue, so it must be called after the request's account has been
// resolved. route() reads the p or p2 in the path to choose the same catalogue again when the
// picture is fetched, as that request carries no account.
QString Provider::imageUrl(const QString &size, const QString &file) const {
    // The second catalogue's pictures live under their own path, as their indexes overlap.
    const QString path =
        m_catalogue == m_catalogues.first() ? QStringLiteral("/t/p/") : QStringLiteral("/t/p2/");
    return m_base + path + size + u'/' + file;
}

// Both name and password must match exactly, and the status is not looked at, so expired and
// banned accounts are found too. The result points into m_accounts: use it within the request and
// do not keep it across an append to that list.
const Account *Provider::findAccount(const QString &user, const QString &password) const {
    for (const Account &a : m_accounts)
        if (a.username == user && a.password == password)
            return &a;
    return nullptr;
}

// Finds the account and makes its catalogue the current one, whatever its status. Handlers call it
// before they look up an id, because ids are resolved in the current catalogue. On a wrong login
// the catalogue stays as route() set it and the result is null.
const Account *Provider::useAccount(const QString &user, const QString &password) {
    const Account *account = findAccount(user, password);
    if (account)
        m_catalogue = m_catalogues[account->catalogue];
    return account;
}

HttpResponse Provider::json(QByteArray body, int status) const {
    return HttpResponse::bytes(status, "application/json", std::move(body));
}

HttpResponse Provider::html(int status) const {
    return HttpResponse::bytes(status, "text/html", htmlPage(status));
}

// Encodes a body on first use and returns the stored one afterwards. The catalogue's index is part
// of the key, as in "vod#0" and "vod#1"; without it an account of the second catalogue could be
// given the first one's list. Use it only for bodies that do not depend on the time or on other
// request parameters.
QByteArray Provider::cached(const QString &name, const std::function<QByteArray()> &make) {
    const QString key = name + u'#' + QString::number(m_catalogues.indexOf(m_catalogue));
    auto it = m_lists.find(key);
    if (it == m_lists.end())
        it = m_lists.insert(key, make());
    return it.value();
}

// ---------------------------------------------------------------------------------------------
// Dispatch and faults

QStringList Provider::scopesOf(const HttpRequest &request) {
    const QStringList &parts = request.segments;
    const QString first = parts.value(1);
    if (first == u"xmltv.php")
        return {QStringLiteral("xmltv"), QStringLiteral("all")};
    if (first == u"player_api.php") {
        // The action itself is the narrowest scope, so a fault can hit one kind of request, such
        // as get_vod_info, and leave the others alone. A request without an action is the sign-in
        // and is named sign_in.
        const QString action = request.query.queryItemValue(QStringLiteral("action"));
        return {action.isEmpty() ? QStringLiteral("sign_in") : action, QStringLiteral("player_api"),
                QStringLiteral("all")};
    }
    // No scopes for the control requests: they are neither counted nor faulted, so a test can
    // still reset the provider while a fault on all is in force.
    if (first == u"control")
        return {};
    if (first.isEmpty())
        return {QStringLiteral("all")};
    if (first == u"tmdb") {
        const QString kind = parts.value(2);
        if (kind == u"search")
            return {QStringLiteral("tmdb_search"), QStringLiteral("tmdb"), QStringLiteral("all")};
        if (kind == u"movie" || kind == u"tv")
            return {QStringLiteral("tmdb_details"), QStringLiteral("tmdb"), QStringLiteral("all")};
    }
    if (first == u"t")
        return {QStringLiteral("image"), QStringLiteral("all")};
    // The segments share the hls scope with the playlist below, so one fault or one counter covers
    // a whole HLS playback. The continuous stream falls through to the last line and gets live and
    // all, without hls.
    if (first == u"hlsr")
        return {QStringLiteral("hls"), QStringLiteral("live"), QStringLiteral("all")};
    if (first == u"live" && parts.value(4).endsWith(u".m3u8"))
        return {QStringLiteral("hls"), QStringLiteral("live"), QStringLiteral("all")};
    return {first, QStringLiteral("all")};
}

// The order matters. Requests are counted even when a fault then spoils them, and the real
// response is built first because several faults work on its body, cutting, stalling or
// compressing it.
HttpResponse Provider::handle(const HttpRequest &request) {
    const QStringList scopes = scopesOf(request);
    for (const QString &scope : scopes)
        ++m_requests[scope];
    HttpResponse response = route(request);
    applyFault(scopes, response);
    return response;
}

// Chooses the handler from the first path part. Routes with a fixed form are checked here by the
// number of parts, the others by their handlers. What matches nothing, such as an extra part after
// player_api.php, ends in the 404 page.
HttpResponse Provider::route(const HttpRequest &request) {
    const QStringList &parts = request.segments;
    const QString first = parts.value(1);
    // A request that names no account (metadata, images) is served from the first catalogue,
    // unless its path says otherwise.
    m_catalogue = m_catalogues.first();
    if (first == u"player_api.php" && parts.size() == 2)
        return playerApi(request);
    if (first == u"xmltv.php" && parts.size() == 2)
        return xmltv(request);
    if (first == u"live")
        return liveStream(parts);
    if (first == u"hlsr")
        return hlsSegment(parts, request);
    if (first == u"movie")
        return vodStream(parts, request, false);
    if (first == u"series")
        return vodStream(parts, request, true);
    if (first == u"timeshift")
        return timeshift(parts, request);
    if (first == u"auth" && parts.size() == 2)
        return accountService(request);
    if (first == u"tmdb")
        return metadata(parts, request);
    if (first == u"t" && (parts.value(2) == u"p" || parts.value(2) == u"p2")) {
        // A picture request names no account, so the path is what tells the two catalogues apart.
        // This has to be set before image() runs, as it looks titles and channels up in
        // m_catalogue.
        m_catalogue = m_catalogues[parts.value(2) == u"p" ? 0 : 1];
        return image(parts);
    }
    if (first == u"watch" && parts.size() == 2)
        return watchPage(request);
    if (first == u"trailer")
        return trailerClip(parts, request);
    if (first == u"control")
        return control(parts, request);
    if (request.path == u"/")
        return HttpResponse::bytes(200, "text/plain; charset=utf-8", "Velomar TV demo provider\n");
    return html(404);
}

// Reads one fault from the query and appends it, or returns the reason for refusing it. All checks
// come before the append, so a refused request leaves the list as it was. An empty result means
// success, and an empty scope means all.
QString Provider::addFault(const QUrlQuery &query) {
    Fault f;
    f.scope = query.queryItemValue(QStringLiteral("scope"));
    f.kind = query.queryItemValue(QStringLiteral("kind"));
    if (f.scope.isEmpty())
        f.scope = QStringLiteral("all");
    static const QStringList kinds{"delay",   "stall",      "drip",       "status", "truncate", "empty",
                                   "refused", "bad_record", "empty_list", "gzip",   "gzip_body"};
    if (!kinds.contains(f.kind))
        return QStringLiteral("kind must be one of delay, stall, drip, status, truncate, empty, refused, "
                              "bad_record, empty_list, gzip, gzip_body");
    bool ok = true;
    // Reads an optional whole number. A missing or empty value gives the fallback, while text that
    // is not a number clears ok, and a later good value does not set it again, so one check after
    // all the reads is enough.
    auto number = [&](const char *name, qint64 fallback) {
        const QString v = query.queryItemValue(QString::fromLatin1(name));
        if (v.isEmpty())
            return fallback;
        bool good = false;
        const qint64 n = v.toLongLong(&good);
        ok = ok && good;
        return n;
    };
    f.status = int(number("status", 500));
    // For the optional numbers -1 means not given. applyFault then picks a default to suit the
    // kind of fault, which differs between delay and drip, so the default cannot be filled in
    // here.
    f.ms = int(number("ms", -1));
    f.bytes = number("bytes", -1);
    f.times = int(number("times", -1));
    f.retryAfter = int(number("retry_after", -1));
    if (!ok)
        return QStringLiteral("status, ms, bytes, times and retry_after take whole numbers");
    if (f.kind == u"status" && (f.status < 100 || f.status > 599))
        return QStringLiteral("status must be an HTTP status code");
    // Tests for the presence of the parameter rather than its value, so that an explicit
    // retry_after=-1 is refused instead of passing for one that was not given.
    if (query.hasQueryItem(QStringLiteral("retry_after")) && (f.kind != u"status" || f.retryAfter < 0))
        return QStringLiteral("retry_after takes a number of seconds, and only with kind=status");
    m_faults.append(f);
    return {};
}

// Applies at most one fault to a response: the first one added for the narrowest scope that has
// any. With faults on live and on all, a live stream gets only the live one, and the other has to
// wait until that is used up or reset.
void Provider::applyFault(const QStringList &scopes, HttpResponse &response) {
    for (const QString &scope : scopes) {
        for (qsizetype i = 0; i < m_faults.size(); ++i) {
            Fault &f = m_faults[i];
            if (f.scope != scope)
                continue;
            // A copy, because the next step may remove the entry from the list and leave the
            // reference f dangling.
            const Fault fault = f;
            // Counts down a limited fault and removes it on its last use: with times=2 the first
            // response brings it to 1, the second to 0, and the third is served normally. Zero or
            // -1 never enters the countdown, so such a fault stays until a reset.
            if (f.times > 0 && --f.times == 0)
                m_faults.removeAt(i);
            if (fault.kind == u"delay") {
                response.delayHeadersMs = fault.ms >= 0 ? fault.ms : 60000;
            } else if (fault.kind == u"stall") {
                const qint64 size = response.body ? response.body->size() : 0;
                // Without a given number, a body of known size stops halfway, so 1000 bytes stall
                // after 500. A size below zero means the length is not known in advance, and 64
                // KiB is used instead. A response without a body counts as size 0.
                response.stallAfterBytes = fault.bytes >= 0 ? fault.bytes : size < 0 ? 64 * 1024 : size / 2;
                response.stallMs = fault.ms;
            } else if (fault.kind == u"drip") {
                // At least one byte per step, as a step of zero would make no progress. The
                // defaults are one byte and 100 ms.
                response.dripBytes = fault.bytes > 0 ? fault.bytes : 1;
                response.dripMs = fault.ms >= 0 ? fault.ms : 100;
            } else if (fault.kind == u"status") {
                // The whole response is replaced, so headers set by the handler are gone and
                // Retry-After has to be added afterwards.
                response = html(fault.status);
                if (fault.retryAfter >= 0)
                    response.setHeader("Retry-After", QByteArray::number(fault.retryAfter));
            } else if (fault.kind == u"truncate") {
                if (response.body && response.body->size() < 0) {
                    // A body of no announced length ends early, as a connection dropped in transit.
                    response.body =
                        cutShort(std::move(response.body), fault.bytes >= 0 ? fault.bytes : 256 * 1024);
                } else if (response.body) {
                    // Reading uses the body up, so the shortened copy is wrapped in a new source.
                    // Without a given number half is kept, and a number larger than the body
                    // leaves it whole: bytes=5000 on a body of 3000 keeps 3000.
                    QByteArray all = response.body->read(response.body->size());
                    all.truncate(fault.bytes >= 0 ? qMin<qint64>(fault.bytes, all.size()) : all.size() / 2);
                    response.body = std::make_unique<BytesSource>(all);
                    response.status = 200;
                }
            } else if (fault.kind == u"bad_record") {
                // The last element's id becomes an object: the list is well formed to the end, and
                // only its last record cannot be read. In the XMLTV guide, some titles carry an
                // unescaped "&" or "<".
                if (response.body && breakGuide(*response.body)) {
                } else if (response.body && response.body->size() >= 0) {
                    QByteArray all = response.body->read(response.body->size());
                    // Films and channels use one field name and series the other. lastIndexOf
                    // gives -1 for the name that does not occur, so the larger result is the last
                    // record's id in either kind of list. When both are -1, as in an empty list,
                    // the body keeps its content.
                    const qsizetype at =
                        std::max(all.lastIndexOf("\"stream_id\":"), all.lastIndexOf("\"series_id\":"));
                    if (at >= 0) {
                        const qsizetype from = all.indexOf(':', at) + 1;
                        qsizetype to = from;
                        // Walks from behind the colon to the end of the id value: in
                        // "stream_id":812,"x" it stops at the comma, and 812 becomes {}. The brace
                        // is tested as well, for an id that is the last field of its object.
                        while (to < all.size() && all[to] != ',' && all[to] != '}')
                            ++to;
                        all.replace(from, to - from, "{}");
                    }
                    response.body = std::make_unique<BytesSource>(all);
                    response.status = 200;
                }
            } else if (fault.kind == u"empty") {
                response.status = 200;
                response.body = std::make_unique<BytesSource>(QByteArray());
            } else if (fault.kind == u"refused") {
                response = json("{\"user_info\":{\"auth\":0}}");
            } else if (fault.kind == u"empty_list") {
                response = json("[]");
            } else if (fault.kind == u"gzip" || fault.kind == u"gzip_body") {
                // Compressed as announced (Content-Encoding), or a gzip body announced as XML.
                if (response.body) {
                    response.body = gzipped(std::move(response.body));
                    // The body is compressed for both kinds, and only this header differs. With
                    // gzip_body the client is not told, so it has to recognise the compression
                    // from the bytes.
                    if (fault.kind == u"gzip")
                        response.setHeader("Content-Encoding", "gzip");
                }
            }
            // Ends both loops after one fault. Going on would also be wrong for the index, as the
            // entry at i may just have been removed.
            return;
        }
    }
}

// Lets a test steer the provider while it runs: add a fault or an account, list faults, read the
// request counters, or reset. The answers are JSON, except for an unknown command, which gets the
// 404 page.
HttpResponse Provider::control(const QStringList &parts, const HttpRequest &request) {
    const QString what = parts.value(2);
    if (what == u"fault") {
        const QString error = addFault(request.query);
        if (!error.isEmpty())
            return HttpResponse::bytes(
                400, "application/json", "{\"ok\":false,\"error\":" + [&] {
                    QByteArray e;
                    JsonWriter::escapeInto(e, error, false);
                    return e;
                }() + "}");
        // The number returned is that of all the faults now waiting, not just the one added, so a
        // test can notice leftovers from before.
        return json("{\"ok\":true,\"faults\":" + QByteArray::number(m_faults.size()) + "}");
    }
    if (what == u"account") {
        // An active account like demo under any user name and password, read as the player API
        // reads them.
        const QString user = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
        const QString pass = request.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
        if (user.isEmpty() || pass.isEmpty())
            return HttpResponse::bytes(400, "application/json",
                                       "{\"ok\":false,\"error\":\"username and password\"}");
        // A pair that is already known is left as it is, so this cannot turn the expired or banned
        // account into an active one, and calling it twice adds one account. The same name with
        // another password counts as a new account.
        if (!findAccount(user, pass)) {
            const qint64 now = nowSecs();
            m_accounts.append({user, pass, QStringLiteral("Active"), now + 365 * kDay, now - 10 * kDay});
        }
        return json("{\"ok\":true}");
    }
    // Clears the faults and the counters. Accounts added through the account command stay, and so
    // do the cached lists and pictures.
    if (what == u"reset") {
        m_faults.clear();
        m_requests.clear();
        return json("{\"ok\":true,\"faults\":0}");
    }
    if (what == u"requests") {
        // Scope names come from the request (actions), so the encoder escapes them.
        QJsonObject counts;
        for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it)
            counts.insert(it.key(), it.value());
        return json(QJsonDocument(counts).toJson(QJsonDocument::Compact));
    }
    if (what == u"faults") {
        JsonWriter w(0, false);
        w.beginArray();
        // Shows the faults still in force, with times as what is left of the count: a fault added
        // with times=3 shows 2 after one use and is gone after the third.
        for (const Fault &f : std::as_const(m_faults)) {
            w.beginObject()
                .key("scope")
                .str(f.scope)
                .key("kind")
                .str(f.kind)
                .key("status")
                .num(f.status)
                .key("ms")
                .num(f.ms)
                .key("bytes")
                .num(f.bytes)
                .key("times")
                .num(f.times)
                .key("retry_after")
                .num(f.retryAfter)
                .endObject();
        }
        w.endArray();
        return json(w.take());
    }
    return html(404);
}

// ---------------------------------------------------------------------------------------------
// Player API

void Provider::writeUserInfo(JsonWriter &w, const Account &a) const {
    // Shared by the player API and the account-login service. auth is 1 for every account written
    // here, including expired and banned ones, so a client has to read status to learn whether it
    // may watch.
    w.beginObject();
    w.key("username").str(a.username);
    w.key("password").str(a.password);
    w.key("message").str(QStringLiteral("Welcome to the Velomar demo / مرحبا"));
    w.key("auth").num(1);
    w.key("status").str(a.status);
    w.key("exp_date").quoted(a.expiry);
    w.key("is_trial").str("0");
    w.key("active_cons").str("0");
    w.key("created_at").quoted(a.created);
    w.key("max_connections").str("2");
    w.key("allowed_output_formats").beginArray().str("m3u8").str("ts").str("rtmp").endArray();
    w.endObject();
}

void Provider::writeServerInfo(JsonWriter &w) const {
    // Read once, so that timestamp_now and time_now describe the same second, first as a number
    // and then as text in the server's zone. A client can work out the zone's offset from the
    // pair.
    const qint64 now = nowSecs();
    w.beginObject();
    if (m_mode == ServerMode::Xui)
        w.key("xui").boolean(true).key("version").str("1.5.5").key("revision").num(2);
    w.key("url").str("127.0.0.1");
    w.key("port").str(QString::number(m_port));
    w.key("https_port").str("");
    w.key("server_protocol").str("http");
    w.key("rtmp_port").str("");
    w.key("timezone").str(QString::fromLatin1(m_zone.id()));
    w.key("timestamp_now").num(now);
    w.key("time_now").str(formatTime(now));
    w.key("process").boolean(true);
    w.endObject();
}

QByteArray Provider::accountObject(const Account &a) const {
    JsonWriter w;
    w.beginObject();
    w.key("user_info");
    writeUserInfo(w, a);
    w.key("server_info");
    writeServerInfo(w);
    w.endObject();
    return w.take();
}

// The one entry for sign-in, lists, details and the guide of a channel. The steps depend on each
// other: the login is resolved first, because it chooses the catalogue, then inactive accounts are
// turned away, and only then is the action served.
HttpResponse Provider::playerApi(const HttpRequest &request) {
    // Full decoding turns all percent escapes back into characters, so a password with signs such
    // as & or % matches the stored text. The default decoding would leave some of them escaped.
    const QString user = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
    const QString pass = request.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const QString action = request.query.queryItemValue(QStringLiteral("action"));
    const Account *account = useAccount(user, pass);
    if (!account) {
        // The two kinds of panel refuse a wrong login differently: xui with the 404 page, xc with
        // a normal JSON answer in which auth is 0. A client has to understand both.
        if (m_mode == ServerMode::Xui)
            return html(404);
        return json("{\"user_info\":{\"auth\":0}}");
    }
    // Comes before the status check on purpose, so an expired or banned account can still sign in
    // and be told its status.
    if (action.isEmpty())
        return json(accountObject(*account));

    // The actions that are refused to an inactive account. An action served below has to be listed
    // here too, or an expired account would get its data. Those that are not listed end at the
    // last line, with the account object.
    static const QStringList lists{"get_live_categories",  "get_vod_categories", "get_series_categories",
                                   "get_live_streams",     "get_vod_streams",    "get_series",
                                   "get_vod_info",         "get_series_info",    "get_short_epg",
                                   "get_simple_data_table"};
    if (account->status != u"Active" && lists.contains(action)) {
        // xc panels answer an inactive account's list requests with the account itself.
        if (m_mode == ServerMode::Xc)
            return json(accountObject(*account));
        return json("[]");
    }

    const QString categoryText = request.query.queryItemValue(QStringLiteral("category_id"));
    bool hasCategory = false;
    const int category = categoryText.toInt(&hasCategory);
    // Turns the parameter into three cases: missing or "0" gives 0, the full list; "12" gives 12,
    // that category; text that is no number gives -1. The list functions answer a negative number
    // with an empty list, so a garbled filter does not bring back everything.
    const int filter = categoryText.isEmpty() ? 0 : (hasCategory ? category : -1);

    if (action == u"get_live_categories")
        return json(
            cached(QStringLiteral("livecat"), [&] { return categories(m_catalogue->liveCategories); }));
    if (action == u"get_vod_categories")
        return json(cached(QStringLiteral("vodcat"), [&] { return categories(m_catalogue->vodCategories); }));
    if (action == u"get_series_categories")
        return json(
            cached(QStringLiteral("seriescat"), [&] { return categories(m_catalogue->seriesCategories); }));
    // The full lists are encoded once and shared by every request; a category's share is small
    // and made on demand.
    if (action == u"get_live_streams")
        return json(filter ? liveList(filter) : cached(QStringLiteral("live"), [&] { return liveList(0); }));
    if (action == u"get_vod_streams")
        return json(filter ? vodList(filter) : cached(QStringLiteral("vod"), [&] { return vodList(0); }));
    if (action == u"get_series")
        return json(filter ? seriesList(filter)
                           : cached(QStringLiteral("series"), [&] { return seriesList(0); }));
    if (action == u"get_vod_info")
        return json(vodInfo(request.query.queryItemValue(QStringLiteral("vod_id")).toLongLong()));
    if (action == u"get_series_info")
        return json(seriesInfo(request.query.queryItemValue(QStringLiteral("series_id")).toLongLong()));
    if (action == u"get_short_epg") {
        bool ok = false;
        int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        // A missing, unreadable, zero or negative limit becomes four programmes.
        if (!ok || limit <= 0)
            limit = 4;
        return json(
            guide(request.query.queryItemValue(QStringLiteral("stream_id")).toLongLong(), limit, false));
    }
    if (action == u"get_simple_data_table")
        return json(guide(request.query.queryItemValue(QStringLiteral("stream_id")).toLongLong(), 0, true));
    // Panels answer actions they do not know (get_profile, get_server_info, ...) as a sign-in.
    return json(accountObject(*account));
}

// The whole guide, as XMLTV, written as it is sent.
HttpResponse Provider::xmltv(const HttpRequest &request) {
    const QString user = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
    const QString pass = request.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const Account *account = useAccount(user, pass);
    if (!account || account->status != u"Active")
        return html(account ? 403 : 401);
    const qint64 now = nowSecs();
    GuideOptions options;
    options.now = now;
    // The zone's offset from UTC as it stands now, in seconds; a zone two hours ahead gives 7200.
    options.offsetSeconds = m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(now));
    // With an empty file name imageUrl returns just the prefix, ending in a slash, to which a file
    // name can be appended. It has to be made here, after useAccount, so that it points to the
    // right catalogue's pictures.
    options.iconBase = imageUrl(QStringLiteral("w185"), QString());
    HttpResponse response;
    response.status = 200;
    response.setHeader("Content-Type", "application/xml; charset=utf-8");
    response.body = guideDocument(*m_catalogue, options);
    return response;
}

// Shared by the three category lists. The ids are written as text and parent_id as a number, and
// the id written is the category's own, not its index in the list, which is what channels, films
// and series store.
QByteArray Provider::categories(const QList<Category> &list) const {
    JsonWriter w;
    w.beginArray();
    for (const Category &c : list)
        w.beginObject()
            .key("category_id")
            .str(QString::number(c.id))
            .key("category_name")
            .str(c.name)
            .key("parent_id")
            .num(0)
            .endObject();
    w.endArray();
    return w.take();
}

void Provider::writeRating(JsonWriter &w, const std::optional<double> &rating) const {
    // xc keeps ratings as text ("6.8", or "" when there is none); xui sends numbers.
    if (m_mode == ServerMode::Xc)
        w.str(rating ? QString::number(*rating, 'f', 1) : QString());
    else
        w.dbl(rating ? *rating : 0.0);
}

void Provider::writeChannel(JsonWriter &w, const Channel &c) const {
    // A negative category marks a channel that belongs to none. It must be caught before indexing,
    // and it is then written as a null category_id and, for xui, an empty category_ids list.
    const Category *category = c.category >= 0 ? &m_catalogue->liveCategories[c.category] : nullptr;
    w.beginObject();
    w.key("num").num(c.num);
    w.key("name").str(c.name);
    w.key("stream_type").str("live");
    w.key("stream_id").num(c.id);
    w.key("stream_icon");
    // The three forms in which an icon may arrive: a URL, an empty text or null. The URL uses the
    // channel's id, by which image() finds the channel again.
    switch (c.icon) {
    case Presence::Value:
        w.str(imageUrl(QStringLiteral("w185"), QStringLiteral("lv%1.png").arg(c.id)));
        break;
    case Presence::Empty:
        w.str("");
        break;
    case Presence::Null:
        w.null();
        break;
    }
    w.key("epg_channel_id");
    if (c.epgId.isEmpty())
        w.null();
    else
        w.str(c.epgId);
    w.key("added").quoted(c.added);
    if (m_mode == ServerMode::Xui)
        w.key("is_adult").num(c.adult ? 1 : 0);
    w.key("category_id");
    if (category)
        w.str(QString::number(category->id));
    else
        w.null();
    if (m_mode == ServerMode::Xui) {
        w.key("category_ids").beginArray();
        if (category)
            w.num(category->id);
        w.endArray();
    }
    w.key("custom_sid");
    if (c.customSidNull)
        w.null();
    else
        w.str("");
    w.key("tv_archive").num(c.archive ? 1 : 0);
    w.key("direct_source").str("");
    // The type changes with the value: days as quoted text when there is an archive, a plain
    // number 0 when there is none. Clients have to accept both.
    w.key("tv_archive_duration");
    if (c.archive)
        w.quoted(c.archiveDays);
    else
        w.num(0);
    w.endObject();
}

// Category 0 takes all channels, including those without a category; a positive id takes the
// channels whose category has that id, and a negative one gives an empty list. An unknown id
// simply matches nothing.
QByteArray Provider::liveList(int categoryId) const {
    JsonWriter w(categoryId ? 0 : qsizetype(m_catalogue->channels.size()) * 420);
    w.beginArray();
    if (categoryId >= 0) {
        for (const Channel &c : m_catalogue->channels)
            if (!categoryId || (c.category >= 0 && m_catalogue->liveCategories[c.category].id == categoryId))
                writeChannel(w, c);
    }
    w.endArray();
    return w.take();
}

void Provider::writeMovie(JsonWriter &w, const Movie &m) const {
    // The index is used unchecked, so each film needs a valid category, unlike a channel, which
    // may have none. The same holds for a series.
    const Category &category = m_catalogue->vodCategories[m.category];
    w.beginObject();
    w.key("num").num(m.num);
    w.key("name").str(m.name);
    w.key("stream_type").str("movie");
    w.key("stream_id").num(m.id);
    w.key("stream_icon");
    switch (m.icon) {
    case Presence::Value:
        // The number in the file name is the title's index and not the film's id, so several films
        // of one title share one picture. image() reads the number the same way.
        w.str(imageUrl(QStringLiteral("w500"), QStringLiteral("mv%1-p.png").arg(m.title)));
        break;
    case Presence::Empty:
        w.str("");
        break;
    case Presence::Null:
        w.null();
        break;
    }
    w.key("rating");
    writeRating(w, m.rating);
    // Half the rating, rounded to one decimal: 6.8 * 5 = 34, and 34 / 10 = 3.4. Multiplying by 5
    // before rounding and dividing by 10 afterwards does both steps in one. A film without a
    // rating gets 0.
    w.key("rating_5based").dbl(m.rating ? std::round(*m.rating * 5) / 10.0 : 0.0);
    w.key("added").quoted(m.added);
    if (m_mode == ServerMode::Xui)
        w.key("is_adult").num(m.adult ? 1 : 0);
    w.key("category_id").str(QString::number(category.id));
    if (m_mode == ServerMode::Xui)
        w.key("category_ids").beginArray().num(category.id).endArray();
    w.key("container_extension").str(m.extension);
    w.key("custom_sid").null();
    w.key("direct_source").str("");
    w.endObject();
}

QByteArray Provider::vodList(int categoryId) const {
    JsonWriter w(categoryId ? 0 : qsizetype(m_catalogue->movies.size()) * 360);
    w.beginArray();
    if (categoryId >= 0) {
        for (const Movie &m : m_catalogue->movies)
            if (!categoryId || m_catalogue->vodCategories[m.category].id == categoryId)
                writeMovie(w, m);
    }
    w.endArray();
    return w.take();
}

// Used by both the series list and the series details, so the two agree. A present backdrop gives
// an array of one or two URLs; otherwise the field is an empty text or null instead of an array.
void Provider::writeBackdrops(JsonWriter &w, const Series &s) const {
    switch (s.backdrop) {
    case Presence::Value:
        w.beginArray();
        w.str(imageUrl(QStringLiteral("w1280"), QStringLiteral("tv%1-b.png").arg(s.title)));
        if (s.backdropCount > 1)
            w.str(imageUrl(QStringLiteral("w1280"), QStringLiteral("tv%1-b2.png").arg(s.title)));
        w.endArray();
        break;
    case Presence::Empty:
        w.str("");
        break;
    case Presence::Null:
        w.null();
        break;
    }
}

void Provider::writeSeries(JsonWriter &w, const Series &s) const {
    const Title &t = m_catalogue->seriesTitles[s.title];
    const Category &category = m_catalogue->seriesCategories[s.category];
    w.beginObject();
    w.key("num").num(s.num);
    w.key("name").str(s.name);
    w.key("series_id").num(s.id);
    w.key("cover").str(imageUrl(QStringLiteral("w500"), QStringLiteral("tv%1-p.png").arg(s.title)));
    w.key("plot").str(t.plot);
    // At most four names. mid() copes with a shorter list, so a title with two actors gives those
    // two.
    w.key("cast").str(t.cast.mid(0, 4).join(QStringLiteral(", ")));
    w.key("director").str(t.director);
    w.key("genre").str(t.genres.join(QStringLiteral(" / ")));
    w.key("releaseDate").str(t.releaseDate);
    if (m_mode == ServerMode::Xui)
        w.key("release_date").str(t.releaseDate);
    w.key("last_modified").quoted(s.lastModified);
    w.key("rating");
    writeRating(w, s.rating);
    w.key("rating_5based").dbl(s.rating ? std::round(*s.rating * 5) / 10.0 : 0.0);
    w.key("backdrop_path");
    writeBackdrops(w, s);
    // One series in three has no trailer: ids 3, 6 and 9 get an empty text. seriesInfo uses the
    // same test, so the list and the details tell a client the same.
    w.key("youtube_trailer").str(s.id % 3 ? t.trailerKey : QString());
    w.key("episode_run_time").str(QString::number(s.runTime));
    w.key("category_id").str(QString::number(category.id));
    if (m_mode == ServerMode::Xui)
        w.key("category_ids").beginArray().num(category.id).endArray();
    w.endObject();
}

QByteArray Provider::seriesList(int categoryId) const {
    JsonWriter w(categoryId ? 0 : qsizetype(m_catalogue->series.size()) * 900);
    w.beginArray();
    if (categoryId >= 0) {
        for (const Series &s : m_catalogue->series)
            if (!categoryId || m_catalogue->seriesCategories[s.category].id == categoryId)
                writeSeries(w, s);
    }
    w.endArray();
    return w.take();
}

// Builds the details of one film from two records: the title gives plot, cast and runtime, the
// film its own name, container and the odd forms of some fields. An unknown id gives an object
// whose info is an empty array, not an error status.
QByteArray Provider::vodInfo(qint64 id) const {
    const Movie *m = m_catalogue->movie(id);
    if (!m)
        return "{\"info\":[]}";
    const Title &t = m_catalogue->movieTitles[m->title];
    const Category &category = m_catalogue->vodCategories[m->category];
    JsonWriter w;
    w.beginObject().key("info").beginObject();
    w.key("kinopoisk_url").str("");
    w.key("tmdb_id");
    // Three forms of the id: empty, "0" and a real number. The real one is the base plus the
    // title's index, which metadata() turns back by subtracting the base. Titles without metadata
    // get the empty form, as metadata() would answer them with not found.
    if (m->tmdbIdForm == 1 || !t.hasMetadata)
        w.str("");
    else if (m->tmdbIdForm == 2)
        w.str("0");
    else
        w.str(QString::number(Catalogue::kMovieTmdbBase + m->title));
    w.key("name").str(t.name);
    w.key("o_name").str(t.name);
    w.key("cover_big").str(imageUrl(QStringLiteral("w500"), QStringLiteral("mv%1-p.png").arg(m->title)));
    w.key("movie_image").str(imageUrl(QStringLiteral("w500"), QStringLiteral("mv%1-p.png").arg(m->title)));
    // Some panels only fill release_date; most fill releasedate.
    w.key(m->id % 7 == 3 ? "release_date" : "releasedate").str(t.releaseDate);
    w.key("episode_run_time").str("");
    w.key("youtube_trailer").str(m->id % 4 ? t.trailerKey : QString());
    w.key("director").str(t.director);
    w.key("actors").str(t.cast.mid(0, 5).join(QStringLiteral(", ")));
    w.key("cast").str(t.cast.mid(0, 5).join(QStringLiteral(", ")));
    w.key("description").str(t.plot);
    w.key("plot").str(t.plot);
    w.key("age").str("");
    w.key("mpaa_rating").str("");
    w.key("rating_count_kinopoisk").num(0);
    w.key("country").str(t.arabic ? QStringLiteral("Egypt") : QStringLiteral("United States"));
    w.key("genre").str(t.genres.join(QStringLiteral(", ")));
    w.key("backdrop_path");
    const QString backdrop = imageUrl(QStringLiteral("w1280"), QStringLiteral("mv%1-b.png").arg(m->title));
    // The same information in five shapes: an array of one, an array of two, a bare text, an empty
    // array and an empty text. A client has to read them all.
    switch (m->backdropForm) {
    case 0:
        w.beginArray().str(backdrop).endArray();
        break;
    case 1:
        w.beginArray()
            .str(backdrop)
            .str(imageUrl(QStringLiteral("w1280"), QStringLiteral("mv%1-b2.png").arg(m->title)))
            .endArray();
        break;
    case 2:
        w.str(backdrop);
        break;
    case 3:
        w.beginArray().endArray();
        break;
    default:
        w.str("");
    }
    // The runtime is in minutes, so 95 gives 5700 seconds and "01:35:00". It is the title's
    // runtime and not the length of the clip that vodStream serves, which is the same for all
    // films.
    w.key("duration_secs").num(t.runtime * 60);
    w.key("duration").str(hms(t.runtime * 60));
    w.key("video")
        .beginObject()
        .key("codec_name")
        .str("h264")
        .key("width")
        .num(640)
        .key("height")
        .num(360)
        .endObject();
    w.key("audio").beginObject().key("codec_name").str("aac").key("channels").num(1).endObject();
    w.key("bitrate").num(600);
    w.key("rating");
    writeRating(w, m->rating);
    w.endObject();
    w.key("movie_data").beginObject();
    w.key("stream_id").num(m->id);
    w.key("name").str(m->name);
    w.key("added").quoted(m->added);
    w.key("category_id").str(QString::number(category.id));
    if (m_mode == ServerMode::Xui)
        w.key("category_ids").beginArray().num(category.id).endArray();
    w.key("container_extension").str(m->extension);
    w.key("custom_sid").str("");
    w.key("direct_source").str("");
    w.endObject().endObject();
    return w.take();
}

// Writes a series as three parts in order: its seasons, its own information, and the episodes
// grouped by season. Like the live and film data it depends on the current catalogue, and the two
// server modes differ in several shapes.
QByteArray Provider::seriesInfo(qint64 id) const {
    const Series *s = m_catalogue->seriesById(id);
    if (!s) {
        // For an unknown id xc sends an empty list, and xui an object with no seasons and an info
        // whose fields are all null. The xui answer has no episodes key at all.
        if (m_mode == ServerMode::Xc)
            return "[]";
        JsonWriter w;
        w.beginObject().key("seasons").beginArray().endArray().key("info").beginObject();
        for (const char *k :
             {"name", "cover", "plot", "cast", "director", "genre", "releaseDate", "last_modified", "rating",
              "rating_5based", "backdrop_path", "youtube_trailer", "episode_run_time", "category_id"})
            w.key(k).null();
        w.endObject().endObject();
        return w.take();
    }
    const Title &t = m_catalogue->seriesTitles[s->title];
    const Category &category = m_catalogue->seriesCategories[s->category];
    JsonWriter w;
    w.beginObject();
    w.key("seasons").beginArray();
    // seasons and episodeCounts run in parallel, so position k must exist in both. A season's
    // number is not its position: the specials are season 0.
    for (qsizetype k = 0; k < s->seasons.size(); ++k) {
        const int season = s->seasons[k];
        w.beginObject();
        // Each season starts a year after the one before: with a first year of 2010, season 3
        // gives 2010 + 2 = 2012. qMax keeps season 0 in the first year instead of the year before
        // it.
        w.key("air_date").str(QStringLiteral("%1-01-15").arg(t.year + qMax(0, season - 1)));
        w.key("episode_count").num(s->episodeCounts[k]);
        // Puts the season behind the series id: series 42, season 3 gives 4203. The ids of two
        // series stay apart as long as season numbers are below 100.
        w.key("id").num(s->id * 100 + season);
        w.key("name").str(season == 0 ? QStringLiteral("Specials") : QStringLiteral("Season %1").arg(season));
        w.key("overview").str("");
        w.key("season_number").num(season);
        w.key("vote_average").num(0);
        w.key("cover").str(imageUrl(QStringLiteral("w300"), QStringLiteral("tv%1-p.png").arg(s->title)));
        w.key("cover_big").str(imageUrl(QStringLiteral("w500"), QStringLiteral("tv%1-p.png").arg(s->title)));
        w.endObject();
    }
    w.endArray();

    // Some panels send the information of a single-episode series as an empty PHP array.
    if (m_mode == ServerMode::Xc && s->id % 10 == 8) {
        w.key("info").beginArray().endArray();
    } else {
        w.key("info").beginObject();
        w.key("name").str(s->name);
        w.key("cover").str(imageUrl(QStringLiteral("w500"), QStringLiteral("tv%1-p.png").arg(s->title)));
        w.key("plot").str(t.plot);
        w.key("cast").str(t.cast.mid(0, 4).join(QStringLiteral(", ")));
        w.key("director").str(t.director);
        w.key("genre").str(t.genres.join(QStringLiteral(" / ")));
        w.key("releaseDate").str(t.releaseDate);
        w.key("last_modified").quoted(s->lastModified);
        w.key("rating");
        writeRating(w, s->rating);
        w.key("rating_5based").dbl(s->rating ? std::round(*s->rating * 5) / 10.0 : 0.0);
        w.key("backdrop_path");
        writeBackdrops(w, *s);
        w.key("youtube_trailer").str(s->id % 3 ? t.trailerKey : QString());
        w.key("episode_run_time").str(QString::number(s->runTime));
        w.key("category_id").str(QString::number(category.id));
        if (m_mode == ServerMode::Xui)
            w.key("category_ids").beginArray().num(category.id).endArray();
        w.key("tmdb_id").str(t.hasMetadata ? QString::number(Catalogue::kSeriesTmdbBase + s->title)
                                           : QString());
        w.endObject();
    }

    // PHP encodes an array keyed 0..n-1 as a JSON list: seasons exactly "0" and "1" come out as
    // a list of two lists on xc panels; xui forces an object.
    const bool asList = m_mode == ServerMode::Xc && s->seasons == QList<int>{0, 1};
    w.key("episodes");
    if (asList)
        w.beginArray();
    else
        w.beginObject();
    for (int season : std::as_const(s->seasons)) {
        // The season number is the key in the object form. In the list form the position stands
        // for it, so no key may be written, and the bracket opened before the loop must match the
        // one closed after it.
        if (!asList)
            w.key(QByteArray::number(season).constData());
        w.beginArray();
        for (const Episode &e : m_catalogue->episodes(*s, season)) {
            w.beginObject();
            w.key("id").str(QString::number(e.id));
            w.key("episode_num");
            // Some series send the episode number as text, the others as a number. This is a
            // property of the series, so its episodes all use the same form.
            if (s->quotedEpisodeNumbers)
                w.quoted(e.number);
            else
                w.num(e.number);
            w.key("title").str(e.title);
            w.key("container_extension").str(e.extension);
            w.key("info").beginObject();
            w.key("releasedate")
                .str(QStringLiteral("%1-02-%2")
                         .arg(t.year + qMax(0, season - 1))
                         .arg(e.number, 2, 10, QChar(u'0')));
            w.key("plot").str(t.arabic
                                  ? QStringLiteral("الحلقة %1.").arg(e.number)
                                  : QStringLiteral("Episode %1 of season %2.").arg(e.number).arg(season));
            w.key("duration_secs").num(s->runTime * 60);
            w.key("duration").str(hms(s->runTime * 60));
            w.key("movie_image").str(imageUrl(QStringLiteral("w300"), QStringLiteral("ep%1.png").arg(e.id)));
            w.key("bitrate").num(600);
            // A rating worked out from the catalogue's seed and the episode's id instead of being
            // stored. A remainder of 37 gives 37 / 10 + 5 = 8.7.
            w.key("rating").dbl(double(mix(m_catalogue->seed(), 40, e.id) % 50) / 10.0 + 5.0);
            w.key("season").num(season);
            w.endObject();
            w.key("custom_sid").str("");
            // Spaces the episodes one day apart, ending at the series' last change for number 50:
            // number 48 is dated two days before it and number 1 forty-nine days before.
            w.key("added").quoted(s->lastModified - 86400 * (50 - e.number));
            w.key("season").num(season);
            w.key("direct_source").str("");
            w.endObject();
        }
        w.endArray();
    }
    if (asList)
        w.endArray();
    else
        w.endObject();
    w.endObject();
    return w.take();
}

// Makes both guide answers of one channel: the short one, from now on and cut off at limit, and
// the whole table, which reaches back into the archive and ignores limit. An unknown channel, or
// one without a guide id, gives an empty list and not an error.
QByteArray Provider::guide(qint64 streamId, int limit, bool table) const {
    const Channel *c = m_catalogue->channel(streamId);
    JsonWriter w;
    w.beginObject().key("epg_listings").beginArray();
    if (c && !c->epgId.isEmpty()) {
        const qint64 now = nowSecs();
        // The table goes back as far as the archive does, but at least one day, so a channel
        // without an archive still shows what has just been on. With an archive of 7 days it
        // covers 8 days in all, 7 back and 1 ahead.
        const qint64 from = table ? now - qMax(1, c->archiveDays) * kDay : now;
        const qint64 to = table ? now + kDay : now + 2 * kDay;
        const QList<Programme> list = programmes(*c, m_catalogue->seed(), from, to);
        int written = 0;
        for (const Programme &p : list) {
            if (!table && written == limit)
                break;
            ++written;
            w.beginObject();
            // Derived from the seed, the channel and the start time, so no id has to be stored
            // with a programme. A remainder of 5 gives 10000005.
            w.key("id").str(
                QString::number(mix(m_catalogue->seed(), 32, c->id, p.start) % 90000000 + 10000000));
            w.key("epg_id").str("1");
            w.key("title").str(base64(p.title));
            w.key("lang").str(c->language == u"ar" ? QStringLiteral("ar") : QStringLiteral("en"));
            w.key("start").str(formatTime(p.start));
            // The same field means different things: xui sends a timestamp as text in end and puts
            // the readable time in stop, while xc sends the readable time in end and has no stop.
            if (m_mode == ServerMode::Xui)
                w.key("end").quoted(p.end);
            else
                w.key("end").str(formatTime(p.end));
            w.key("description").str(base64(p.description));
            w.key("channel_id").str(c->epgId);
            w.key("start_timestamp").quoted(p.start);
            w.key("stop_timestamp").quoted(p.end);
            if (m_mode == ServerMode::Xui)
                w.key("stop").str(formatTime(p.end));
            if (table) {
                // The end is exclusive, so at the second one programme ends and the next starts
                // only the later one is playing.
                w.key("now_playing").num(p.start <= now && now < p.end ? 1 : 0);
                // Offers catch-up for a programme that has ended and began within the archive's
                // days. timeshift() applies the same lower limit to the start time, so the two
                // should change together.
                w.key("has_archive")
                    .num(c->archive && p.end <= now && p.start >= now - c->archiveDays * kDay ? 1 : 0);
            }
            w.endObject();
        }
    }
    w.endArray().endObject();
    return w.take();
}

// ---------------------------------------------------------------------------------------------
// Streams

HttpResponse Provider::streamAuthFailure(const QString &user, const QString &password) const {
    for (const Account &a : m_accounts)
        if (a.username == user && a.password == password)
            return html(403); // known but not active
    return html(401);
}

// Serves a file whole or in one byte range; films, HLS segments, catch-up and trailers all go
// through it, so seeking works the same for them. A missing file has size 0 and gives 404, as does
// an empty one.
HttpResponse Provider::file(const HttpRequest &request, const QString &path, const QByteArray &type) const {
    const qint64 size = QFileInfo(path).size();
    if (size <= 0)
        return html(404);
    // Both ends are inclusive positions, as in the Range header, so a file of 2000 bytes runs from
    // 0 to 1999.
    qint64 first = 0, last = size - 1;
    bool partial = false;
    const QByteArray range = request.header("range").trimmed();
    // A header with another unit is ignored and the whole file is sent with 200.
    if (range.startsWith("bytes=")) {
        const QByteArray rangeText = range.mid(6).trimmed();
        const qsizetype dash = rangeText.indexOf('-');
        bool okA = true, okB = true;
        // Only a single range is served. Several ranges separated by commas, or a value without a
        // dash, are refused with 416.
        if (dash < 0 || rangeText.contains(',')) {
            okA = false;
        } else if (dash == 0) { // the last N bytes
            const qint64 n = rangeText.mid(1).toLongLong(&okB);
            // For bytes=-500 on a file of 2000 bytes this gives 1500, and last stays 1999. Asking
            // for more than the file has starts at 0 and sends all of it, while asking for the
            // last 0 bytes is refused.
            first = qMax<qint64>(0, size - n);
            okA = okB && n > 0;
        } else {
            first = rangeText.left(dash).toLongLong(&okA);
            // Nothing after the dash means up to the end, which last already holds. An end beyond
            // the file is brought back to its last byte, so bytes=1500-9999 on 2000 bytes sends
            // 1500 to 1999.
            if (dash + 1 < rangeText.size())
                last = qMin(size - 1, rangeText.mid(dash + 1).toLongLong(&okB));
        }
        if (!okA || !okB || first >= size || first > last) {
            HttpResponse r = HttpResponse::bytes(416, "text/plain", "range not satisfiable\n");
            // Tells the client the real size, so that it can ask again with a range that exists.
            r.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
            return r;
        }
        partial = true;
    }
    HttpResponse r;
    r.status = partial ? 206 : 200;
    r.setHeader("Content-Type", type);
    r.setHeader("Accept-Ranges", "bytes");
    if (partial)
        r.setHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                                         '/' + QByteArray::number(size));
    // The length is one more than the difference because both ends are included: 1500 to 1999 is
    // 500 bytes.
    r.body = std::make_unique<FileSource>(path, first, last - first + 1);
    return r;
}

HttpResponse Provider::liveStream(const QStringList &parts) {
    // /live/U/P/ID.m3u8, /live/U/P/ID.ts, /live/U/P/ID
    if (parts.size() != 5)
        return html(404);
    // Comes before the channel lookup, as the id has to be found in the account's own catalogue.
    const Account *a = useAccount(parts[2], parts[3]);
    if (!a || a->status != u"Active")
        return streamAuthFailure(parts[2], parts[3]);
    QString last = parts[4];
    QString ext;
    // Splits the id from its extension at the last dot. Without a dot the extension stays empty,
    // which is served as the continuous stream, just as .ts is.
    if (const qsizetype dot = last.lastIndexOf(u'.'); dot >= 0) {
        ext = last.mid(dot + 1);
        last.truncate(dot);
    }
    bool ok = false;
    const Channel *c = m_catalogue->channel(last.toLongLong(&ok));
    // Some channels are listed but do not play at all, and others lack only the playlist, which is
    // tested further down. Both look like a missing page to the client.
    if (!ok || !c || c->allMissing || (ext != u"m3u8" && ext != u"ts" && !ext.isEmpty()))
        return html(404);
    if (ext == u"m3u8") {
        if (c->m3u8Missing)
            return html(404);
        const int n = m_media.segmentCount();
        const double segment = m_media.segmentDuration(0) > 0 ? m_media.segmentDuration(0) : 4.0;
        // The window follows the wall clock: the newest listed segment is the last finished one.
        const qint64 seq = qint64(std::floor(QDateTime::currentMSecsSinceEpoch() / 1000.0 / segment));
        const qint64 firstSeq = seq - kLiveWindow;
        QByteArray body = "#EXTM3U\n#EXT-X-VERSION:3\n";
        body += "#EXT-X-TARGETDURATION:" + QByteArray::number(int(m_media.targetDuration())) + '\n';
        body += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(firstSeq) + '\n';
        body += "#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(firstSeq / n) + '\n';
        for (qint64 s = firstSeq; s < seq; ++s) {
            // Timestamps jump back where the loop restarts, and a player has to be told. With 10
            // segments, a list from 249 to 253 has the tag before 250 and a discontinuity sequence
            // of 24. One step later 250 is the first entry, so the tag is left out and the
            // sequence has become 25 in its place.
            if (s != firstSeq && s % n == 0)
                body += "#EXT-X-DISCONTINUITY\n"; // the loop starts over
            body += "#EXTINF:" + QByteArray::number(m_media.segmentDuration(int(s % n)), 'f', 3) + ",\n";
            // The path repeats the name and password because hlsSegment checks the login on each
            // request. The sequence number is written as it is, growing without end, and
            // hlsSegment folds it back into the loop.
            body += "/hlsr/" + parts[2].toUtf8() + '/' + parts[3].toUtf8() + '/' + QByteArray::number(c->id) +
                    '/' + QByteArray::number(s) + ".ts\n";
        }
        HttpResponse r = HttpResponse::bytes(200, "application/vnd.apple.mpegurl", body);
        // The list changes with each new segment, so an old copy would hold a player at segments
        // it already has.
        r.setHeader("Cache-Control", "no-cache");
        return r;
    }
    HttpResponse r;
    r.setHeader("Content-Type", "video/mp2t");
    const qint64 size = QFileInfo(m_media.liveFile()).size();
    // The average bytes per second of the loop: a file of 6,000,000 bytes lasting 60 seconds gives
    // 100,000. The last argument below is two seconds' worth of that, 200,000 bytes here. Without
    // a known duration 200,000 bytes per second are assumed.
    const double rate = m_media.liveDuration() > 0 ? size / m_media.liveDuration() : 200000.0;
    r.body = std::make_unique<LoopSource>(m_media.liveFile(), rate, qint64(rate * 2));
    return r;
}

HttpResponse Provider::hlsSegment(const QStringList &parts, const HttpRequest &request) {
    // /hlsr/U/P/ID/SEQ.ts
    if (parts.size() != 6 || !parts[5].endsWith(u".ts"))
        return html(404);
    const Account *a = useAccount(parts[2], parts[3]);
    if (!a || a->status != u"Active")
        return streamAuthFailure(parts[2], parts[3]);
    bool okId = false, okSeq = false;
    const Channel *c = m_catalogue->channel(parts[4].toLongLong(&okId));
    // Removes the three characters of ".ts", which the check above has made sure are there.
    const qint64 seq = parts[5].chopped(3).toLongLong(&okSeq);
    // A negative number is refused, as its remainder would be a negative index, and an empty
    // segment list is refused before it can become a division by zero. Any number from zero up is
    // served, whether or not it is still in the playlist.
    if (!okId || !okSeq || !c || seq < 0 || m_media.segmentCount() == 0)
        return html(404);
    // The inverse of the numbering in the playlist: with 10 segments, number 249 is file 9 and
    // number 250 is file 0 again.
    return file(request, m_media.segmentFile(int(seq % m_media.segmentCount())), "video/mp2t");
}

HttpResponse Provider::vodStream(const QStringList &parts, const HttpRequest &request, bool series) {
    // /movie/U/P/ID.EXT, /series/U/P/EPISODE.EXT
    if (parts.size() != 5)
        return html(404);
    const Account *a = useAccount(parts[2], parts[3]);
    if (!a || a->status != u"Active")
        return streamAuthFailure(parts[2], parts[3]);
    const qsizetype dot = parts[4].lastIndexOf(u'.');
    if (dot < 0)
        return html(404);
    const QString ext = parts[4].mid(dot + 1);
    bool ok = false;
    const qint64 id = parts[4].left(dot).toLongLong(&ok);
    if (!ok)
        return html(404);
    QString want;
    // For a series the number in the path is an episode's id, not that of the series. The episode
    // or film is looked up only to learn which container it is listed with; an unknown id leaves
    // that empty and ends in 404.
    if (series) {
        const auto e = m_catalogue->episode(id);
        want = e ? e->extension : QString();
    } else {
        const Movie *m = m_catalogue->movie(id);
        want = m ? m->extension : QString();
    }
    // Only the title's own container is there.
    if (want.isEmpty() || ext != want)
        return html(404);
    // The content does not depend on the id: all films share one clip per container, and so do all
    // episodes.
    const QString path = series ? m_media.episodeFile(ext) : m_media.movieFile(ext);
    return file(request, path, ext == u"mkv" ? "video/x-matroska" : "video/mp4");
}

// Catch-up for a channel with an archive. A malformed request gets 400, and one that is well
// formed but outside the archive gets 404. The minutes are checked to be a positive number, but
// what is served is the whole loop file.
HttpResponse Provider::timeshift(const QStringList &parts, const HttpRequest &request) {
    // /timeshift/U/P/DURATION/START/ID.ts with START as YYYY-MM-DD:HH-MM in the server's zone
    if (parts.size() != 7)
        return html(404);
    const Account *a = useAccount(parts[2], parts[3]);
    if (!a || a->status != u"Active")
        return streamAuthFailure(parts[2], parts[3]);
    static const QRegularExpression startForm(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}):(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = startForm.match(parts[5]);
    bool okDuration = false;
    const int minutes = parts[4].toInt(&okDuration);
    if (!m.hasMatch() || !okDuration || minutes <= 0)
        return html(400);
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    // The pattern only checks for digits, so month 13 or hour 25 gets this far and is caught here.
    if (!date.isValid() || !time.isValid())
        return html(400);
    // The text names a local time without a zone, so it is read in the server's zone, as
    // formatTime wrote it, before being compared with the clock in UTC seconds.
    const qint64 start = QDateTime(date, time, m_zone).toSecsSinceEpoch();
    QString last = parts[6];
    if (!last.endsWith(u".ts"))
        return html(404);
    bool okId = false;
    const Channel *c = m_catalogue->channel(last.chopped(3).toLongLong(&okId));
    const qint64 now = nowSecs();
    // The start must lie in the past and within the channel's archive: with 7 days, one from 6
    // days ago is accepted and one from 8 days ago is not. The programme's end is not checked, so
    // one that is still running can be watched from its start.
    if (!okId || !c || !c->archive || start < now - c->archiveDays * kDay || start >= now)
        return html(404);
    return file(request, m_media.liveFile(), "video/mp2t");
}

// ---------------------------------------------------------------------------------------------
// Account-login service

HttpResponse Provider::accountService(const HttpRequest &request) {
    const QString user = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
    const QString pass = request.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const Account *a = useAccount(user, pass);
    JsonWriter w(0, false);
    w.beginObject();
    if (!a) {
        w.key("success").boolean(false).key("message").str("Invalid username or password");
    } else if (a->status == u"Banned") {
        w.key("success").boolean(false).key("message").str(
            "This account has been suspended. Please contact support.");
    } else {
        w.key("success").boolean(true);
        w.key("server_url").str(m_base);
        w.key("username").str(a->username);
        w.key("password").str(a->password);
        w.key("user_info");
        writeUserInfo(w, *a);
    }
    w.endObject();
    return json(w.take());
}

// ---------------------------------------------------------------------------------------------
// Metadata proxy (TMDB version 3 paths)

HttpResponse Provider::metadata(const QStringList &parts, const HttpRequest &request) {
    auto notFound = [this] {
        return json("{\"success\":false,\"status_code\":34,\"status_message\":\"The resource you requested "
                    "could not be found.\"}",
                    404);
    };
    const QString kind = parts.value(2);
    const bool movie = kind == u"movie" || (kind == u"search" && parts.value(3) == u"movie");
    const bool tv = kind == u"tv" || (kind == u"search" && parts.value(3) == u"tv");
    if (!movie && !tv)
        return notFound();
    const auto &titles = movie ? m_catalogue->movieTitles : m_catalogue->seriesTitles;
    const int base = movie ? Catalogue::kMovieTmdbBase : Catalogue::kSeriesTmdbBase;
    const QString prefix = movie ? QStringLiteral("mv") : QStringLiteral("tv");

    // Writes the fields that search results and details have in common, so both describe a title
    // alike. details only switches the genres from bare ids to objects with names. The caller
    // opens and closes the object.
    auto writeCommon = [&](JsonWriter &w, int t, bool details) {
        const Title &title = titles[t];
        w.key("adult").boolean(false);
        w.key("backdrop_path");
        // Gaps are spread by index so that clients meet them: titles 4 and 13 have no backdrop, 7
        // and 17 no poster, and 6 and 14 an empty overview. The different divisors keep the gaps
        // from always falling on the same titles.
        if (t % 9 == 4)
            w.null();
        else
            w.str(QStringLiteral("/%1%2-b.png").arg(prefix).arg(t));
        if (details) {
            w.key("genres").beginArray();
            for (const QString &g : title.genres)
                w.beginObject().key("id").num(genreId(g)).key("name").str(g).endObject();
            w.endArray();
        } else {
            w.key("genre_ids").beginArray();
            for (const QString &g : title.genres)
                w.num(genreId(g));
            w.endArray();
        }
        w.key("id").num(base + t);
        w.key("original_language").str(title.arabic ? "ar" : "en");
        w.key(movie ? "original_title" : "original_name").str(title.name);
        w.key("overview").str(t % 8 == 6 ? QString() : title.plot);
        w.key("popularity").dbl(double(mix(m_catalogue->seed(), 50, t) % 10000) / 100.0);
        w.key("poster_path");
        if (t % 10 == 7)
            w.null();
        else
            w.str(QStringLiteral("/%1%2-p.png").arg(prefix).arg(t));
        w.key(movie ? "release_date" : "first_air_date").str(title.releaseDate);
        w.key(movie ? "title" : "name").str(title.name);
        if (movie)
            w.key("video").boolean(false);
        w.key("vote_average").dbl(title.vote);
        // A title without a vote has a count of 0 too, so the two fields do not contradict each
        // other.
        w.key("vote_count").num(title.vote > 0 ? qint64(mix(m_catalogue->seed(), 51, t) % 5000 + 10) : 0);
    };

    if (kind == u"search") {
        // QUrlQuery does not treat a plus as a space, though many clients encode spaces that way,
        // so it is replaced here before the search.
        const QString query =
            request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).replace(u'+', u' ');
        QString yearText = request.query.queryItemValue(movie ? QStringLiteral("primary_release_year")
                                                              : QStringLiteral("first_air_date_year"));
        // The specific year parameter wins, and the plain one is used when it is missing. Text
        // that is no number becomes 0.
        if (yearText.isEmpty())
            yearText = request.query.queryItemValue(QStringLiteral("year"));
        const int year = yearText.toInt();
        const QList<int> found =
            movie ? m_catalogue->searchMovies(query, year) : m_catalogue->searchSeries(query, year);
        JsonWriter w(0, false);
        w.beginObject().key("page").num(1).key("results").beginArray();
        for (int t : found) {
            w.beginObject();
            writeCommon(w, t, false);
            w.endObject();
        }
        // All hits are on one page, so the page count is 1, or 0 when nothing was found.
        w.endArray()
            .key("total_pages")
            .num(found.isEmpty() ? 0 : 1)
            .key("total_results")
            .num(found.size())
            .endObject();
        return json(w.take());
    }

    bool ok = false;
    // Undoes the addition of the base, so an id of base + 12 means title 12. A smaller id gives a
    // negative index and is refused below, together with ids past the end and titles marked as
    // having no metadata.
    const int t = parts.value(3).toInt(&ok) - base;
    if (!ok || parts.size() != 4 || t < 0 || t >= int(titles.size()) || !titles[t].hasMetadata)
        return notFound();
    const Title &title = titles[t];
    // Extra parts are sent only when asked for, as in credits,videos. The names are compared whole
    // after splitting at the commas, so a space after a comma would keep a name from matching.
    const QStringList append =
        request.query.queryItemValue(QStringLiteral("append_to_response"), QUrl::FullyDecoded).split(u',');
    JsonWriter w(0, false);
    w.beginObject();
    writeCommon(w, t, true);
    if (movie) {
        w.key("runtime").num(title.runtime);
        w.key("status").str("Released");
        w.key("tagline").str("");
    } else {
        w.key("episode_run_time").beginArray().num(title.runtime).endArray();
        w.key("number_of_seasons").num(1 + t % 4);
        w.key("status").str("Returning Series");
    }
    if (append.contains(QStringLiteral("credits"))) {
        w.key("credits").beginObject().key("cast").beginArray();
        for (int k = 0; k < title.cast.size(); ++k) {
            w.beginObject();
            w.key("adult").boolean(false);
            // Gives each actor a number from title and position: title 12, position 2 gives 500000
            // + 120 + 2 = 500122. Numbers of neighbouring titles would overlap if a cast had more
            // than ten names.
            w.key("id").num(500000 + t * 10 + k);
            w.key("known_for_department").str("Acting");
            w.key("name").str(title.cast[k]);
            w.key("original_name").str(title.cast[k]);
            w.key("profile_path").null();
            w.key("character").str(QStringLiteral("Character %1").arg(k + 1));
            w.key("order").num(k);
            w.endObject();
        }
        w.endArray().key("crew").beginArray();
        w.beginObject()
            .key("id")
            .num(900000 + t)
            .key("department")
            .str("Directing")
            .key("job")
            .str("Director")
            .key("name")
            .str(title.director)
            .endObject();
        w.endArray().endObject();
    }
    if (append.contains(QStringLiteral("videos"))) {
        const QList<Video> &videos = videosOf(t);
        w.key("videos").beginObject().key("results").beginArray();
        for (int k = 0; k < videos.size(); ++k) {
            // The same key under which videoOf() stores this video, so a client that follows it to
            // the watch page finds it. Titles whose list is empty get an empty results array and
            // not a missing field.
            const QString key = videoKey(title, k);
            w.beginObject();
            w.key("iso_639_1").str("en").key("iso_3166_1").str("US");
            w.key("name").str(videos[k].name);
            w.key("key").str(key);
            w.key("site").str(videos[k].site);
            w.key("size").num(1080);
            w.key("type").str(videos[k].type);
            w.key("official").boolean(true);
            w.key("published_at").str(title.releaseDate + QStringLiteral("T12:00:00.000Z"));
            w.key("id").str(QStringLiteral("%1%2").arg(base + t).arg(k));
            w.endObject();
        }
        w.endArray().endObject();
    }
    w.endObject();
    return json(w.take());
}

// ---------------------------------------------------------------------------------------------
// Images: /t/p/SIZE/FILE

HttpResponse Provider::image(const QStringList &parts) {
    if (parts.size() != 5)
        return html(404);
    static const QRegularExpression form(QStringLiteral("^(lv|mv|tv|ep)(\\d+)(-p|-b|-b2)?\\.png$"));
    const QRegularExpressionMatch m = form.match(parts[4]);
    static const QRegularExpression sizeForm(QStringLiteral("^(w(\\d+)|h(\\d+)|original)$"));
    const QRegularExpressionMatch sm = sizeForm.match(parts[3]);
    if (!m.hasMatch() || !sm.hasMatch())
        return html(404);
    const QString kind = m.captured(1), variant = m.captured(3);
    const qint64 n = m.captured(2).toLongLong();
    QString title, caption;
    bool backdrop = variant.startsWith(u"-b");
    if (kind == u"mv" || kind == u"tv") {
        const auto &titles = kind == u"mv" ? m_catalogue->movieTitles : m_catalogue->seriesTitles;
        // Here the number is an index into the titles, and the variant is required, since a title
        // has both a poster and a backdrop. Channels and episodes are found by id and have one
        // picture each, so a variant is refused for them.
        if (n >= qint64(titles.size()) || variant.isEmpty())
            return html(404);
        title = titles[n].name;
        caption = QString::number(titles[n].year);
    } else if (kind == u"lv") {
        const Channel *c = m_catalogue->channel(n);
        if (!c || !variant.isEmpty())
            return html(404);
        title = c->name;
    } else {
        const auto e = m_catalogue->episode(n);
        if (!e || !variant.isEmpty())
            return html(404);
        // Two steps by index: the episode names its series, and the series names its title.
        title = m_catalogue->seriesTitles[m_catalogue->series[e->series].title].name;
        caption = QStringLiteral("S%1E%2").arg(e->season).arg(e->number);
        // Episode pictures are wide like backdrops, although their file names carry no -b.
        backdrop = true;
    }
    // Sizes are capped: these are placeholders, not artwork.
    int width = sm.captured(2).toInt();
    if (sm.captured(1) == u"original")
        width = backdrop ? 1280 : 780;
    QSize size;
    // A width of 0 means the size was given as a height. The given side is held between 32 and
    // 1280 and the other follows from the shape: square for a channel, 16:9 for a backdrop, 2:3
    // for a poster. h300 gives a poster of 200 by 300.
    if (width <= 0) {
        const int height = qBound(32, sm.captured(3).toInt(), 1280);
        size = kind == u"lv" ? QSize(height, height)
               : backdrop    ? QSize(height * 16 / 9, height)
                             : QSize(height * 2 / 3, height);
    } else {
        // Here the height follows: w500 gives a poster of 500 by 750, and w1280 a backdrop of 1280
        // by 720. Only the width is limited, so a poster can be up to 1920 high.
        width = qBound(32, width, 1280);
        size = kind == u"lv" ? QSize(width, width)
               : backdrop    ? QSize(width, width * 9 / 16)
                             : QSize(width, width * 3 / 2);
    }
    // The p or p2 belongs in the key because the same file name means another picture in the other
    // catalogue. The size is used as it was asked for, so w2000 and w1280 are stored separately
    // though both are drawn 1280 wide.
    const QString key = parts[2] + u'/' + parts[3] + u'/' + parts[4];
    QByteArray png;
    if (QByteArray *hit = m_images.object(key)) {
        png = *hit;
    } else {
        png = renderImage(title, caption, size, mix(m_catalogue->seed(), 60, qHash(kind), n));
        // The cache takes ownership of the new array and may drop it at once if it is too large,
        // so the response uses png and not the stored pointer.
        m_images.insert(key, new QByteArray(png), int(png.size()));
    }
    HttpResponse r = HttpResponse::bytes(200, "image/png", png);
    r.setHeader("Cache-Control", "public, max-age=86400");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Video pages: /watch?v=KEY, a page a generic extractor (yt-dlp's) resolves to /trailer/KEY.mp4

std::optional<QPair<QString, QString>> Provider::videoOf(const QString &key) {
    if (m_videos.isEmpty()) {
        for (const auto *titles : {&m_catalogue->movieTitles, &m_catalogue->seriesTitles}) {
            for (int t = 0; t < int(titles->size()); ++t) {
                const Title &title = (*titles)[t];
                // The player API's youtube_trailer carries the key as it is.
                m_videos.insert(title.trailerKey, {title.name, QStringLiteral("Trailer")});
                if (!title.hasMetadata)
                    continue;
                const QList<Video> &videos = videosOf(t);
                for (int k = 0; k < videos.size(); ++k)
                    m_videos.insert(videoKey(title, k), {title.name, QString::fromLatin1(videos[k].name)});
            }
        }
    }
    const auto it = m_videos.constFind(key);
    if (it == m_videos.cend())
        return std::nullopt;
    return *it;
}

HttpResponse Provider::watchPage(const HttpRequest &request) {
    const QString key = request.query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    const auto video = videoOf(key);
    if (!video)
        return html(404);
    // Title names may hold characters such as & or <, so the text is escaped before it goes into
    // the page's title and its attribute.
    const QString name = (video->first + QStringLiteral(" - ") + video->second).toHtmlEscaped();
    // The source is a manifest rather than the clip itself: from a bare clip the generic extractor
    // reports no video codec, from a manifest it reports each stream's codecs and bitrate.
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                       "<meta property=\"og:title\" content=\"%1\">\n</head>\n<body>\n"
                       "<video controls width=\"640\" height=\"360\">\n"
                       "<source src=\"%2/trailer/%3/manifest.mpd\" type=\"application/dash+xml\">\n"
                       "</video>\n</body>\n</html>\n")
            .arg(name, m_base, key);
    return HttpResponse::bytes(200, "text/html; charset=utf-8", page.toUtf8());
}

HttpResponse Provider::trailerClip(const QStringList &parts, const HttpRequest &request) {
    // /trailer/KEY/manifest.mpd, and the streams it lists: av.mp4, video.mp4, audio.m4a
    if (parts.size() != 4 || !videoOf(parts[2]))
        return html(404);
    const QString movie = m_media.movieFile(QStringLiteral("mp4"));
    const QString &what = parts[3];
    if (what == u"av.mp4" || what == u"video.mp4")
        return file(request, movie, "video/mp4");
    if (what == u"audio.m4a")
        return file(request, movie, "audio/mp4");
    if (what != u"manifest.mpd")
        return html(404);
    // As YouTube offers them: one combined stream (itag 18) beside separate video and audio
    // streams, the video one with the higher bitrate, so that a player of combined streams has
    // to pass it over. The separate ones serve the same clip; they are there to be skipped.
    const QByteArray base = (m_base + QStringLiteral("/trailer/") + parts[2] + u'/').toUtf8();
    // Average bits per second of the clip: 1,500,000 bytes over 20 seconds give 12,000,000 / 20 =
    // 600,000. The combined stream announces this figure and the video-only one twice as much,
    // which makes the latter look better to a player that goes by bitrate.
    const qint64 bps = QFileInfo(movie).size() * 8 / Media::clipSeconds();
    const QByteArray seconds = QByteArray::number(Media::clipSeconds());
    const QByteArray mpd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT" +
        seconds +
        "S\" minBufferTime=\"PT2S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
        "<Period>\n"
        "<AdaptationSet mimeType=\"video/mp4\">\n"
        "<Representation id=\"18\" codecs=\"avc1.64001e,mp4a.40.2\" bandwidth=\"" +
        QByteArray::number(bps) + "\" width=\"640\" height=\"360\"><BaseURL>" + base +
        "av.mp4</BaseURL></Representation>\n"
        "</AdaptationSet>\n"
        "<AdaptationSet mimeType=\"video/mp4\">\n"
        "<Representation id=\"136\" codecs=\"avc1.4d401f\" bandwidth=\"" +
        QByteArray::number(bps * 2) + "\" width=\"1280\" height=\"720\"><BaseURL>" + base +
        "video.mp4</BaseURL></Representation>\n"
        "</AdaptationSet>\n"
        "<AdaptationSet mimeType=\"audio/mp4\" lang=\"en\">\n"
        "<Representation id=\"140\" codecs=\"mp4a.40.2\" bandwidth=\"130000\" audioSamplingRate=\"48000\">"
        "<BaseURL>" +
        base +
        "audio.m4a</BaseURL></Representation>\n"
        "</AdaptationSet>\n"
        "</Period>\n"
        "</MPD>\n";
    return HttpResponse::bytes(200, "application/dash+xml", mpd);
}
