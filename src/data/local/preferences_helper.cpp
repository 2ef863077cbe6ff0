#include "data/local/preferences_helper.h"

#include "core/errors/errors.h"

#include <QDir>
#include <QFileInfo>

PreferencesHelper::PreferencesHelper(const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_file(settingsFile)
    , m_settings(settingsFile, QSettings::IniFormat)
    , m_accounts(*this)
    , m_appSettings(*this) {}

PreferencesHelper::~PreferencesHelper() = default;

QCoro::Task<> PreferencesHelper::init() {
    const QFileInfo file(m_file);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("The preferences folder cannot be created: ") + folder);
    const bool writable = file.exists() ? file.isWritable() : QFileInfo(folder).isWritable();
    if (!writable || file.isDir())
        throw AppError(QStringLiteral("The preferences store cannot be written: ") + m_file);
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The preferences store cannot be opened: ") + m_file);

    co_await m_accounts.load();
    emit changed();
}

void PreferencesHelper::persist() {
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The preferences store refused a write: ") + m_file);
}

QString PreferencesHelper::stringValue(const QString &key) const {
    const QVariant value = m_settings.value(key);
    // A hand-edited INI value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QCoro::Task<> PreferencesHelper::clearAll() {
    auto deleting = m_accounts.forgetAll();
    m_settings.clear();
    m_settings.sync();
    emit changed();
    co_await deleting;
    persist();
}
