/*
 * Runs one sign-in attempt at a time from the form and publishes its progress as a state, a
 * message and a subject. submit() filters the input and starts login(), which has the account
 * checked, stores it and ends in success or error. All state changes go through setResult(), and a
 * sign-out noticed through the accounts' changed signal brings a finished success back to idle.
 */
#include "presentation/login/login_provider.h"

#include "core/utils/log_categories.h"

#include "core/constants/build_settings.h"
#include "core/errors/errors.h"
#include "core/utils/redaction.h"
#include "data/local/saved_accounts.h"
#include "data/models/user_info.h"
#include "data/remote/xtream_api_service.h"

#include <QDebug>

#include <algorithm>

LoginProvider::LoginProvider(SavedAccounts &accounts, XtreamApiService &api, const QString &accountServiceUrl,
                             HttpSettings accountSettings, QObject *parent)
    : QObject(parent)
    , m_accounts(accounts)
    , m_api(api)
    , m_accountClient(accountServiceUrl, accountSettings)
    , m_check(api, m_accountClient) {
    connect(&m_accounts, &SavedAccounts::changed, this, &LoginProvider::onPreferencesChanged);
}

LoginProvider::~LoginProvider() = default;

// Sets all three fields before the single notification, so a listener never sees a new state with
// an old message. Leaving out the subject clears the former one.
void LoginProvider::setResult(LoginState state, std::optional<QString> message, QString subject) {
    m_state = state;
    m_errorMessage = std::move(message);
    m_errorSubject = std::move(subject);
    emit changed();
}

// After a sign-out (the stored account is gone) the next visit to the login screen must show the
// form again instead of moving on to the home screen.
void LoginProvider::onPreferencesChanged() {
    // Only a finished success is reset; changes signalled while an attempt is still storing the
    // account find the state loading and are ignored.
    if (m_state == LoginState::success && !m_accounts.hasCredentials())
        setResult(LoginState::idle, std::nullopt);
}

void LoginProvider::submit(const QString &serverText, const QString &usernameText,
                           const QString &passwordText) {
    const QString username = usernameText.trimmed();
    const QString password = passwordText.trimmed();
    // The loading test keeps a second press from starting a parallel attempt.
    if (username.isEmpty() || password.isEmpty() || m_state == LoginState::loading)
        return;
    login(serverText.trimmed(), username, password); // runs on; the provider's state reports its end
}

// The texts are taken by value because the coroutine outlives the call in submit() whose locals it
// was given.
QCoro::Task<> LoginProvider::login(QString serverUrl, QString username, QString password) {
    if (username.isEmpty() || password.isEmpty()) {
        setResult(LoginState::error, kFillAllFields);
        co_return;
    }
    setResult(LoginState::loading, std::nullopt);

    const Account typed{serverUrl, username, password};
    AccountCheck::Answer answer = co_await m_life(m_check.check(typed));
    if (const std::optional<Account> &account = answer.account) {
        try {
            // Success is set only after all saving steps, so an exception in one of them ends in
            // the error below.
            co_await m_life(m_accounts.saveCredentials(*account));
            if (answer.userInfo)
                m_accounts.saveUserInfoMap(answer.userInfo->toJson());
            const QString noNickname;
            co_await m_life(m_accounts.rememberPlaylist(*account, noNickname));
            setResult(LoginState::success, std::nullopt);
            co_return;
        } catch (const std::exception &error) {
            qCDebug(lcLogin).noquote()
                << "LoginProvider login error: " + Redaction::redact(QString::fromUtf8(error.what()));
            // The check had accepted the account, so its answer holds no fitting refusal; a
            // general one is put in before falling through to the shared error exit.
            answer.refusal = kOtherError;
            answer.subject.clear();
        }
    }
    setResult(LoginState::error, answer.refusal, answer.subject);
}
