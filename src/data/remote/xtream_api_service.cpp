/*
 * Turns an account and an action into a web address, fetches it through the one HTTP client and
 * converts the reply into models or a plain JSON object. Sign-in, category, detail and guide
 * replies are parsed where the coroutine resumes, by readObject and readCategories. The full lists
 * go through getList or getPieces instead, which hand the body to a worker and wait for its
 * result. The public calls mostly just choose the address and the decoder.
 */
#include "data/remote/xtream_api_service.h"

#include "core/constants/api_constants.h"
#include "core/errors/errors.h"
#include "core/utils/owned_wait.h"
#include "core/utils/redaction.h"
#include "data/models/record_lists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <variant>

namespace {

// Turns a parse failure into FormatError before either reader looks at the shape. A body cut off
// after "{" therefore fails here, while well-formed JSON of the wrong kind gets past and becomes a
// TypeError in the reader.
QJsonDocument decodeJson(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(
            QStringLiteral("Invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    return doc;
}

// Runs a list decoder on a worker thread; its exception comes back to the caller's thread, unless
// `owner` has gone by then.
template <typename Record>
QCoro::Task<QList<Record>> decodeOffThread(QObject *owner, QByteArray body,
                                           QList<Record> (*parse)(const QByteArray &)) {
    using Outcome = std::variant<QList<Record>, std::exception_ptr>;
    // The worker owns the body through the capture, so the bytes stay valid however long the
    // decode takes. The decoder is a plain function pointer and carries no state of the service
    // onto the other thread.
    QFuture<Outcome> future = QtConcurrent::run([body = std::move(body), parse]() -> Outcome {
        // Exceptions are caught on the worker and returned as a value. QtConcurrent passes on only
        // QException types as they are and replaces others with QUnhandledException, so a caller
        // catching FormatError or TypeError would otherwise miss them.
        try {
            return parse(body);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await waitOwned(owner, std::move(future));
    // get_if gives null when the outcome holds a list, so only a failed decode is rethrown, with
    // its original type.
    if (auto *error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    // Moving the outcome moves the list out of the variant, without copying the records.
    co_return std::get<QList<Record>>(std::move(outcome));
}

// Runs a piecewise list decoder on worker threads; its exception comes back to the caller's thread,
// unless `owner` has gone by then.
template <typename Record>
QCoro::Task<> decodePiecesOffThread(QObject *owner, QByteArray body, RecordPieceSink<Record> piece,
                                    void (*decode)(const QByteArray &, qsizetype,
                                                   const RecordPieceSink<Record> &)) {
    // The sink travels to the worker with the body. Only an exception pointer comes back, as the
    // records have already left through the sink.
    QFuture<std::exception_ptr> future =
        QtConcurrent::run([body = std::move(body), piece = std::move(piece), decode]() -> std::exception_ptr {
            try {
                decode(body, XtreamApiService::pieceSize, piece);
                // An empty exception pointer stands for success; it tests false after the wait
                // below, so nothing is thrown.
                return {};
            } catch (...) {
                return std::current_exception();
            }
        });
    if (const std::exception_ptr error = co_await waitOwned(owner, std::move(future)))
        std::rethrow_exception(error);
}

} // namespace

HttpSettings XtreamApiService::defaultSettings() {
    HttpSettings settings;
    settings.connectTimeoutMs = 30'000;
    settings.sendTimeoutMs = 15'000;
    settings.receiveTimeoutMs = 60'000;
    settings.maxRedirects = 5;
    return settings;
}

// Delegates to the other constructor, so the HTTP client is set up in one place.
XtreamApiService::XtreamApiService(QObject *parent)
    : XtreamApiService(defaultSettings(), parent) {}

XtreamApiService::XtreamApiService(HttpSettings settings, QObject *parent)
    : QObject(parent)
    , m_http(settings) {}

QJsonObject XtreamApiService::readObject(const QByteArray &body, const QString &source) {
    const QJsonDocument doc = decodeJson(body);
    // A body of "[]" parses but ends here as a TypeError, so callers can rely on having an object,
    // though possibly an empty one.
    if (!doc.isObject())
        throw TypeError(QStringLiteral("Expected a JSON object from %1").arg(source));
    return doc.object();
}

QList<CategoryModel> XtreamApiService::readCategories(const QByteArray &body, const QString &source) {
    const QJsonDocument doc = decodeJson(body);
    // Here "[]" is accepted and passed on as an array without categories, while "{}" throws. An
    // object sent in place of the list is thus not mistaken for an empty list.
    if (!doc.isArray())
        throw TypeError(QStringLiteral("Expected a JSON array of categories from %1").arg(source));
    return parseCategoryList(doc.array());
}

// The address is taken by value because the coroutine still needs it after the request, when a
// caller's temporary would be gone. It is redacted before it becomes the source name, which ends
// up in the exception text.
QCoro::Task<QJsonObject> XtreamApiService::getObject(QString url) {
    const HttpResponse response = co_await m_http.get(QUrl(url));
    co_return readObject(response.body, Redaction::redact(url));
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getCategories(QString url) {
    const HttpResponse response = co_await m_http.get(QUrl(url));
    co_return readCategories(response.body, Redaction::redact(url));
}

// Unlike the category calls below, this has to be a coroutine itself, since the object must be
// converted after it arrives.
QCoro::Task<AuthResponse> XtreamApiService::authenticate(Account account) {
    const QJsonObject object = co_await getObject(ApiConstants::authUrl(account));
    co_return AuthResponse::fromJson(object);
}

// Not a coroutine: the address is built before the call returns, and the inner task is handed
// straight to the caller. The account is therefore not needed while the request runs.
QCoro::Task<QList<CategoryModel>> XtreamApiService::getLiveCategories(Account account) {
    return getCategories(ApiConstants::actionUrl(account, QStringLiteral("get_live_categories")));
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getVodCategories(Account account) {
    return getCategories(ApiConstants::actionUrl(account, QStringLiteral("get_vod_categories")));
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getSeriesCategories(Account account) {
    return getCategories(ApiConstants::actionUrl(account, QStringLiteral("get_series_categories")));
}

// These two private templates can be defined here rather than in the header because the calls that
// instantiate them follow in the same source.
template <typename Record>
QCoro::Task<QList<Record>> XtreamApiService::getList(QString url, ListParser<Record> parse) {
    // The response is not const so that its body can be moved to the worker; a const one would be
    // copied from, and this frame would hold on to the buffer until decoding ends.
    HttpResponse response = co_await m_http.get(QUrl(url), HttpClient::ReplySize::FullList);
    co_return co_await decodeOffThread<Record>(this, std::move(response.body), parse);
}

template <typename Record>
QCoro::Task<> XtreamApiService::getPieces(QString url, RecordPieceSink<Record> piece,
                                          PieceDecoder<Record> decode) {
    // Same fetch as getList, but the result is an empty task: its end tells the caller that the
    // decoder has returned.
    HttpResponse response = co_await m_http.get(QUrl(url), HttpClient::ReplySize::FullList);
    co_await decodePiecesOffThread<Record>(this, std::move(response.body), std::move(piece), decode);
}

QCoro::Task<QList<LiveChannelModel>> XtreamApiService::getLiveStreams(Account account,
                                                                      std::optional<QString> categoryId) {
    // Only a missing category selects the whole list. A category id that is present but empty
    // still takes the category address.
    return getList<LiveChannelModel>(
        categoryId ? ApiConstants::categoryActionUrl(account, *categoryId)
                   : ApiConstants::actionUrl(account, QStringLiteral("get_live_streams")),
        &parseLiveChannelList);
}

QCoro::Task<QList<VodItemModel>> XtreamApiService::getVodStreams(Account account) {
    return getList<VodItemModel>(ApiConstants::actionUrl(account, QStringLiteral("get_vod_streams")),
                                 &parseVodItemList);
}

QCoro::Task<QList<SeriesModel>> XtreamApiService::getSeries(Account account) {
    return getList<SeriesModel>(ApiConstants::actionUrl(account, QStringLiteral("get_series")),
                                &parseSeriesList);
}

// Asks for the same action as getLiveStreams without a category, and differs only in using the
// piecewise decoder. There is no variant by category.
QCoro::Task<> XtreamApiService::getLiveStreamPieces(Account account,
                                                    RecordPieceSink<LiveChannelModel> piece) {
    return getPieces<LiveChannelModel>(ApiConstants::actionUrl(account, QStringLiteral("get_live_streams")),
                                       std::move(piece), &decodeLiveChannelList);
}

QCoro::Task<> XtreamApiService::getVodStreamPieces(Account account, RecordPieceSink<VodItemModel> piece) {
    return getPieces<VodItemModel>(ApiConstants::actionUrl(account, QStringLiteral("get_vod_streams")),
                                   std::move(piece), &decodeVodItemList);
}

QCoro::Task<> XtreamApiService::getSeriesPieces(Account account, RecordPieceSink<SeriesModel> piece) {
    return getPieces<SeriesModel>(ApiConstants::actionUrl(account, QStringLiteral("get_series")),
                                  std::move(piece), &decodeSeriesList);
}

// The detail and guide calls return the object as received, checked only for being an object;
// reading its fields is left to the caller.
QCoro::Task<QJsonObject> XtreamApiService::getVodInfo(Account account, QString vodId) {
    return getObject(ApiConstants::vodInfoUrl(account, vodId));
}

QCoro::Task<QJsonObject> XtreamApiService::getSeriesInfo(Account account, QString seriesId) {
    return getObject(ApiConstants::seriesInfoUrl(account, seriesId));
}

QCoro::Task<QJsonObject> XtreamApiService::getShortEpg(Account account, QString streamId) {
    return getObject(ApiConstants::epgUrl(account, streamId));
}

// Differs from getShortEpg only in the address, so both fail in the same ways.
QCoro::Task<QJsonObject> XtreamApiService::getFullEpg(Account account, QString streamId) {
    return getObject(ApiConstants::fullEpgUrl(account, streamId));
}
