// Qt Quick Test entry for the shared components. The setup makes the root the components' singletons
// come from, over stores in a temporary folder, and lets the engine find the Velomar module.
#include "app/velomar_tv_app.h"
#include "app/wake_lock.h"
#include "core/utils/task_wait.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

class Setup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesHelper> m_prefs;
    std::unique_ptr<FavoritesDb> m_favorites;
    std::unique_ptr<IptvCacheDb> m_cache;
    std::unique_ptr<WakeLock> m_wakeLock;
    std::unique_ptr<VelomarTvApp> m_root;

public slots:
    void applicationAvailable() {
        m_prefs = std::make_unique<PreferencesHelper>(m_dir.filePath(QStringLiteral("prefs.ini")));
        TaskWait::waitFor(m_prefs->init(), 30000);
        m_favorites = std::make_unique<FavoritesDb>(m_dir.filePath(QStringLiteral("favorites.db")));
        m_favorites->init();
        m_cache = std::make_unique<IptvCacheDb>(m_dir.filePath(QStringLiteral("iptv_cache.db")));
        TaskWait::waitFor(m_cache->init(), 30000);
        m_wakeLock = std::make_unique<WakeLock>();
        m_root = std::make_unique<VelomarTvApp>(*m_prefs, *m_favorites, *m_cache, *m_wakeLock);
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }

    void cleanupTestCase() {
        m_root.reset();
        m_wakeLock.reset();
        m_cache.reset();
        m_favorites.reset();
        m_prefs.reset();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(shared_components, Setup)
#include "shared_components_qml_test.moc"
