#include "bench_commands.h"
#include "bench_support.h"

#include "core/utils/task_wait.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"
#include "player/media_player_engine.h"
#include "player/video_item.h"
#include "presentation/live/live_provider.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <exception>

// velomar-bench zap: channel switching as the live screen does it, from choosing a channel
// (LiveProvider::selectChannel, then its first address opened in the engine a VideoItem shows in a
// real window) to the first new video frame drawn; against mpv opening the same address headless
// and exiting after its first decoded frame.

namespace {

constexpr int kSwitchTimeoutMs = 20000;

double msSince(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e6;
}

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the picture settle: returns once no frame has been drawn for quietMs.
void waitForQuiet(VideoItem &video, int quietMs) {
    for (;;) {
        const int before = video.framesDrawn();
        spinFor(quietMs);
        if (video.framesDrawn() == before)
            return;
    }
}

enum class Outcome { Frame, Error, Timeout };

struct Switch {
    Outcome outcome = Outcome::Timeout;
    double firstDraw = -1;  // the first draw of the item after the open, whatever it shows
    double started = -1;    // the engine leaves buffering: the core has restarted playback
    double firstFrame = -1; // the first draw at or after that: the new channel's picture
};

// From choosing the channel to its first picture.
Switch zapTo(LiveProvider &live, const LiveChannelModel &channel, MediaPlayerEngine &engine,
             VideoItem &video) {
    QEventLoop loop;
    Switch result;
    QElapsedTimer timer;
    const QMetaObject::Connection frame = QObject::connect(&video, &VideoItem::frameDrawn, &loop, [&] {
        const double at = msSince(timer);
        if (result.firstDraw < 0)
            result.firstDraw = at;
        if (result.started >= 0) {
            result.firstFrame = at;
            result.outcome = Outcome::Frame;
            loop.quit();
        }
    });
    const QMetaObject::Connection settled =
        QObject::connect(&engine, &MediaPlayerEngine::bufferingChanged, &loop, [&](bool buffering) {
            if (!buffering && engine.isPlaying() && result.started < 0)
                result.started = msSince(timer);
        });
    const QMetaObject::Connection error =
        QObject::connect(&engine, &MediaPlayerEngine::errorOccurred, &loop, [&] {
            result.outcome = Outcome::Error;
            loop.quit();
        });
    QTimer::singleShot(kSwitchTimeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    live.selectChannel(channel);
    engine.open(live.streamUrlCandidates().value(0));
    loop.exec();
    QObject::disconnect(frame);
    QObject::disconnect(settled);
    QObject::disconnect(error);
    return result;
}

// mpv from process start to exit after its first frame. The address goes in through a playlist
// file readable only by this user, so the password is neither printed nor in the process list.
bool mpvReference(const QString &playlist, double &ms) {
    QProcess mpv;
    mpv.setProgram(QStringLiteral("mpv"));
    mpv.setArguments({QStringLiteral("--no-config"), QStringLiteral("--really-quiet"),
                      QStringLiteral("--vo=null"), QStringLiteral("--ao=null"), QStringLiteral("--frames=1"),
                      QStringLiteral("--ytdl=no"), QStringLiteral("--load-scripts=no"),
                      QStringLiteral("--playlist=") + playlist});
    mpv.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    mpv.start();
    if (!mpv.waitForStarted(10000))
        return false;
    if (!mpv.waitForFinished(kSwitchTimeoutMs)) {
        mpv.kill();
        mpv.waitForFinished();
        return false;
    }
    ms = msSince(timer);
    return mpv.exitStatus() == QProcess::NormalExit && mpv.exitCode() == 0;
}

bool writePrivate(const QString &path, const QByteArray &text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(text) == text.size();
}

} // namespace

int runZapBench(const QStringList &args) {
    const QString server = stringOption(args, QStringLiteral("--server"));
    const QString username = stringOption(args, QStringLiteral("--username"));
    const QString password = stringOption(args, QStringLiteral("--password"));
    const int switches = intOption(args, QStringLiteral("--switches"), 15);
    if (server.isEmpty() || username.isEmpty() || switches < 1) {
        std::fprintf(stderr,
                     "usage: velomar-bench zap --server URL --username U --password P [--switches N]\n");
        return 2;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "zap needs a window: the application was not made as a GUI application\n");
        return 1;
    }
    std::printf("server %s, user %s, %d switches\n", qPrintable(server), qPrintable(username), switches);

    QTemporaryDir dir;
    PreferencesHelper prefs(dir.filePath(QStringLiteral("prefs.ini")));
    IptvCacheDb cache(dir.filePath(QStringLiteral("iptv_cache.db")));
    XtreamApiService api;
    IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);
    LiveProvider live(repository);
    try {
        TaskWait::waitFor(prefs.init(), 30000);
        TaskWait::waitFor(prefs.accounts().saveCredentials({server, username, password}), 30000);
        TaskWait::waitFor(cache.init(), 30000);
        TaskWait::waitFor(live.selectAllChannelsAsync(), 120000);
    } catch (const std::exception &e) {
        std::fprintf(stderr,
                     "cannot prepare: %s\n(the password goes to the keyring: run inside scripts/test-session "
                     "or a desktop session)\n",
                     e.what());
        return 1;
    }
    const QList<LiveChannelModel> channels = live.channelList();
    if (channels.isEmpty()) {
        std::fprintf(stderr, "no live channels: is the server up and the account valid?\n");
        return 1;
    }

    // The live screen's player: one engine for the screen, its picture in a VideoItem.
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(960, 540);
    auto *engine = new MediaPlayerEngine(&window);
    auto *video = new VideoItem(window.contentItem());
    video->setSize(QSizeF(960, 540));
    video->setEngine(engine);
    window.show();
    if (!spinUntil([&] { return window.isExposed() && engine->isReady(); }, 30000)) {
        std::fprintf(stderr, "the video window did not come up (is there an X server?)\n");
        return 1;
    }

    const QString playlist = dir.filePath(QStringLiteral("zap.m3u"));
    std::vector<double> ours, reference;
    QStringList skipped;
    bool warmedUp = false;
    for (qsizetype next = 0; int(ours.size()) < switches && next < channels.size(); ++next) {
        const LiveChannelModel &channel = channels.at(next);
        // Before each switch the previous channel is stopped and the picture left to settle, so a
        // late frame of the old channel can never count as the new one's.
        engine->stop();
        waitForQuiet(*video, 250);
        const Switch zap = zapTo(live, channel, *engine, *video);
        const double ms = zap.firstFrame;
        if (zap.outcome != Outcome::Frame) {
            skipped << QStringLiteral("%1 (%2)")
                           .arg(channel.streamId)
                           .arg(zap.outcome == Outcome::Error ? QStringLiteral("error")
                                                              : QStringLiteral("no frame"));
            continue;
        }
        engine->stop();
        double refMs = 0;
        if (!writePrivate(playlist, live.streamUrlCandidates().value(0).toUtf8() + '\n') ||
            !mpvReference(playlist, refMs)) {
            skipped << QStringLiteral("%1 (mpv failed)").arg(channel.streamId);
            continue;
        }
        if (!warmedUp) { // the first channel of each side only warms up
            warmedUp = true;
            std::printf("warm-up  channel %-5lld ours %7.1f ms   mpv %7.1f ms\n", channel.streamId, ms,
                        refMs);
            continue;
        }
        ours.push_back(ms);
        reference.push_back(refMs);
        std::printf(
            "switch %2d channel %-5lld ours %7.1f ms   mpv %7.1f ms   (first draw %.1f, playing %.1f)\n",
            int(ours.size()), channel.streamId, ms, refMs, zap.firstDraw, zap.started);
        std::fflush(stdout);
    }
    engine->stop();
    QFile::remove(playlist);
    if (!skipped.isEmpty())
        std::printf("skipped (first address does not play): %s\n",
                    qPrintable(skipped.join(QStringLiteral(", "))));
    if (ours.empty()) {
        std::fprintf(stderr, "no channel played\n");
        return 1;
    }
    const double oursMedian = median(ours);
    const double referenceMedian = median(reference);
    std::printf("median ours %.1f ms (selectChannel + open to first frame drawn), %d switches\n", oursMedian,
                int(ours.size()));
    std::printf("median mpv  %.1f ms (mpv --vo=null --ao=null --frames=1, start to exit)\n", referenceMedian);
    std::printf("ratio %.2f\n", oursMedian / referenceMedian);
    return 0;
}
