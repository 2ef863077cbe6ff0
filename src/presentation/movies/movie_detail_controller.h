#pragma once

#include "core/utils/lifetime.h"
#include "data/models/vod_item_model.h"
#include "data/remote/tmdb_api_service.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppRouter;
class ExternalPlayerLauncher;
class FavoritesDb;
class IptvRepository;
class MoviesProvider;
class WatchHistoryStore;

// What the movie detail screen shows, each field from the first source that has it: the server's
// movie information, the metadata record, the catalogue record.
struct MovieDetails {
    QString director;
    QString releaseDate;
    QString duration;
    QString genre;
    QString cast;
    QString plot;
    QString trailer; // a watch-page address or a bare video key
    QString format;  // the container, upper-cased; "" when the record names none
    bool hasRatingSource = false;

    static MovieDetails merge(const VodItemModel &movie, const std::optional<QJsonObject> &serverInfo,
                              const std::optional<MetadataRecord> &metadata);
    // The year of the metadata lookup: the first four characters of the release date.
    static std::optional<QString> lookupYear(const QJsonObject &serverInfo);

    bool operator==(const MovieDetails &) const = default;
};

// The movie detail screen ("/movie_detail"): the movie it was opened with, the server's information
// and the metadata merged, the favorite flag, and the actions (watch, trailer, favorite, back).
// Opening it records the movie in the watch history once the server has answered; nothing happens
// after the screen has closed.
class MovieDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap routeArgs READ routeArgs WRITE setRouteArgs NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString streamIcon READ streamIcon NOTIFY changed)
    Q_PROPERTY(double rating READ rating NOTIFY changed) // the catalogue's; 0: no badge
    Q_PROPERTY(bool hasRatingSource READ hasRatingSource NOTIFY changed)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString releaseDate READ releaseDate NOTIFY changed)
    Q_PROPERTY(QString duration READ duration NOTIFY changed)
    Q_PROPERTY(QString genre READ genre NOTIFY changed)
    Q_PROPERTY(QString cast READ cast NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(QString trailer READ trailer NOTIFY changed)
    Q_PROPERTY(QString format READ format NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    struct Services {
        IptvRepository *repository = nullptr;
        TmdbApiService *metadata = nullptr;
        FavoritesDb *favorites = nullptr;
        WatchHistoryStore *history = nullptr;
        MoviesProvider *movies = nullptr;
        ExternalPlayerLauncher *launcher = nullptr;
        AppRouter *router = nullptr;
    };

    explicit MovieDetailController(QObject *parent = nullptr);
    MovieDetailController(Services services, QObject *parent = nullptr);
    ~MovieDetailController() override;

    QVariantMap routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariantMap &args);
    const VodItemModel &movie() const { return m_movie; }
    QString name() const { return m_movie.name; }
    QString streamIcon() const { return m_movie.streamIcon.value_or(QString()); }
    double rating() const { return m_movie.rating.value_or(0); }
    bool hasRatingSource() const { return m_details.hasRatingSource; }
    bool isFavorite() const { return m_isFavorite; }
    QString director() const { return m_details.director; }
    QString releaseDate() const { return m_details.releaseDate; }
    QString duration() const { return m_details.duration; }
    QString genre() const { return m_details.genre; }
    QString cast() const { return m_details.cast; }
    QString plot() const { return m_details.plot; }
    QString trailer() const { return m_details.trailer; }
    QString format() const { return m_details.format; }
    bool isLoading() const { return m_isLoading; }
    const MovieDetails &details() const { return m_details; }

    // Reads the favorite flag and loads the server's information, the metadata and the history
    // entry in the background; once.
    Q_INVOKABLE void open();
    QCoro::Task<> loadMovieInfo();
    // The screen is gone: answers still on their way change nothing.
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggleFavorite();
    // The movie through the external player setting, back to "/movies" afterwards.
    Q_INVOKABLE void watchNow();
    // A bare video key becomes the watch-page address; "/trailer" opens over this screen.
    Q_INVOKABLE void openTrailer();
    QString trailerAddress() const;
    // Back when there is a screen below, else "/movies".
    Q_INVOKABLE void goBack();

signals:
    void changed();

private:
    bool shown() const { return m_opened && !m_closed; }

    Services m_services;
    QVariantMap m_routeArgs;
    VodItemModel m_movie;
    std::optional<QJsonObject> m_serverInfo;
    std::optional<MetadataRecord> m_metadata;
    MovieDetails m_details;
    bool m_isFavorite = false;
    bool m_isLoading = false;
    bool m_opened = false;
    bool m_closed = false;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
