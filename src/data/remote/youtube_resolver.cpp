/*
 * Runs an external program for each accepted video id, reads the JSON it prints and picks an
 * address to play. resolve() checks the id, starts the process, waits for it with a time limit,
 * passes it to retire() and hands the parsed output to chooseStream(). The resolver can be closed
 * or destroyed during either wait, so resolve() checks for that on resuming. Closing is final:
 * m_closed is never reset, and later calls to resolve() throw.
 */
#include "data/remote/youtube_resolver.h"

#include "core/constants/build_settings.h"
#include "core/errors/errors.h"
#include "core/utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <QCoro/QCoroProcess>

#include <algorithm>

namespace {

// A missing or null codec reads as an empty string, which differs from "none" and so counts as
// present.
bool carries(const QJsonValue &codec) {
    return codec.toString() != u"none";
}

// Uses the total when it is a number, otherwise the sum of the video and audio rates, where a
// missing one counts as 0. With no total, a video rate of 2500 and an audio rate of 128 give 2628;
// a format with no rates gets 0 and sorts last.
double bitrate(const QJsonObject &format) {
    const QJsonValue total = format.value(QStringLiteral("tbr"));
    if (total.isDouble())
        return total.toDouble();
    return format.value(QStringLiteral("vbr")).toDouble() + format.value(QStringLiteral("abr")).toDouble();
}

bool playable(const QUrl &url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

// The program's last error line, for the user ("ERROR: [generic] Unable to download webpage: …").
QString lastErrorLine(const QByteArray &standardError) {
    const QStringList lines = QString::fromUtf8(standardError).split(u'\n', Qt::SkipEmptyParts);
    QString line = lines.isEmpty() ? QString() : lines.last();
    // Searches from the end for the last line marked as an error, since other output may follow
    // it. Without such a line, the last non-empty line stands.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith(u"ERROR:")) {
            line = *it;
            break;
        }
    }
    // The program's tags, advice to its own developers and exception chain mean nothing to a user.
    static const QRegularExpression tags(QStringLiteral("^ERROR:\\s*(\\[[^\\]]*\\]\\s*)?([^:\\s]+:\\s)?"));
    // The optional last group drops one word ending in a colon: "ERROR: [site] abc123: Video
    // unavailable" becomes "Video unavailable". In "Unable to download webpage: …" the first word
    // has no colon, so that text stays whole.
    line.remove(tags);
    for (const QLatin1StringView tail :
         {QLatin1StringView("; please report"), QLatin1StringView(" (caused by")}) {
        // A tail at position 0 is left alone, as cutting there would leave no message.
        if (const qsizetype at = line.indexOf(tail); at > 0)
            line.truncate(at);
    }
    return line.trimmed();
}

// Ends a run without waiting for it: killed, the program goes on its own time, and its QProcess
// with it. Waiting here would hold the window (up to seconds for a program stuck in I/O), and a
// QProcess destroyed while its program runs waits for it in its destructor.
void retire(QProcess *process) {
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Without a parent, the process is not deleted along with the resolver while it still runs. It
    // then deletes itself on finishing, a connection made before the kill so the signal cannot be
    // missed.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

} // namespace

YoutubeResolver::Settings YoutubeResolver::defaultSettings() {
    Settings s;
    s.watchUrl = BuildSettings::youtubeWatchUrl();
    return s;
}

YoutubeResolver::YoutubeResolver(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings)) {}

YoutubeResolver::~YoutubeResolver() {
    // Must happen before the QObject destructor deletes the children, so that a running process
    // has been detached by then.
    close();
}

bool YoutubeResolver::isValidVideoId(const QString &videoId) {
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return id.match(videoId).hasMatch();
}

// The pointer clears itself once the process is deleted. A process that is still starting counts
// as running.
bool YoutubeResolver::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

void YoutubeResolver::close() {
    // Set before the kill, so a resolve() that wakes because the process ended finds the flag and
    // reports the closing instead of a program failure.
    m_closed = true;
    if (m_process && m_process->state() != QProcess::NotRunning)
        retire(m_process);
}

QUrl YoutubeResolver::chooseStream(const QJsonObject &info) {
    QList<QJsonObject> combined;
    for (const QJsonValue &value : info.value(QStringLiteral("formats")).toArray()) {
        const QJsonObject format = value.toObject();
        if (carries(format.value(QStringLiteral("vcodec"))) &&
            carries(format.value(QStringLiteral("acodec"))))
            combined << format;
    }
    // The sort is stable, so formats of equal bitrate keep the order in which the program listed
    // them.
    std::stable_sort(combined.begin(), combined.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return bitrate(a) > bitrate(b); });
    // The best format may have an unusable address. If the one at 2500 is not http(s) and the one
    // at 800 is, the latter is returned.
    for (const QJsonObject &format : std::as_const(combined)) {
        const QUrl url(format.value(QStringLiteral("url")).toString());
        if (playable(url))
            return url;
    }
    // Also reached when "formats" is missing, since that reads as an empty array.
    const QUrl url(info.value(QStringLiteral("url")).toString());
    if (playable(url))
        return url;
    throw AppError(QStringLiteral("No stream with both picture and sound was found."));
}

QCoro::Task<QUrl> YoutubeResolver::resolve(QString videoId) {
    if (!isValidVideoId(videoId))
        throw AppError(QStringLiteral("\"%1\" is not a video id.").arg(videoId.left(80)));
    if (m_closed)
        throw AppError(QStringLiteral("The resolver is closed."));
    // Lives in the coroutine frame, so it can be tested after a wait even if the resolver is gone.
    // When it is null, no member may be touched.
    QPointer<YoutubeResolver> self(this);
    auto *process = new QProcess(this);
    m_process = process;
    const QString page = m_settings.watchUrl + videoId;
    process->setProgram(m_settings.program);
    // The arguments ask for a single JSON answer and no playlist; "--" ends the options, so the
    // address cannot be taken for one.
    process->setArguments(
        {QStringLiteral("-J"), QStringLiteral("--no-playlist"), QStringLiteral("--"), page});
    qCDebug(lcMetadata).noquote() << "resolving trailer" << page;
    const bool started = co_await qCoro(process).start(QIODevice::ReadOnly);
    if (!self)
        throw AppError(QStringLiteral("Closed."));
    if (!started) {
        // Deletion is deferred to the event loop, so the error can still be read below.
        process->deleteLater();
        // The program is a separate package: say what is missing rather than how starting failed.
        if (process->error() == QProcess::FailedToStart)
            throw AppError(QStringLiteral("Trailers need the %1 program, which is not installed.")
                               .arg(m_settings.program));
        throw AppError(QStringLiteral("Cannot run %1: %2").arg(m_settings.program, process->errorString()));
    }
    const bool finished =
        co_await qCoro(process).waitForFinished(std::chrono::milliseconds(m_settings.timeoutMs));
    // The order matters: m_closed is a member and may be read only once the resolver is known to
    // exist. The process may already be deleted here, so it is not used.
    if (!self || m_closed)
        throw AppError(QStringLiteral("Closed.")); // close() has retired the process
    // Kills a run that timed out and schedules a finished one for deletion. The reads below remain
    // valid because there is no further wait, so the event loop cannot delete the process before
    // they are done.
    retire(process);
    if (!finished) {
        throw AppError(
            QStringLiteral("The video did not resolve within %1 seconds.").arg(m_settings.timeoutMs / 1000));
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        const QString why = lastErrorLine(process->readAllStandardError());
        throw AppError(
            why.isEmpty()
                ? QStringLiteral("%1 failed (exit code %2).").arg(m_settings.program).arg(process->exitCode())
                : why);
    }
    // Text that does not parse gives a null document, so broken JSON and JSON of another shape
    // both end in the same error.
    const QJsonDocument document = QJsonDocument::fromJson(process->readAllStandardOutput());
    if (!document.isObject())
        throw AppError(QStringLiteral("%1 gave no readable answer.").arg(m_settings.program));
    co_return chooseStream(document.object());
}
