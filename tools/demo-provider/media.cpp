/*
 * Makes the demo clips, the live loop and its segments with ffmpeg once, and finds them again on
 * later starts. prepare() first tries load() on a folder named after the media version; if that
 * fails, make() fills a working folder, a rename puts it in place and load() reads it back.
 * manifest.json links the two: make() writes it last, and load() takes the segment list and
 * durations from it. Only load() sets the members, so the file paths mean something only after
 * prepare() has returned true.
 */
#include "media.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace {
// Bump when the media change, so that an old media folder is made again.
constexpr int kMediaVersion = 2;
// Long enough for a resume position of half a minute.
constexpr int kClipSeconds = 45;
// A whole multiple of the segment length, 24 = 6 x 4, so the picture ends on a segment boundary.
constexpr int kLiveSeconds = 24;
constexpr int kSegmentSeconds = 4;
const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Runs ffmpeg to its end and blocks meanwhile. On failure *error is always set, so callers pass
// false on without adding a text.
bool run(const QStringList &args, QString *error) {
    QProcess p;
    // ffmpeg reports on standard error; merged, those messages are what readAll() returns for the
    // error text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "-nostdin" keeps ffmpeg from reading the terminal, and "-y" makes it overwrite a file
    // instead of asking.
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("ffmpeg could not be started: ") + p.errorString();
        return false;
    }
    // -1 waits without a limit, as an encode can outlast the default of 30 seconds.
    p.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested separately. The
    // error keeps the last 2000 characters of the output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(p.readAll()).right(2000);
        return false;
    }
    return true;
}

QString drawText(const QString &text, const char *y, int size) {
    const bool haveFont = QFileInfo::exists(QString::fromLatin1(kFont));
    // The arg() calls run one after another, so a "%" followed by a digit inside text would be
    // filled in by a later call. The text also stands between single quotes in the filter and must
    // not contain one.
    QString f = QStringLiteral("drawtext=text='%1':fontsize=%2:fontcolor=white:box=1:boxcolor=black@0.6:"
                               "boxborderw=10:x=(w-tw)/2:y=%3")
                    .arg(text)
                    .arg(size)
                    .arg(QLatin1String(y));
    // Without this file the option is left out, and ffmpeg has to find a font by itself.
    if (haveFont)
        f += QStringLiteral(":fontfile=") + QLatin1String(kFont);
    return f;
}

bool writeSubtitles(const QString &path, int seconds) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The hour is fixed at 00, so this holds for times under an hour: 75 becomes 00:01:15,000.
    auto stamp = [](int s) {
        return QStringLiteral("00:%1:%2,000").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
    };
    int n = 1;
    // A cue starts every 3 seconds and lasts 2, and the last one must end within the clip. For 45
    // seconds the starts run from 0 to 42, which makes 15 cues; one at 45 would end at 47.
    for (int s = 0; s + 2 <= seconds; s += 3, ++n)
        f.write(QStringLiteral("%1\n%2 --> %3\nEnglish subtitle line %1\n\n")
                    .arg(n)
                    .arg(stamp(s), stamp(s + 2))
                    .toUtf8());
    return true;
}

// One clip: a test picture with a label and a running clock, a 440 Hz English track, a 660 Hz
// Arabic track and English subtitles.
bool makeClip(const QString &dir, const QString &name, const QString &label, const QString &pattern,
              QString *error) {
    const QString srt = dir + u'/' + name + QStringLiteral(".srt");
    if (!writeSubtitles(srt, kClipSeconds)) {
        *error = QStringLiteral("cannot write ") + srt;
        return false;
    }
    const QString secs = QString::number(kClipSeconds);
    // Two drawtext filters in a chain: the label above the middle and the clock below it. The
    // doubled backslash reaches ffmpeg as "\:", so that this colon belongs to the text and does
    // not end the option.
    const QString filter = QStringLiteral("[0:v]") + drawText(label, "(h-th)/2-30", 40) + u',' +
                           drawText(QStringLiteral("%{pts\\:hms}"), "(h-th)/2+40", 28) +
                           QStringLiteral("[v]");
    const QString mp4 = dir + u'/' + name + QStringLiteral(".mp4");
    // The inputs are numbered in the order given: 0 the picture, 1 and 2 the tones, 3 the
    // subtitles. The maps use those numbers, while the language and title options count the
    // output's own streams, so reordering the maps would swap the labels. MP4 cannot carry SubRip,
    // hence mov_text. "+faststart" moves the index to the front, so a player can begin before it
    // has the whole file.
    QStringList args{"-f",
                     "lavfi",
                     "-i",
                     pattern + QStringLiteral("=size=640x360:rate=25:duration=") + secs,
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + secs,
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=660:sample_rate=48000:duration=") + secs,
                     "-i",
                     srt,
                     "-filter_complex",
                     filter,
                     "-map",
                     "[v]",
                     "-map",
                     "1:a",
                     "-map",
                     "2:a",
                     "-map",
                     "3:s",
                     "-c:v",
                     "libx264",
                     "-preset",
                     "veryfast",
                     "-crf",
                     "28",
                     "-g",
                     "50",
                     "-pix_fmt",
                     "yuv420p",
                     "-c:a",
                     "aac",
                     "-b:a",
                     "64k",
                     "-c:s",
                     "mov_text",
                     "-metadata:s:a:0",
                     "language=eng",
                     "-metadata:s:a:0",
                     "title=English",
                     "-metadata:s:a:1",
                     "language=ara",
                     "-metadata:s:a:1",
                     "title=Arabic",
                     "-metadata:s:s:0",
                     "language=eng",
                     "-metadata:s:s:0",
                     "title=English",
                     "-movflags",
                     "+faststart",
                     mp4};
    // The MP4 must be complete before the next step, which reads it as its input.
    if (!run(args, error))
        return false;
    // The MKV is the same streams in another container (subtitles as SubRip): no second encode.
    const QStringList remux{"-i",
                            mp4,
                            "-i",
                            srt,
                            "-map",
                            "0:v",
                            "-map",
                            "0:a",
                            "-map",
                            "1:s",
                            "-c",
                            "copy",
                            "-c:s",
                            "srt",
                            "-metadata:s:s:0",
                            "language=eng",
                            "-metadata:s:s:0",
                            "title=English",
                            dir + u'/' + name + QStringLiteral(".mkv")};
    return run(remux, error);
}
} // namespace

int Media::clipSeconds() {
    return kClipSeconds;
}

QString Media::defaultDir() {
    const QByteArray env = qgetenv("VELOMAR_DEMO_MEDIA_DIR");
    // The environment variable wins over the user's cache folder, and is itself overridden by
    // --media-dir.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/velomar-tv/demo-media");
}

QString Media::movieFile(const QString &extension) const {
    return m_dir + QStringLiteral("/movie.") + extension;
}
QString Media::episodeFile(const QString &extension) const {
    return m_dir + QStringLiteral("/episode.") + extension;
}
QString Media::liveFile() const {
    return m_dir + QStringLiteral("/live.ts");
}
QString Media::segmentFile(int index) const {
    // value() gives an empty segment for an index out of range, so the result is then the folder's
    // path with a "/" and no file name.
    return m_dir + u'/' + m_segments.value(index).file;
}

double Media::targetDuration() const {
    double m = 0;
    for (const Segment &s : m_segments)
        m = qMax(m, s.duration);
    // Rounded up so that no segment is longer than the result: a longest segment of 4.02 gives 5,
    // one of exactly 4 gives 4. Without segments it is 0.
    return std::ceil(m);
}

bool Media::load(const QString &dir) {
    QFile f(dir + QStringLiteral("/manifest.json"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    // Text that is not valid JSON gives an empty object, whose version reads as 0, so a damaged
    // manifest is refused here as well.
    if (o.value(u"version").toInt() != kMediaVersion)
        return false;
    QList<Segment> segments;
    for (const QJsonValue &v : o.value(u"segments").toArray()) {
        const QJsonObject s = v.toObject();
        segments.append({s.value(u"file").toString(), s.value(u"duration").toDouble()});
    }
    // One missing file is enough to refuse the folder, and prepare() then makes the whole set
    // again.
    for (const char *name : {"movie.mp4", "movie.mkv", "episode.mp4", "episode.mkv", "live.ts"})
        if (!QFileInfo::exists(dir + u'/' + name))
            return false;
    if (segments.isEmpty())
        return false;
    // The members change only after every check has passed, so a failed load() leaves them as they
    // were.
    m_dir = dir;
    m_segments = segments;
    m_liveDuration = o.value(u"liveDuration").toDouble();
    return true;
}

bool Media::make(const QString &dir, QString *error) {
    // The clips, the loop, the segments and the manifest follow in this order, and the first
    // failure ends the work. The manifest is therefore present only when everything before it
    // succeeded.
    if (!makeClip(dir, QStringLiteral("movie"), QStringLiteral("Velomar Demo Movie"),
                  QStringLiteral("testsrc2"), error))
        return false;
    if (!makeClip(dir, QStringLiteral("episode"), QStringLiteral("Velomar Demo Episode"),
                  QStringLiteral("smptehdbars"), error))
        return false;
    // The live loop: key frames exactly every segment length, so that the segments cut cleanly.
    const QString secs = QString::number(kLiveSeconds);
    const QString filter =
        QStringLiteral("[0:v]") + drawText(QStringLiteral("Velomar Demo Live"), "(h-th)/2-30", 40) + u',' +
        drawText(QStringLiteral("%{pts\\:hms}"), "(h-th)/2+40", 28) + QStringLiteral("[v]");
    const QString live = dir + QStringLiteral("/live.ts");
    // At 25 frames a second and 4 seconds a segment, a key frame comes every 100 frames.
    // "-sc_threshold 0" turns off the extra ones that the encoder would add at scene changes.
    const QStringList liveArgs{"-f",
                               "lavfi",
                               "-i",
                               QStringLiteral("testsrc=size=640x360:rate=25:duration=") + secs,
                               "-f",
                               "lavfi",
                               "-i",
                               QStringLiteral("sine=frequency=550:sample_rate=48000:duration=") + secs,
                               "-f",
                               "lavfi",
                               "-i",
                               QStringLiteral("sine=frequency=770:sample_rate=48000:duration=") + secs,
                               "-filter_complex",
                               filter,
                               "-map",
                               "[v]",
                               "-map",
                               "1:a",
                               "-map",
                               "2:a",
                               "-c:v",
                               "libx264",
                               "-preset",
                               "veryfast",
                               "-crf",
                               "28",
                               "-pix_fmt",
                               "yuv420p",
                               "-g",
                               QString::number(25 * kSegmentSeconds),
                               "-keyint_min",
                               QString::number(25 * kSegmentSeconds),
                               "-sc_threshold",
                               "0",
                               "-c:a",
                               "aac",
                               "-b:a",
                               "64k",
                               "-metadata:s:a:0",
                               "language=eng",
                               "-metadata:s:a:1",
                               "language=ara",
                               "-f",
                               "mpegts",
                               live};
    if (!run(liveArgs, error))
        return false;
    const QString list = dir + QStringLiteral("/segments.csv");
    // Streams that are copied can be cut only at key frames, which is why the loop was encoded
    // with that spacing. "-map 0" keeps both audio tracks; by default only one would be taken.
    const QStringList segArgs{"-i",
                              live,
                              "-map",
                              "0",
                              "-c",
                              "copy",
                              "-f",
                              "segment",
                              "-segment_time",
                              QString::number(kSegmentSeconds),
                              "-segment_format",
                              "mpegts",
                              "-segment_list",
                              list,
                              "-segment_list_type",
                              "csv",
                              dir + QStringLiteral("/seg_%03d.ts")};
    if (!run(segArgs, error))
        return false;
    QFile csv(list);
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no segment list");
        return false;
    }
    QJsonArray segments;
    double total = 0;
    for (const QByteArray &line : csv.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(',');
        // Skips the empty piece after the last line break, which would otherwise become a segment
        // without a name.
        if (parts.size() < 3)
            continue;
        // A line holds the file name, the start and the end: "seg_001.ts,4.0,8.0" gives 4 seconds.
        // The measured length is used, as a cut need not fall exactly on the requested time.
        const double d = parts[2].toDouble() - parts[1].toDouble();
        // The name is stored without its folder and segmentFile() puts m_dir before it, so the
        // manifest still holds after the working folder is renamed.
        segments.append(QJsonObject{{"file", QString::fromUtf8(parts[0])}, {"duration", d}});
        total += d;
    }
    QFile manifest(dir + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the manifest");
        return false;
    }
    manifest.write(
        QJsonDocument(
            QJsonObject{{"version", kMediaVersion}, {"segments", segments}, {"liveDuration", total}})
            .toJson());
    return true;
}

bool Media::prepare(const QString &root, QString *error) {
    const QString dir = root + QStringLiteral("/v") + QString::number(kMediaVersion);
    if (load(dir))
        return true;
    // Made in a private folder and renamed into place, so that two providers starting at once
    // never see each other's half-made files.
    const QString work = dir + QStringLiteral(".tmp-") + QString::number(QCoreApplication::applicationPid());
    // An interrupted run whose process had the same id may have left this folder behind.
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work)) {
        *error = QStringLiteral("cannot create ") + work;
        return false;
    }
    if (!make(work, error)) {
        QDir(work).removeRecursively();
        return false;
    }
    // The rename fails if the target folder already exists with files in it. Either another
    // provider has put a good set there, or the folder is one that load() refused at the start.
    if (!QDir().rename(work, dir)) {
        if (load(dir)) { // another provider finished first
            QDir(work).removeRecursively();
            return true;
        }
        // A broken folder from an earlier, interrupted version: replace it.
        QDir(dir).removeRecursively();
        // If this second attempt fails too, the working folder is removed before giving up, so
        // that no large temporary files stay behind.
        if (!QDir().rename(work, dir)) {
            QDir(work).removeRecursively();
            *error = QStringLiteral("cannot move the media into ") + dir;
            return false;
        }
    }
    // make() sets no members, so this load() is what points the object at the final folder,
    // besides proving that the set is complete.
    if (!load(dir)) {
        *error = QStringLiteral("the media just made cannot be read back");
        return false;
    }
    return true;
}
