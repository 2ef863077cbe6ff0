#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class QTranslator;

// The interface texts. English is the key; the Arabic table is the compiled "AppStrings" context
// (translations/velomar_ar.ts). QML writes qsTranslate("AppStrings", text), also for texts known
// only at run time; C++ calls translate(). Both answer from the one installed translator, so they
// always agree. UI thread only.
class AppStrings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
public:
    static constexpr const char *kContext = "AppStrings";

    // The text to show for the current language: the Arabic row when the language is "ar" and the
    // table has the key (compared exactly), otherwise the text unchanged.
    static QString translate(const QString &text);

    // Installs the Arabic table for "ar" and removes it for any other code, then redraws every
    // attached engine's bindings at once. Does nothing when the language is already in use.
    static void useLanguage(const QString &language);
    static QString currentLanguage();

    // Engines whose translated bindings follow useLanguage().
    static void attachEngine(QQmlEngine *engine);

    QString language() const { return currentLanguage(); }
    // For QML code that is not a binding (handlers, functions); bindings use qsTranslate so they
    // redraw on a language change.
    Q_INVOKABLE QString tr(const QString &text) const { return translate(text); }

    static AppStrings *instance();
    static AppStrings *create(QQmlEngine *engine, QJSEngine *);

signals:
    void languageChanged();

private:
    AppStrings() = default;
};
