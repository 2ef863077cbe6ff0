#pragma once

#include "core/utils/lifetime.h"
#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"
#include "presentation/shared/record_list_model.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include <QCoro/QCoroTask>

class IptvRepository;
class MoviesProvider;
class WatchPositionStore;

// One row of the search results, whatever its kind.
struct SearchRow {
    QString section; // the section's title key: "Live Channels", "Movies" or "Series"
    QString title;
    QString subtitle;          // key of the kind's word: "LIVE", "Movie" or "Series"
    QString rating;            // a movie's rating with one decimal; "" when it has none
    QString imageUrl;          // "" when none
    QString kindIcon;          // shown when there is no picture or it fails
    QString streamUrl;         // a movie's address, for its progress
    int index = 0;             // within its kind's list
    bool opensSection = false; // the first row of its section, under the section's header
    bool showsAll = false;     // the section's last row: "Show all (N)", N its whole count
    bool restricted = false;   // of a restricted category: a lock, and the PIN to open
};

// The search screen ("/search"): the filter the screen was opened with, the last text typed, the
// running search and its three result lists, shown as one list of up to three sections (live
// channels, movies, series). Every change of the text searches at once; an answer for an older
// text than the latest is dropped, so the lists always match the field, and `isSearching`
// follows only the latest search. A failed search is logged and keeps the earlier results.
class SearchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's "filter" ("live", "movies" or "series"); undefined for all three kinds. Any other
    // value searches nothing.
    Q_PROPERTY(QVariant filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString hintKey READ hintKey NOTIFY filterChanged)
    // What the empty screen says it searches, untranslated.
    Q_PROPERTY(QString startKey READ startKey NOTIFY filterChanged)
    // A filtered search has more results than it shows yet (loadMore).
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    Q_PROPERTY(RecordListModel *rows READ rowModel CONSTANT)
    Q_PROPERTY(int progressRevision READ progressRevision NOTIFY progressChanged)

public:
    struct Services {
        IptvRepository *repository = nullptr;
        MoviesProvider *movies = nullptr; // a movie's address, for its progress
        WatchPositionStore *positions = nullptr;
    };
    static constexpr int kLimitAll = 30;      // of each kind, without a filter
    static constexpr int kLimitFiltered = 50; // of the one kind of the filter, a page

    explicit SearchController(QObject *parent = nullptr);
    SearchController(Services services, QObject *parent = nullptr);
    ~SearchController() override;

    QVariant filter() const { return m_filter; }
    void setFilter(const QVariant &filter);
    // The field's hint, untranslated (the screen translates it).
    QString hintKey() const;
    QString startKey() const;
    bool hasMore() const { return m_hasMore; }
    QString query() const { return m_query; }
    bool isSearching() const { return m_isSearching; }
    bool hasResults() const { return !m_live.isEmpty() || !m_movies.isEmpty() || !m_series.isEmpty(); }
    RecordListModel *rowModel() { return &m_rows; }
    const QList<SearchRow> &rows() const { return m_rows.records(); }
    const QList<LiveChannelModel> &liveResults() const { return m_live; }
    const QList<VodItemModel> &movieResults() const { return m_movies; }
    const QList<SeriesModel> &seriesResults() const { return m_series; }
    int progressRevision() const { return m_progressRevision; }

    // Every change of the field's text. Finished when `isSearching` turns false (at once for a
    // blank text).
    Q_INVOKABLE void search(const QString &text);
    // The number of results a section (by its title key) has in all, shown or not.
    Q_INVOKABLE int sectionCount(const QString &section) const;
    // The next page of a filtered search; nothing while one loads, or when none is left.
    Q_INVOKABLE void loadMore();
    // position ÷ duration of a movie in [0, 1]; 0 (no bar) when unknown.
    Q_INVOKABLE double progressOf(const QString &streamUrl) const;
    // Back from a screen a result opened: the progress bars are drawn again.
    Q_INVOKABLE void refreshProgress();
    // {path, name, argument} for the router (name for the parental gate: the title's, or its
    // category's when that is restricted): the player for a channel
    // (back to "/search"), the movie detail, the series detail, or for "Show all" the search of that
    // section's kind with the same text; empty for no such row.
    Q_INVOKABLE QVariantMap open(int row) const;

signals:
    void filterChanged();
    void changed();
    void progressChanged();

private:
    enum class Scope { All, Live, Movies, Series, Nothing };
    Scope scope() const;
    QCoro::Task<> run(QString text);
    QCoro::Task<> more();
    template <typename Record>
    QCoro::Task<> appendPage(QList<Record> SearchController::*list, QCoro::Task<QList<Record>> task);
    void showResults();
    int sectionShown(const QString &section) const;

    Services m_services;
    QVariant m_filter;
    QString m_query;
    bool m_isSearching = false;
    quint64 m_generation = 0; // the latest search; answers of older ones are dropped
    QList<LiveChannelModel> m_live;
    QList<VodItemModel> m_movies;
    QList<SeriesModel> m_series;
    int m_liveTotal = 0, m_moviesTotal = 0, m_seriesTotal = 0;
    // The restricted categories of each kind, by id, with their names (read once per screen).
    QHash<QString, QString> m_restrictedLive, m_restrictedMovies, m_restrictedSeries;
    bool m_categoriesRead = false;
    QCoro::Task<> readRestrictedCategories();
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    RecordList<SearchRow> m_rows;
    int m_progressRevision = 0;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
