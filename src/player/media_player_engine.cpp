#include "player/media_player_engine.h"

#include "core/utils/log_categories.h"

#include "core/constants/app_paths.h"
#include "core/utils/redaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <mpv/client.h>

namespace {

const char kProtocolWhitelist[] = "udp,rtp,tcp,tls,data,file,http,https,crypto";
constexpr qint64 kDemuxerMaxBytes = 33554432; // 32 MiB

enum Observed : uint64_t {
    ObservePause = 1,
    ObserveTimePos,
    ObserveDuration,
    ObservePausedForCache,
    ObserveVolume,
    ObserveTrackList,
};

const mpv_node *mapValue(const mpv_node *map, const char *key) {
    if (map->format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    const mpv_node_list *list = map->u.list;
    for (int i = 0; i < list->num; ++i) {
        if (qstrcmp(list->keys[i], key) == 0)
            return &list->values[i];
    }
    return nullptr;
}

QString mapString(const mpv_node *map, const char *key) {
    const mpv_node *v = mapValue(map, key);
    return v && v->format == MPV_FORMAT_STRING ? QString::fromUtf8(v->u.string) : QString();
}

// Sets a key/value-list option from a map node, so values with commas need no quoting.
void setKeyValueOption(mpv_handle *h, const char *name, const char *key, const char *value) {
    char *keys[] = {const_cast<char *>(key)};
    mpv_node values[1];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char *>(value);
    mpv_node_list list{1, values, keys};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    if (const int rc = mpv_set_option(h, name, MPV_FORMAT_NODE, &node); rc < 0)
        qCWarning(lcPlayer) << "cannot set" << name << mpv_error_string(rc);
}

// The certificates Qt trusts, written once as one PEM file; empty when there are none.
QString writeQtCaBundle() {
    const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    if (certificates.isEmpty())
        return {};
    const QString path = AppPaths::caBundleFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const QSslCertificate &certificate : certificates)
        file.write(certificate.toPem());
    return file.commit() ? path : QString();
}

// The system's trusted certificates as one PEM file, for the core's TLS: the file OpenSSL's
// programs are pointed at (SSL_CERT_FILE), else the bundle where the distributions keep it, else
// what Qt trusts. Empty when there is none: https addresses then fail rather than go unchecked.
QString systemCaBundle() {
    QStringList candidates;
    if (const QString named = qEnvironmentVariable("SSL_CERT_FILE"); !named.isEmpty())
        candidates.append(named);
    candidates << QStringLiteral("/etc/ssl/certs/ca-certificates.crt")                // Debian, Ubuntu, Arch
               << QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt")                  // Fedora, RHEL
               << QStringLiteral("/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem") // RHEL 7 and later
               << QStringLiteral("/etc/ssl/ca-bundle.pem")                            // openSUSE
               << QStringLiteral("/etc/ssl/cert.pem");                                // Alpine, the BSDs
    for (const QString &path : std::as_const(candidates)) {
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
    }
    static const QString written = writeQtCaBundle();
    return written;
}

} // namespace

MediaPlayerEngine::MediaPlayerEngine(QObject *parent)
    : MediaPlayerEngine(Options{}, parent) {}

MediaPlayerEngine::MediaPlayerEngine(const Options &options, QObject *parent)
    : QObject(parent) {
    qRegisterMetaType<MediaTrack>();
    qRegisterMetaType<QList<MediaTrack>>();
    createCore(options);
}

MediaPlayerEngine::~MediaPlayerEngine() {
    dispose();
}

void MediaPlayerEngine::createCore(const Options &options) {
    // libmpv refuses to create a core unless numbers are formatted the C way, and the application
    // object resets the locale from the environment when it starts.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *h = mpv_create();
    if (!h) {
        qCWarning(lcPlayer) << "libmpv could not create a player core";
        return;
    }
    m_headless = options.headless;
    m_title = options.title;

    const auto opt = [h](const char *name, const char *value) {
        if (const int rc = mpv_set_option_string(h, name, value); rc < 0)
            qCWarning(lcPlayer) << "cannot set" << name << mpv_error_string(rc);
    };
    opt("vo", m_headless ? "null" : "libmpv");
    if (m_headless)
        opt("ao", "null");
    else
        // Without a sound device the core would drop the audio track, and with it the user's
        // choice of track; playing on without sound keeps both.
        opt("audio-fallback-to-null", "yes");
    if (!m_title.isEmpty())
        opt("title", m_title.toUtf8().constData());
    opt("msg-level", "all=error");
    opt("terminal", "no");
    opt("idle", "yes");
    opt("keep-open", "no");
    // Scripts such as the ytdl hook would start helper programs for every network address.
    opt("load-scripts", "no");
    opt("ytdl", "no");
    // Stream addresses carry the account's password: it goes only to a server that proves who it
    // is. libmpv 0.35 does not check certificates unless told to.
    opt("tls-verify", "yes");
    if (const QString bundle = systemCaBundle(); !bundle.isEmpty())
        opt("tls-ca-file", QFile::encodeName(bundle).constData());
    opt("input-default-bindings", "no");
    opt("osc", "no");
    // Decoding is in software; probing the hardware interops only costs time at the first frame.
    opt("gpu-hwdec-interop", "no");
    opt("demuxer-max-bytes", QByteArray::number(kDemuxerMaxBytes).constData());
    setKeyValueOption(h, "stream-lavf-o", "protocol_whitelist", kProtocolWhitelist);
    setKeyValueOption(h, "demuxer-lavf-o", "protocol_whitelist", kProtocolWhitelist);
    // The picture: black fill, centred; subtitles white 32 on a translucent black box.
    opt("background", "#FF000000");
    opt("sub-font-size", "32");
    opt("sub-color", "#FFFFFFFF");
    opt("sub-back-color", "#AA000000");
    opt("sub-border-size", "0");
    opt("sub-shadow-offset", "0");
    opt("sub-align-x", "center");
    opt("sub-align-y", "bottom");
    opt("sub-margin-x", "16");
    opt("sub-margin-y", "24");

    if (const int rc = mpv_initialize(h); rc < 0) {
        qCWarning(lcPlayer) << "libmpv could not initialise:" << mpv_error_string(rc);
        mpv_terminate_destroy(h);
        return;
    }
    mpv_request_log_messages(h, "error");
    mpv_observe_property(h, ObservePause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, ObserveTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, ObserveDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, ObservePausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(h, ObserveVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, ObserveTrackList, "track-list", MPV_FORMAT_NODE);

    // The whole core goes with the last owner: this engine or a video item's render context.
    m_core = std::shared_ptr<mpv_handle>(h, [](mpv_handle *core) { mpv_terminate_destroy(core); });

    // Runs on a libmpv thread: only schedule a drain on this object's thread.
    mpv_set_wakeup_callback(
        h,
        [](void *ctx) {
            auto *self = static_cast<MediaPlayerEngine *>(ctx);
            if (!self->m_drainPosted.exchange(true))
                QMetaObject::invokeMethod(self, &MediaPlayerEngine::drainEvents, Qt::QueuedConnection);
        },
        this);

    if (m_headless) {
        m_ready = true;
    }
}

void MediaPlayerEngine::setTitle(const QString &title) {
    if (title == m_title)
        return;
    m_title = title;
    setString("title", title.toUtf8());
    Q_EMIT titleChanged();
}

void MediaPlayerEngine::setFitMode(FitMode mode) {
    if (mode == m_fitMode)
        return;
    m_fitMode = mode;
    // contain: whole picture with bars; fill: stretched; cover: cropped to fill; none: natural size.
    setFlag("keepaspect", mode != FitMode::Fill);
    setDouble("panscan", mode == FitMode::Cover ? 1.0 : 0.0);
    setString("video-unscaled", mode == FitMode::None ? "yes" : "no");
    Q_EMIT fitModeChanged();
}

void MediaPlayerEngine::open(const QString &url) {
    if (!m_core)
        return;
    qCDebug(lcPlayer) << "open" << Redaction::redact(url);
    if (!m_ready) {
        m_pendingUrl = url;
        m_hasPendingUrl = true;
        setBuffering(true);
        return;
    }
    loadNow(url);
}

void MediaPlayerEngine::loadNow(QString url) {
    m_hasPendingUrl = false;
    m_pendingUrl.clear();
    ++m_requestTag;
    m_awaitingReply = true;
    m_awaitingStart = false;
    m_currentEntry = -1;
    m_fileLoaded = false;
    m_loading = true;
    m_networkFailure = false;
    m_currentUrl = url;
    setFlag("pause", false);
    // The address is one argument of the command: never parsed as command text.
    command({"loadfile", url.toUtf8(), "replace"}, m_requestTag);
    setPosition(0);
    setDuration(0);
    updateLoadState();
}

void MediaPlayerEngine::play() {
    setFlag("pause", false);
}

void MediaPlayerEngine::pause() {
    setFlag("pause", true);
}

void MediaPlayerEngine::playOrPause() {
    command({"cycle", "pause"});
}

void MediaPlayerEngine::seek(double seconds) {
    command({"seek", QByteArray::number(std::max(0.0, seconds), 'f', 3), "absolute"});
}

void MediaPlayerEngine::setRate(double rate) {
    setDouble("speed", std::clamp(rate, 0.5, 2.0));
}

void MediaPlayerEngine::setVolume(int volume) {
    setDouble("volume", std::clamp(volume, 0, 100));
}

void MediaPlayerEngine::setAudioTrack(int id) {
    setString("aid", QByteArray::number(id));
}

void MediaPlayerEngine::setSubtitleTrack(int id) {
    setString("sid", id > 0 ? QByteArray::number(id) : "no");
}

void MediaPlayerEngine::setSubtitlePosition(int percent) {
    setString("sub-pos", QByteArray::number(qBound(0, percent, 150)));
}

void MediaPlayerEngine::stop() {
    if (!m_core)
        return;
    m_hasPendingUrl = false;
    m_pendingUrl.clear();
    // A new tag makes every error still in flight for the old address stale.
    ++m_requestTag;
    m_awaitingReply = false;
    m_awaitingStart = false;
    m_currentEntry = -1;
    command({"stop"});
    m_fileLoaded = false;
    m_loading = false;
    updateLoadState();
}

void MediaPlayerEngine::dispose() {
    if (!m_core)
        return;
    mpv_handle *h = m_core.get();
    // After this returns no wakeup callback is running or will run for this object.
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    command({"stop"});
    m_core.reset();
    m_hasPendingUrl = false;
    m_fileLoaded = false;
    m_loading = false;
    m_pausedForCache = false;
    updateLoadState();
    Q_EMIT disposed();
}

void MediaPlayerEngine::setRenderContextAttached(bool attached) {
    if (m_headless || attached == m_ready)
        return;
    m_ready = attached && m_core;
    Q_EMIT readyChanged(m_ready);
    if (m_ready && m_hasPendingUrl)
        loadNow(m_pendingUrl);
}

void MediaPlayerEngine::command(const QList<QByteArray> &args, uint64_t tag) {
    if (!m_core)
        return;
    QList<const char *> argv;
    argv.reserve(args.size() + 1);
    for (const QByteArray &a : args)
        argv.append(a.constData());
    argv.append(nullptr);
    mpv_command_async(m_core.get(), tag, argv.data());
}

void MediaPlayerEngine::setFlag(const char *name, bool value) {
    if (!m_core)
        return;
    int flag = value ? 1 : 0;
    mpv_set_property_async(m_core.get(), 0, name, MPV_FORMAT_FLAG, &flag);
}

void MediaPlayerEngine::setDouble(const char *name, double value) {
    if (!m_core)
        return;
    mpv_set_property_async(m_core.get(), 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MediaPlayerEngine::setString(const char *name, const QByteArray &value) {
    if (!m_core)
        return;
    const char *text = value.constData();
    mpv_set_property_async(m_core.get(), 0, name, MPV_FORMAT_STRING, &text);
}

void MediaPlayerEngine::drainEvents() {
    m_drainPosted = false;
    while (m_core) {
        const mpv_event *event = mpv_wait_event(m_core.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    // Told after the drain: the log lines that say why an address failed may come after its end.
    if (m_pendingFailure) {
        const auto [message, networkFailure] = *std::exchange(m_pendingFailure, std::nullopt);
        if (m_core)
            reportFailure(message, networkFailure);
    }
}

void MediaPlayerEngine::handleEvent(const mpv_event &event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *p = static_cast<const mpv_event_property *>(event.data);
        handleProperty(event.reply_userdata, p->data, p->format);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == m_requestTag && m_awaitingReply) {
            m_awaitingReply = false;
            if (event.error < 0) {
                m_loading = false;
                updateLoadState();
                Q_EMIT errorOccurred(QString::fromUtf8(mpv_error_string(event.error)), false);
            } else {
                m_awaitingStart = true;
            }
        }
        break;
    case MPV_EVENT_START_FILE: {
        const auto *s = static_cast<const mpv_event_start_file *>(event.data);
        if (m_awaitingStart) {
            m_awaitingStart = false;
            m_currentEntry = s->playlist_entry_id;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (m_currentEntry >= 0)
            m_fileLoaded = true;
        updateLoadState();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_currentEntry >= 0) {
            m_loading = false;
            updateLoadState();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *e = static_cast<const mpv_event_end_file *>(event.data);
        if (e->playlist_entry_id != m_currentEntry)
            break;
        m_currentEntry = -1;
        m_fileLoaded = false;
        m_loading = false;
        updateLoadState();
        if (e->reason == MPV_END_FILE_REASON_ERROR)
            m_pendingFailure = std::pair(QString::fromUtf8(mpv_error_string(e->error)), m_networkFailure);
        // A stream whose server went away mid-play reads as an ordinary end: the socket errors
        // logged on the way tell the two apart, so a lost connection is no end to be replayed.
        else if (e->reason == MPV_END_FILE_REASON_EOF && m_networkFailure)
            m_pendingFailure = std::pair(QStringLiteral("connection lost"), true);
        else if (e->reason == MPV_END_FILE_REASON_EOF)
            Q_EMIT ended();
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        // Logged only: the end-of-file event is the one error report per address.
        const auto *m = static_cast<const mpv_event_log_message *>(event.data);
        const QString text = QString::fromUtf8(m->text).trimmed();
        if (isNetworkFailure(text)) {
            m_networkFailure = true;
            if (m_pendingFailure)
                m_pendingFailure->second = true;
        }
        qCWarning(lcPlayer).noquote() << m->prefix << Redaction::redact(text);
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        dispose();
        break;
    default:
        break;
    }
}

void MediaPlayerEngine::handleProperty(uint64_t id, const void *data, int format) {
    const bool has = data && format != MPV_FORMAT_NONE;
    switch (id) {
    case ObservePause:
        m_paused = has && *static_cast<const int *>(data);
        updateLoadState();
        break;
    case ObservePausedForCache:
        m_pausedForCache = has && *static_cast<const int *>(data);
        updateLoadState();
        break;
    case ObserveTimePos:
        if (has)
            setPosition(*static_cast<const double *>(data));
        break;
    case ObserveDuration:
        setDuration(has ? *static_cast<const double *>(data) : 0.0);
        break;
    case ObserveVolume:
        if (has) {
            const int v = int(std::lround(*static_cast<const double *>(data)));
            if (v != m_volume) {
                m_volume = v;
                Q_EMIT volumeChanged(v);
            }
        }
        break;
    case ObserveTrackList:
        applyTracks(has && format == MPV_FORMAT_NODE ? static_cast<const mpv_node *>(data) : nullptr);
        break;
    default:
        break;
    }
}

void MediaPlayerEngine::applyTracks(const mpv_node *list) {
    QList<MediaTrack> audio;
    QList<MediaTrack> subtitles;
    if (list && list->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list->u.list->num; ++i) {
            const mpv_node *track = &list->u.list->values[i];
            const mpv_node *idNode = mapValue(track, "id");
            if (!idNode || idNode->format != MPV_FORMAT_INT64)
                continue;
            MediaTrack t;
            t.id = int(idNode->u.int64);
            t.title = mapString(track, "title");
            t.language = mapString(track, "lang");
            const mpv_node *selected = mapValue(track, "selected");
            t.selected = selected && selected->format == MPV_FORMAT_FLAG && selected->u.flag;
            const QString type = mapString(track, "type");
            if (type == QLatin1String("audio"))
                audio.append(t);
            else if (type == QLatin1String("sub"))
                subtitles.append(t);
        }
    }
    if (audio == m_audioTracks && subtitles == m_subtitleTracks)
        return;
    m_audioTracks = audio;
    m_subtitleTracks = subtitles;
    Q_EMIT tracksChanged(m_audioTracks, m_subtitleTracks);
}

void MediaPlayerEngine::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

void MediaPlayerEngine::setBuffering(bool buffering) {
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

void MediaPlayerEngine::setPosition(double seconds) {
    if (seconds == m_position)
        return;
    m_position = seconds;
    Q_EMIT positionChanged(seconds);
}

void MediaPlayerEngine::setDuration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    Q_EMIT durationChanged(seconds);
}

void MediaPlayerEngine::reportFailure(const QString &message, bool networkFailure) {
    const QUrl address(m_currentUrl);
    const bool remote =
        address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    if (networkFailure || !remote) {
        Q_EMIT errorOccurred(message, networkFailure);
        return;
    }
    // libmpv hands the network's own messages to one core per process only, so a silent log
    // proves nothing: ask the server whether it answers at all.
    const uint64_t tag = m_requestTag;
    auto *socket = new QTcpSocket(this);
    auto done = std::make_shared<bool>(false);
    const auto finish = [this, socket, done, tag, message](bool reachable) {
        if (std::exchange(*done, true))
            return;
        socket->deleteLater();
        if (m_core && tag == m_requestTag) // a newer address has the floor
            Q_EMIT errorOccurred(message, !reachable);
    };
    connect(socket, &QTcpSocket::connected, this, [finish] { finish(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [finish] { finish(false); });
    QTimer::singleShot(kProbeTimeoutMs, socket, [finish] { finish(false); });
    socket->connectToHost(address.host(),
                          quint16(address.port(address.scheme() == QLatin1String("https") ? 443 : 80)));
}

bool MediaPlayerEngine::isNetworkFailure(const QString &logText) {
    // The socket errors the stream layer reports, as the C library words them.
    static const QStringList kinds{
        QStringLiteral("Connection refused"),     QStringLiteral("timed out"),
        QStringLiteral("Network is unreachable"), QStringLiteral("No route to host"),
        QStringLiteral("Failed to resolve"),      QStringLiteral("Connection reset by peer")};
    for (const QString &kind : kinds) {
        if (logText.contains(kind, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void MediaPlayerEngine::updateLoadState() {
    setBuffering(m_hasPendingUrl || m_loading || (m_fileLoaded && m_pausedForCache));
    setPlaying(m_fileLoaded && !m_paused);
}
