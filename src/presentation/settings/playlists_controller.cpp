/*
 * Keeps a working copy of the saved playlists and mirrors it into the row model, one row per
 * playlist in the same order, so a row number is valid for both. Rename and remove change the
 * copy, show it and then save the whole list. Adding goes the other way: the account is stored
 * first and the copy read again. add() and switchTo() are coroutines that wait through m_life and
 * report their outcome by signals.
 */
#include "presentation/settings/playlists_controller.h"

#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "data/remote/account_login_client.h"
#include "presentation/account/account_check.h"
#include "presentation/shared/controller_services.h"

#include <algorithm>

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

PlaylistsController::~PlaylistsController() = default;

void PlaylistsController::reload() {
    m_playlists = m_services.accounts ? m_services.accounts->playlists() : QList<Playlist>();
    show();
}

// Rebuilds all rows from the working copy. Nickname "Home" with user "bob" shows "Home" over
// "bob"; without the nickname it shows "bob" over "IPTV Account". A row is active when credentials
// exist and both server and user name match them; the password is not compared.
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

// The rows change at once, and the save runs on without being awaited. If it fails, the edit stays
// in the working copy until the next reload().
void PlaylistsController::writeBack() {
    show();
    persist(m_playlists);
}

// Takes the list by value, so edits made during the save do not alter what is being written.
// Nobody awaits this task from writeBack(), so errors end here in the log.
QCoro::Task<> PlaylistsController::persist(QList<Playlist> list) {
    if (!m_services.accounts)
        co_return;
    try {
        co_await m_services.accounts->savePlaylists(std::move(list));
    } catch (...) {
        qCWarning(lcSettings).noquote() << "playlists not saved: " + errorText(std::current_exception());
    }
}

void PlaylistsController::requestAdd(const QString &nickname, const QString &server, const QString &username,
                                     const QString &password) {
    add(nickname, server, username, password);
}

// The texts are taken by value because requestAdd() passes references that may be gone by the time
// the coroutine resumes.
QCoro::Task<> PlaylistsController::add(QString nickname, QString server, QString username, QString password) {
    // While one add is running, a second is dropped without a signal.
    if (m_isSaving || !m_services.accounts || !m_services.api)
        co_return;
    nickname = nickname.trimmed();
    username = username.trimmed();
    password = password.trimmed();
    if (username.isEmpty() || password.isEmpty())
        co_return;
    m_isSaving = true;
    emit savingChanged();
    // Built on the first add and kept for later ones. m_check is constructed from *m_client, and
    // the order of the members destroys m_check first.
    if (!m_client) {
        m_client = std::make_unique<AccountLoginClient>(m_services.accountServiceUrl);
        m_check = std::make_unique<AccountCheck>(*m_services.api, *m_client);
    }
    const Account typed{server, username, password};
    AccountCheck::Answer answer = co_await m_life(m_check->check(typed));
    if (const std::optional<Account> &account = answer.account) {
        try {
            // The account the check hands back, not the one typed.
            co_await m_life(m_services.accounts->rememberPlaylist(*account, nickname));
        } catch (const std::exception &) {
            qCWarning(lcSettings).noquote() << "add playlist: " + errorText(std::current_exception());
            // A failed store is turned into a refusal: clearing the account sends the code below
            // to failed() instead of added().
            answer.refusal = AccountCheck::kOtherError;
            answer.account.reset();
        }
    }
    // Cleared before added() or failed() goes out, so a slot of either signal can start another
    // add.
    m_isSaving = false;
    emit savingChanged();
    if (answer.account) {
        // Read again before added(), so its slots already find the new playlist in the rows.
        reload();
        emit added();
    } else {
        emit failed(answer.refusal, answer.subject);
    }
}

QCoro::Task<> PlaylistsController::switchTo(int row) {
    if (row < 0 || row >= m_playlists.size() || !m_services.accounts || m_rows.at(row).active)
        co_return;
    const Playlist chosen = m_playlists.at(row);
    const Account account{chosen.server, chosen.username, chosen.password.value_or(QString())};
    try {
        co_await m_life(m_services.accounts->saveCredentials(account));
    } catch (const std::exception &) {
        qCWarning(lcSettings).noquote() << "switch account: " + errorText(std::current_exception());
        // The credentials were not stored, so the catalogue is kept and switched() is not emitted.
        co_return;
    }
    // The previous account's catalogue would play nothing under the new account's addresses.
    if (m_services.forgetCatalogue) {
        // The copy lives in this coroutine's frame. If the function is a coroutine lambda, it
        // reads its captures from the function object while it runs, so that object has to last
        // until the wait ends.
        std::function<QCoro::Task<>()> forget = m_services.forgetCatalogue;
        co_await m_life(forget());
    }
    emit switched();
}

void PlaylistsController::rename(int row, const QString &nickname) {
    if (row < 0 || row >= m_playlists.size())
        return;
    // An empty nickname is allowed; the row then falls back to the user name as its title.
    m_playlists[row].nickname = nickname.trimmed();
    writeBack();
}

void PlaylistsController::remove(int row) {
    if (row < 0 || row >= m_playlists.size())
        return;
    // The rows below move up by one, so row numbers held from before the call no longer fit.
    m_playlists.removeAt(row);
    writeBack();
}

// Gives the nickname as stored, empty when there is none, whereas titleOf() gives the fallback
// title shown in the list.
QString PlaylistsController::nicknameOf(int row) const {
    return row >= 0 && row < m_playlists.size() ? m_playlists.at(row).nickname : QString();
}

QString PlaylistsController::titleOf(int row) const {
    return row >= 0 && row < m_rows.records().size() ? m_rows.at(row).title : QString();
}
