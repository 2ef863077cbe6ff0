#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

// The preferences store's file (INI), shared by the parts that keep their keys in it: they read
// and write through settings(), then announce() and persist(). UI thread only.
class PreferencesFile : public QObject {
    Q_OBJECT
public:
    explicit PreferencesFile(const QString &path, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    QSettings &settings() { return m_settings; }
    const QSettings &settings() const { return m_settings; }
    // The stored text of a key; a hand-edited value with unquoted commas reads as one text.
    QString stringValue(const QString &key) const;
    // Tells the listeners of every part that values changed.
    void announce() { emit changed(); }
    // Writes pending changes; throws AppError when the file refuses them.
    void persist();

signals:
    void changed();

private:
    QString m_path;
    QSettings m_settings;
};
