#pragma once

#include "core/account/account.h"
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
// the account. It never catches: HttpError, FormatError and TypeError reach
// the caller. The three full lists (live channels also by category) have the client's long
// deadline and are decoded on a short-lived background worker; every other call the short one.
class XtreamApiService : public QObject {
    Q_OBJECT
public:
    static HttpSettings defaultSettings(); // connect 30 s, send 15 s, receive 60 s; the built deadlines

    explicit XtreamApiService(QObject *parent = nullptr);
    XtreamApiService(HttpSettings settings, QObject *parent = nullptr);

    HttpClient &httpClient() { return m_http; }

    QCoro::Task<AuthResponse> authenticate(Account account);

    QCoro::Task<QList<CategoryModel>> getLiveCategories(Account account);
    QCoro::Task<QList<CategoryModel>> getVodCategories(Account account);
    QCoro::Task<QList<CategoryModel>> getSeriesCategories(Account account);

    QCoro::Task<QList<LiveChannelModel>> getLiveStreams(Account account,
                                                        std::optional<QString> categoryId = std::nullopt);
    QCoro::Task<QList<VodItemModel>> getVodStreams(Account account);
    QCoro::Task<QList<SeriesModel>> getSeries(Account account);

    // The three full lists for callers that store the records rather than keep them: the records
    // go to `piece` as they are decoded, on the decoding threads (see decodeVodItemList). The task
    // ends after the last piece; when it throws, what was handed over belongs to a bad list.
    QCoro::Task<> getLiveStreamPieces(Account account, RecordPieceSink<LiveChannelModel> piece);
    QCoro::Task<> getVodStreamPieces(Account account, RecordPieceSink<VodItemModel> piece);
    QCoro::Task<> getSeriesPieces(Account account, RecordPieceSink<SeriesModel> piece);
    static constexpr qsizetype pieceSize = 2000;

    QCoro::Task<QJsonObject> getVodInfo(Account account, QString vodId);
    QCoro::Task<QJsonObject> getSeriesInfo(Account account, QString seriesId);
    QCoro::Task<QJsonObject> getShortEpg(Account account, QString streamId);
    QCoro::Task<QJsonObject> getFullEpg(Account account, QString streamId);

    // The body of a reply that is one object (sign-in, information, guides) or a category list.
    // FormatError for text that is not JSON; TypeError for JSON of another shape, naming `source`
    // (the call, credentials already removed).
    static QJsonObject readObject(const QByteArray &body, const QString &source);
    static QList<CategoryModel> readCategories(const QByteArray &body, const QString &source);

private:
    QCoro::Task<QJsonObject> getObject(QString url);
    QCoro::Task<QList<CategoryModel>> getCategories(QString url);
    // One full list at `url`: the client's long deadline, decoded on the background workers, whole
    // or in pieces.
    template <typename Record> using ListParser = QList<Record> (*)(const QByteArray &);
    template <typename Record>
    using PieceDecoder = void (*)(const QByteArray &, qsizetype, const RecordPieceSink<Record> &);
    template <typename Record> QCoro::Task<QList<Record>> getList(QString url, ListParser<Record> parse);
    template <typename Record>
    QCoro::Task<> getPieces(QString url, RecordPieceSink<Record> piece, PieceDecoder<Record> decode);

    HttpClient m_http;
};
