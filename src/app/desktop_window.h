#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSettings>
#include <QTimer>
#include <QWindow>

// The one top-level window: restores its last size and maximised state, remembers them while the
// program runs (WindowStateListener) and offers full screen to the F11 / Escape shortcuts.
class DesktopWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A property, not only the method: bindings (the Escape shortcut's enabled) must follow it.
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 500;
    static constexpr int kSaveDelayMs = 500;
    static constexpr int kMaximiseDelayMs = 50;

    // settingsFile: the preferences store; the window keys are read and written there directly,
    // because the window comes up before the preferences helper is opened.
    DesktopWindow(QWindow *window, const QString &settingsFile, QObject *parent = nullptr);

    // Applies size, title, minimum, centring; shows the window and maximises it 50 ms later when
    // "window_maximized" says so, or shows it in full screen, which then leaves to that state.
    // Registers the state listener.
    void initDesktopWindow(bool fullScreen = false);

    Q_INVOKABLE bool isFullScreen() const;
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void leaveFullScreen();

    QWindow *window() const { return m_window; }

    static DesktopWindow *create(QQmlEngine *, QJSEngine *);
    static void setInstance(DesktopWindow *instance);

signals:
    void fullScreenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onWindowStateChanged(Qt::WindowState state);
    void saveSize();

    QPointer<QWindow> m_window;
    QSettings m_settings;
    QTimer m_saveTimer;
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
    bool m_fullScreen = false;
};
