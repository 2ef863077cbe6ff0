#pragma once

#include "core/utils/lifetime.h"
#include "data/models/vod_item_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <memory>

#include <QCoro/QCoroTask>

class AppSettings;
class IptvRepository;
class MoviesProvider;
class SavedAccounts;

// The home screen's state: on the first visit it makes sure the whole catalogue is cached, then
// picks up to ten of the latest movies that have a backdrop as the heroes, shown one after another
// every 5 seconds; the account's expiry date; and the full refresh the user asks for, step by step.
// One instance for the whole process: once loaded, a return to the home screen does not reload.
class HomeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool isPickingHeroes READ isPickingHeroes NOTIFY changed)
    Q_PROPERTY(int featuredCount READ featuredCount NOTIFY changed)
    Q_PROPERTY(int heroIndex READ heroIndex NOTIFY changed) // within the featured list's range
    Q_PROPERTY(bool hasHero READ hasHero NOTIFY changed)
    Q_PROPERTY(QString heroName READ heroName NOTIFY changed)
    Q_PROPERTY(double heroRating READ heroRating NOTIFY changed)      // the catalogue's; 0 for none
    Q_PROPERTY(QString heroBackdrop READ heroBackdrop NOTIFY changed) // the provider's picture
    Q_PROPERTY(QStringList heroGenres READ heroGenres NOTIFY changed)
    Q_PROPERTY(QString expiryDate READ expiryDate NOTIFY accountChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY refreshChanged) // one the user asked for
    Q_PROPERTY(int refreshDone READ refreshDone NOTIFY refreshChanged)
    Q_PROPERTY(int refreshTotal READ refreshTotal NOTIFY refreshChanged)
    Q_PROPERTY(QString refreshStep READ refreshStep NOTIFY refreshChanged) // translated

public:
    static constexpr int kHeroIntervalMs = 5000;
    static constexpr int kMaxFeatured = 10;
    static constexpr int kLatest = 20;
    static constexpr double kSwipeSpeed = 100;

    HomeProvider(SavedAccounts &accounts, AppSettings &settings, IptvRepository &repository,
                 MoviesProvider &movies, QObject *parent = nullptr);
    ~HomeProvider() override;

    bool isLoading() const { return m_isLoading; }
    bool loaded() const { return m_loaded; }
    bool isPickingHeroes() const { return m_isPicking; }
    const QList<VodItemModel> &featured() const { return m_featured; }
    int featuredCount() const { return int(m_featured.size()); }
    int heroIndex() const;
    bool hasHero() const { return !m_featured.isEmpty(); }
    QString heroName() const;
    double heroRating() const;
    QString heroBackdrop() const;
    QStringList heroGenres() const;
    const QHash<qint64, QString> &backdrops() const { return m_backdrops; }
    const QHash<qint64, QString> &genres() const { return m_genres; }
    bool heroTimerRunning() const { return m_heroTimer.isActive(); }
    int heroTimerRemainingMs() const { return m_heroTimer.isActive() ? m_heroTimer.remainingTime() : -1; }
    QString expiryDate() const;
    bool isRefreshing() const { return m_isRefreshing; }
    int refreshDone() const { return m_refreshDone; }
    int refreshTotal() const { return m_refreshTotal; }
    QString refreshStep() const { return m_refreshStep; }

    // A genre text as badges: split at ",", trimmed, blanks dropped, upper-cased.
    static QStringList genreBadges(const QString &genre);

    // A home screen is shown: the first and only full load of the process (again after a
    // failure), and the heroes turn while at least one home screen is there (until dispose()).
    Q_INVOKABLE void loadHomeData();
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void setHeroIndex(int index);
    // A horizontal swipe that ended at this speed (logical pixels a second, leftwards negative):
    // faster than 100 to the left shows the next hero, to the right the previous one.
    Q_INVOKABLE void swiped(double velocityX);
    // The home screen that called loadHomeData() is gone.
    Q_INVOKABLE void dispose();
    // The hero's screens: {path, argument} for the router.
    Q_INVOKABLE QVariantMap heroWatch() const;
    Q_INVOKABLE QVariantMap heroDetail() const;
    // The full refresh of the catalogue, shown step by step and ending with refreshFinished. While
    // the daily refresh runs in the background, that one is shown from then on instead.
    Q_INVOKABLE void refresh();
    // Stops the refresh under way; the lists not yet saved keep their old rows.
    Q_INVOKABLE void cancelRefresh();
    bool isRefreshRunning() const { return m_refreshRunning; } // shown or not
    // Back to the start, as after construction: what was loaded is forgotten and answers still on
    // their way are dropped (another account's catalogue is about to be shown).
    void reset();

    QCoro::Task<> loadHomeDataAsync();
    QCoro::Task<> refreshAsync();

signals:
    void changed();
    void accountChanged(); // the stored account or its information
    void refreshChanged();
    // The outcome of a refresh the user asked for, for people (the reason of a failure carries no
    // password).
    void refreshFinished(bool succeeded, const QString &message);
    // The first load failed (no server, a full disk, …), for people.
    void loadFailed(const QString &message);

private:
    QCoro::Task<> loadBackdropsAndFilter(QList<VodItemModel> latest);
    // userAsked false: the daily refresh, which shows nothing (no steps, no outcome), only logs.
    QCoro::Task<> runRefresh(bool userAsked);
    // The whole TV guide: imported when older than the setting, and as the refresh's last step.
    QCoro::Task<> importGuideWhenStale();
    QCoro::Task<QString> importGuide();
    // What a refresh that emptied lists says instead of its success.
    static QString emptyListsText(const QStringList &lists);
    void addFeatured(const VodItemModel &movie);
    void startHeroTimer();
    const VodItemModel *hero() const;

    SavedAccounts &m_accounts;
    AppSettings &m_settings;
    IptvRepository &m_repository;
    MoviesProvider &m_movies;
    bool m_isLoading = false;
    bool m_loaded = false;
    bool m_isPicking = false;
    QList<VodItemModel> m_featured;
    QHash<qint64, QString> m_backdrops;
    QHash<qint64, QString> m_genres;
    int m_heroIndex = 0;
    QTimer m_heroTimer;
    int m_screens = 0; // home screens shown
    int m_walk = 0;    // the hero walk under way
    bool m_refreshRunning = false;
    bool m_guideRunning = false;
    bool m_isRefreshing = false; // a refresh the user asked for runs, shown
    int m_refreshDone = 0;
    int m_refreshTotal = 0;
    QString m_refreshStep;
    QStringList m_emptyLists; // of the last refresh
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
