#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

struct mpv_handle;
struct mpv_event;
struct mpv_node;

// One audio or subtitle track of the loaded media. An empty title or language means "none given".
class MediaTrack {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString language MEMBER language)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    int id = 0;
    QString title;
    QString language;
    bool selected = false; // the track being played or shown

    bool operator==(const MediaTrack &other) const = default;
};

// The media player engine: one libmpv core per instance. Lives on the UI thread; every call to the
// core from here is asynchronous, because a synchronous one can deadlock against the render thread
// that draws the picture. Events are drained on the UI thread and re-sent as typed signals, each
// only when its value changes.
//
// Without `headless` the picture goes to a VideoItem: loads wait (`ready` false) until the item has
// attached its render context to this core. A headless engine decodes without drawing and is ready
// at once.
class MediaPlayerEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(FitMode fitMode READ fitMode WRITE setFitMode NOTIFY fitModeChanged)

public:
    enum class FitMode { Contain, Fill, Cover, None };
    Q_ENUM(FitMode)

    struct Options {
        QString title;         // empty: the core's own default title
        bool headless = false; // decode without a picture or sound (tests, measurements)
    };

    explicit MediaPlayerEngine(QObject *parent = nullptr);
    explicit MediaPlayerEngine(const Options &options, QObject *parent = nullptr);
    ~MediaPlayerEngine() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isReady() const { return m_ready; }
    bool isPlaying() const { return m_playing; }
    bool isBuffering() const { return m_buffering; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    int volume() const { return m_volume; }
    QList<MediaTrack> audioTracks() const { return m_audioTracks; }
    QList<MediaTrack> subtitleTracks() const { return m_subtitleTracks; }
    FitMode fitMode() const { return m_fitMode; }
    void setFitMode(FitMode mode);
    bool isDisposed() const { return !m_core; }

    // Replaces the media and starts playing; a failure arrives later as one errorOccurred.
    Q_INVOKABLE void open(const QString &url);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void setRate(double rate);  // clamped to 0.5..2.0
    Q_INVOKABLE void setVolume(int volume); // clamped to 0..100
    Q_INVOKABLE void setAudioTrack(int id);
    Q_INVOKABLE void setSubtitleTrack(int id); // 0 or less: no subtitles
    // Percent of the picture's height from its top where subtitles sit (100: at the bottom).
    Q_INVOKABLE void setSubtitlePosition(int percent);
    // Releases the media without an error event; the engine can open again afterwards.
    Q_INVOKABLE void stop();
    // The last call: the core shuts down as soon as no video item renders from it any more.
    Q_INVOKABLE void dispose();

    // For the video item only. The core is shared so that the render context, which must be freed
    // on the render thread, can outlive this object.
    std::shared_ptr<mpv_handle> core() const { return m_core; }
    // Called (queued) once a render context is attached to, or detached from, this core.
    Q_INVOKABLE void setRenderContextAttached(bool attached);

Q_SIGNALS:
    void titleChanged();
    void readyChanged(bool ready);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void volumeChanged(int volume);
    void tracksChanged(const QList<MediaTrack> &audio, const QList<MediaTrack> &subtitles);
    // networkFailure: the provider could not be reached (refused, timed out, no route), as
    // opposed to an address it refused or media it could not read.
    void errorOccurred(const QString &message, bool networkFailure);
    // The media played to its end; it is released, so playing again means opening it again.
    void ended();
    void fitModeChanged();
    // The core is released; a video item frees its render context on its next frame.
    void disposed();

private:
    void createCore(const Options &options);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(uint64_t id, const void *data, int format);
    void applyTracks(const mpv_node *list);
    void loadNow(QString url); // by value: it may be the pending address, which it clears
    void command(const QList<QByteArray> &args, uint64_t tag = 0);
    void setFlag(const char *name, bool value);
    void setDouble(const char *name, double value);
    void setString(const char *name, const QByteArray &value);
    void setPlaying(bool playing);
    void setBuffering(bool buffering);
    void setPosition(double seconds);
    void setDuration(double seconds);
    void updateLoadState();
    static bool isNetworkFailure(const QString &logText);
    // Tells the failure of the current address, finding out first, when the log did not say,
    // whether its server can be reached at all.
    void reportFailure(const QString &message, bool networkFailure);
    static constexpr int kProbeTimeoutMs = 3000;

    std::shared_ptr<mpv_handle> m_core;
    std::atomic_bool m_drainPosted{false};
    bool m_headless = false;
    QString m_title;
    bool m_ready = false;
    QString m_pendingUrl;
    bool m_hasPendingUrl = false;

    // Error accounting: only the entry started after the latest open's command reply can report
    // an error, so a replaced or stopped address never produces one.
    uint64_t m_requestTag = 0; // of the latest open or stop; other commands carry 0
    bool m_awaitingReply = false;
    bool m_awaitingStart = false;
    int64_t m_currentEntry = -1;

    bool m_paused = false;
    bool m_fileLoaded = false;
    bool m_loading = false;
    QString m_currentUrl;
    bool m_networkFailure = false;                            // for the address being played
    std::optional<std::pair<QString, bool>> m_pendingFailure; // told once the events are drained
    bool m_pausedForCache = false;
    bool m_playing = false;
    bool m_buffering = false;
    double m_position = 0;
    double m_duration = 0;
    int m_volume = 100;
    QList<MediaTrack> m_audioTracks;
    QList<MediaTrack> m_subtitleTracks;
    FitMode m_fitMode = FitMode::Contain;
};

Q_DECLARE_METATYPE(MediaTrack)
