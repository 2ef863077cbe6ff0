#include "app/velomar_tv_app.h"

#include "app/wake_lock.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"

#include <QGuiApplication>
#include <QJSEngine>

namespace {
VelomarTvApp *s_instance = nullptr;
}

VelomarTvApp::VelomarTvApp(PreferencesHelper &preferences, FavoritesDb &favorites, IptvCacheDb &cache,
                           WakeLock &wakeLock, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_favorites(favorites)
    , m_cache(cache)
    , m_wakeLock(wakeLock)
    , m_api(std::make_unique<XtreamApiService>())
    , m_repository(std::make_unique<IptvRepositoryImpl>(*m_api, m_preferences, m_cache))
    , m_watchHistory(std::make_unique<WatchHistoryStore>(m_preferences))
    , m_watchPositions(std::make_unique<WatchPositionStore>(m_preferences))
{
    s_instance = this;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &VelomarTvApp::onApplicationStateChanged);
    m_wakeLock.enable();
}

VelomarTvApp::~VelomarTvApp()
{
    if (auto *app = QCoreApplication::instance())
        disconnect(app, nullptr, this, nullptr);
    m_wakeLock.disable();
    qDeleteAll(m_holders);
    m_holders.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

VelomarTvApp *VelomarTvApp::instance() { return s_instance; }

void VelomarTvApp::keepCppOwnership(QObject *object) { QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership); }

void VelomarTvApp::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        m_wakeLock.enable();
}
