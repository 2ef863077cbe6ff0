#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

class QProcess;

// Finds a playable stream for a video of the video site by running the `yt-dlp` program (never a
// shell) on the video's watch page, and picks the combined audio-and-video stream of the highest
// bitrate. One resolve at a time; close() ends a run in progress, and a run is ended after
// `timeoutMs` in any case. Failures throw AppError with a message fit for the user.
class YoutubeResolver : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString program = QStringLiteral("yt-dlp");
        QString watchUrl; // the watch page; the video id is appended
        int timeoutMs = 30'000;
    };
    static Settings defaultSettings(); // the watch page from the build settings

    explicit YoutubeResolver(Settings settings, QObject *parent = nullptr);
    ~YoutubeResolver() override;

    QCoro::Task<QUrl> resolve(QString videoId);
    void close(); // kills a run in progress; its resolve() throws
    bool isRunning() const;

    // Ids are handed to the watch page only when made of letters, digits, "_" and "-".
    static bool isValidVideoId(const QString &videoId);
    // From the program's JSON: the combined stream of the highest bitrate (an unknown codec counts
    // as present), else the top-level address; only http(s). Throws AppError when there is none.
    static QUrl chooseStream(const QJsonObject &info);

private:
    Settings m_settings;
    QPointer<QProcess> m_process;
    bool m_closed = false;
};
