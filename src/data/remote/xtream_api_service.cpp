#include "data/remote/xtream_api_service.h"

#include "core/constants/api_constants.h"
#include "core/errors/errors.h"
#include "core/utils/redaction.h"
#include "data/models/record_lists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <variant>

namespace {

QJsonDocument decodeJson(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(
            QStringLiteral("Invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    return doc;
}

// Runs a list decoder on a worker thread; its exception comes back to the caller's thread.
template <typename Record>
QCoro::Task<QList<Record>> decodeOffThread(QByteArray body, QList<Record> (*parse)(const QByteArray &)) {
    using Outcome = std::variant<QList<Record>, std::exception_ptr>;
    QFuture<Outcome> future = QtConcurrent::run([body = std::move(body), parse]() -> Outcome {
        try {
            return parse(body);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto *error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    co_return std::get<QList<Record>>(std::move(outcome));
}

// Runs a piecewise list decoder on worker threads; its exception comes back to the caller's thread.
template <typename Record>
QCoro::Task<> decodePiecesOffThread(QByteArray body, RecordPieceSink<Record> piece,
                                    void (*decode)(const QByteArray &, qsizetype,
                                                   const RecordPieceSink<Record> &)) {
    QFuture<std::exception_ptr> future =
        QtConcurrent::run([body = std::move(body), piece = std::move(piece), decode]() -> std::exception_ptr {
            try {
                decode(body, XtreamApiService::pieceSize, piece);
                return {};
            } catch (...) {
                return std::current_exception();
            }
        });
    if (const std::exception_ptr error = co_await future)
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

XtreamApiService::XtreamApiService(QObject *parent)
    : XtreamApiService(defaultSettings(), parent) {}

XtreamApiService::XtreamApiService(HttpSettings settings, QObject *parent)
    : QObject(parent)
    , m_http(settings) {}

QJsonObject XtreamApiService::readObject(const QByteArray &body, const QString &source) {
    const QJsonDocument doc = decodeJson(body);
    if (!doc.isObject())
        throw TypeError(QStringLiteral("Expected a JSON object from %1").arg(source));
    return doc.object();
}

QList<CategoryModel> XtreamApiService::readCategories(const QByteArray &body, const QString &source) {
    const QJsonDocument doc = decodeJson(body);
    if (!doc.isArray())
        throw TypeError(QStringLiteral("Expected a JSON array of categories from %1").arg(source));
    return parseCategoryList(doc.array());
}

QCoro::Task<QJsonObject> XtreamApiService::getObject(QString url) {
    const HttpResponse response = co_await m_http.get(QUrl(url));
    co_return readObject(response.body, Redaction::redact(url));
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getCategories(QString url) {
    const HttpResponse response = co_await m_http.get(QUrl(url));
    co_return readCategories(response.body, Redaction::redact(url));
}

QCoro::Task<AuthResponse> XtreamApiService::authenticate(QString server, QString username, QString password) {
    const QJsonObject object = co_await getObject(ApiConstants::authUrl(server, username, password));
    co_return AuthResponse::fromJson(object);
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getLiveCategories(QString server, QString username,
                                                                      QString password) {
    return getCategories(
        ApiConstants::actionUrl(server, username, password, QStringLiteral("get_live_categories")));
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getVodCategories(QString server, QString username,
                                                                     QString password) {
    return getCategories(
        ApiConstants::actionUrl(server, username, password, QStringLiteral("get_vod_categories")));
}

QCoro::Task<QList<CategoryModel>> XtreamApiService::getSeriesCategories(QString server, QString username,
                                                                        QString password) {
    return getCategories(
        ApiConstants::actionUrl(server, username, password, QStringLiteral("get_series_categories")));
}

QCoro::Task<QList<LiveChannelModel>> XtreamApiService::getLiveStreams(QString server, QString username,
                                                                      QString password,
                                                                      std::optional<QString> categoryId) {
    const QString url =
        categoryId ? ApiConstants::categoryActionUrl(server, username, password, *categoryId)
                   : ApiConstants::actionUrl(server, username, password, QStringLiteral("get_live_streams"));
    HttpResponse response = co_await m_http.get(QUrl(url), HttpClient::ReplySize::FullList);
    co_return co_await decodeOffThread<LiveChannelModel>(std::move(response.body), &parseLiveChannelList);
}

QCoro::Task<QList<VodItemModel>> XtreamApiService::getVodStreams(QString server, QString username,
                                                                 QString password) {
    HttpResponse response = co_await m_http.get(
        QUrl(ApiConstants::actionUrl(server, username, password, QStringLiteral("get_vod_streams"))),
        HttpClient::ReplySize::FullList);
    co_return co_await decodeOffThread<VodItemModel>(std::move(response.body), &parseVodItemList);
}

QCoro::Task<QList<SeriesModel>> XtreamApiService::getSeries(QString server, QString username,
                                                            QString password) {
    HttpResponse response = co_await m_http.get(
        QUrl(ApiConstants::actionUrl(server, username, password, QStringLiteral("get_series"))),
        HttpClient::ReplySize::FullList);
    co_return co_await decodeOffThread<SeriesModel>(std::move(response.body), &parseSeriesList);
}

QCoro::Task<> XtreamApiService::getLiveStreamPieces(QString server, QString username, QString password,
                                                    RecordPieceSink<LiveChannelModel> piece) {
    HttpResponse response = co_await m_http.get(
        QUrl(ApiConstants::actionUrl(server, username, password, QStringLiteral("get_live_streams"))),
        HttpClient::ReplySize::FullList);
    co_await decodePiecesOffThread<LiveChannelModel>(std::move(response.body), std::move(piece),
                                                     &decodeLiveChannelList);
}

QCoro::Task<> XtreamApiService::getVodStreamPieces(QString server, QString username, QString password,
                                                   RecordPieceSink<VodItemModel> piece) {
    HttpResponse response = co_await m_http.get(
        QUrl(ApiConstants::actionUrl(server, username, password, QStringLiteral("get_vod_streams"))),
        HttpClient::ReplySize::FullList);
    co_await decodePiecesOffThread<VodItemModel>(std::move(response.body), std::move(piece),
                                                 &decodeVodItemList);
}

QCoro::Task<> XtreamApiService::getSeriesPieces(QString server, QString username, QString password,
                                                RecordPieceSink<SeriesModel> piece) {
    HttpResponse response = co_await m_http.get(
        QUrl(ApiConstants::actionUrl(server, username, password, QStringLiteral("get_series"))),
        HttpClient::ReplySize::FullList);
    co_await decodePiecesOffThread<SeriesModel>(std::move(response.body), std::move(piece),
                                                &decodeSeriesList);
}

QCoro::Task<QJsonObject> XtreamApiService::getVodInfo(QString server, QString username, QString password,
                                                      QString vodId) {
    return getObject(ApiConstants::vodInfoUrl(server, username, password, vodId));
}

QCoro::Task<QJsonObject> XtreamApiService::getSeriesInfo(QString server, QString username, QString password,
                                                         QString seriesId) {
    return getObject(ApiConstants::seriesInfoUrl(server, username, password, seriesId));
}

QCoro::Task<QJsonObject> XtreamApiService::getShortEpg(QString server, QString username, QString password,
                                                       QString streamId) {
    return getObject(ApiConstants::epgUrl(server, username, password, streamId));
}

QCoro::Task<QJsonObject> XtreamApiService::getFullEpg(QString server, QString username, QString password,
                                                      QString streamId) {
    return getObject(ApiConstants::fullEpgUrl(server, username, password, streamId));
}
