#include "presentation/login/login_provider.h"

#include "core/utils/log_categories.h"

#include "core/constants/build_settings.h"
#include "core/errors/errors.h"
#include "core/utils/redaction.h"
#include "data/local/saved_accounts.h"
#include "data/models/user_info.h"
#include "data/remote/xtream_api_service.h"

#include <QDebug>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kLogPrefix = QStringLiteral("LoginProvider login error: ");

QString textMember(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw TypeError(QStringLiteral("account service: \"%1\" is not a text").arg(key));
    return value.toString();
}

// The direct road's server field: trimmed, "http://" in front unless a scheme (exact case) is there.
QString normalisedServer(const QString &trimmed) {
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

} // namespace

LoginProvider::LoginProvider(SavedAccounts &accounts, XtreamApiService &api, const QString &accountServiceUrl,
                             HttpSettings accountSettings, QObject *parent)
    : QObject(parent)
    , m_accounts(accounts)
    , m_api(api)
    , m_accountClient(accountServiceUrl, accountSettings) {
    connect(&m_accounts, &SavedAccounts::changed, this, &LoginProvider::onPreferencesChanged);
}

LoginProvider::~LoginProvider() {
    *m_alive = false;
}

void LoginProvider::setResult(LoginState state, std::optional<QString> message) {
    m_state = state;
    m_errorMessage = std::move(message);
    emit changed();
}

// After a sign-out (the stored account is gone) the next visit to the login screen must show the
// form again instead of moving on to the home screen.
void LoginProvider::onPreferencesChanged() {
    if (m_state == LoginState::success && !m_accounts.hasCredentials())
        setResult(LoginState::idle, std::nullopt);
}

void LoginProvider::submit(const QString &serverText, const QString &usernameText,
                           const QString &passwordText) {
    const QString username = usernameText.trimmed();
    const QString password = passwordText.trimmed();
    if (username.isEmpty() || password.isEmpty() || m_state == LoginState::loading)
        return;
    login(serverText.trimmed(), username, password); // runs on; the provider's state reports its end
}

QCoro::Task<> LoginProvider::login(QString serverUrl, QString username, QString password) {
    if (username.isEmpty() || password.isEmpty()) {
        setResult(LoginState::error, kFillAllFields);
        co_return;
    }
    Redaction::addSecret(password);
    const std::shared_ptr<bool> alive = m_alive;
    setResult(LoginState::loading, std::nullopt);

    LoginState outcome = LoginState::error;
    std::optional<QString> message;
    try {
        const QString trimmedServer = serverUrl.trimmed();
        if (!trimmedServer.isEmpty()) {
            const QString server = normalisedServer(trimmedServer);
            const AuthResponse reply = co_await m_api.authenticate(server, username, password);
            if (!*alive)
                co_return;
            if (reply.auth != 1) {
                message = kInvalidCredentials;
            } else if (const std::optional<QString> refusal = refusalOf(reply.userInfo, true)) {
                message = refusal;
            } else {
                co_await m_accounts.saveCredentials(server, username, password);
                if (!*alive)
                    co_return;
                m_accounts.saveUserInfoMap(reply.userInfo.toJson());
                co_await updatePlaylists(server, username, password);
                if (!*alive)
                    co_return;
                outcome = LoginState::success;
            }
        } else {
            const QJsonDocument document = co_await m_accountClient.login(username, password);
            if (!*alive)
                co_return;
            const QJsonObject reply = document.object(); // empty when the reply is no object
            // Only the JSON value true counts: a "true" text is a refusal.
            if (!document.isObject() || reply.value(QStringLiteral("success")) != QJsonValue(true)) {
                const QJsonValue reason = reply.value(QStringLiteral("message"));
                if (reason.isUndefined() || reason.isNull())
                    message = kInvalidCredentials;
                else if (reason.isString())
                    message = reason.toString();
                else
                    throw TypeError(QStringLiteral("account service: \"message\" is not a text"));
            } else {
                const QString server = textMember(reply, QStringLiteral("server_url"));
                const QString iptvUser = textMember(reply, QStringLiteral("username"));
                const QString iptvPassword = textMember(reply, QStringLiteral("password"));
                Redaction::addSecret(iptvPassword);
                const QJsonValue userInfo = reply.value(QStringLiteral("user_info"));
                // The service also hands out accounts that have run out: signing them in would
                // lead to an empty catalogue with no word, so they stay on the form.
                if (userInfo.isObject())
                    message = refusalOf(UserInfo::fromJson(userInfo.toObject()), false);
                if (!message) {
                    co_await m_accounts.saveCredentials(server, iptvUser, iptvPassword);
                    if (!*alive)
                        co_return;
                    if (!userInfo.isUndefined() && !userInfo.isNull()) {
                        if (!userInfo.isObject())
                            throw TypeError(
                                QStringLiteral("account service: \"user_info\" is not an object"));
                        // The record read from it, never the raw object: services put the
                        // password in it.
                        m_accounts.saveUserInfoMap(UserInfo::fromJson(userInfo.toObject()).toJson());
                    }
                    co_await updatePlaylists(server, iptvUser, iptvPassword);
                    if (!*alive)
                        co_return;
                    outcome = LoginState::success;
                }
            }
        }
    } catch (const HttpError &error) {
        qCDebug(lcLogin).noquote() << kLogPrefix + Redaction::redact(error.message());
        if (error.isTimeout())
            message = kTimeout;
        else if (error.kind() == HttpError::Kind::BadResponse && error.status() == 401)
            message = kInvalidCredentials;
        else
            message = kConnectionError;
    } catch (const std::exception &error) {
        qCDebug(lcLogin).noquote() << kLogPrefix + Redaction::redact(QString::fromUtf8(error.what()));
        message = kOtherError;
    }
    if (!*alive)
        co_return;
    setResult(outcome, outcome == LoginState::success ? std::nullopt : message);
}

std::optional<QString> LoginProvider::refusalOf(const UserInfo &info, bool statusRequired) {
    if (info.isExpired())
        return kSubscriptionExpired;
    if ((statusRequired || !info.status.isEmpty()) && info.status != QLatin1String("Active"))
        return kExpiredOrDisabled;
    return std::nullopt;
}

QCoro::Task<> LoginProvider::updatePlaylists(QString server, QString username, QString password) {
    QList<Playlist> list = m_accounts.playlists();
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const Playlist &p) { return p.server == server && p.username == username; });
    if (same == list.end())
        list.append(Playlist{server, username, password, QString()});
    else
        same->password = password;
    co_await m_accounts.savePlaylists(list);
}
