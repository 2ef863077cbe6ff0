#pragma once

#include "data/models/auth_response.h"
#include "data/models/category_model.h"
#include "data/models/live_channel_model.h"
#include "data/models/record_lists.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"
#include "data/remote/http_client.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <optional>

#include <QCoro/QCoroTask>

// The calls of the Xtream Codes player API. Stateless apart from its HTTP client: every call gets
// the server and the credentials. It never catches: HttpError, FormatError and TypeError reach
// the caller. The three full lists (live channels also by category) have the client's long
// deadline and are decoded on a short-lived background worker; every other call the short one.
class XtreamApiService : public QObject {
    Q_OBJECT
public:
    static HttpSettings defaultSettings(); // connect 30 s, send 15 s, receive 60 s; the built deadlines

    explicit XtreamApiService(QObject *parent = nullptr);
    XtreamApiService(HttpSettings settings, QObject *parent = nullptr);

    HttpClient &httpClient() { return m_http; }

    QCoro::Task<AuthResponse> authenticate(QString server, QString username, QString password);

    QCoro::Task<QList<CategoryModel>> getLiveCategories(QString server, QString username, QString password);
    QCoro::Task<QList<CategoryModel>> getVodCategories(QString server, QString username, QString password);
    QCoro::Task<QList<CategoryModel>> getSeriesCategories(QString server, QString username, QString password);

    QCoro::Task<QList<LiveChannelModel>> getLiveStreams(QString server, QString username, QString password,
                                                        std::optional<QString> categoryId = std::nullopt);
    QCoro::Task<QList<VodItemModel>> getVodStreams(QString server, QString username, QString password);
    QCoro::Task<QList<SeriesModel>> getSeries(QString server, QString username, QString password);

    // The three full lists for callers that store the records rather than keep them: the records
    // go to `piece` as they are decoded, on the decoding threads (see decodeVodItemList). The task
    // ends after the last piece; when it throws, what was handed over belongs to a bad list.
    QCoro::Task<> getLiveStreamPieces(QString server, QString username, QString password,
                                      RecordPieceSink<LiveChannelModel> piece);
    QCoro::Task<> getVodStreamPieces(QString server, QString username, QString password,
                                     RecordPieceSink<VodItemModel> piece);
    QCoro::Task<> getSeriesPieces(QString server, QString username, QString password,
                                  RecordPieceSink<SeriesModel> piece);
    static constexpr qsizetype pieceSize = 2000;

    QCoro::Task<QJsonObject> getVodInfo(QString server, QString username, QString password, QString vodId);
    QCoro::Task<QJsonObject> getSeriesInfo(QString server, QString username, QString password,
                                           QString seriesId);
    QCoro::Task<QJsonObject> getShortEpg(QString server, QString username, QString password,
                                         QString streamId);
    QCoro::Task<QJsonObject> getFullEpg(QString server, QString username, QString password, QString streamId);

    // The body of a reply that is one object (sign-in, information, guides) or a category list.
    // FormatError for text that is not JSON; TypeError for JSON of another shape, naming `source`
    // (the call, credentials already removed).
    static QJsonObject readObject(const QByteArray &body, const QString &source);
    static QList<CategoryModel> readCategories(const QByteArray &body, const QString &source);

private:
    QCoro::Task<QJsonObject> getObject(QString url);
    QCoro::Task<QList<CategoryModel>> getCategories(QString url);

    HttpClient m_http;
};
