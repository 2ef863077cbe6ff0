// The generated catalogue: categories, channels, movies and series, all derived from the seed so
// that two runs with the same seed serve the same data.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class CatalogueSize { Empty, Small, Large, ExtraLarge };

quint64 mix(quint64 a, quint64 b = 0, quint64 c = 0, quint64 d = 0);

struct Category {
    int id = 0;
    QString name;
    QString language; // "en", "ar", "fr", "tr"
    bool adult = false;
};

// How an image field is written: a URL, the empty string, or null.
enum class Presence { Value, Empty, Null };

struct Channel {
    int id = 0;
    int num = 0;
    QString name;
    int category = -1; // index into liveCategories; -1 means sent as null
    QString epgId;     // empty: sent as null, and the channel has no guide
    QString language;
    bool archive = false;
    int archiveDays = 0;
    qint64 added = 0;
    Presence icon = Presence::Value;
    bool customSidNull = false;
    bool m3u8Missing = false; // 404 on .m3u8 only
    bool allMissing = false;  // 404 on every form
    bool adult = false;
};

// A title as the metadata database knows it; several catalogue entries may share one.
struct Title {
    QString name;
    QString key; // normalised for the title search
    int year = 2000;
    QString releaseDate; // YYYY-MM-DD
    bool arabic = false;
    bool hasMetadata = true;
    double vote = 0; // 0: the metadata reports no votes
    QStringList genres;
    QStringList cast;
    QString director;
    QString plot;
    QString trailerKey;
    int runtime = 90;
};

struct Movie {
    int id = 0;
    int num = 0;
    QString name;
    int category = 0;
    int title = 0; // index into movieTitles
    QString extension;
    qint64 added = 0;
    std::optional<double> rating; // none: "" on the wire
    Presence icon = Presence::Value;
    int tmdbIdForm = 0;   // 0: the id, 1: "", 2: "0"
    int backdropForm = 0; // get_vod_info's backdrop_path: 0 a list of one, 1 of two, 2 text, 3 [], 4 ""
    bool adult = false;
};

struct Series {
    int id = 0;
    int num = 0;
    QString name;
    int category = 0;
    int title = 0; // index into seriesTitles
    qint64 lastModified = 0;
    std::optional<double> rating;
    Presence backdrop = Presence::Value; // Value: an array
    int backdropCount = 1;
    QList<int> seasons;       // season numbers, ascending; 0 is the specials
    QList<int> episodeCounts; // per season
    QString extension;        // mkv or mp4; some series mix (see episodeExtension)
    bool mixedExtensions = false;
    bool quotedEpisodeNumbers = false;
    int runTime = 45;
    bool adult = false;
};

struct Episode {
    int id = 0;
    int series = 0; // index
    int season = 0;
    int number = 0;
    QString title;
    QString extension;
};

class Catalogue {
public:
    Catalogue(CatalogueSize size, quint64 seed);

    quint64 seed() const { return m_seed; }
    QList<Category> liveCategories, vodCategories, seriesCategories;
    std::vector<Channel> channels;
    std::vector<Movie> movies;
    std::vector<Series> series;
    std::vector<Title> movieTitles, seriesTitles;

    const Channel *channel(qint64 id) const;
    const Movie *movie(qint64 id) const;
    const Series *seriesById(qint64 id) const;
    std::optional<Episode> episode(qint64 id) const;
    QList<Episode> episodes(const Series &s, int season) const;
    int episodeId(const Series &s, int season, int number) const;

    // Title search: titles whose normalised name equals (then starts with) the query.
    QList<int> searchMovies(const QString &query, int year) const;
    QList<int> searchSeries(const QString &query, int year) const;
    static QString normalise(const QString &text);

    static constexpr int kMovieTmdbBase = 10000;
    static constexpr int kSeriesTmdbBase = 60000;

private:
    void makeTitles(std::vector<Title> &out, bool series);
    QList<int> search(const std::vector<Title> &titles, const QHash<QString, QList<int>> &index,
                      const QString &query, int year) const;

    quint64 m_seed;
    int m_firstMovieId = 0;
    QHash<QString, QList<int>> m_movieIndex, m_seriesIndex;
};
