/*
 * Puts a window on the screen from values in an INI file and writes later changes back to it.
 * initDesktopWindow() comes first: it reads the settings, shows the window, then hooks up the
 * event filter and the state signal that drive the rest. A resize goes through the save timer to
 * saveSize(), while a change of state is stored at once. Full screen is never stored; the state to
 * go back to is kept in memory only.
 */
#include "app/desktop_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Clears itself when the object is destroyed, so create() cannot hand QML a dangling pointer.
QPointer<DesktopWindow> s_instance;
const QString kWidth = QStringLiteral("window_width");
const QString kHeight = QStringLiteral("window_height");
const QString kMaximized = QStringLiteral("window_maximized");
} // namespace

DesktopWindow::DesktopWindow(QWindow *window, const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_settings(settingsFile, QSettings::IniFormat) {
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &DesktopWindow::saveSize);
}

void DesktopWindow::initDesktopWindow(bool fullScreen) {
    const double width = m_settings.value(kWidth, 1280.0).toDouble();
    const double height = m_settings.value(kHeight, 720.0).toDouble();
    const bool maximized = m_settings.value(kMaximized, true).toBool();

    m_window->setTitle(QStringLiteral("Velomar TV"));
    m_window->setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    QSize size(qRound(width), qRound(height));
    // Raises each side on its own: a stored 600 x 700 opens as 800 x 700.
    size = size.expandedTo(m_window->minimumSize());
    m_window->resize(size);
    if (QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        m_window->setPosition(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    if (fullScreen) {
        // The window has not been maximised yet at this point, so leaveFullScreen() has to be told
        // the stored choice.
        m_stateBeforeFullScreen = maximized ? Qt::WindowMaximized : Qt::WindowNoState;
        m_window->showFullScreen();
    } else {
        m_window->show();
    }
    m_window->requestActivate();
    if (maximized) {
        // With the window as context the timer dies with it. The state is tested when the timer
        // fires, because maximising then would end full screen.
        QTimer::singleShot(kMaximiseDelayMs, m_window, [w = m_window] {
            if (w && !(w->windowStates() & Qt::WindowFullScreen))
                w->showMaximized();
        });
    }
    m_window->installEventFilter(this);
    connect(m_window, &QWindow::windowStateChanged, this, &DesktopWindow::onWindowStateChanged);
    // A full-screen start told its state before the connection.
    if (isFullScreen() != m_fullScreen) {
        m_fullScreen = !m_fullScreen;
        emit fullScreenChanged();
    }
}

bool DesktopWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        m_saveTimer.start(); // a drag of the edge gives one save, after the last resize
    return QObject::eventFilter(watched, event);
}

void DesktopWindow::saveSize() {
    if (!m_window)
        return;
    const auto states = m_window->windowStates();
    // In these states the size is not the user's own: a 1280 x 720 window that is maximised keeps
    // 1280 x 720 as the size to restore.
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    m_settings.setValue(kWidth, double(m_window->width()));
    m_settings.setValue(kHeight, double(m_window->height()));
    m_settings.sync();
}

void DesktopWindow::onWindowStateChanged(Qt::WindowState state) {
    // Comparing with the last known value gives one signal for each real change; going from
    // maximised to normal emits none.
    if (const bool fullScreen = isFullScreen(); fullScreen != m_fullScreen) {
        m_fullScreen = fullScreen;
        emit fullScreenChanged();
    }
    // Full screen and minimised are passing states: they say nothing about the maximised choice.
    if (state == Qt::WindowFullScreen || state == Qt::WindowMinimized)
        return;
    m_settings.setValue(kMaximized, state == Qt::WindowMaximized);
    m_settings.sync();
}

bool DesktopWindow::isFullScreen() const {
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

void DesktopWindow::toggleFullScreen() {
    if (!m_window)
        return;
    if (isFullScreen()) {
        leaveFullScreen();
        return;
    }
    m_stateBeforeFullScreen = m_window->windowStates();
    m_window->showFullScreen();
}

// Does nothing outside full screen; otherwise a stray call would apply an old remembered state to
// a normal or maximised window.
void DesktopWindow::leaveFullScreen() {
    if (!isFullScreen())
        return;
    if (m_stateBeforeFullScreen & Qt::WindowMaximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
}

DesktopWindow *DesktopWindow::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(s_instance.data(), QJSEngine::CppOwnership);
    return s_instance.data();
}

void DesktopWindow::setInstance(DesktopWindow *instance) {
    s_instance = instance;
}
