/*
 * Registers C++ state holders with QML without touching their classes. When QML first uses one of
 * the names, the engine calls create() on the matching struct, which goes through fromRoot() to
 * the VelomarTvApp instance and returns the holder found there. The structs have no data and are
 * not instantiated here; they only carry the registration macros and the factory. The root must
 * therefore exist before the first screen loads.
 */
#pragma once

#include "app/velomar_tv_app.h"
#include "presentation/account/account_provider.h"
#include "presentation/home/home_provider.h"
#include "presentation/live/live_provider.h"
#include "presentation/login/login_provider.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/parental/pin_helper.h"
#include "presentation/playback/external_player_launcher.h"
#include "presentation/series/series_provider.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/message_bar.h"

#include <QJSEngine>
#include <QtQml/qqmlregistration.h>

// The state holders as QML singletons. The holders know nothing of QML's registration; these
// stand-ins name them for QML and hand out the root's instance, which stays owned by C++.
namespace QmlSingletons {

// Shared body of all the create() functions. The root is a precondition: the assert is compiled
// out of release builds, and the pointer is used right after it.
template <typename Holder> Holder *fromRoot() {
    VelomarTvApp *root = VelomarTvApp::instance();
    Q_ASSERT_X(root, "QmlSingletons", "a screen asked for a holder before the root exists");
    Holder *holder = root->holder<Holder>();
    // Without this the engine could delete the holder, which the root deletes as well.
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

} // namespace QmlSingletons

// Q_GADGET gives the struct the meta-object that the registration macros need, and QML_FOREIGN
// points the registration at AppRouter, so QML sees that type and not this struct.
struct AppRouterSingleton {
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_SINGLETON
public:
    // Must be public for the engine to call it, and Q_GADGET leaves the access private, hence the
    // label above.
    static AppRouter *create(QQmlEngine *, QJSEngine *) { return QmlSingletons::fromRoot<AppRouter>(); }
};

// The name is spelled out because QML_ELEMENT would register the struct's own name,
// MessageBarSingleton.
struct MessageBarSingleton {
    Q_GADGET
    QML_FOREIGN(MessageBar)
    QML_NAMED_ELEMENT(MessageBar)
    QML_SINGLETON
public:
    static MessageBar *create(QQmlEngine *, QJSEngine *) { return QmlSingletons::fromRoot<MessageBar>(); }
};

struct SettingsProviderSingleton {
    Q_GADGET
    QML_FOREIGN(SettingsProvider)
    QML_NAMED_ELEMENT(SettingsProvider)
    QML_SINGLETON
public:
    static SettingsProvider *create(QQmlEngine *, QJSEngine *) {
        return QmlSingletons::fromRoot<SettingsProvider>();
    }
};

struct LoginProviderSingleton {
    Q_GADGET
    QML_FOREIGN(LoginProvider)
    QML_NAMED_ELEMENT(LoginProvider)
    QML_SINGLETON
public:
    // The signature is the one QML_SINGLETON looks for. Both engines are ignored, as the holder
    // belongs to the root and not to an engine.
    static LoginProvider *create(QQmlEngine *, QJSEngine *) {
        return QmlSingletons::fromRoot<LoginProvider>();
    }
};

struct LiveProviderSingleton {
    Q_GADGET
    QML_FOREIGN(LiveProvider)
    QML_NAMED_ELEMENT(LiveProvider)
    QML_SINGLETON
public:
    static LiveProvider *create(QQmlEngine *, QJSEngine *) { return QmlSingletons::fromRoot<LiveProvider>(); }
};

struct MoviesProviderSingleton {
    Q_GADGET
    QML_FOREIGN(MoviesProvider)
    QML_NAMED_ELEMENT(MoviesProvider)
    QML_SINGLETON
public:
    static MoviesProvider *create(QQmlEngine *, QJSEngine *) {
        return QmlSingletons::fromRoot<MoviesProvider>();
    }
};

struct AccountProviderSingleton {
    Q_GADGET
    QML_FOREIGN(AccountProvider)
    QML_NAMED_ELEMENT(AccountProvider)
    QML_SINGLETON
public:
    static AccountProvider *create(QQmlEngine *, QJSEngine *) {
        return QmlSingletons::fromRoot<AccountProvider>();
    }
};

struct HomeProviderSingleton {
    Q_GADGET
    QML_FOREIGN(HomeProvider)
    QML_NAMED_ELEMENT(HomeProvider)
    QML_SINGLETON
public:
    static HomeProvider *create(QQmlEngine *, QJSEngine *) { return QmlSingletons::fromRoot<HomeProvider>(); }
};

struct SeriesProviderSingleton {
    Q_GADGET
    QML_FOREIGN(SeriesProvider)
    QML_NAMED_ELEMENT(SeriesProvider)
    QML_SINGLETON
public:
    static SeriesProvider *create(QQmlEngine *, QJSEngine *) {
        return QmlSingletons::fromRoot<SeriesProvider>();
    }
};

struct PinHelperSingleton {
    Q_GADGET
    QML_FOREIGN(PinHelper)
    QML_NAMED_ELEMENT(PinHelper)
    QML_SINGLETON
public:
    static PinHelper *create(QQmlEngine *, QJSEngine *) { return QmlSingletons::fromRoot<PinHelper>(); }
};

// A further holder needs a struct like this one, with its type in both macros and in create(), and
// its header included above, because QML_FOREIGN needs the complete class.
struct ExternalPlayerLauncherSingleton {
    Q_GADGET
    QML_FOREIGN(ExternalPlayerLauncher)
    QML_NAMED_ELEMENT(ExternalPlayerLauncher)
    QML_SINGLETON
public:
    static ExternalPlayerLauncher *create(QQmlEngine *, QJSEngine *) {
        return QmlSingletons::fromRoot<ExternalPlayerLauncher>();
    }
};
