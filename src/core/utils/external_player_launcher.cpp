/*
 * Starts a stream either in the app's own player or in an external program, as the external-player
 * preference says. play() reads the preference on each call; for an external player intentFor()
 * turns setting, address and title into an intent, and launch() tries to start a program for it.
 * launch() reports trouble as a returned text, not an exception, and failureMessage() words that
 * for the message bar. Stream addresses can carry account details, so the error text passes
 * through withoutCredentials() before it is shown.
 */
#include "core/utils/external_player_launcher.h"

#include "app/app_router.h"
#include "app/message_bar.h"
#include "app/velomar_tv_app.h"
#include "core/utils/redaction.h"
#include "data/local/preferences_helper.h"

#include <QColor>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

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
    // ://bob:secret@host becomes ://host. A slash ends the match, so an @ further down a path is
    // left alone.
    static const QRegularExpression userInfo(QStringLiteral("(://)[^/@\\s]*@"));
    // Known passwords go first, while they are still whole.
    QString out = Redaction::redact(text);
    out.replace(streamPath, QStringLiteral("\\1***/***"));
    out.replace(queryCredential, QStringLiteral("\\1***"));
    out.replace(userInfo, QStringLiteral("\\1"));
    return out;
}

} // namespace

ExternalPlayerLauncher::ExternalPlayerLauncher(PreferencesHelper &preferences, AppRouter &router,
                                               MessageBar &messages, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_router(router)
    , m_messages(messages) {}

ExternalPlayerLauncher *ExternalPlayerLauncher::createFor(VelomarTvApp &root) {
    return new ExternalPlayerLauncher(root.preferences(), *root.holder<AppRouter>(),
                                      *root.holder<MessageBar>());
}

ExternalPlayerLauncher *ExternalPlayerLauncher::create(QQmlEngine *engine, QJSEngine *js) {
    return VelomarTvApp::singleton<ExternalPlayerLauncher>(engine, js);
}

void ExternalPlayerLauncher::play(const QString &url, const QString &title, const QString &backRoute) {
    const QString setting = m_preferences.externalPlayer();
    if (setting.isEmpty() || setting == QLatin1String("default")) {
        m_router.navigate(AppRouter::Operation::Push, QStringLiteral("/player"),
                          QVariantMap{{QStringLiteral("url"), url},
                                      {QStringLiteral("title"), title},
                                      {QStringLiteral("backRoute"), backRoute}});
        return;
    }
    // An external start leaves the router where it is, so backRoute plays no part here.
    if (const std::optional<QString> error = launch(intentFor(setting, url, title)))
        m_messages.show(failureMessage(setting, *error), kFailureColor);
}

ExternalPlayerLauncher::Intent ExternalPlayerLauncher::intentFor(const QString &setting, const QString &url,
                                                                 const QString &title) {
    // Any setting other than the two below keeps the package empty; launch() then refuses the
    // intent and names the MIME type instead.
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
    // Only VLC has a desktop program that opens a stream address given on its command line.
    if (intent.package != kVlcPackage)
        return QStringLiteral("no application here handles %1 for %2")
            .arg(intent.package.value_or(intent.mimeType), intent.data);
    const QString program = QStandardPaths::findExecutable(kVlcProgram);
    if (program.isEmpty())
        return QStringLiteral("%1 not found").arg(kVlcProgram);
    // No shell; "--" ends vlc's options, so an address can never be read as one. The title is
    // not passed: vlc takes no metadata after "--".
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--"), intent.data});
    // Keeps the player from reading the terminal the app was started from.
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, the player outlives this QProcess and can outlive the app. Success means only that
    // the program started; a stream it then fails to open is not reported here.
    if (!process.startDetached())
        return process.errorString();
    return std::nullopt;
}
