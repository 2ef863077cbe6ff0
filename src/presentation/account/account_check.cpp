/*
 * Turns one sign-in attempt into an Answer that holds either an account or the text of a refusal.
 * check() takes the direct road when the trimmed server is not empty, and otherwise asks the login
 * service and hands its reply to readServiceReply(). Both roads judge the user record with
 * refusalOf(), which differs between them only in whether a status must be present. Exceptions
 * from the requests or from reading a reply are mapped to refusal texts in check().
 */
#include "presentation/account/account_check.h"

#include "core/errors/errors.h"
#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"
#include "data/remote/account_login_client.h"
#include "data/remote/xtream_api_service.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString kLogPrefix = QStringLiteral("LoginProvider login error: ");

// A missing member is no string either, so it throws like a number would; an empty text passes.
QString textMember(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw TypeError(QStringLiteral("account service: \"%1\" is not a text").arg(key));
    return value.toString();
}

// The service's reply: its account, or the refusal it gives.
AccountCheck::Answer readServiceReply(const QJsonDocument &document) {
    AccountCheck::Answer answer;
    const QJsonObject reply = document.object(); // empty when the reply is no object
    // Only the JSON value true counts: a "true" text is a refusal.
    if (!document.isObject() || reply.value(QStringLiteral("success")) != QJsonValue(true)) {
        const QJsonValue reason = reply.value(QStringLiteral("message"));
        // A missing, null or empty message gives the standard text, a text such as "Blocked" is
        // shown as it is, and a number such as 42 throws.
        if (reason.isUndefined() || reason.isNull() || (reason.isString() && reason.toString().isEmpty()))
            answer.refusal = AccountCheck::kInvalidCredentials;
        else if (reason.isString())
            answer.refusal = reason.toString();
        else
            throw TypeError(QStringLiteral("account service: \"message\" is not a text"));
        return answer;
    }
    Account account{textMember(reply, QStringLiteral("server_url")),
                    textMember(reply, QStringLiteral("username")),
                    textMember(reply, QStringLiteral("password"))};
    // The service hands out its own password, which may differ from the typed one that check()
    // registered, so it is registered too before anything can log it.
    Redaction::addSecret(account.password);
    const QJsonValue userInfo = reply.value(QStringLiteral("user_info"));
    if (!userInfo.isUndefined() && !userInfo.isNull()) {
        if (!userInfo.isObject())
            throw TypeError(QStringLiteral("account service: \"user_info\" is not an object"));
        answer.userInfo = UserInfo::fromJson(userInfo.toObject());
        // The service also hands out accounts that have run out: signing them in would lead to an
        // empty catalogue with no word, so they stay on the form.
        if (const std::optional<QString> refusal = AccountCheck::refusalOf(*answer.userInfo, false)) {
            // The account stays unset while userInfo stays filled, so a caller has to look at
            // account to know whether the sign-in passed.
            answer.refusal = *refusal;
            return answer;
        }
    }
    answer.account = std::move(account);
    return answer;
}

} // namespace

AccountCheck::AccountCheck(XtreamApiService &api, AccountLoginClient &service)
    : m_api(api)
    , m_service(service) {}

QCoro::Task<AccountCheck::Answer> AccountCheck::check(Account typed) {
    Redaction::addSecret(typed.password);
    // A server field holding only spaces counts as empty and leads to the login service.
    const QString trimmedServer = typed.server.trimmed();
    const bool direct = !trimmedServer.isEmpty();
    const QString address = direct ? normalisedServer(trimmedServer) : QString();
    // The account returned on the direct road is this one, so it carries the scheme that the
    // request used.
    typed.server = address;
    Answer answer;
    // Nothing of this object is touched after a wait: its owner may have gone meanwhile.
    try {
        if (direct) {
            const AuthResponse reply = co_await m_api.authenticate(typed);
            // The auth flag comes first: the user record is judged only once the credentials were
            // accepted.
            if (reply.auth != 1) {
                answer.refusal = kInvalidCredentials;
            } else if (const std::optional<QString> refusal = refusalOf(reply.userInfo, true)) {
                answer.refusal = *refusal;
            } else {
                answer.account = typed;
                answer.userInfo = reply.userInfo;
            }
        } else {
            answer = readServiceReply(co_await m_service.login(typed.username, typed.password));
        }
    } catch (const HttpError &error) {
        qCDebug(lcLogin).noquote() << kLogPrefix + Redaction::redact(error.message());
        // Timeouts are tested first, so a slow server is not reported as one that did not answer.
        if (error.isTimeout()) {
            answer.refusal = kTimeout;
        } else if (error.kind() == HttpError::Kind::BadResponse && error.status() == 401) {
            // Only status 401 speaks of credentials. Another bad response, such as 500, ends as
            // kConnectionError below.
            answer.refusal = kInvalidCredentials;
        } else if (direct && error.kind() == HttpError::Kind::Connection) {
            // Only on the direct road did the user type a server, so only there can the message
            // name one; subject fills its %1.
            answer.refusal = kServerDidNotAnswer;
            answer.subject = hostOf(address);
        } else {
            answer.refusal = kConnectionError;
        }
    } catch (const std::exception &error) {
        qCDebug(lcLogin).noquote() << kLogPrefix + Redaction::redact(QString::fromUtf8(error.what()));
        answer.refusal = kOtherError;
    }
    co_return answer;
}

// Expiry is tested before status, so a record that is both expired and disabled gets the
// subscription text. The status must match exactly: "active" is refused, and an empty one is
// refused only when statusRequired is true.
std::optional<QString> AccountCheck::refusalOf(const UserInfo &info, bool statusRequired) {
    if (info.isExpired())
        return kSubscriptionExpired;
    if ((statusRequired || !info.status.isEmpty()) && info.status != QLatin1String("Active"))
        return kExpiredOrDisabled;
    return std::nullopt;
}

// The text must be trimmed already: a leading space would hide a scheme that is there.
QString AccountCheck::normalisedServer(const QString &trimmed) {
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

QString AccountCheck::hostOf(const QString &server) {
    const QUrl url(server);
    const int port = url.port();
    // QUrl gives -1 when the address names no port, and the host then stands alone. With port 8080
    // the result is the host followed by ":8080"; path and credentials are left out in both cases.
    return port > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(port) : url.host();
}
