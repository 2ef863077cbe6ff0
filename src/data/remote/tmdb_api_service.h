#pragma once

#include "core/utils/lifetime.h"
#include "data/remote/http_client.h"
#include "data/remote/metadata_queue.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

// What the metadata service knows of one movie or series. Every field may be null. A record with
// `found` false is the empty record: the search ran and matched nothing (as opposed to a null
// result, which is a failed lookup).
struct MetadataRecord {
    bool found = false;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    std::optional<double> rating;
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> genre;
    std::optional<QString> tmdbId;
    std::optional<QString> trailerUrl;

    static MetadataRecord empty() { return {}; }
    bool isEmpty() const { return !found; }
    // The record's keys ("poster_url", "backdrop_url", "rating", "plot", "cast", "genre",
    // "tmdb_id", "trailer_url") in this order, null values as invalid QVariants; none when empty.
    QList<std::pair<QString, QVariant>> entries() const;
    QVariantMap toVariantMap() const; // for QML: the same keys, null values left out

    bool operator==(const MetadataRecord &) const = default;
};

// Posters, backdrops, ratings, plot, cast, genres and trailers for the provider's movies and
// series, from the metadata proxy (TMDB version 3 paths and JSON; never TMDB itself). Requests
// carry `language` = "ar" and their own parameters, never account credentials.
//
// Pictures and ratings are remembered by title for the life of the object: a grid costs at most
// one search and one details request per title and picture kind. A lookup in progress is shared by
// every caller of its key; "" is remembered for "nothing found", a failure is not, so it is tried
// again on the next call.
//
// Requests take turns: at most `maxInFlight` at once, the newest waiting one first (the cards the
// user looks at now). A lookup asked for on behalf of requesters (the views showing the title)
// that are all gone when its turn comes is not sent. A 429 or 5xx answer is a failure and holds
// every request back for its Retry-After seconds when it gives them.
//
// All calls come from the UI thread.
class TmdbApiService : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString baseUrl;   // the proxy, ending in "/tmdb"
        QString imageBase; // the TMDB image base, without the size
        QString watchUrl;  // the video site's watch page; the video key is appended
        int maxInFlight = 4;
        HttpSettings http;
    };
    static Settings defaultSettings(); // from the build settings and their environment overrides

    explicit TmdbApiService(QObject *parent = nullptr);
    explicit TmdbApiService(Settings settings, QObject *parent = nullptr);
    ~TmdbApiService() override;

    const Settings &settings() const { return m_settings; }

    // Not cached: each call asks again. Null on failure, the empty record when nothing matched.
    QCoro::Task<std::optional<MetadataRecord>> getMovieInfo(std::optional<QString> tmdbId, QString title,
                                                            std::optional<QString> year);
    QCoro::Task<std::optional<MetadataRecord>> getSeriesInfo(std::optional<QString> tmdbId, QString title,
                                                             std::optional<QString> year);

    // Remembered by (title, kind, picture kind). Null when nothing was found or the lookup failed.
    // `requester`, when given, is the view that wants the picture: once every requester of a
    // waiting lookup is destroyed, the lookup is dropped unsent (and fails).
    QCoro::Task<std::optional<QString>> getPosterOrBackdrop(QString title, bool isMovie,
                                                            bool isBackdrop = false,
                                                            QPointer<QObject> requester = {});
    std::optional<QString> getCachedPosterOrBackdrop(const QString &title, bool isMovie,
                                                     bool isBackdrop) const;
    // Ratings above 0 come as a side effect of a picture lookup.
    QCoro::Task<std::optional<double>> getRating(QString title, bool isMovie,
                                                 QPointer<QObject> requester = {});
    std::optional<double> getCachedRating(const QString &title, bool isMovie) const;

    QString getImageUrl(const QString &path, const QString &size) const;

    // The search text for a catalogue name: bracketed and parenthesised parts and quality or
    // language words removed, trimmed.
    static QString cleanTitle(const QString &title);
    // A TMDB movie or TV object (details reply or search result) as a record.
    MetadataRecord formatResponse(const QJsonObject &object) const;
    // The video key that formatResponse turns into the trailer, or none.
    static std::optional<QString> chooseTrailerKey(const QJsonObject &object);

    int requestsInFlight() const { return m_queue.inFlight(); }
    int requestsWaiting() const { return m_queue.waiting(); }

signals:
    void queueChanged(); // requestsInFlight or requestsWaiting changed

private:
    enum class Kind { Movie, Series };
    using Interest = MetadataQueue::Interest;
    class PendingLookup;

    QCoro::Task<std::optional<MetadataRecord>> lookup(Kind kind, std::optional<QString> tmdbId, QString title,
                                                      std::optional<QString> year,
                                                      std::shared_ptr<Interest> interest);
    QCoro::Task<std::optional<QJsonObject>> details(Kind kind, QString id,
                                                    std::shared_ptr<Interest> interest);
    QCoro::Task<QJsonObject> request(QString path, QUrlQuery query, std::shared_ptr<Interest> interest);
    QCoro::Task<std::optional<QString>> fetchImageInner(QString title, bool isMovie, bool isBackdrop,
                                                        std::shared_ptr<Interest> interest);

    Settings m_settings;
    HttpClient m_http;
    QHash<QString, QString> m_posterCache;
    QHash<QString, QString> m_backdropCache;
    QHash<QString, double> m_ratingCache;
    QHash<QString, std::shared_ptr<PendingLookup>> m_pendingImageRequests;

    MetadataQueue m_queue;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
