#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

class AppRouter;
class MessageBar;
class PreferencesHelper;

// The splash screen's account check. Created by the screen and destroyed with it: the check runs
// once, kCheckDelayMs after start(), and never after the screen has closed.
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr int kCheckDelayMs = 2500;
    static constexpr int kExpiredMessageMs = 4000;

    struct Services {
        PreferencesHelper *preferences = nullptr; // none: the check does nothing
        AppRouter *router = nullptr;
        MessageBar *messages = nullptr;
    };

    // For QML: the services the root installed (see ControllerServices).
    explicit SplashController(QObject *parent = nullptr);
    explicit SplashController(const Services &services, QObject *parent = nullptr);

    // Starts the delay; called when the screen is first shown. Later calls do nothing.
    Q_INVOKABLE void start();

    // The decision: no credentials → "/login"; an expired account → everything cleared, the red
    // message, "/login"; otherwise "/home".
    QCoro::Task<> checkAccount();

signals:
    void checked();

private:
    QPointer<PreferencesHelper> m_preferences;
    QPointer<AppRouter> m_router;
    QPointer<MessageBar> m_messages;
    bool m_started = false;
};
