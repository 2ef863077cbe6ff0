#include "presentation/playback/external_player_launcher.h"

#include "core/utils/redaction.h"
#include "data/local/app_settings.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shared/message_bar.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

const QColor kFailureColor(0xCC, 0x00, 0x00);

// Stream paths /live/USER/PASS/…, the same under /movie, /series and /timeshift; request queries
// with username= and password=; user information in front of the host.
QString withoutCredentials(const QString &text) {
    static const QRegularExpression streamPath(
        QStringLiteral("(/(?:live|movie|series|timeshift)/)[^/\\s]*/[^/\\s]*(?=/)"));
    static const QRegularExpression queryCredential(
        QStringLiteral("([?&](?:username|password)=)[^&#\\s\"']*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("(://)[^/@\\s]*@"));
    // Known passwords go first, while they are still whole.
    QString out = Redaction::redact(text);
    out.replace(streamPath, QStringLiteral("\\1***/***"));
    out.replace(queryCredential, QStringLiteral("\\1***"));
    out.replace(userInfo, QStringLiteral("\\1"));
    return out;
}

// A folder only this user can enter: one of ours in the session's runtime folder, else in the
// temporary folder. None when it cannot be made private.
std::optional<QString> playlistFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString name = QStringLiteral("velomar-tv");
    if (base.isEmpty()) {
        base = QDir::tempPath();
        name += QLatin1Char('-') + QString::number(::getuid());
    }
    const QString path = QDir(base).filePath(name);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QDir().mkdir(path, ownerOnly); // fails when it exists, which the checks below settle
    // In a shared temporary folder someone else may have made the name first.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return std::nullopt;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if ((info.permissions() & others) && !QFile::setPermissions(path, ownerOnly))
        return std::nullopt;
    return path;
}

// Playlists of earlier launches whose player this run does not know about (the program ended
// while it played) are not needed any more.
void removeStalePlaylists(const QString &folder, const QSet<QString> &inUse) {
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("vlc-*.m3u")}, QDir::Files | QDir::Hidden)) {
        if (!inUse.contains(name))
            QFile::remove(dir.filePath(name));
    }
}

QByteArray oneLine(const QString &text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.toUtf8();
}

} // namespace

ExternalPlayerLauncher::ExternalPlayerLauncher(AppSettings &settings, AppRouter &router, MessageBar &messages,
                                               QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_router(router)
    , m_messages(messages)
    , m_playlists(std::make_shared<QSet<QString>>()) {}

bool ExternalPlayerLauncher::isExternal() const {
    const QString setting = m_settings.externalPlayer();
    return !setting.isEmpty() && setting != QLatin1String("default");
}

void ExternalPlayerLauncher::play(const QString &url, const QString &title, const QString &backRoute) {
    const QString setting = m_settings.externalPlayer();
    if (!isExternal()) {
        m_router.navigate(AppRouter::Operation::Push, QStringLiteral("/player"),
                          QVariantMap{{QStringLiteral("url"), url},
                                      {QStringLiteral("title"), title},
                                      {QStringLiteral("backRoute"), backRoute}});
        return;
    }
    if (const std::optional<QString> error = launch(intentFor(setting, url, title)))
        m_messages.show(failureMessage(setting, *error), kFailureColor);
}

ExternalPlayerLauncher::Intent ExternalPlayerLauncher::intentFor(const QString &setting, const QString &url,
                                                                 const QString &title) {
    Intent intent{kActionView, url, kMimeType, std::nullopt, {{kTitleExtra, title}}};
    if (setting == QLatin1String("vlc"))
        intent.package = kVlcPackage;
    else if (setting == QLatin1String("mx"))
        intent.package = kMxPackage;
    return intent;
}

QString ExternalPlayerLauncher::failureMessage(const QString &setting, const QString &error) {
    return QStringLiteral("Could not launch ") + setting + QStringLiteral(". Is it installed? (Error: ") +
           withoutCredentials(error) + QStringLiteral(")");
}

std::optional<QString> ExternalPlayerLauncher::launch(const Intent &intent) const {
    // Only VLC has a desktop program here that opens a stream address it is handed.
    if (intent.package != kVlcPackage)
        return QStringLiteral("no application here handles %1 for %2")
            .arg(intent.package.value_or(intent.mimeType), intent.data);
    const QString program = QStandardPaths::findExecutable(kVlcProgram);
    if (program.isEmpty())
        return QStringLiteral("%1 not found").arg(kVlcProgram);
    // Any local user can read a command line (/proc/PID/cmdline), and the address holds the
    // password: vlc gets it in a playlist only this user can read.
    const std::optional<QString> folder = playlistFolder();
    if (!folder)
        return QStringLiteral("no private folder for the playlist");
    removeStalePlaylists(*folder, *m_playlists);
    QTemporaryFile playlist(QDir(*folder).filePath(QStringLiteral("vlc-XXXXXX.m3u")));
    if (!playlist.open() || !playlist.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return playlist.errorString();
    const QByteArray text = "#EXTM3U\n#EXTINF:-1," + oneLine(intent.extras.value(kTitleExtra).toString()) +
                            '\n' + oneLine(intent.data) + '\n';
    if (playlist.write(text) != text.size() || !playlist.flush())
        return playlist.errorString();
    playlist.close();
    const QString path = playlist.fileName();
    const QString name = QFileInfo(path).fileName();

    // No parent: a player still running when the program ends keeps running (a QProcess that is
    // destroyed kills its program); its playlist then goes at the next launch.
    auto *process = new QProcess;
    process->setProgram(program);
    // No shell; "--" ends vlc's options, so the file name can never be read as one.
    process->setArguments({QStringLiteral("--"), path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, path, name, inUse = m_playlists] {
        QFile::remove(path);
        inUse->remove(name);
        process->deleteLater();
    });
    process->start();
    if (!process->waitForStarted()) {
        const QString error = process->errorString();
        delete process;
        return error; // the playlist goes with `playlist`
    }
    playlist.setAutoRemove(false);
    m_playlists->insert(name);
    return std::nullopt;
}
