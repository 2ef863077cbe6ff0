// What every window test shares: the demo provider on loopback, the real program in its window
// signed in to it, and the lookups by object name. A test class inherits it and calls
// startProvider() and startWindow() from its initTestCase (setting in between whatever the
// program reads at start), and stopWindow() from its cleanupTestCase.
#pragma once

#include "app_session.h"
#include "provider_test.h"
#include "window_support.h"

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <memory>

class WindowTest : public ProviderTest {
protected:
    // Empty when the window is up at that size, signed in with that account.
    QString startWindow(QSize size, const QString &username = QStringLiteral("demo"),
                        const QString &password = QStringLiteral("demo")) {
        if (const QString error = m_session.start(*m_provider, size, username, password); !error.isEmpty())
            return error;
        m_window = m_session.window();
        m_router = m_session.router();
        return {};
    }

    void stopWindow() {
        m_session.stop();
        m_provider.reset();
    }

    // The first visible item of that object name in the window.
    QQuickItem *item(const QString &name) const {
        return WindowSupport::findItem(m_window->contentItem(), name);
    }
    // A route's screen once its entry transition is over: input reaches it from then on.
    QQuickItem *screenOf(const QString &path) const {
        QQuickItem *screen = item(path);
        return screen && screen->opacity() == 1.0 ? screen : nullptr;
    }
    QString textOf(const QString &name) const {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    bool focused(const QString &name) const {
        QQuickItem *found = item(name);
        return found && found->hasActiveFocus();
    }

    AppSession m_session;
    QQuickWindow *m_window = nullptr;
    AppRouter *m_router = nullptr;
};
