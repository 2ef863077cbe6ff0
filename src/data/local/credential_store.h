#pragma once

#include "core/utils/lifetime.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class QSettings;

// Passwords in the desktop's credential vault (the Secret Service), one entry per account
// (server address, user name) under one service name. Nothing is ever written in plain text: when no
// vault can be reached the passwords live in memory for this run only, and the program goes on.
//
// The identities (never the passwords) of the entries it stored are recorded in `registry` under
// "credential_accounts", so that clearAll can delete every one of them.
// Jobs run one after another in the order they were issued.
class CredentialStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char *defaultService = "velomar-tv";
    static constexpr const char *accountsKey = "credential_accounts";

    explicit CredentialStore(QSettings &registry,
                             const QString &service = QString::fromLatin1(defaultService),
                             QObject *parent = nullptr);

    // Absent when no entry exists for the account.
    QCoro::Task<std::optional<QString>> read(QString server, QString user);
    QCoro::Task<> write(QString server, QString user, QString password);
    QCoro::Task<> remove(QString server, QString user);
    // Deletes every entry this program stored (and the record of them).
    QCoro::Task<> clearAll();

    // False once the run has fallen back to memory.
    bool vaultAvailable() const { return m_vaultAvailable; }

    // The entry's key: a JSON array [server, user], so no pair of values can collide.
    static QString entryKey(const QString &server, const QString &user);

private:
    enum class Outcome { Done, NotFound, Unreachable };

    void fallBackToMemory(const QString &reason);
    QList<QPair<QString, QString>> recordedAccounts() const;
    void setRecordedAccounts(const QList<QPair<QString, QString>> &accounts);
    void recordAccount(const QString &server, const QString &user, bool stored);
    QCoro::Task<Outcome> deleteEntry(QString key);

    QSettings &m_registry;
    QString m_service;
    bool m_vaultAvailable = true;
    QHash<QString, QString> m_memory; // only used once the vault is out of reach
    // A job outlives a store closed while it runs, so that the vault still gets what was written;
    // the store's side of it is never resumed.
    Lifetime m_life;
};
