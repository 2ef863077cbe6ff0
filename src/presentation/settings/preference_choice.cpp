/*
 * Serves five settings with one class: m_setting picks a static table of texts and options as well
 * as the SettingsProvider getter and setter. open() loads the stored value into m_selected,
 * select() and step() change only that pick, and confirm() writes it. A further setting has to be
 * added to table(), stored() and confirm() alike.
 */
#include "presentation/settings/preference_choice.h"

#include "core/constants/app_strings.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/controller_services.h"

#include <algorithm>

namespace {

// The text is looked up at the time of the call, so a label read again after a language change
// comes out in the new language.
QString maybeTranslated(const char *text, bool translated) {
    const QString plain = QString::fromLatin1(text);
    return translated ? AppStrings::translate(plain) : plain;
}

} // namespace

PreferenceChoice::PreferenceChoice(QObject *parent)
    : PreferenceChoice(ControllerServices<PreferenceChoice>::get(), parent) {}

PreferenceChoice::PreferenceChoice(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

// Returns null for an empty or unknown setting; callers answer that with empty texts, index -1 or
// no action. The tables are function statics, so the pointer stays valid between calls.
const PreferenceChoice::Table *PreferenceChoice::table() const {
    // The fields are the title, whether it is translated, the confirm label, whether both buttons
    // are translated, and the options as pairs of label and stored value.
    static const Table language{"Change Language", true, "Save", true, {{"English", "en"}, {"Arabic", "ar"}}};
    static const Table timeFormat{
        "Time Format", false, "OK", false, {{"12-hour", "12h"}, {"24-hour", "24h"}}};
    static const Table deviceType{
        "Select Device Type", false, "OK", false, {{"Desktop", "desktop"}, {"TV", "tv"}}};
    static const Table externalPlayer{
        "External players", true, "Save", true, {{"Default", "default"}, {"VLC Player", "vlc"}}};
    static const Table nextEpisode{
        "Next Episode", true, "Save", true, {{"Play the next episode automatically", "on"}, {"Off", "off"}}};
    if (m_setting == u"nextEpisode")
        return &nextEpisode;
    if (m_setting == u"language")
        return &language;
    if (m_setting == u"timeFormat")
        return &timeFormat;
    if (m_setting == u"deviceType")
        return &deviceType;
    if (m_setting == u"externalPlayer")
        return &externalPlayer;
    return nullptr;
}

void PreferenceChoice::setSetting(const QString &setting) {
    if (setting == m_setting)
        return;
    // Has to be set before open(), because stored() chooses the getter by it.
    m_setting = setting;
    emit settingChanged();
    open();
}

QString PreferenceChoice::title() const {
    const Table *t = table();
    return t ? maybeTranslated(t->title, t->titleTranslated) : QString();
}

QString PreferenceChoice::confirmLabel() const {
    const Table *t = table();
    return t ? maybeTranslated(t->confirm, t->buttonsTranslated) : QString();
}

QString PreferenceChoice::cancelLabel() const {
    const Table *t = table();
    return t ? maybeTranslated("CANCEL", t->buttonsTranslated) : QString();
}

QStringList PreferenceChoice::labels() const {
    QStringList labels;
    if (const Table *t = table()) {
        // The language names stay as they are; the next episode's choices are sentences.
        const bool translated = m_setting == u"nextEpisode";
        for (const Option &option : t->options)
            labels << (translated ? AppStrings::translate(QString::fromLatin1(option.label))
                                  : QString::fromLatin1(option.label));
    }
    return labels;
}

// Matches the pick against the stored values, not the labels: with "language", "ar" gives 1 and
// "Arabic" would give -1.
int PreferenceChoice::selectedIndex() const {
    const Table *t = table();
    if (!t)
        return -1;
    int index = 0;
    for (const Option &option : t->options) {
        if (m_selected == QLatin1String(option.value))
            return index;
        ++index;
    }
    return -1;
}

// Empty without a provider or for an unknown setting. Empty text equals no option's value, so
// nothing is marked then.
QString PreferenceChoice::stored() const {
    SettingsProvider *settings = m_services.settings;
    if (!settings)
        return {};
    if (m_setting == u"language")
        return settings->language();
    if (m_setting == u"timeFormat")
        return settings->timeFormat();
    if (m_setting == u"deviceType")
        return settings->deviceType();
    if (m_setting == u"externalPlayer")
        return settings->externalPlayer();
    if (m_setting == u"nextEpisode")
        return settings->nextEpisode();
    return {};
}

void PreferenceChoice::open() {
    // Replaces a pick that was never confirmed, so each opening starts from the stored value.
    m_selected = stored();
    emit settingChanged(); // the titles follow the language chosen since
    emit selectedChanged();
}

void PreferenceChoice::select(int index) {
    const Table *t = table();
    // An index outside the options leaves the current pick as it is.
    if (!t || index < 0 || index >= int(t->options.size()))
        return;
    m_selected = QLatin1String(t->options.at(index).value);
    emit selectedChanged();
}

void PreferenceChoice::step(int delta) {
    const Table *t = table();
    if (!t)
        return;
    const int current = selectedIndex();
    // Stops at the ends instead of wrapping: with two options, +1 from index 1 gives 2, which is
    // clamped back to 1. With nothing marked, either direction goes to index 0.
    select(current < 0 ? 0 : std::clamp(current + delta, 0, int(t->options.size()) - 1));
}

void PreferenceChoice::confirm() {
    SettingsProvider *settings = m_services.settings;
    // The table() test also guards the last branch below: unknown settings leave here, so
    // "externalPlayer" is the one setting that reaches the final else.
    if (!settings || !table())
        return;
    if (m_setting == u"language")
        settings->setLanguage(m_selected);
    else if (m_setting == u"timeFormat")
        settings->setTimeFormat(m_selected);
    else if (m_setting == u"deviceType")
        settings->setDeviceType(m_selected);
    else if (m_setting == u"nextEpisode")
        settings->setNextEpisode(m_selected);
    else
        settings->setExternalPlayer(m_selected);
}
