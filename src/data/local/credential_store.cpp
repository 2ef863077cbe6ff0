/*
 * Each operation turns an account into a key and asks the vault through a keychain job while
 * m_vaultAvailable holds, and turns to m_memory afterwards. The first job that fails for anything
 * but a missing entry lowers that flag, and nothing here raises it again; read and write then
 * finish the same call in memory. Successful vault writes and deletions also update the account
 * list in the registry, which clearAll walks to know what to delete.
 */
#include "data/local/credential_store.h"

#include "core/utils/log_categories.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QtDebug>
#include <memory>
#include <qt6keychain/keychain.h>
#include <utility>

namespace {

// Jobs are deleted later: deleting one inside its own finished() emission is not safe.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <typename J> using JobPtr = std::unique_ptr<J, JobDeleter>;

template <typename J> JobPtr<J> makeJob(const QString &service, const QString &key) {
    JobPtr<J> job(new J(service));
    // Callers read error() and textData() after finished(), so the job must not delete itself; the
    // JobPtr owns it until then.
    job->setAutoDelete(false);
    // Without a vault the job then fails instead of saving in plain text, and that failure is what
    // leads to fallBackToMemory.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end; the waiter is connected before the job can finish.
QCoro::Task<> run(QKeychain::Job *job) {
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

} // namespace

CredentialStore::CredentialStore(QSettings &registry, const QString &service, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_service(service) {}

// For server h and user ann the key is ["h","ann"]. Entries are found again by this exact text, so
// changing its form would lose those already in the vault.
QString CredentialStore::entryKey(const QString &server, const QString &user) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{server, user}).toJson(QJsonDocument::Compact));
}

void CredentialStore::fallBackToMemory(const QString &reason) {
    if (!m_vaultAvailable)
        return;
    m_vaultAvailable = false;
    // One line per run, however many stores find the vault missing.
    static bool logged = false;
    if (std::exchange(logged, true))
        return;
    qCWarning(lcStore).noquote() << "CredentialStore: no credential vault reachable (" + reason +
                                        "); passwords are kept in memory for this run only.";
}

QCoro::Task<std::optional<QString>> CredentialStore::read(QString server, QString user) {
    const QString key = entryKey(server, user);
    if (m_vaultAvailable) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
        co_await m_life(run(job.get()));
        if (job->error() == QKeychain::NoError)
            co_return job->textData();
        // A missing entry is an answer, not a failure: the vault stays in use and memory is not
        // consulted.
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        fallBackToMemory(job->errorString());
    }
    // Memory holds just what was written since the fallback, so a password saved in the vault
    // earlier reads as absent here.
    const auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> CredentialStore::write(QString server, QString user, QString password) {
    const QString key = entryKey(server, user);
    if (m_vaultAvailable) {
        auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
        job->setTextData(password);
        co_await m_life(run(job.get()));
        if (job->error() == QKeychain::NoError) {
            // Recorded once the vault has confirmed the write; passwords kept in memory are not
            // recorded, as they end with the run.
            recordAccount(server, user, true);
            co_return;
        }
        fallBackToMemory(job->errorString());
    }
    m_memory.insert(key, password);
}

QCoro::Task<CredentialStore::Outcome> CredentialStore::deleteEntry(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await m_life(run(job.get()));
    switch (job->error()) {
    case QKeychain::NoError:
        co_return Outcome::Done;
    case QKeychain::EntryNotFound:
        co_return Outcome::NotFound;
    default:
        fallBackToMemory(job->errorString());
        co_return Outcome::Unreachable;
    }
}

QCoro::Task<> CredentialStore::remove(QString server, QString user) {
    const QString key = entryKey(server, user);
    m_memory.remove(key);
    // The record stays, so a later run that reaches the vault can still delete the entry in
    // clearAll.
    if (!m_vaultAvailable)
        co_return;
    if (co_await deleteEntry(key) != Outcome::Unreachable)
        recordAccount(server, user, false);
}

QCoro::Task<> CredentialStore::clearAll() {
    m_memory.clear();
    // The record is taken and dropped before the first wait, so a caller may clear the whole
    // preferences store right after calling this.
    const auto accounts = recordedAccounts();
    m_registry.remove(QString::fromLatin1(accountsKey));
    m_registry.sync();
    QList<QPair<QString, QString>> left;
    for (const auto &[server, user] : accounts) {
        // A deletion that finds the vault unreachable lowers the flag, and the accounts after it
        // are kept without another job: of three accounts with a failure on the second, the last
        // two are left.
        if (!m_vaultAvailable || co_await deleteEntry(entryKey(server, user)) == Outcome::Unreachable)
            left.append({server, user});
    }
    // Entries that could not be deleted stay recorded for the next clearAll.
    if (!left.isEmpty())
        setRecordedAccounts(left);
}

QList<QPair<QString, QString>> CredentialStore::recordedAccounts() const {
    QList<QPair<QString, QString>> accounts;
    // A missing or unparsable record gives an empty array, hence no accounts; malformed pairs are
    // passed over.
    const auto doc =
        QJsonDocument::fromJson(m_registry.value(QString::fromLatin1(accountsKey)).toString().toUtf8());
    for (const auto &value : doc.array()) {
        const QJsonArray pair = value.toArray();
        if (pair.size() == 2 && pair[0].isString() && pair[1].isString())
            accounts.append({pair[0].toString(), pair[1].toString()});
    }
    return accounts;
}

void CredentialStore::setRecordedAccounts(const QList<QPair<QString, QString>> &accounts) {
    const QString key = QString::fromLatin1(accountsKey);
    if (accounts.isEmpty()) {
        m_registry.remove(key);
    } else {
        QJsonArray array;
        for (const auto &[server, user] : accounts)
            array.append(QJsonArray{server, user});
        m_registry.setValue(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    }
    m_registry.sync();
}

void CredentialStore::recordAccount(const QString &server, const QString &user, bool stored) {
    auto accounts = recordedAccounts();
    const QPair<QString, QString> account{server, user};
    // The list already agrees when both sides are true (a repeated write) or both false (removing
    // an unlisted account). Returning here keeps accounts unique and saves a registry write.
    if (accounts.contains(account) == stored)
        return;
    if (stored)
        accounts.append(account);
    else
        accounts.removeAll(account);
    setRecordedAccounts(accounts);
}
