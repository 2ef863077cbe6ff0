/*
 * Opens the preferences store, loads the saved passwords in the background and clears the store on
 * request. open() checks the file and starts loadPasswords(), which signals its end whether or not
 * the vault answered well; init() and whenPasswordsLoaded() wait for that signal. Both clearing
 * methods call forgetAll(), empty the file, tell the listeners and only then wait for the vault.
 */
#include "data/local/preferences_helper.h"

#include "core/errors/errors.h"
#include "core/utils/log_categories.h"
#include "core/utils/task_wait.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>

PreferencesHelper::PreferencesHelper(const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_file(settingsFile)
    , m_accounts(m_file)
    , m_appSettings(m_file) {
    connect(&m_file, &PreferencesFile::changed, this, &PreferencesHelper::changed);
}

PreferencesHelper::~PreferencesHelper() {
    // The load resumes on the vault's answer and uses the accounts: it may not outlive them.
    if (m_loading && !m_passwordsLoaded)
        TaskWait::waitFor(std::move(*m_loading));
}

void PreferencesHelper::open() {
    const QFileInfo file(m_file.path());
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("The preferences folder cannot be created: ") + folder);
    // A file that does not exist yet has to be created, so the folder's permission decides.
    const bool writable = file.exists() ? file.isWritable() : QFileInfo(folder).isWritable();
    if (!writable || file.isDir())
        throw AppError(QStringLiteral("The preferences store cannot be written: ") + m_file.path());
    m_file.settings().sync();
    if (m_file.settings().status() != QSettings::NoError)
        throw AppError(QStringLiteral("The preferences store cannot be opened: ") + m_file.path());
    // QCoro tasks start at once, so the load may already have ended when open() returns. The task
    // is kept for the destructor to wait on.
    m_loading.emplace(loadPasswords());
}

QCoro::Task<> PreferencesHelper::init() {
    open();
    co_await whenPasswordsLoaded();
}

QCoro::Task<> PreferencesHelper::whenPasswordsLoaded() {
    // The flag is tested first: the signal comes once, and waiting for it afterwards would never
    // end.
    if (!m_passwordsLoaded)
        co_await qCoro(this, &PreferencesHelper::passwordsLoadedChanged);
}

QCoro::Task<> PreferencesHelper::loadPasswords() {
    try {
        co_await m_accounts.load();
    } catch (const std::exception &error) {
        // The accounts without a password then ask for one at sign-in; nothing stored is lost.
        qCWarning(lcStore).noquote() << "Loading the saved passwords failed:"
                                     << QString::fromUtf8(error.what());
    }
    // Set before the signals, so that whoever they wake already sees the passwords as loaded.
    m_passwordsLoaded = true;
    m_file.announce();
    emit passwordsLoadedChanged();
}

QCoro::Task<> PreferencesHelper::clearAccountData() {
    QHash<QString, QVariant> kept;
    // Copied before the file is cleared. A key that is absent stays absent instead of coming back
    // with an empty value.
    for (const QString &key : AppSettings::deviceKeys()) {
        if (m_file.settings().contains(key))
            kept.insert(key, m_file.settings().value(key));
    }
    auto deleting = m_accounts.forgetAll();
    QSettings &settings = m_file.settings();
    settings.clear();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    m_file.announce();
    co_await deleting;
    // Checked last, so a file that refuses the write does not keep the vault from being emptied.
    persist();
}

QCoro::Task<> PreferencesHelper::clearAll() {
    auto deleting = m_accounts.forgetAll();
    m_file.settings().clear();
    m_file.settings().sync();
    m_file.announce();
    co_await deleting;
    persist();
}
