/*
 * Keeps the language code, the Arabic translator and the attached QML engines in one state shared
 * by the static methods. A language change stores the code, swaps the translator, retranslates the
 * engines and then emits languageChanged, so listeners already find the new texts.
 */
#include "core/constants/app_strings.h"

#include "core/utils/log_categories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QTranslator>

namespace {
struct State {
    QString language = QStringLiteral("en");
    QTranslator *arabic = nullptr; // installed exactly while language is "ar"
    QList<QPointer<QQmlEngine>> engines;
};

State &state() {
    static State s;
    return s;
}

QTranslator *arabicTranslator() {
    State &s = state();
    if (!s.arabic) {
        // The application becomes the parent, so it must exist before Arabic is first used. The
        // pointer is kept even when loading fails, so the warning is logged once.
        s.arabic = new QTranslator(QCoreApplication::instance());
        if (!s.arabic->load(QStringLiteral(":/i18n/velomar_ar.qm")))
            qCWarning(lcSettings) << "AppStrings: the Arabic table is missing from the resources";
    }
    return s.arabic;
}
} // namespace

QString AppStrings::translate(const QString &text) {
    if (state().language != QLatin1String("ar"))
        return text;
    return QCoreApplication::translate(kContext, text.toUtf8().constData());
}

QString AppStrings::currentLanguage() {
    return state().language;
}

void AppStrings::useLanguage(const QString &language) {
    State &s = state();
    const QString next = language == QLatin1String("ar") ? QStringLiteral("ar") : language;
    if (next == s.language)
        return;
    const bool wasArabic = s.language == QLatin1String("ar");
    const bool isArabic = next == QLatin1String("ar");
    s.language = next;
    if (isArabic && !wasArabic)
        QCoreApplication::installTranslator(arabicTranslator());
    else if (wasArabic && !isArabic)
        QCoreApplication::removeTranslator(arabicTranslator());
    // Other codes share the untranslated texts: going from "en" to "fr" redraws nothing and just
    // emits the signal.
    if (isArabic != wasArabic) {
        // An engine destroyed since it was attached has left a null QPointer, which must go before
        // the loop dereferences the entries.
        s.engines.removeAll(nullptr);
        for (const auto &engine : std::as_const(s.engines))
            engine->retranslate();
    }
    emit instance()->languageChanged();
}

void AppStrings::attachEngine(QQmlEngine *engine) {
    State &s = state();
    if (engine && !s.engines.contains(engine))
        s.engines.append(engine);
}

AppStrings *AppStrings::instance() {
    static AppStrings *strings = new AppStrings;
    return strings;
}

AppStrings *AppStrings::create(QQmlEngine *engine, QJSEngine *) {
    attachEngine(engine);
    AppStrings *strings = instance();
    // The one instance serves every engine, so no engine may take ownership and delete it.
    QJSEngine::setObjectOwnership(strings, QJSEngine::CppOwnership);
    return strings;
}
