/*
 * Keeps the preferences in an INI file through one QSettings object, whose changes stay in memory
 * until a sync writes them.
 */
#include "data/local/preferences_file.h"

#include "core/errors/errors.h"

PreferencesFile::PreferencesFile(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_settings(path, QSettings::IniFormat) {}

QString PreferencesFile::stringValue(const QString &key) const {
    const QVariant value = m_settings.value(key);
    // A hand-edited INI value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void PreferencesFile::persist() {
    // The status is read after sync(), since that is where a failed write shows.
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The preferences store refused a write: ") + m_path);
}
