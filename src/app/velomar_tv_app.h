#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <type_traits>
#include <vector>

class AccountProvider;
class AppRouter;
class ExternalPlayerLauncher;
class FavoritesDb;
class IptvCacheDb;
class IptvRepository;
class IptvRepositoryImpl;
class LiveProvider;
class LoginProvider;
class MessageBar;
class MoviesProvider;
class PinHelper;
class PreferencesHelper;
class SeriesProvider;
class HomeProvider;
class SettingsProvider;
class TmdbApiService;
class WakeLock;
class WatchHistoryStore;
class WatchPositionStore;
class XtreamApiService;

// The root: the one place that builds and connects the object graph. It is given the three opened
// stores, makes the service client and the repository, creates each state holder the first time
// someone asks for it (with the holders it needs, made first), and installs the services of the
// controllers that QML creates. Holders are destroyed in the reverse order of their creation, so
// none outlives what it uses. Nobody else constructs a holder or closes a store.
class VelomarTvApp : public QObject {
    Q_OBJECT
public:
    VelomarTvApp(PreferencesHelper &preferences, FavoritesDb &favorites, IptvCacheDb &cache,
                 WakeLock &wakeLock, QObject *parent = nullptr);
    ~VelomarTvApp() override;

    // For the QML singletons' factories (app/qml_singletons.h) only.
    static VelomarTvApp *instance();

    PreferencesHelper &preferences() { return m_preferences; }
    FavoritesDb &favorites() { return m_favorites; }
    IptvCacheDb &cache() { return m_cache; }
    XtreamApiService &api() { return *m_api; }
    IptvRepository &repository();
    WatchHistoryStore &watchHistory() { return *m_watchHistory; }
    WatchPositionStore &watchPositions() { return *m_watchPositions; }
    TmdbApiService &metadata(); // made on first use; its tables live as long as the root

    // The state holders, each made on first use.
    AppRouter &router();
    MessageBar &messages();
    SettingsProvider &settings();
    LoginProvider &login();
    LiveProvider &live();
    MoviesProvider &movies();
    SeriesProvider &series();
    HomeProvider &home();
    AccountProvider &account();
    PinHelper &pins();
    ExternalPlayerLauncher &launcher();
    int holderCount() const { return int(m_holders.size()); }

    // The same, by type: holder<LiveProvider>() is &live().
    template <typename Holder> Holder *holder();

    // The application's lifecycle: on every return to the foreground the wake lock is renewed.
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    template <typename Holder, typename Make> Holder &once(Holder *&slot, Make &&make);
    void installControllerServices();
    // Another account's catalogue is coming (a switch, a logout): the holders made so far forget
    // what they loaded, then the cache and its flags are emptied.
    void resetCatalogueHolders();
    QCoro::Task<> forgetCatalogue();
    // A playlist switch: the catalogue forgotten, then the new account's information asked for, so
    // that the account card and the home screen's expiry show the new account.
    QCoro::Task<> switchAccount();
    static void uninstallControllerServices();

    PreferencesHelper &m_preferences;
    FavoritesDb &m_favorites;
    IptvCacheDb &m_cache;
    WakeLock &m_wakeLock;
    std::unique_ptr<XtreamApiService> m_api;
    std::unique_ptr<IptvRepositoryImpl> m_repository;
    std::unique_ptr<WatchHistoryStore> m_watchHistory;
    std::unique_ptr<WatchPositionStore> m_watchPositions;
    std::unique_ptr<TmdbApiService> m_metadata;

    std::vector<std::unique_ptr<QObject>> m_holders; // in the order of their creation
    AppRouter *m_router = nullptr;
    MessageBar *m_messages = nullptr;
    SettingsProvider *m_settings = nullptr;
    LoginProvider *m_login = nullptr;
    LiveProvider *m_live = nullptr;
    MoviesProvider *m_movies = nullptr;
    SeriesProvider *m_series = nullptr;
    HomeProvider *m_home = nullptr;
    AccountProvider *m_account = nullptr;
    PinHelper *m_pins = nullptr;
    ExternalPlayerLauncher *m_launcher = nullptr;
};

template <typename Holder> Holder *VelomarTvApp::holder() {
    if constexpr (std::is_same_v<Holder, AppRouter>)
        return &router();
    else if constexpr (std::is_same_v<Holder, MessageBar>)
        return &messages();
    else if constexpr (std::is_same_v<Holder, SettingsProvider>)
        return &settings();
    else if constexpr (std::is_same_v<Holder, LoginProvider>)
        return &login();
    else if constexpr (std::is_same_v<Holder, LiveProvider>)
        return &live();
    else if constexpr (std::is_same_v<Holder, MoviesProvider>)
        return &movies();
    else if constexpr (std::is_same_v<Holder, SeriesProvider>)
        return &series();
    else if constexpr (std::is_same_v<Holder, HomeProvider>)
        return &home();
    else if constexpr (std::is_same_v<Holder, AccountProvider>)
        return &account();
    else if constexpr (std::is_same_v<Holder, PinHelper>)
        return &pins();
    else if constexpr (std::is_same_v<Holder, ExternalPlayerLauncher>)
        return &launcher();
    else
        static_assert(!sizeof(Holder), "not a state holder of the root");
}
