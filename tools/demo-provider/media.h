// The media the provider serves, made once with ffmpeg and reused: a movie and an episode clip
// (each as MP4 and MKV, two audio tracks and one subtitle track), and a live loop as one MPEG-TS
// file and as HLS segments.
#pragma once

#include <QList>
#include <QString>

class Media {
public:
    // Makes the media under dir when they are missing; false (with a reason) on failure.
    bool prepare(const QString &dir, QString *error);

    QString movieFile(const QString &extension) const; // "mp4" or "mkv"
    QString episodeFile(const QString &extension) const;
    QString liveFile() const;                              // the whole loop, MPEG-TS
    double liveDuration() const { return m_liveDuration; } // seconds
    int segmentCount() const { return int(m_segments.size()); }
    QString segmentFile(int index) const;
    double segmentDuration(int index) const { return m_segments.value(index).duration; }
    double targetDuration() const;

    static int clipSeconds(); // the movie and episode clips' length

    static QString defaultDir();

private:
    struct Segment {
        QString file;
        double duration = 0;
    };
    bool load(const QString &dir);
    bool make(const QString &dir, QString *error);

    QString m_dir;
    QList<Segment> m_segments;
    double m_liveDuration = 0;
};
