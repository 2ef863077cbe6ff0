#include "app/app_startup.h"

#include "core/utils/log_categories.h"

#include "app/desktop_window.h"
#include "app/frame_report.h"
#include "app/platform_init.h"
#include "app/velomar_tv_app.h"
#include "app/wake_lock.h"
#include "core/constants/app_paths.h"
#include "core/constants/app_strings.h"
#include "core/utils/task_wait.h"
#include "data/local/favorites_db.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/message_bar.h"

#include <QColor>
#include <QDebug>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <execinfo.h>

namespace {
QString stackTrace() {
    void *frames[32];
    const int count = backtrace(frames, 32);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; i < count && symbols; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

AppStartup::AppStartup()
    : m_imageCache(AppPaths::imageCacheDir()) {}

AppStartup::~AppStartup() {
    // Screens go before the holders they bind to, the holders before the stores.
    if (m_window)
        m_window->setProperty("contentSource", QUrl());
    m_root.reset();
    DesktopWindow::setInstance(nullptr);
}

void AppStartup::afterFirstFrame() {
    m_cache->prepareIndexes();
    // Loading libmpv takes longer than the first frame itself; a player asked for meanwhile waits
    // for the same load. A library that does not work replaces the screens with the error.
    QtConcurrent::run(&PlatformInit::probeMediaEngine).then(m_window, [this](const QString &error) {
        if (error.isEmpty() || !m_startupError.isEmpty())
            return;
        m_startupError = error;
        qCWarning(lcApp).noquote() << "velomar-tv:" << error;
        m_window->setProperty("startupError", m_startupError);
    });
}

QString AppStartup::start(const StartOptions &options) {
    if (const QString error = PlatformInit::initDesktopDatabase(); !error.isEmpty())
        return error;

    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.setNetworkAccessManagerFactory(&m_imageCache);
    AppStrings::attachEngine(&m_engine);
    m_engine.load(QUrl(QStringLiteral("qrc:/Velomar/app/Main.qml")));
    m_window = m_engine.rootObjects().isEmpty()
                   ? nullptr
                   : qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    if (!m_window)
        return QStringLiteral("the main window could not be created (is a display available?)");
    m_desktopWindow = std::make_unique<DesktopWindow>(m_window, AppPaths::settingsFile());
    DesktopWindow::setInstance(m_desktopWindow.get());

    PlatformInit::useMediaEngineLocale();

    m_wakeLock = std::make_unique<WakeLock>();
    m_wakeLock->enable();

    try {
        m_preferences = std::make_unique<PreferencesHelper>(AppPaths::settingsFile());
        // The passwords come from the keyring meanwhile; the splash waits for them, the window does not.
        m_preferences->open();
        m_favorites = std::make_unique<FavoritesDb>(AppPaths::favoritesFile());
        m_favorites->init();
        m_cache = std::make_unique<IptvCacheDb>(AppPaths::cacheDatabaseFile());
        TaskWait::waitFor(m_cache->init());
        m_root = std::make_unique<VelomarTvApp>(*m_preferences, *m_favorites, *m_cache, *m_wakeLock);
        // The stored language applies from the first screen on.
        m_root->settings();
        FrameReport::installIfAsked(m_window, m_root->router());
        if (m_cache->rebuiltAfterDamage())
            m_root->messages().show(
                AppStrings::translate(QStringLiteral("The catalogue cache was damaged and has been rebuilt")),
                QColor(0xB2, 0x6A, 0x00), kDamagedCacheMessageMs);
        m_window->setProperty("contentSource", QUrl(QStringLiteral("qrc:/Velomar/app/AppRoot.qml")));
        // Once the window has drawn: this work would otherwise share the cores with the first frame.
        QObject::connect(
            m_window, &QQuickWindow::frameSwapped, m_window, [this] { afterFirstFrame(); },
            Qt::SingleShotConnection);
    } catch (const std::exception &error) {
        m_startupError = QString::fromUtf8(error.what());
        qCDebug(lcApp).noquote() << "Initialization error: " + m_startupError + QLatin1Char('\n') +
                                        stackTrace();
        m_root.reset();
        m_window->setProperty("startupError", m_startupError);
    }
    // Shown once it has something to draw: a window shown before the stores open stays
    // unpainted while they do.
    m_desktopWindow->initDesktopWindow(options.fullScreen);
    return {};
}
