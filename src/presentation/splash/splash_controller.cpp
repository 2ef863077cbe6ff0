/*
 * Decides which screen follows the splash. start() delays the check, and checkAccount() waits for
 * the stored passwords, looks at the account, sends the router to the login or home screen and
 * then emits checked(). The controller and its router are checked again after each wait, since
 * either may be gone when the coroutine resumes.
 */
#include "presentation/splash/splash_controller.h"

#include "core/utils/log_categories.h"

#include "data/local/preferences_helper.h"
#include "data/models/user_info.h"
#include "presentation/login/login_provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shared/controller_services.h"
#include "presentation/shared/message_bar.h"

#include <QDebug>

SplashController::SplashController(QObject *parent)
    : SplashController(ControllerServices<SplashController>::get(), parent) {}

SplashController::SplashController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_preferences(services.preferences)
    , m_router(services.router)
    , m_messages(services.messages) {}

void SplashController::start() {
    if (m_started)
        return;
    m_started = true;
    // The timer belongs to this controller, so it dies with the screen.
    QTimer::singleShot(kCheckDelayMs, this, [this] { checkAccount(); });
}

QCoro::Task<> SplashController::checkAccount() {
    // The coroutine can resume after this object is destroyed; this copy lives in the coroutine's
    // frame, so it can be tested before a member is touched.
    QPointer<SplashController> self(this);
    if (!m_preferences || !m_router)
        co_return;
    co_await m_preferences->whenPasswordsLoaded();
    if (!self || !m_preferences || !m_router)
        co_return;
    if (!m_preferences->accounts().hasCredentials()) {
        m_router->go(QStringLiteral("/login"));
        emit checked();
        co_return;
    }
    const std::optional<UserInfo> account = m_preferences->accounts().userInfo();
    if (account && account->isExpired()) {
        try {
            co_await m_preferences->clearAccountData();
        } catch (const std::exception &error) {
            // A failed clear is only logged: the user still gets the message and the login screen.
            qCDebug(lcSplash).noquote()
                << "SplashController checkAccount error: " + QString::fromUtf8(error.what());
        }
        if (!self || !m_router)
            co_return;
        if (m_messages)
            m_messages->show(LoginProvider::kSubscriptionExpired, QColor(0xCC, 0, 0), kExpiredMessageMs);
        m_router->go(QStringLiteral("/login"));
        emit checked();
        co_return;
    }
    m_router->go(QStringLiteral("/home"));
    emit checked();
}
