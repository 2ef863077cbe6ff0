/*
 * The root that owns the services, stores and state holders and wires them to the QML controllers.
 * The API client, repository and watch stores are made with it; holders are made on first use
 * through once(), which records them in creation order so that the destructor can take them down
 * in reverse. Controllers get their dependencies from lambdas registered with ControllerServices,
 * which run when a controller is created and may create holders in turn. Changing account goes
 * through forgetCatalogue(), which resets the holders that exist before it clears the cache.
 */
#include "app/velomar_tv_app.h"

#include "app/wake_lock.h"
#include "core/constants/build_settings.h"
#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "data/remote/tmdb_api_service.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"
#include "presentation/account/account_provider.h"
#include "presentation/catalogue/catalogue_screen_controller.h"
#include "presentation/favorites/favorites_controller.h"
#include "presentation/home/home_provider.h"
#include "presentation/live/catch_up_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/live/live_screen_controller.h"
#include "presentation/login/login_provider.h"
#include "presentation/movies/movie_detail_controller.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/parental/pin_helper.h"
#include "presentation/playback/external_player_launcher.h"
#include "presentation/player/player_controller.h"
#include "presentation/search/search_controller.h"
#include "presentation/series/series_detail_controller.h"
#include "presentation/series/series_provider.h"
#include "presentation/settings/playlists_controller.h"
#include "presentation/settings/preference_choice.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/controller_services.h"
#include "presentation/shared/message_bar.h"
#include "presentation/splash/splash_controller.h"
#include "presentation/trailer/trailer_controller.h"
#include "presentation/widgets/metadata_artwork.h"

#include <QGuiApplication>

namespace {
VelomarTvApp *s_instance = nullptr;
}

// The four references are borrowed and must outlive this object, whose destructor still uses the
// wake lock. The repository's initialiser dereferences m_api, so m_api has to be declared before
// m_repository: members are initialised in declaration order, not in the order written here.
VelomarTvApp::VelomarTvApp(PreferencesHelper &preferences, FavoritesDb &favorites, IptvCacheDb &cache,
                           WakeLock &wakeLock, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_favorites(favorites)
    , m_cache(cache)
    , m_wakeLock(wakeLock)
    , m_api(std::make_unique<XtreamApiService>())
    , m_repository(std::make_unique<IptvRepositoryImpl>(*m_api, m_preferences.accounts(),
                                                        m_preferences.appSettings(), m_cache))
    , m_watchHistory(std::make_unique<WatchHistoryStore>(m_preferences))
    , m_watchPositions(std::make_unique<WatchPositionStore>(m_preferences)) {
    s_instance = this;
    installControllerServices();
    // Favorites follow the account; signed out, the last account's stay in place, unseen.
    const auto followAccount = [this] {
        if (const QString scope = m_preferences.accounts().scope(); !scope.isEmpty())
            m_favorites.setScope(scope);
    };
    // Called once by hand, because the signal only reports later changes.
    followAccount();
    connect(&m_preferences.accounts(), &SavedAccounts::changed, this, followAccount);
    // With a plain QCoreApplication the cast gives null and the application state is not followed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &VelomarTvApp::onApplicationStateChanged);
    m_wakeLock.enable();
}

VelomarTvApp::~VelomarTvApp() {
    // Cut first, so that a late change to the active state cannot turn the wake lock on again
    // after it is disabled below.
    if (auto *app = QCoreApplication::instance())
        disconnect(app, nullptr, this, nullptr);
    m_wakeLock.disable();
    // Done while the holders still exist, so that no controller can be given a pointer to a
    // destroyed one.
    uninstallControllerServices();
    // Removes from the back, so a holder goes before those it uses: home() creates the
    // MoviesProvider first, and the HomeProvider is therefore destroyed before it. Leaving this to
    // the container's own destructor would not promise that order.
    while (!m_holders.empty())
        m_holders.pop_back();
    if (s_instance == this)
        s_instance = nullptr;
}

VelomarTvApp *VelomarTvApp::instance() {
    return s_instance;
}

IptvRepository &VelomarTvApp::repository() {
    return *m_repository;
}

// Made on first use like a holder, but kept in its own member, so it is destroyed after all of
// m_holders.
TmdbApiService &VelomarTvApp::metadata() {
    if (!m_metadata)
        m_metadata = std::make_unique<TmdbApiService>();
    return *m_metadata;
}

// Returns the object in slot, creating it on the first call. The slot is filled only after make()
// returns: if make() throws, the next call tries again. Two holders that needed each other would
// recurse without end, so their needs must form no cycle.
template <typename Holder, typename Make> Holder &VelomarTvApp::once(Holder *&slot, Make &&make) {
    if (!slot) {
        // make() first creates the holders this one needs, so they come earlier in m_holders.
        std::unique_ptr<Holder> made = make();
        slot = made.get();
        m_holders.push_back(std::move(made));
    }
    return *slot;
}

AppRouter &VelomarTvApp::router() {
    return once(m_router, [] { return std::make_unique<AppRouter>(nullptr); });
}

MessageBar &VelomarTvApp::messages() {
    return once(m_messages, [] { return std::make_unique<MessageBar>(nullptr); });
}

SettingsProvider &VelomarTvApp::settings() {
    return once(m_settings,
                [this] { return std::make_unique<SettingsProvider>(m_preferences.appSettings()); });
}

LoginProvider &VelomarTvApp::login() {
    return once(m_login, [this] {
        return std::make_unique<LoginProvider>(m_preferences.accounts(), *m_api,
                                               BuildSettings::accountServiceUrl());
    });
}

LiveProvider &VelomarTvApp::live() {
    return once(m_live, [this] {
        return std::make_unique<LiveProvider>(*m_repository, &m_preferences.appSettings());
    });
}

MoviesProvider &VelomarTvApp::movies() {
    return once(m_movies, [this] { return std::make_unique<MoviesProvider>(*m_repository); });
}

SeriesProvider &VelomarTvApp::series() {
    return once(m_series, [this] { return std::make_unique<SeriesProvider>(*m_repository); });
}

HomeProvider &VelomarTvApp::home() {
    return once(m_home, [this] {
        // movies() is called here and not earlier, so asking for the home holder also creates the
        // movies holder, the same one that the screens use.
        return std::make_unique<HomeProvider>(m_preferences.accounts(), m_preferences.appSettings(),
                                              *m_repository, movies());
    });
}

AccountProvider &VelomarTvApp::account() {
    return once(m_account, [this] {
        // The callback captures this, which is sound because the AccountProvider sits in m_holders
        // and is destroyed in the destructor's body.
        return std::make_unique<AccountProvider>(m_preferences, [this] { return forgetCatalogue(); });
    });
}

// Tests the slots instead of calling live(), movies() and the others, which would create holders
// just to reset them.
void VelomarTvApp::resetCatalogueHolders() {
    if (m_live)
        m_live->reset();
    if (m_movies)
        m_movies->reset();
    if (m_series)
        m_series->reset();
    if (m_home)
        m_home->reset();
}

QCoro::Task<> VelomarTvApp::forgetCatalogue() {
    resetCatalogueHolders(); // first, so that answers still on their way are dropped
    // The function suspends here and continues later, so this object must still exist when the
    // cache has been cleared.
    co_await m_cache.clearAll();
    m_preferences.appSettings().resetCatalogueState(QString());
}

// Drops the old account's catalogue, then fetches the account information of the one now selected.
// The account is read after the wait, so a change made during the clearing is already taken into
// account.
QCoro::Task<> VelomarTvApp::switchAccount() {
    co_await forgetCatalogue();
    SavedAccounts &accounts = m_preferences.accounts();
    // A copy, kept to compare with the live values once the reply is in.
    const Account account = accounts.account();
    try {
        const AuthResponse reply = co_await m_api->authenticate(account);
        // The account may have been switched again meanwhile.
        if (reply.auth == 1 && accounts.serverUrl() == account.server &&
            accounts.username() == account.username)
            accounts.saveUserInfoMap(reply.userInfo.toJson());
    } catch (...) {
        // A failure is only logged, with the text redacted first. The switch itself stands, and
        // the stored user information is not touched here.
        qCWarning(lcSettings).noquote() << "switch account: no account information: " +
                                               Redaction::redact(errorText(std::current_exception()));
    }
}

PinHelper &VelomarTvApp::pins() {
    // settings() runs inside make(), so the SettingsProvider is recorded first and outlives the
    // PinHelper that refers to it.
    return once(m_pins, [this] { return std::make_unique<PinHelper>(settings()); });
}

ExternalPlayerLauncher &VelomarTvApp::launcher() {
    return once(m_launcher, [this] {
        // C++ does not fix which of router() and messages() runs first, but both are recorded
        // before the launcher, which is what the teardown needs.
        return std::make_unique<ExternalPlayerLauncher>(m_preferences.appSettings(), router(), messages());
    });
}

// A controller's services are looked up when QML creates it, so holders are still made on first use.
void VelomarTvApp::installControllerServices() {
    ControllerServices<SplashController>::install([this] {
        return SplashController::Services{&m_preferences, &router(), &messages()};
    });
    ControllerServices<LiveScreenController>::install([this] {
        // Braced values are evaluated from left to right: the first live screen creates the live
        // holder, then settings, then the launcher, which brings the router and the message bar
        // with it if they are not there yet.
        return LiveScreenController::Services{&live(), &m_favorites, &settings(), &launcher(), &messages()};
    });
    ControllerServices<CatchUpController>::install([this] {
        return CatchUpController::Services{m_repository.get(), &router(), &m_preferences.appSettings()};
    });
    ControllerServices<PlayerController>::install([this] {
        return PlayerController::Services{m_watchPositions.get(), &router(), &m_preferences.appSettings()};
    });
    ControllerServices<CatalogueScreenController>::install([this] {
        return CatalogueScreenController::Services{&movies(), &series(), m_watchHistory.get(),
                                                   m_watchPositions.get(), m_repository.get()};
    });
    ControllerServices<MovieDetailController>::install([this] {
        return MovieDetailController::Services{
            m_repository.get(), &metadata(), &m_favorites, m_watchHistory.get(),
            &movies(),          &launcher(), &router()};
    });
    ControllerServices<SeriesDetailController>::install([this] {
        // The values are matched to the fields of Services by position, so a new or moved field
        // there needs the same change here.
        return SeriesDetailController::Services{
            m_repository.get(), &metadata(), &m_favorites, m_watchHistory.get(), m_watchPositions.get(),
            &settings(),        &launcher(), &router(),    &messages()};
    });
    ControllerServices<MetadataArtwork>::install([this] { return MetadataArtwork::Services{&metadata()}; });
    // Needs nothing from the root, hence the lambda without a capture and the empty set.
    ControllerServices<TrailerController>::install([] { return TrailerController::Services{}; });
    ControllerServices<FavoritesController>::install([this] {
        return FavoritesController::Services{&m_favorites, m_repository.get()};
    });
    ControllerServices<PreferenceChoice>::install([this] { return PreferenceChoice::Services{&settings()}; });
    ControllerServices<PlaylistsController>::install([this] {
        return PlaylistsController::Services{&m_preferences.accounts(), m_api.get(),
                                             BuildSettings::accountServiceUrl(),
                                             [this] { return switchAccount(); }};
    });
    ControllerServices<SearchController>::install([this] {
        return SearchController::Services{m_repository.get(), &movies(), m_watchPositions.get()};
    });
}

// Must name every type installed above. One left out would keep a lambda whose captured this no
// longer exists.
void VelomarTvApp::uninstallControllerServices() {
    ControllerServices<SplashController>::uninstall();
    ControllerServices<LiveScreenController>::uninstall();
    ControllerServices<CatchUpController>::uninstall();
    ControllerServices<PlayerController>::uninstall();
    ControllerServices<CatalogueScreenController>::uninstall();
    ControllerServices<MovieDetailController>::uninstall();
    ControllerServices<SeriesDetailController>::uninstall();
    ControllerServices<MetadataArtwork>::uninstall();
    ControllerServices<TrailerController>::uninstall();
    ControllerServices<FavoritesController>::uninstall();
    ControllerServices<SearchController>::uninstall();
    ControllerServices<PreferenceChoice>::uninstall();
    ControllerServices<PlaylistsController>::uninstall();
}

// Asks for the wake lock again each time the application becomes active. Other states are ignored,
// so losing focus does not release it here. enable() is therefore called repeatedly with no
// disable() between.
void VelomarTvApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
        m_wakeLock.enable();
}
