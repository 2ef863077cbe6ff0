#include "presentation/settings/playlists_controller.h"

#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "data/remote/account_login_client.h"
#include "presentation/shared/controller_services.h"

#include <QJsonObject>

PlaylistsController::PlaylistsController(QObject *parent)
    : PlaylistsController(ControllerServices<PlaylistsController>::get(), parent) {}

PlaylistsController::PlaylistsController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_rows({{"title", [](const PlaylistRow &r) { return QVariant(r.title); }},
              {"subtitle", [](const PlaylistRow &r) { return QVariant(r.subtitle); }},
              {"active", [](const PlaylistRow &r) { return QVariant(r.active); }}},
             this) {
    reload();
}

PlaylistsController::~PlaylistsController() {
    *m_alive = false;
}

void PlaylistsController::reload() {
    m_playlists = m_services.accounts ? m_services.accounts->playlists() : QList<Playlist>();
    show();
}

void PlaylistsController::show() {
    const QString server =
        m_services.accounts ? m_services.accounts->serverUrl().value_or(QString()) : QString();
    const QString username =
        m_services.accounts ? m_services.accounts->username().value_or(QString()) : QString();
    QList<PlaylistRow> rows;
    for (const Playlist &p : m_playlists) {
        PlaylistRow row;
        row.title = !p.nickname.isEmpty()   ? p.nickname
                    : !p.username.isEmpty() ? p.username
                                            : QStringLiteral("Account");
        row.subtitle = !p.nickname.isEmpty() ? p.username : QStringLiteral("IPTV Account");
        row.active = m_services.accounts && m_services.accounts->hasCredentials() && p.server == server &&
                     p.username == username;
        rows << row;
    }
    m_rows.reset(std::move(rows));
}

void PlaylistsController::writeBack() {
    show();
    persist(m_playlists);
}

QCoro::Task<> PlaylistsController::persist(QList<Playlist> list) {
    if (!m_services.accounts)
        co_return;
    try {
        co_await m_services.accounts->savePlaylists(std::move(list));
    } catch (...) {
        qCWarning(lcSettings).noquote() << "playlists not saved: " + errorText(std::current_exception());
    }
}

void PlaylistsController::requestAdd(const QString &nickname, const QString &username,
                                     const QString &password) {
    add(nickname, username, password);
}

QCoro::Task<> PlaylistsController::add(QString nickname, QString username, QString password) {
    if (m_isSaving || !m_services.accounts)
        co_return;
    nickname = nickname.trimmed();
    username = username.trimmed();
    password = password.trimmed();
    if (username.isEmpty() || password.isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_isSaving = true;
    emit savingChanged();
    if (!m_client)
        m_client = std::make_unique<AccountLoginClient>(m_services.accountServiceUrl);
    QString failure;
    try {
        const QJsonDocument reply = co_await m_client->login(username, password);
        if (!*alive)
            co_return;
        const QJsonObject answer = reply.object();
        if (!reply.isObject()) {
            failure = QStringLiteral("Connection error");
        } else if (answer.value(QStringLiteral("success")) != QJsonValue(true)) {
            const QJsonValue message = answer.value(QStringLiteral("message"));
            failure = message.isString() && !message.toString().isEmpty()
                          ? message.toString()
                          : QStringLiteral("Invalid credentials");
        } else {
            // The account the service hands back, not the one typed.
            QList<Playlist> list = m_services.accounts->playlists();
            list << Playlist{answer.value(QStringLiteral("server_url")).toString(),
                             answer.value(QStringLiteral("username")).toString(),
                             answer.value(QStringLiteral("password")).toString(), nickname};
            co_await m_services.accounts->savePlaylists(list);
            if (!*alive)
                co_return;
        }
    } catch (...) {
        if (!*alive)
            co_return;
        qCWarning(lcSettings).noquote() << "add playlist: " + errorText(std::current_exception());
        failure = QStringLiteral("Connection error");
    }
    m_isSaving = false;
    emit savingChanged();
    if (failure.isEmpty()) {
        reload();
        emit added();
    } else {
        emit failed(failure);
    }
}

QCoro::Task<> PlaylistsController::switchTo(int row) {
    if (row < 0 || row >= m_playlists.size() || !m_services.accounts || m_rows.at(row).active)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const Playlist chosen = m_playlists.at(row);
    try {
        co_await m_services.accounts->saveCredentials(chosen.server, chosen.username,
                                                      chosen.password.value_or(QString()));
    } catch (...) {
        if (*alive)
            qCWarning(lcSettings).noquote() << "switch account: " + errorText(std::current_exception());
        co_return;
    }
    if (!*alive)
        co_return;
    // The previous account's catalogue would play nothing under the new account's addresses.
    if (m_services.forgetCatalogue) {
        std::function<QCoro::Task<>()> forget = m_services.forgetCatalogue;
        co_await forget();
        if (!*alive)
            co_return;
    }
    emit switched();
}

void PlaylistsController::rename(int row, const QString &nickname) {
    if (row < 0 || row >= m_playlists.size())
        return;
    m_playlists[row].nickname = nickname.trimmed();
    writeBack();
}

void PlaylistsController::remove(int row) {
    if (row < 0 || row >= m_playlists.size())
        return;
    m_playlists.removeAt(row);
    writeBack();
}

QString PlaylistsController::nicknameOf(int row) const {
    return row >= 0 && row < m_playlists.size() ? m_playlists.at(row).nickname : QString();
}
