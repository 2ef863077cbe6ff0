#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class AppRouter;
class MessageBar;
class AppSettings;

// The one gateway through which a channel, a movie or an episode starts playing: the built-in
// player screen, or another application chosen by the "external_player" setting. What would be an
// Android VIEW intent elsewhere is, on the desktop, the named player's program started directly
// (only VLC has one here), given the address in a playlist file that only this user can read and
// that is removed when the player ends. A launch that cannot happen is shown on red through the
// message bar, with any credentials of the stream address left out.
class ExternalPlayerLauncher : public QObject {
    Q_OBJECT
public:
    // The hand-over as an intent names it; whatever takes an intent's place keeps these values.
    static inline const QString kActionView = QStringLiteral("action_view");
    static inline const QString kMimeType = QStringLiteral("video/*");
    static inline const QString kVlcPackage = QStringLiteral("org.videolan.vlc");
    static inline const QString kMxPackage = QStringLiteral("com.mxtech.videoplayer.ad");
    static inline const QString kTitleExtra = QStringLiteral("title");
    // The desktop program that stands for the VLC package.
    static inline const QString kVlcProgram = QStringLiteral("vlc");

    struct Intent {
        QString action;
        QString data;
        QString mimeType;
        std::optional<QString> package; // none: any application that handles the intent
        QVariantMap extras;
    };

    ExternalPlayerLauncher(AppSettings &settings, AppRouter &router, MessageBar &messages,
                           QObject *parent = nullptr);

    // The built-in player screen for "default", "" or no setting; otherwise the chosen player.
    Q_INVOKABLE void play(const QString &url, const QString &title, const QString &backRoute);
    // An external player is chosen: play() hands streams to it, not to "/player".
    bool isExternal() const;

    // The intent for a setting other than "default": its package for "vlc" and "mx", none else.
    static Intent intentFor(const QString &setting, const QString &url, const QString &title);
    // "Could not launch " + setting + ". Is it installed? (Error: " + error + ")", with user names
    // and passwords of stream and request addresses removed from the error text.
    static QString failureMessage(const QString &setting, const QString &error);

private:
    // Starts the intent's stand-in; the error text when that is not possible.
    std::optional<QString> launch(const Intent &intent) const;

    AppSettings &m_settings;
    AppRouter &m_router;
    MessageBar &m_messages;
    // Names of the playlists whose player is still running; shared with those players' clean-up,
    // which may outlive this object.
    std::shared_ptr<QSet<QString>> m_playlists;
};
