#pragma once

#include "core/utils/lifetime.h"
#include "presentation/series/series_episodes.h"
#include "presentation/shared/record_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppRouter;
class ExternalPlayerLauncher;
class FavoritesDb;
class IptvRepository;
class MessageBar;
class SettingsProvider;
class TmdbApiService;
struct MetadataRecord;
class WatchHistoryStore;
class WatchPositionStore;

// The episodes of the selected season: roles episodeNum, title, duration, plot, url.
class EpisodeList : public RecordList<Episode> {
public:
    explicit EpisodeList(QObject *parent = nullptr);
};

// The series detail screen ("/series_detail"): the server's series information merged with the
// metadata, the seasons and their episodes, the favorite flag, and what playing an episode needs.
// A successful load records the series in the watch history; nothing happens once the screen has
// closed.
class SeriesDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap routeArgs READ routeArgs WRITE setRouteArgs NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed) // "" : none
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(QString cast READ cast NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString genre READ genre NOTIFY changed)
    Q_PROPERTY(QString releaseDate READ releaseDate NOTIFY changed)
    Q_PROPERTY(QString trailer READ trailer NOTIFY changed)
    Q_PROPERTY(double rating READ ratingValue NOTIFY changed) // -1: none
    Q_PROPERTY(QString backdropUrl READ backdropUrl NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QStringList seasonKeys READ seasonKeys NOTIFY changed)
    Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex WRITE setSelectedSeasonIndex NOTIFY changed)
    Q_PROPERTY(RecordListModel *episodes READ episodeModel CONSTANT)
    Q_PROPERTY(int progressRevision READ progressRevision NOTIFY progressChanged)

public:
    struct Services {
        IptvRepository *repository = nullptr;
        TmdbApiService *metadata = nullptr;
        FavoritesDb *favorites = nullptr;
        WatchHistoryStore *history = nullptr;
        WatchPositionStore *positions = nullptr;
        SettingsProvider *settings = nullptr;
        ExternalPlayerLauncher *launcher = nullptr;
        AppRouter *router = nullptr;
        MessageBar *messages = nullptr;
    };

    explicit SeriesDetailController(QObject *parent = nullptr);
    SeriesDetailController(Services services, QObject *parent = nullptr);
    ~SeriesDetailController() override;

    QVariantMap routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariantMap &args);
    QString seriesId() const { return m_id; }
    QString name() const { return m_name; }
    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error; }
    bool isFavorite() const { return m_isFavorite; }
    QString plot() const { return m_plot.value_or(QString()); }
    QString cast() const { return m_cast.value_or(QString()); }
    QString director() const { return m_director.value_or(QString()); }
    QString genre() const { return m_genre.value_or(QString()); }
    QString releaseDate() const { return m_releaseDate.value_or(QString()); }
    QString trailer() const { return m_trailer.value_or(QString()); }
    std::optional<double> rating() const { return m_rating; }
    double ratingValue() const { return m_rating.value_or(-1); }
    QStringList backdropPaths() const { return m_backdropPaths.value_or(QStringList()); }
    QString backdropUrl() const { return backdropPaths().value(0); }
    QString posterUrl() const { return m_posterUrl; }
    QStringList seasonKeys() const { return m_seasons.seasonKeys; }
    const SeriesSeasons &seasons() const { return m_seasons; }
    int selectedSeasonIndex() const { return m_selectedSeasonIndex; }
    void setSelectedSeasonIndex(int index);
    RecordListModel *episodeModel() { return &m_episodes; }
    const QList<Episode> &selectedEpisodes() const { return m_episodes.records(); }
    int progressRevision() const { return m_progressRevision; }

    // Reads the favorite flag and starts the load; once.
    Q_INVOKABLE void open();
    Q_INVOKABLE void retry() { loadSeriesInfo(); }
    QCoro::Task<> loadSeriesInfo();
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void openTrailer();
    Q_INVOKABLE void goBack();
    // After the player closed: positions re-read, progress bars redrawn.
    Q_INVOKABLE void refreshProgress();
    Q_INVOKABLE double progressOf(const QString &url) const; // 0: no bar
    Q_INVOKABLE int episodeCount(const QString &seasonKey) const {
        return int(m_seasons.seasons.value(seasonKey).size());
    }

    // Plays the episode at `index` of the season at `season` (of seasonKeys). With an external
    // player set, or an episode without an address (the message says so), it is handled here and
    // the answer is empty; otherwise the answer is what the built-in player needs: url, title
    // ("Name S1E3"), backRoute "/series", whether a next and a previous episode exist, and where
    // they are (nextSeason/nextIndex, previousSeason/previousIndex): after a season's last episode
    // comes the next season's first. Playing an episode of another season selects that season.
    QVariantMap playEpisodeAt(int season, int index);
    // In the selected season.
    QVariantMap playEpisode(int index) { return playEpisodeAt(m_selectedSeasonIndex, index); }
    // The same for QML, where the answer's members are read freely.
    Q_INVOKABLE QVariant episodeToPlay(int season, int index) { return playEpisodeAt(season, index); }
    // "1 Episode", "5 Episodes", translated.
    Q_INVOKABLE static QString episodesLabel(int count);
    // The season a series opens on: the first regular one (numbered 1 or more) that has episodes,
    // else the first; -1 without seasons. Season 0 holds specials.
    static int firstRegularSeason(const SeriesSeasons &seasons);
    // The display title of an episode: "Name S<season>E<number>", without leading zeros.
    static QString episodeTitle(const QString &name, const QString &seasonKey, int episodeNum);

signals:
    void changed();
    void progressChanged();

private:
    bool shown() const { return m_opened && !m_closed; }
    void readInfo(const QJsonObject &info);
    void applyMetadata(const MetadataRecord &record);
    void showSelectedSeason();

    Services m_services;
    QVariantMap m_routeArgs;
    QString m_id;
    QString m_name;
    QString m_cover;
    bool m_isLoading = true;
    QString m_error;
    bool m_isFavorite = false;
    std::optional<QString> m_plot, m_cast, m_director, m_genre, m_releaseDate, m_trailer;
    std::optional<double> m_rating;
    std::optional<QStringList> m_backdropPaths;
    QString m_posterUrl;
    SeriesSeasons m_seasons;
    int m_selectedSeasonIndex = 0;
    EpisodeList m_episodes;
    int m_progressRevision = 0;
    bool m_opened = false;
    bool m_closed = false;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
