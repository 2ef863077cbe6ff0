/*
 * Turns a provider's title or a TMDB id into a metadata record through a proxy, and remembers
 * picture addresses and ratings by title. A picture or rating call passes through the caches, then
 * a lookup shared by key, then search and details requests, which wait for a turn in the queue
 * before they reach the HTTP client. Failures travel up as exceptions until lookup() turns them
 * into null, which is not cached; a search without matches becomes an empty record, cached as an
 * empty string. Coroutines that use members after a wait hold a lifetime token taken before it,
 * because the service may be destroyed meanwhile.
 */
#include "data/remote/tmdb_api_service.h"

#include "core/constants/build_settings.h"
#include "core/errors/errors.h"
#include "core/utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <QCoro/QCoroSignal>

// A picture lookup in progress. The first caller of a key runs it; later callers of the same key
// wait for finished() and then read `result`. Each holds a shared_ptr in its coroutine, so the
// object outlives its entry in m_pendingImageRequests and even the service.
class TmdbApiService::PendingLookup : public QObject {
    Q_OBJECT
public:
    // Shared with the queue's ticket, so a caller who joins late still raises the priority of a
    // request that is already waiting.
    std::shared_ptr<Interest> interest = std::make_shared<Interest>();
    // Null after a failure, "" when the lookup worked but gave no picture. Set before finished()
    // is emitted.
    std::optional<QString> result;

signals:
    void finished();
};

namespace {

const QString kMovieError = QStringLiteral("TMDB Movie Error: ");
const QString kSeriesError = QStringLiteral("TMDB Series Error: ");

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The two flags keep the four tables of answers for one title apart: "Dune" as a movie poster is
// "Dune_true_false", as a series backdrop "Dune_false_true".
QString imageKey(const QString &title, bool isMovie, bool isBackdrop) {
    return title + u'_' + flag(isMovie) + u'_' + flag(isBackdrop);
}

// Has no picture kind, because a poster lookup and a backdrop lookup bring the same rating.
QString ratingKey(const QString &title, bool isMovie) {
    return title + u'_' + flag(isMovie);
}

// The caches hold "" for "nothing found"; callers get null for it, the same as for a failure.
std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// TMDB ids are numbers; a proxy may quote them.
std::optional<QString> idText(const QJsonValue &value) {
    // Goes through qint64 because QString::number(double) keeps six significant digits: 1234567
    // would become "1.23457e+06", which is no use in a request path.
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return std::nullopt;
}

// Null, missing and structured values give none, but an empty string comes back as "", so callers
// that care must test for it.
std::optional<QString> text(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return std::nullopt;
}

// Names of a list of objects, joined; at most `limit` entries are read.
QString names(const QJsonArray &list, qsizetype limit) {
    QStringList out;
    // The limit counts entries read, not names kept: with a limit of 5 and one nameless entry
    // among the first five, four names come out.
    for (qsizetype i = 0; i < list.size() && i < limit; ++i) {
        if (const auto name = text(list.at(i).toObject().value(QStringLiteral("name"))))
            out << *name;
    }
    return out.join(QStringLiteral(", "));
}

// A failure worth trying again later rather than falling back to the search result: the network,
// a time-out, being turned away (429) or a server error.
bool isTransient(const HttpError &error) {
    // A 404 gives false; 429, 503 and every kind other than BadResponse give true. That includes
    // Cancelled, so details() passes a cancellation on instead of reporting a missing title.
    return error.kind() != HttpError::Kind::BadResponse || error.status() == 429 || error.status() >= 500;
}

} // namespace

QList<std::pair<QString, QVariant>> MetadataRecord::entries() const {
    if (!found)
        return {};
    // An invalid QVariant stands for a null field, which toVariantMap() relies on to leave it out.
    // A rating of 0 is a valid value and stays.
    auto value = [](const auto &field) { return field ? QVariant(*field) : QVariant(); };
    return {
        {QStringLiteral("poster_url"), value(posterUrl)},
        {QStringLiteral("backdrop_url"), value(backdropUrl)},
        {QStringLiteral("rating"), value(rating)},
        {QStringLiteral("plot"), value(plot)},
        {QStringLiteral("cast"), value(cast)},
        {QStringLiteral("genre"), value(genre)},
        {QStringLiteral("tmdb_id"), value(tmdbId)},
        {QStringLiteral("trailer_url"), value(trailerUrl)},
    };
}

QVariantMap MetadataRecord::toVariantMap() const {
    QVariantMap map;
    for (const auto &[key, value] : entries()) {
        if (value.isValid())
            map.insert(key, value);
    }
    return map;
}

TmdbApiService::Settings TmdbApiService::defaultSettings() {
    Settings s;
    s.baseUrl = BuildSettings::metadataProxyUrl();
    s.imageBase = BuildSettings::tmdbImageUrl();
    s.watchUrl = BuildSettings::youtubeWatchUrl();
    return s;
}

TmdbApiService::TmdbApiService(QObject *parent)
    : TmdbApiService(defaultSettings(), parent) {}

// m_http and m_queue are built from m_settings, not from the moved-from parameter, so m_settings
// must stay declared before both in the class.
TmdbApiService::TmdbApiService(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_http(m_settings.http)
    , m_queue(m_settings.maxInFlight) {
    connect(&m_queue, &MetadataQueue::changed, this, &TmdbApiService::queueChanged);
}

TmdbApiService::~TmdbApiService() {
    // Whatever still waits finds the service gone when it resumes; the queue tells the requests
    // waiting for their turn that they will not go.
    m_life.end();
    // Must follow m_life.end(): a request that resumes because of the abort checks its token
    // before it touches the queue or the caches.
    m_http.cancelAll();
}

// "Dune [Multi] (2021) FHD" loses "[Multi]", then "(2021)", then "FHD", and is trimmed to "Dune".
// Gaps inside the title are not closed up: "Dune FHD Part Two" keeps two spaces after "Dune".
QString TmdbApiService::cleanTitle(const QString &title) {
    // The lazy match stops at the first closing bracket, so "[A] Dune [B]" keeps "Dune" between
    // the two removed parts.
    static const QRegularExpression brackets(QStringLiteral("\\[.*?\\]"));
    static const QRegularExpression parentheses(QStringLiteral("\\(.*?\\)"));
    // The word boundaries restrict this to whole words: "HD" goes, "HDR" stays.
    static const QRegularExpression tags(
        QStringLiteral("\\b(FHD|HD|SD|4K|1080p|720p|480p|VOD|EN|AR|FR|UK|US|ARABIC)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString cleaned = title;
    cleaned.remove(brackets);
    cleaned.remove(parentheses);
    cleaned.remove(tags);
    return cleaned.trimmed();
}

// Puts exactly one slash at each joint that lacks one: path "a.jpg" and "/a.jpg" at size "w500"
// both end in "/w500/a.jpg". An empty path gives an empty string, not the bare base.
QString TmdbApiService::getImageUrl(const QString &path, const QString &size) const {
    if (path.isEmpty())
        return {};
    QString base = m_settings.imageBase;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + size + (path.startsWith(u'/') ? path : u'/' + path);
}

// Only YouTube videos count, since the key is later appended to the watch page address.
std::optional<QString> TmdbApiService::chooseTrailerKey(const QJsonObject &object) {
    const QJsonValue results =
        object.value(QStringLiteral("videos")).toObject().value(QStringLiteral("results"));
    if (!results.isArray())
        return std::nullopt;
    QList<QJsonObject> youtube;
    for (const QJsonValue &v : results.toArray()) {
        const QJsonObject video = v.toObject();
        if (video.value(QStringLiteral("site")).toString() == u"YouTube")
            youtube << video;
    }
    if (youtube.isEmpty())
        return std::nullopt;
    // Ordered from best to worst. Each rule is tried on the whole list before the next one, so the
    // rule outweighs the position: with a Trailer named "Trailer 2" followed by a Clip named
    // "Official Clip", the second rule picks the clip before the type is looked at.
    const QList<std::function<bool(const QJsonObject &)>> preferences = {
        [](const QJsonObject &v) {
            return v.value(QStringLiteral("name")).toString().toLower().contains(u"official trailer");
        },
        [](const QJsonObject &v) {
            return v.value(QStringLiteral("name")).toString().toLower().contains(u"official");
        },
        [](const QJsonObject &v) { return v.value(QStringLiteral("type")).toString() == u"Trailer"; },
        [](const QJsonObject &v) { return v.value(QStringLiteral("type")).toString() == u"Teaser"; },
    };
    // Used when no rule matches, for example when there are only clips or featurettes.
    QJsonObject chosen = youtube.first();
    for (const auto &preferred : preferences) {
        const auto it = std::find_if(youtube.cbegin(), youtube.cend(), preferred);
        if (it != youtube.cend()) {
            chosen = *it;
            break;
        }
    }
    const QString key = chosen.value(QStringLiteral("key")).toString();
    // A chosen video without a key ends the choice with none; the other videos are not tried.
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// Works on both details replies and search results: a member that is absent leaves its field null,
// so a search result without "credits" or "videos" simply has no cast or trailer.
MetadataRecord TmdbApiService::formatResponse(const QJsonObject &object) const {
    MetadataRecord r;
    r.found = true;
    auto image = [&](const char *member, const char *size) -> std::optional<QString> {
        const auto path = text(object.value(QLatin1String(member)));
        if (!path)
            return std::nullopt;
        return getImageUrl(*path, QLatin1String(size));
    };
    r.posterUrl = image("poster_path", "w500");
    r.backdropUrl = image("backdrop_path", "original");
    const QJsonValue vote = object.value(QStringLiteral("vote_average"));
    if (vote.isDouble()) {
        r.rating = vote.toDouble();
    } else if (vote.isString()) {
        // A quoted number such as "7.8" is accepted too; text that does not parse leaves the
        // rating null.
        bool ok = false;
        const double v = vote.toString().toDouble(&ok);
        if (ok)
            r.rating = v;
    }
    if (const auto overview = text(object.value(QStringLiteral("overview")));
        overview && !overview->isEmpty())
        r.plot = overview;
    // Each step of this chain tolerates a missing member, because toObject() of an undefined value
    // is an empty object. An empty cast array gives "", not null.
    const QJsonValue cast = object.value(QStringLiteral("credits")).toObject().value(QStringLiteral("cast"));
    if (cast.isArray())
        r.cast = names(cast.toArray(), 5);
    const QJsonValue genres = object.value(QStringLiteral("genres"));
    if (genres.isArray())
        r.genre = names(genres.toArray(), genres.toArray().size());
    r.tmdbId = idText(object.value(QStringLiteral("id")));
    // The key comes from the reply, so it is percent-encoded before it joins the address.
    if (const auto key = chooseTrailerKey(object))
        r.trailerUrl = m_settings.watchUrl + QString::fromLatin1(QUrl::toPercentEncoding(*key));
    return r;
}

QCoro::Task<std::optional<MetadataRecord>>
TmdbApiService::getMovieInfo(std::optional<QString> tmdbId, QString title, std::optional<QString> year) {
    // `always` keeps the queue from dropping the request, as this call names no requester that
    // could go away.
    auto interest = std::make_shared<Interest>();
    interest->always = true;
    interest->priority = m_queue.nextSequence();
    return lookup(Kind::Movie, std::move(tmdbId), std::move(title), std::move(year), std::move(interest));
}

QCoro::Task<std::optional<MetadataRecord>>
TmdbApiService::getSeriesInfo(std::optional<QString> tmdbId, QString title, std::optional<QString> year) {
    // As for movies: with no requester to watch, the request must stay wanted until it is sent.
    auto interest = std::make_shared<Interest>();
    interest->always = true;
    interest->priority = m_queue.nextSequence();
    return lookup(Kind::Series, std::move(tmdbId), std::move(title), std::move(year), std::move(interest));
}

// Tries the details of a given id first, then a title search followed by the details of its first
// match. Returns null on failure and the empty record when the search matched nothing; the picture
// cache depends on that difference.
QCoro::Task<std::optional<MetadataRecord>> TmdbApiService::lookup(Kind kind, std::optional<QString> tmdbId,
                                                                  QString title, std::optional<QString> year,
                                                                  std::shared_ptr<Interest> interest) {
    const auto alive = m_life.token();
    const bool movie = kind == Kind::Movie;
    // "0" counts as no id and goes straight to the title search.
    if (tmdbId && !tmdbId->isEmpty() && *tmdbId != u"0") {
        try {
            if (auto object = co_await details(kind, *tmdbId, interest))
                co_return formatResponse(*object);
        } catch (const HttpError &error) {
            // A cancelled request means that nobody wants the title or the service is going, so a
            // search would only queue more unwanted work.
            if (error.kind() == HttpError::Kind::Cancelled)
                co_return std::nullopt;
        } catch (const std::exception &) {
            // Falls back to the title search below.
        }
        // A failed details request may have resumed after the service was destroyed, and the
        // search below needs its members.
        if (!*alive)
            co_return std::nullopt;
    }

    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("query"), cleanTitle(title));
        if (year && !year->isEmpty()) {
            if (movie) {
                query.addQueryItem(QStringLiteral("year"), *year);
                query.addQueryItem(QStringLiteral("primary_release_year"), *year);
            } else {
                query.addQueryItem(QStringLiteral("first_air_date_year"), *year);
            }
        }
        const QJsonObject reply = co_await request(
            movie ? QStringLiteral("/search/movie") : QStringLiteral("/search/tv"), query, interest);
        const QJsonValue results = reply.value(QStringLiteral("results"));
        // A missing, null or empty list is a valid "nothing found". A `results` of another type
        // throws instead, so it ends as a failure and is not remembered.
        if (results.isUndefined() || results.isNull() || (results.isArray() && results.toArray().isEmpty()))
            co_return MetadataRecord::empty();
        if (!results.isArray() || !results.toArray().first().isObject())
            throw FormatError(QStringLiteral("the search results are not a list of objects"));
        const QJsonObject first = results.toArray().first().toObject();
        const auto id = idText(first.value(QStringLiteral("id")));
        if (!id)
            throw FormatError(QStringLiteral("the first search result has no id"));
        // A transient failure here is thrown, giving null, so a later call can try again for the
        // full record.
        if (auto object = co_await details(kind, *id, interest))
            co_return formatResponse(*object);
        // The server has no usable details for this id, so the search result itself serves as a
        // thinner record.
        co_return formatResponse(first);
    } catch (const HttpError &error) {
        // Cancellations are an expected end and are not logged.
        if (*alive && error.kind() != HttpError::Kind::Cancelled)
            qCWarning(lcMetadata).noquote() << (movie ? kMovieError : kSeriesError) + error.message();
    } catch (const AppError &error) {
        if (*alive)
            qCWarning(lcMetadata).noquote() << (movie ? kMovieError : kSeriesError) + error.message();
    }
    co_return std::nullopt;
}

// A details reply, or none when the server has no such title (a 4xx other than 429) or sent
// something else than an object. Transient failures are thrown.
QCoro::Task<std::optional<QJsonObject>> TmdbApiService::details(Kind kind, QString id,
                                                                std::shared_ptr<Interest> interest) {
    // Credits and videos come inside the details reply, so cast and trailer cost no further
    // requests.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("append_to_response"), QStringLiteral("credits,videos"));
    query.addQueryItem(QStringLiteral("include_video_language"), QStringLiteral("ar,en,null"));
    // The id may be arbitrary text from the caller; encoding turns a "/" in it into "%2F", so it
    // remains one path segment.
    const QString path = (kind == Kind::Movie ? QStringLiteral("/movie/") : QStringLiteral("/tv/")) +
                         QString::fromLatin1(QUrl::toPercentEncoding(id));
    try {
        co_return co_await request(path, query, interest);
    } catch (const HttpError &error) {
        // A 404 falls through to the null result; a 503, a time-out or a cancellation goes on to
        // lookup().
        if (isTransient(error))
            throw;
    } catch (const FormatError &) {
    }
    co_return std::nullopt;
}

// Waits for a turn, sends one GET and returns its JSON object. Throws HttpError when the request
// is dropped or fails, and FormatError when the answer is not usable.
QCoro::Task<QJsonObject> TmdbApiService::request(QString path, QUrlQuery query,
                                                 std::shared_ptr<Interest> interest) {
    const auto alive = m_life.token();
    const bool send = co_await m_queue.turn(std::move(interest));
    // A refused turn was not counted in flight, so this must throw before `slot` exists; otherwise
    // done() would lower the count once too often.
    if (!*alive || !send)
        throw HttpError(HttpError::Kind::Cancelled,
                        QStringLiteral("Request dropped: nobody shows it any more"));
    // The turn counts this request in flight until it ends.
    struct Slot {
        // The destructor gives the place back on every way out, by return or by exception. Were it
        // skipped, each such request would hold a place for good, and after maxInFlight of them
        // nothing more would be sent.
        MetadataQueue *queue;
        std::shared_ptr<const bool> alive;
        ~Slot() {
            if (*alive)
                queue->done();
        }
    } slot{&m_queue, alive};

    query.addQueryItem(QStringLiteral("language"), QStringLiteral("ar"));
    // Plain joining, so `path` has to begin with a slash.
    QUrl url(m_settings.baseUrl + path);
    url.setQuery(query);
    HttpResponse response;
    try {
        response = co_await m_http.get(url);
    } catch (const HttpError &error) {
        // The kind is tested as well because isTransient() is also true for time-outs and the
        // like; only 429 and 5xx answers pause the queue. This runs before `slot` calls done(), so
        // the pump that done() schedules already sees the pause.
        if (*alive && error.kind() == HttpError::Kind::BadResponse && isTransient(error))
            m_queue.backOff(error.retryAfterSeconds());
        throw;
    }
    // A 2xx answer other than 200, such as 204, is refused here as well.
    if (response.status != 200 || response.body.isEmpty())
        throw FormatError(QStringLiteral("no body (HTTP %1)").arg(response.status));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (!document.isObject())
        throw FormatError(QStringLiteral("the reply is not a JSON object"));
    co_return document.object();
}

// Answers from the cache, joins a running lookup of the same key, or starts one and publishes its
// result to those who joined.
QCoro::Task<std::optional<QString>> TmdbApiService::getPosterOrBackdrop(QString title, bool isMovie,
                                                                        bool isBackdrop,
                                                                        QPointer<QObject> requester) {
    const auto alive = m_life.token();
    const QString key = imageKey(title, isMovie, isBackdrop);
    // This reference into the service is used only before the first wait; the table is picked
    // again afterwards, once the token has been checked.
    const QHash<QString, QString> &table = isBackdrop ? m_backdropCache : m_posterCache;
    // A remembered "" ends here too, as null, without a new request.
    if (const auto it = table.constFind(key); it != table.cend())
        co_return nonEmpty(*it);
    if (const std::shared_ptr<PendingLookup> pending = m_pendingImageRequests.value(key)) {
        // The new number can move a waiting request forward: if tickets 5 and 8 wait and an asker
        // numbered 9 joins the first, its priority becomes 9 and it goes before 8.
        pending->interest->add(requester, m_queue.nextSequence());
        co_await qCoro(pending.get(), &PendingLookup::finished);
        // Reads only `pending`, as the service may be gone by now.
        co_return nonEmpty(pending->result);
    }

    const auto pending = std::make_shared<PendingLookup>();
    pending->interest->add(requester, m_queue.nextSequence());
    // Registered before the first wait, so a second call for the key finds it and sends nothing
    // itself.
    m_pendingImageRequests.insert(key, pending);
    const std::optional<QString> result =
        co_await fetchImageInner(title, isMovie, isBackdrop, pending->interest);
    if (*alive) {
        // "" is stored as well, which stops repeated searches for unknown titles; null is not
        // stored.
        if (result)
            (isBackdrop ? m_backdropCache : m_posterCache).insert(key, *result);
        // Removed after a failure too, otherwise later callers would join a lookup whose
        // finished() has already been emitted and wait forever.
        m_pendingImageRequests.remove(key);
    }
    // Done even when the service has gone, so that the callers who joined still wake; the result
    // has to be in place before the signal.
    pending->result = result;
    emit pending->finished();
    co_return nonEmpty(result);
}

// Null means the lookup failed and may be repeated; "" means it worked but there is no picture,
// and this is remembered.
QCoro::Task<std::optional<QString>> TmdbApiService::fetchImageInner(QString title, bool isMovie,
                                                                    bool isBackdrop,
                                                                    std::shared_ptr<Interest> interest) {
    const auto alive = m_life.token();
    const auto record = co_await lookup(isMovie ? Kind::Movie : Kind::Series, std::nullopt, title,
                                        std::nullopt, std::move(interest));
    if (!*alive || !record)
        co_return std::nullopt;
    if (record->isEmpty())
        co_return QString();
    // Stored whichever picture was asked for, and even if the record has no picture. A rating of 0
    // is treated as no rating.
    if (record->rating && *record->rating > 0)
        m_ratingCache.insert(ratingKey(title, isMovie), *record->rating);
    co_return (isBackdrop ? record->backdropUrl : record->posterUrl).value_or(QString());
}

// Never starts a lookup. Null covers both a title not looked up yet and one known to have no
// picture.
std::optional<QString> TmdbApiService::getCachedPosterOrBackdrop(const QString &title, bool isMovie,
                                                                 bool isBackdrop) const {
    const QHash<QString, QString> &table = isBackdrop ? m_backdropCache : m_posterCache;
    const auto it = table.constFind(imageKey(title, isMovie, isBackdrop));
    return it == table.cend() ? std::nullopt : nonEmpty(*it);
}

// Gets a missing rating by running the poster lookup, whose own result is ignored. If the poster
// is already remembered but no rating was stored, this sends nothing and returns null.
QCoro::Task<std::optional<double>> TmdbApiService::getRating(QString title, bool isMovie,
                                                             QPointer<QObject> requester) {
    const auto alive = m_life.token();
    const QString key = ratingKey(title, isMovie);
    if (!m_ratingCache.contains(key)) {
        co_await getPosterOrBackdrop(title, isMovie, false, requester);
        if (!*alive)
            co_return std::nullopt;
    }
    co_return getCachedRating(title, isMovie);
}

// Null if no lookup has brought a rating above 0 for this title and kind.
std::optional<double> TmdbApiService::getCachedRating(const QString &title, bool isMovie) const {
    const auto it = m_ratingCache.constFind(ratingKey(title, isMovie));
    if (it == m_ratingCache.cend())
        return std::nullopt;
    return *it;
}

#include "tmdb_api_service.moc"
