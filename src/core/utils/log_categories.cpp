/*
 * Defines the logging categories that the header declares, once for the whole program; filter
 * rules match the quoted text, while code logs through the lc name in front of it.
 */
#include "core/utils/log_categories.h"

Q_LOGGING_CATEGORY(lcApp, "velomar.app")
Q_LOGGING_CATEGORY(lcNavigation, "velomar.navigation")
Q_LOGGING_CATEGORY(lcStore, "velomar.store")
Q_LOGGING_CATEGORY(lcCache, "velomar.cache")
Q_LOGGING_CATEGORY(lcData, "velomar.data")
Q_LOGGING_CATEGORY(lcLogin, "velomar.login")
Q_LOGGING_CATEGORY(lcSplash, "velomar.splash")
Q_LOGGING_CATEGORY(lcLive, "velomar.live")
Q_LOGGING_CATEGORY(lcCatalogue, "velomar.catalogue")
Q_LOGGING_CATEGORY(lcPlayer, "velomar.player")
Q_LOGGING_CATEGORY(lcMetadata, "velomar.metadata")
Q_LOGGING_CATEGORY(lcSettings, "velomar.settings")
