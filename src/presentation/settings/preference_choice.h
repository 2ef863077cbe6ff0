#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class SettingsProvider;

// One of the preference dialogs (language, time format, device type, external player): its title,
// button labels and options, the value the user has picked so far, and storing it on confirm.
// `setting` is "language", "timeFormat", "deviceType", "externalPlayer" or "nextEpisode"; set it
// once.
class PreferenceChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString setting READ setting WRITE setSetting NOTIFY settingChanged)
    Q_PROPERTY(QString title READ title NOTIFY settingChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY settingChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY settingChanged)
    Q_PROPERTY(QStringList labels READ labels NOTIFY settingChanged)
    // The time format marks its options with rings, the others with squares.
    Q_PROPERTY(bool rings READ rings NOTIFY settingChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY selectedChanged)
    // The option of `selected`, or -1 when it is none of them (a value an older version stored).
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedChanged)

public:
    struct Services {
        SettingsProvider *settings = nullptr;
    };
    struct Option {
        const char *label; // never translated
        const char *value;
    };

    explicit PreferenceChoice(QObject *parent = nullptr);
    PreferenceChoice(Services services, QObject *parent = nullptr);

    QString setting() const { return m_setting; }
    void setSetting(const QString &setting);
    QString title() const;
    QString confirmLabel() const;
    QString cancelLabel() const;
    QStringList labels() const;
    bool rings() const { return m_setting == u"timeFormat"; }
    QString selected() const { return m_selected; }
    int selectedIndex() const;

    // When the dialog opens: the stored value (or the setting's default) is the one marked.
    Q_INVOKABLE void open();
    // A tap on an option: marked, nothing stored yet.
    Q_INVOKABLE void select(int index);
    // Up and Down: the option above or below the marked one (the first when none is marked).
    Q_INVOKABLE void step(int delta);
    // Stores the marked value, unchanged when it is none of the options.
    Q_INVOKABLE void confirm();

signals:
    void settingChanged();
    void selectedChanged();

private:
    struct Table {
        const char *title;
        bool titleTranslated;
        const char *confirm;
        bool buttonsTranslated;
        QList<Option> options;
    };
    const Table *table() const;
    QString stored() const;

    Services m_services;
    QString m_setting;
    QString m_selected;
};
