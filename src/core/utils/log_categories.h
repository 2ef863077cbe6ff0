#pragma once

#include <QLoggingCategory>

// One logging category per area, so QT_LOGGING_RULES can quieten or raise each ("velomar.live.debug=false").
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // velomar.app: start-up, the window, the wake lock
Q_DECLARE_LOGGING_CATEGORY(lcNavigation) // velomar.navigation: the router
Q_DECLARE_LOGGING_CATEGORY(lcStore)      // velomar.store: preferences, keyring, favorites, history, positions
Q_DECLARE_LOGGING_CATEGORY(lcCache)      // velomar.cache: the catalogue cache
Q_DECLARE_LOGGING_CATEGORY(lcData)       // velomar.data: the repository and the server's replies
Q_DECLARE_LOGGING_CATEGORY(lcLogin)      // velomar.login
Q_DECLARE_LOGGING_CATEGORY(lcSplash)     // velomar.splash
Q_DECLARE_LOGGING_CATEGORY(lcLive)       // velomar.live: the live screen, its guide and catch-up
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)     // velomar.player: the engine and the player screen
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)  // velomar.catalogue: the movies and series screens
Q_DECLARE_LOGGING_CATEGORY(lcMetadata)   // velomar.metadata: the metadata service, pictures, trailers
Q_DECLARE_LOGGING_CATEGORY(lcSettings)   // velomar.settings: settings and interface texts
