/*
 * Presents the stored account information as labelled rows and runs the logout. Rows are built
 * from the saved accounts at each read, so nothing is cached here and changed() is enough to
 * refresh the screen. The logout clears the preferences first and the catalogue second, each in
 * its own try block, so that a failure in one does not skip the other.
 */
#include "presentation/account/account_provider.h"

#include "core/errors/error_text.h"
#include "core/utils/account_dates.h"
#include "core/utils/log_categories.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"

#include <QVariantMap>

AccountProvider::AccountProvider(PreferencesHelper &preferences,
                                 std::function<QCoro::Task<>()> forgetCatalogue, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_forgetCatalogue(std::move(forgetCatalogue)) {
    // A sign-in elsewhere stores new information: the card follows.
    connect(&m_preferences.accounts(), &SavedAccounts::changed, this, &AccountProvider::changed);
}

AccountProvider::~AccountProvider() = default;

std::optional<UserInfo> AccountProvider::userInfo() const {
    return m_preferences.accounts().userInfo();
}

QVariantList AccountProvider::rows() const {
    const std::optional<UserInfo> info = userInfo();
    // Takes a pointer to a member, so one test covers both a missing record and an empty field.
    const auto text = [&](const QString UserInfo::*field) {
        return info && !(*info.*field).isEmpty() ? *info.*field : QStringLiteral("--");
    };
    const auto row = [](const char *label, const QString &value) {
        return QVariantMap{{"label", QString::fromLatin1(label)}, {"value", value}};
    };
    return {row("UserName", text(&UserInfo::username)),
            row("Account Status", text(&UserInfo::status)),
            row("Expire Date", AccountDates::format(info ? info->expDate : std::nullopt)),
            row("Is Trial", info && info->isTrial == u"1" ? QStringLiteral("Yes") : QStringLiteral("No")),
            row("Active Connections", text(&UserInfo::activeCons)),
            row("Created At", AccountDates::format(info ? std::optional(info->createdAt) : std::nullopt)),
            row("Max Connections", text(&UserInfo::maxConnections))};
}

QCoro::Task<> AccountProvider::logout() {
    // A second request during a logout returns at once, so loggedOut() is emitted once for both.
    if (m_isLoggingOut)
        co_return;
    m_isLoggingOut = true;
    emit changed();
    try {
        co_await m_life(m_preferences.clearAccountData());
    } catch (const std::exception &) {
        qCWarning(lcSettings).noquote()
            << "logout: preferences not cleared: " + errorText(std::current_exception());
    }
    if (m_forgetCatalogue) {
        try {
            // The copy lives in this coroutine's frame, which keeps the callable and its captures
            // alive until the task it started has finished.
            std::function<QCoro::Task<>()> forget = m_forgetCatalogue;
            co_await m_life(forget());
        } catch (const std::exception &) {
            qCWarning(lcSettings).noquote()
                << "logout: cache not emptied: " + errorText(std::current_exception());
        }
    }
    // Cleared before the signals, so their handlers already see the logout as over.
    m_isLoggingOut = false;
    emit changed();
    emit loggedOut();
}
