#pragma once

#include "player/media_player_engine.h"
#include "presentation/player/player_rules.h"
#include "presentation/shared/record_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The player's tracks panel: the audio and subtitle rows as the engine lists them, the keyboard's
// place among them, the choice asked of the engine, and the subtitle language remembered for the
// next title (and applied once to each title that opens).
class TrackChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen's controller")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    // The keyboard's place: the audio rows, then the subtitle rows.
    Q_PROPERTY(int cursor READ cursor NOTIFY changed)
    Q_PROPERTY(RecordListModel *audio READ audioModel CONSTANT)
    Q_PROPERTY(RecordListModel *subtitles READ subtitleModel CONSTANT)

public:
    // Without settings no subtitle choice is remembered.
    explicit TrackChoice(AppSettings *settings, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    int cursor() const { return m_cursor; }
    RecordListModel *audioModel() { return &m_audioRows; }
    RecordListModel *subtitleModel() { return &m_subtitleRows; }
    const QList<TrackRow> &audioRows() const { return m_audioRows.records(); }
    const QList<TrackRow> &subtitleRows() const { return m_subtitleRows.records(); }

    // A new title opens: the remembered subtitle is applied to it once its tracks are known.
    void newTitle() { m_choiceApplied = false; }
    // The engine's lists; unchanged lists keep their rows, so an open panel is not rebuilt under
    // the pointer.
    void apply(const QList<MediaTrack> &audio, const QList<MediaTrack> &subtitles);

    // Opens on the subtitle shown (what a viewer comes for most), else the audio track playing.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void chooseAudio(int id);
    Q_INVOKABLE void chooseSubtitle(int id);
    // Up and Down move, Enter chooses, Left and Right are swallowed (no seeking behind the panel);
    // false for any other key.
    bool key(int key);

signals:
    void changed();
    // The user moved in the panel: the controls stay.
    void touched();
    void audioRequested(int id);
    void subtitleRequested(int id);

private:
    int selectedRow() const;
    static QList<std::pair<QByteArray, RecordList<TrackRow>::Field>> fields();

    AppSettings *m_settings;
    bool m_open = false;
    int m_cursor = 0;
    bool m_choiceApplied = false;
    QList<MediaTrack> m_subtitleTracks;
    RecordList<TrackRow> m_audioRows{fields()};
    RecordList<TrackRow> m_subtitleRows{fields()};
};
