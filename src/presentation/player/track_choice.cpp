/*
 * Keeps the rows of the tracks panel in step with the engine's lists and turns keys and clicks
 * into requests. Choosing a row only emits a request and closes the panel; the ticks move when
 * apply() brings lists with a new selection. newTitle() has to come before the next title's lists,
 * or apply() treats the remembered subtitle as already dealt with.
 */
#include "presentation/player/track_choice.h"

#include "data/local/app_settings.h"

#include <algorithm>

TrackChoice::TrackChoice(AppSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {}

QList<std::pair<QByteArray, RecordList<TrackRow>::Field>> TrackChoice::fields() {
    return {{"trackId", [](const TrackRow &row) { return QVariant(row.trackId); }},
            {"label", [](const TrackRow &row) { return QVariant(row.label); }},
            {"selected", [](const TrackRow &row) { return QVariant(row.selected); }}};
}

void TrackChoice::apply(const QList<MediaTrack> &audio, const QList<MediaTrack> &subtitles) {
    if (QList<TrackRow> rows = PlayerRules::trackRows(audio, false); rows != audioRows())
        m_audioRows.reset(std::move(rows));
    if (QList<TrackRow> rows = PlayerRules::trackRows(subtitles, true); rows != subtitleRows())
        m_subtitleRows.reset(std::move(rows));
    // The rows carry no language, so the tracks are kept for chooseSubtitle() to look it up.
    m_subtitleTracks = subtitles;
    // The engine keeps the last title's track number; the user's choice decides for each title.
    if (m_choiceApplied || subtitles.isEmpty() || !m_settings)
        return;
    // Set before the choice is worked out, so later lists for this title cannot override what the
    // user picks by hand. An empty list returned above without using up the turn, so subtitles
    // listed later still get the choice.
    m_choiceApplied = true;
    const std::optional<int> id = PlayerRules::preferredSubtitle(subtitles, m_settings->subtitleLanguage());
    if (!id)
        return;
    const auto shown =
        std::find_if(subtitles.begin(), subtitles.end(), [](const MediaTrack &t) { return t.selected; });
    // No selected track counts as id 0. With "off" remembered and nothing shown no request goes
    // out; with track 2 shown, 0 is requested.
    if ((shown == subtitles.end() ? 0 : shown->id) != *id)
        emit subtitleRequested(*id);
}

void TrackChoice::toggle() {
    m_open = !m_open;
    if (m_open)
        m_cursor = selectedRow();
    emit changed();
    emit touched();
}

void TrackChoice::chooseAudio(int id) {
    emit audioRequested(id);
    m_open = false;
    emit changed();
}

void TrackChoice::chooseSubtitle(int id) {
    emit subtitleRequested(id);
    if (m_settings) {
        const auto chosen = std::find_if(m_subtitleTracks.begin(), m_subtitleTracks.end(),
                                         [id](const MediaTrack &t) { return t.id == id; });
        // A track without a language leaves the remembered choice as it was, since nothing could
        // match it in the next title.
        if (id <= 0)
            m_settings->setSubtitleLanguage(QStringLiteral("off"));
        else if (chosen != m_subtitleTracks.end() && !chosen->language.isEmpty())
            m_settings->setSubtitleLanguage(chosen->language);
    }
    m_open = false;
    emit changed();
}

bool TrackChoice::key(int key) {
    const int rows = int(audioRows().size() + subtitleRows().size());
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The cursor runs through both lists as one: with 2 audio and 3 subtitle rows it goes from
        // 0 to 4 and stops at the ends. Without rows the upper bound would be -1, which std::clamp
        // does not allow.
        if (rows > 0)
            m_cursor = std::clamp(m_cursor + (key == Qt::Key_Down ? 1 : -1), 0, rows - 1);
        emit changed();
        emit touched();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const qsizetype audio = audioRows().size();
        // With 2 audio rows, cursor 3 is subtitle row 1. A cursor left beyond lists that have
        // shrunk chooses nothing, yet the key is still consumed.
        if (m_cursor < audio)
            chooseAudio(audioRows().at(m_cursor).trackId);
        else if (m_cursor < rows)
            chooseSubtitle(subtitleRows().at(m_cursor - audio).trackId);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

int TrackChoice::selectedRow() const {
    // "Off" is a subtitle row too: when it is ticked after 2 audio rows, the cursor starts at 2.
    // With nothing ticked it starts at 0.
    const auto selected = [](const TrackRow &row) { return row.selected; };
    const auto subtitle = std::find_if(subtitleRows().begin(), subtitleRows().end(), selected);
    if (subtitle != subtitleRows().end())
        return int(audioRows().size() + (subtitle - subtitleRows().begin()));
    const auto playing = std::find_if(audioRows().begin(), audioRows().end(), selected);
    return playing != audioRows().end() ? int(playing - audioRows().begin()) : 0;
}
