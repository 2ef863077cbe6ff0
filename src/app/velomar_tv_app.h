#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

class FavoritesDb;
class IptvCacheDb;
class IptvRepositoryImpl;
class PreferencesHelper;
class WakeLock;
class WatchHistoryStore;
class WatchPositionStore;
class XtreamApiService;
class QQmlEngine;
class QJSEngine;

// The root: owns the object graph for the whole run. It is given the three opened stores, makes
// the service client and the repository, and creates each state holder the first time a screen
// asks for it. Nobody else constructs a holder or closes a store.
class VelomarTvApp : public QObject {
    Q_OBJECT
public:
    VelomarTvApp(PreferencesHelper &preferences, FavoritesDb &favorites, IptvCacheDb &cache, WakeLock &wakeLock,
                 QObject *parent = nullptr);
    ~VelomarTvApp() override;

    static VelomarTvApp *instance();

    PreferencesHelper &preferences() { return m_preferences; }
    FavoritesDb &favorites() { return m_favorites; }
    IptvCacheDb &cache() { return m_cache; }
    XtreamApiService &api() { return *m_api; }
    IptvRepositoryImpl &repository() { return *m_repository; }
    WatchHistoryStore &watchHistory() { return *m_watchHistory; }
    WatchPositionStore &watchPositions() { return *m_watchPositions; }

    // The one instance of a state holder, made on first use. Holder provides
    // `static Holder *createFor(VelomarTvApp &root)`.
    template <typename Holder>
    Holder *holder()
    {
        QObject *&slot = m_holders[&Holder::staticMetaObject];
        if (!slot)
            slot = Holder::createFor(*this);
        return static_cast<Holder *>(slot);
    }
    int holderCount() const { return int(m_holders.size()); }

    // For a QML_SINGLETON's create(): the root's instance, owned by C++.
    template <typename Holder>
    static Holder *singleton(QQmlEngine *, QJSEngine *)
    {
        Holder *h = instance()->holder<Holder>();
        keepCppOwnership(h);
        return h;
    }

    // The application's lifecycle: on every return to the foreground the wake lock is renewed.
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    static void keepCppOwnership(QObject *object);

    PreferencesHelper &m_preferences;
    FavoritesDb &m_favorites;
    IptvCacheDb &m_cache;
    WakeLock &m_wakeLock;
    std::unique_ptr<XtreamApiService> m_api;
    std::unique_ptr<IptvRepositoryImpl> m_repository;
    std::unique_ptr<WatchHistoryStore> m_watchHistory;
    std::unique_ptr<WatchPositionStore> m_watchPositions;
    QHash<const QMetaObject *, QObject *> m_holders;
};
