#pragma once

#include "core/account/account.h"
#include "data/models/user_info.h"

#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

class AccountLoginClient;
class XtreamApiService;

// What one sign-in attempt finds out about an account, on either road: the user's own server (the
// player API), or, with no server, the account-login service that hands out a server and IPTV
// credentials. The sign-in form and "Add Playlist" ask through it and get the same answers.
class AccountCheck {
public:
    static inline const QString kInvalidCredentials = QStringLiteral("Invalid username or password");
    static inline const QString kExpiredOrDisabled = QStringLiteral("Account is expired or disabled");
    static inline const QString kSubscriptionExpired =
        QStringLiteral("Your subscription has expired. Please log in again.");
    static inline const QString kTimeout = QStringLiteral("Connection timeout. Please try again.");
    static inline const QString kConnectionError =
        QStringLiteral("Connection error. Please check your internet.");
    // %1: the server's host and port, never its credentials.
    static inline const QString kServerDidNotAnswer =
        QStringLiteral("The server %1 did not answer. Check its address and your connection.");
    static inline const QString kOtherError = QStringLiteral("An error occurred. Please try again.");

    // An account that may sign in, or why not: a message above, with its %1 when it has one.
    struct Answer {
        std::optional<Account> account;   // the server with its scheme
        std::optional<UserInfo> userInfo; // the record read from the reply, never the raw reply
        QString refusal;
        QString subject;
    };

    AccountCheck(XtreamApiService &api, AccountLoginClient &service);

    // The account as typed; an empty server asks the account-login service for it. Never throws:
    // every failure is a refusal. The password is registered for redaction first.
    QCoro::Task<Answer> check(Account typed);

    // Why an account record may not sign in, if it may not: an expiry date in the past, or a
    // status other than "Active" (an absent status passes unless statusRequired).
    static std::optional<QString> refusalOf(const UserInfo &info, bool statusRequired);
    // The direct road's server field: "http://" in front unless a scheme (exact case) is there.
    static QString normalisedServer(const QString &trimmed);
    // "host" or "host:port" of an address, for messages.
    static QString hostOf(const QString &server);

private:
    XtreamApiService &m_api;
    AccountLoginClient &m_service;
};
