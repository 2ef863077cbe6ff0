#include "presentation/splash/splash_controller.h"

#include "app/app_router.h"
#include "app/message_bar.h"
#include "app/velomar_tv_app.h"
#include "data/local/preferences_helper.h"
#include "data/models/user_info.h"

#include <QDebug>

SplashController::SplashController(QObject *parent)
    : QObject(parent) {
    if (VelomarTvApp *root = VelomarTvApp::instance()) {
        m_preferences = &root->preferences();
        m_router = root->holder<AppRouter>();
        m_messages = root->holder<MessageBar>();
    }
}

SplashController::SplashController(PreferencesHelper &preferences, AppRouter &router, MessageBar &messages,
                                   QObject *parent)
    : QObject(parent)
    , m_preferences(&preferences)
    , m_router(&router)
    , m_messages(&messages) {}

void SplashController::start() {
    if (m_started)
        return;
    m_started = true;
    // The timer belongs to this controller, so it dies with the screen.
    QTimer::singleShot(kCheckDelayMs, this, [this] { checkAccount(); });
}

QCoro::Task<> SplashController::checkAccount() {
    QPointer<SplashController> self(this);
    if (!m_preferences || !m_router)
        co_return;
    if (!m_preferences->hasCredentials()) {
        m_router->go(QStringLiteral("/login"));
        emit checked();
        co_return;
    }
    const std::optional<UserInfo> account = m_preferences->userInfo();
    if (account && account->isExpired()) {
        try {
            co_await m_preferences->clearAll();
        } catch (const std::exception &error) {
            qDebug().noquote() << "SplashController checkAccount error: " + QString::fromUtf8(error.what());
        }
        if (!self || !m_router)
            co_return;
        if (m_messages)
            m_messages->show(QString::fromUtf8(kExpiredMessage), QColor(0xCC, 0, 0), kExpiredMessageMs);
        m_router->go(QStringLiteral("/login"));
        emit checked();
        co_return;
    }
    m_router->go(QStringLiteral("/home"));
    emit checked();
}
