#pragma once

#include "core/utils/lifetime.h"
#include "data/remote/account_login_client.h"
#include "presentation/account/account_check.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class SavedAccounts;
class XtreamApiService;

// The state of one sign-in attempt, on either road: the user's own server (player API), or the
// account-login service that hands out a server and IPTV credentials. One instance for the whole
// run, owned by the root; the login screen reads it and forwards the form to submit().
class LoginProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(LoginState state READ state NOTIFY changed)
    // For the screen, which cannot name the lower-case states.
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool succeeded READ isSucceeded NOTIFY changed)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    // What the message's %1 stands for (a server's host), or "".
    Q_PROPERTY(QString errorSubject READ errorSubject NOTIFY changed)
public:
    enum class LoginState { idle, loading, success, error };
    Q_ENUM(LoginState)

    static inline const QString kFillAllFields = QStringLiteral("Please fill in all fields");
    static inline const QString &kInvalidCredentials = AccountCheck::kInvalidCredentials;
    static inline const QString &kExpiredOrDisabled = AccountCheck::kExpiredOrDisabled;
    static inline const QString &kSubscriptionExpired = AccountCheck::kSubscriptionExpired;
    static inline const QString &kTimeout = AccountCheck::kTimeout;
    static inline const QString &kConnectionError = AccountCheck::kConnectionError;
    static inline const QString &kServerDidNotAnswer = AccountCheck::kServerDidNotAnswer;
    static inline const QString &kOtherError = AccountCheck::kOtherError;

    // accountServiceUrl: the account-login service's base address; accountSettings: its client's
    // time-outs (tests shorten them).
    LoginProvider(SavedAccounts &accounts, XtreamApiService &api, const QString &accountServiceUrl,
                  HttpSettings accountSettings = AccountLoginClient::defaultSettings(),
                  QObject *parent = nullptr);
    ~LoginProvider() override;

    LoginState state() const { return m_state; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorSubject() const { return m_errorSubject; }

    // One attempt; never throws: every failure ends in `error` with a message. Notifies when the
    // attempt starts and when it ends.
    QCoro::Task<> login(QString serverUrl, QString username, QString password);

    // The form's "Login": the three texts trimmed; nothing happens unless user name and password
    // are both non-empty.
    Q_INVOKABLE void submit(const QString &serverText, const QString &usernameText,
                            const QString &passwordText);

signals:
    void changed();

private:
    bool isLoading() const { return m_state == LoginState::loading; }
    bool isSucceeded() const { return m_state == LoginState::success; }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    void setResult(LoginState state, std::optional<QString> message, QString subject = {});
    void onPreferencesChanged();

    SavedAccounts &m_accounts;
    XtreamApiService &m_api;
    AccountLoginClient m_accountClient;
    AccountCheck m_check;
    LoginState m_state = LoginState::idle;
    std::optional<QString> m_errorMessage;
    QString m_errorSubject;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
