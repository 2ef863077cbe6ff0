/*
 * Turns seconds, speeds and media tracks into the text and rows the player shows, and picks a
 * subtitle for a remembered choice. Nothing here keeps state, so a result depends only on the
 * arguments and the current translation. trackRows() and preferredSubtitle() both use id 0 for
 * subtitles off, which TrackChoice relies on when it compares and requests tracks.
 */
#include "presentation/player/player_rules.h"

#include "core/constants/app_strings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace PlayerRules {

const QList<double> &speeds() {
    static const QList<double> list = {0.5, 1.0, 1.25, 1.5, 2.0};
    return list;
}

QVariantList speedList() {
    QVariantList list;
    for (double s : speeds())
        list.append(s);
    return list;
}

QString fmt(double seconds) {
    // Zero, negative, infinite and NaN input all read as 0; the test comes before the cast because
    // converting an infinite or NaN double to an integer is undefined. Fractions are cut: 7325.9
    // becomes 7325, which gives 2 hours, 122 % 60 = 2 minutes and 5 seconds, "2:02:05".
    const qint64 total = seconds > 0 && std::isfinite(seconds) ? qint64(seconds) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 secs = total % 60;
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
               twoDigits(secs);
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

QString speedLabel(double rate) {
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 2.0 is "2", so a whole number gets its ".0" back here.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

QString trackLabel(const MediaTrack &track, int index, bool subtitle) {
    if (!track.title.isEmpty())
        return track.title;
    if (!track.language.isEmpty()) {
        // "eng" or "en" reads as "English"; a code no one knows stays as it came.
        const QLocale::Language language = QLocale::codeToLanguage(track.language, QLocale::AnyLanguageCode);
        return language == QLocale::AnyLanguage ? track.language : QLocale::languageToString(language);
    }
    // The number goes in after translation, so one translated text serves every position.
    return AppStrings::translate(subtitle ? QStringLiteral("Sub %1") : QStringLiteral("Audio %1"))
        .arg(index + 1);
}

QList<TrackRow> trackRows(const QList<MediaTrack> &tracks, bool subtitle) {
    QList<TrackRow> rows;
    // A title without subtitles gets no rows at all rather than a lone "Off".
    if (subtitle && !tracks.isEmpty()) {
        const bool none =
            std::none_of(tracks.begin(), tracks.end(), [](const MediaTrack &t) { return t.selected; });
        rows.append(TrackRow{0, AppStrings::translate(QStringLiteral("Off")), none});
    }
    for (int i = 0; i < tracks.size(); ++i)
        rows.append(TrackRow{tracks[i].id, trackLabel(tracks[i], i, subtitle), tracks[i].selected});
    return rows;
}

std::optional<int> preferredSubtitle(const QList<MediaTrack> &tracks, const QString &choice) {
    // No value means leave the selection alone, whereas 0 asks for subtitles to be turned off.
    if (choice.isEmpty())
        return std::nullopt;
    if (choice == u"off")
        return 0;
    // "en" and "eng" name one language; a code no one knows must match as written.
    const QLocale::Language wanted = QLocale::codeToLanguage(choice, QLocale::AnyLanguageCode);
    // The first match in list order wins, so of two English tracks the upper one is taken.
    for (const MediaTrack &track : tracks) {
        const bool same = wanted != QLocale::AnyLanguage
                              ? QLocale::codeToLanguage(track.language, QLocale::AnyLanguageCode) == wanted
                              : track.language == choice;
        if (same)
            return track.id;
    }
    return 0; // none in that language: off, rather than another language
}

} // namespace PlayerRules
