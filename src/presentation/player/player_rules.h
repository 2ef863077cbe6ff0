#pragma once

#include "player/media_player_engine.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// A row of the tracks panel: the engine's id and the label shown.
struct TrackRow {
    int trackId = 0;
    QString label;
    bool selected = false; // the one playing
    bool operator==(const TrackRow &) const = default;
};

// The player screen's rules that need no state: how times, speeds and tracks read, and which
// subtitle a remembered choice picks.
namespace PlayerRules {

// The speeds offered, slowest first.
const QList<double> &speeds();
QVariantList speedList();
// 65 s → "01:05"; 3725 s → "1:02:05".
QString fmt(double seconds);
// 0.5 → "0.5x", 1 → "1.0x", 1.25 → "1.25x".
QString speedLabel(double rate);
// The title; else the language; else "Audio " / "Sub " and the 1-based position in its list.
QString trackLabel(const MediaTrack &track, int index, bool subtitle);
// Subtitle rows start with "Off" (id 0), ticked when no track is shown.
QList<TrackRow> trackRows(const QList<MediaTrack> &tracks, bool subtitle);
// The subtitle track to show for a remembered choice ("off", a language code, "" for none):
// 0 for off, the first track in that language, or none to leave the media's own choice.
std::optional<int> preferredSubtitle(const QList<MediaTrack> &tracks, const QString &choice);

} // namespace PlayerRules
