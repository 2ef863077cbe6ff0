#pragma once

#include "core/utils/lifetime.h"
#include "data/local/saved_accounts.h"
#include "presentation/shared/record_list_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

class AccountCheck;
class AccountLoginClient;
class XtreamApiService;

// One saved playlist as the manager lists it.
struct PlaylistRow {
    QString title;    // the nickname, else the user name, else "Account"
    QString subtitle; // the user name under a nickname, else "IPTV Account"
    bool active = false;
};

// The add-playlist and playlist-manager dialogs: adding through the account-login service, and the
// manager's working copy of the saved playlists (switch, rename, delete), written back whole after
// each change. Switching to another account also makes the catalogue start afresh (switchAccount).
class PlaylistsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel *rows READ rowModel CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)

public:
    struct Services {
        SavedAccounts *accounts = nullptr;
        XtreamApiService *api = nullptr; // the road with a server address
        QString accountServiceUrl;
        // Brings the catalogue (cache, its flags, the holders) back to its start for another
        // account; awaited before the switch is reported.
        std::function<QCoro::Task<>()> forgetCatalogue;
    };

    explicit PlaylistsController(QObject *parent = nullptr);
    PlaylistsController(Services services, QObject *parent = nullptr);
    ~PlaylistsController() override;

    RecordListModel *rowModel() { return &m_rows; }
    const QList<PlaylistRow> &rows() const { return m_rows.records(); }
    const QList<Playlist> &playlists() const { return m_playlists; }
    bool isSaving() const { return m_isSaving; }

    // The working copy, read again from the preferences.
    Q_INVOKABLE void reload();
    // "Save" of the add dialog, on the sign-in form's two roads: with a server address, the
    // account is checked there; without, the account-login service hands one out. Texts trimmed;
    // nothing happens without a user name and a password. Ends with added() or failed(message,
    // subject); the texts stay with the dialog. An account already saved gets the new password.
    QCoro::Task<> add(QString nickname, QString server, QString username, QString password);
    Q_INVOKABLE void requestAdd(const QString &nickname, const QString &server, const QString &username,
                                const QString &password);
    // Makes the row's account the current one; ends with switched().
    QCoro::Task<> switchTo(int row);
    Q_INVOKABLE void requestSwitch(int row) { switchTo(row); }
    Q_INVOKABLE void rename(int row, const QString &nickname);
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE QString nicknameOf(int row) const;
    // The row's title as listed; "" for a row that does not exist.
    Q_INVOKABLE QString titleOf(int row) const;

signals:
    void savingChanged();
    void added();
    // subject: what the message's %1 stands for, or "".
    void failed(const QString &message, const QString &subject);
    void switched();

private:
    void show();
    void writeBack();
    QCoro::Task<> persist(QList<Playlist> list);

    Services m_services;
    QList<Playlist> m_playlists;
    RecordList<PlaylistRow> m_rows;
    bool m_isSaving = false;
    std::unique_ptr<AccountLoginClient> m_client;
    std::unique_ptr<AccountCheck> m_check;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
