#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FavoritesDb;
class LivePlayerController;
class LiveProvider;
class MessageBar;
class SettingsProvider;
class ExternalPlayerLauncher;

// The live screen's own rules beyond what it draws: where a chosen channel plays, "Add to
// Favorite" and whether "Catch Up" may open. Made by the screen, with the root's holders.
class LiveScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LivePlayerController *player READ player WRITE setPlayer NOTIFY playerChanged)
public:
    // All required.
    struct Services {
        LiveProvider *live = nullptr;
        FavoritesDb *favorites = nullptr;
        SettingsProvider *settings = nullptr;
        ExternalPlayerLauncher *launcher = nullptr;
        MessageBar *messages = nullptr;
    };

    // For QML: the services the root installed (see ControllerServices).
    explicit LiveScreenController(QObject *parent = nullptr);
    explicit LiveScreenController(const Services &services, QObject *parent = nullptr);

    static inline const QString kCatchUpUnavailable =
        QStringLiteral("Catch-Up not available for this channel");
    static inline const QString kAdded = QStringLiteral("Added to favorites");
    static inline const QString kRemoved = QStringLiteral("Removed from favorites");

    LivePlayerController *player() const { return m_player; }
    void setPlayer(LivePlayerController *player);

    // After the PIN check: selects the channel at that row and starts it in the external player
    // when one is set, else in the embedded player.
    Q_INVOKABLE void chooseChannelAt(int row);
    // Toggles the selected channel's favorite and says which it is now; nothing without a channel.
    Q_INVOKABLE void toggleFavorite();
    // The selected channel's stream id when it has an archive; otherwise shows why not and
    // answers -1.
    Q_INVOKABLE qint64 catchUpStreamId();

signals:
    void playerChanged();

private:
    LiveProvider &m_live;
    FavoritesDb &m_favorites;
    SettingsProvider &m_settings;
    ExternalPlayerLauncher &m_launcher;
    MessageBar &m_messages;
    LivePlayerController *m_player = nullptr;
};
