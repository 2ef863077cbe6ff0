// The real program in its window for window tests, against a running demo provider: private
// config, data and cache folders, the account-login service pointed at the provider, and the demo
// account stored once the splash has ended on the login screen, which stays below whatever the
// test opens (or no account, for a test that signs in through the form).
#pragma once

#include "app/app_startup.h"
#include "app/velomar_tv_app.h"
#include "core/constants/app_paths.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "demo_provider.h"
#include "presentation/navigation/app_router.h"

#include <QQuickWindow>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class AppSession {
public:
    // Empty when the window is up and signed in; otherwise what went wrong.
    QString start(const DemoProvider &provider, QSize size, const QString &username = QStringLiteral("demo"),
                  const QString &password = QStringLiteral("demo")) {
        if (const QString error = startAtLogin(provider, size); !error.isEmpty())
            return error;
        TaskWait::waitFor(
            root()->preferences().accounts().saveCredentials({provider.url(), username, password}), 30000);
        return {};
    }

    // Empty when the window is up, active and on the login screen with no account stored.
    QString startAtLogin(const DemoProvider &provider, QSize size) {
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
            return QStringLiteral("the window does not draw with OpenGL");
        AppPaths::setApplicationIdentity();
        qputenv("VELOMAR_ACCOUNT_SERVICE_URL", provider.url().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toUtf8());

        m_startup = std::make_unique<AppStartup>();
        if (const QString error = m_startup->start(); !error.isEmpty())
            return error;
        QQuickWindow *shown = window();
        if (!shown || !QTest::qWaitForWindowExposed(shown))
            return QStringLiteral("the window was not shown");
        shown->resize(size);
        if (!QTest::qWaitFor([&] { return router()->currentPath() == QStringLiteral("/login"); }, 20000))
            return QStringLiteral("the splash did not end on the login screen");
        shown->requestActivate();
        if (!QTest::qWaitForWindowActive(shown))
            return QStringLiteral("the window did not become active");
        return {};
    }

    void stop() { m_startup.reset(); }

    AppStartup &startup() { return *m_startup; }
    QQuickWindow *window() const { return m_startup ? m_startup->window() : nullptr; }
    VelomarTvApp *root() const { return m_startup->root(); }
    AppRouter *router() const { return root()->holder<AppRouter>(); }
    // The private folder that holds the program's config, data and cache folders.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppStartup> m_startup;
};
