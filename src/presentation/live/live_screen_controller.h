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
    // What the buttons and the "Favorite" tile show for the selected channel and the store.
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY stateChanged)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY stateChanged)
    Q_PROPERTY(bool canCatchUp READ canCatchUp NOTIFY stateChanged)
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
    static inline const QString kAddLabel = QStringLiteral("Add to Favorite");
    static inline const QString kRemoveLabel = QStringLiteral("Remove from Favorite");

    LivePlayerController *player() const { return m_player; }
    bool isFavorite() const;
    int favoriteCount() const;
    // The selected channel has an archive.
    bool canCatchUp() const;
    void setPlayer(LivePlayerController *player);

    // After the PIN check: selects the channel at that row and starts it in the external player
    // when one is set, else in the embedded player.
    Q_INVOKABLE void chooseChannelAt(int row);
    // The selected channel's live addresses again in the embedded player (the screen is shown
    // again, or play is pressed with nothing open); nothing without a channel or with an external
    // player, which plays on its own.
    Q_INVOKABLE void replaySelected();
    // The "Favorite" category: the favorite channels as the list, followed while it is shown.
    Q_INVOKABLE void showFavorites();
    // Toggles the selected channel's favorite and says which it is now; nothing without a channel.
    Q_INVOKABLE void toggleFavorite();
    // The selected channel's stream id when it has an archive; otherwise shows why not and
    // answers -1.
    Q_INVOKABLE qint64 catchUpStreamId();

signals:
    void playerChanged();
    void stateChanged();

private:
    LiveProvider &m_live;
    FavoritesDb &m_favorites;
    SettingsProvider &m_settings;
    ExternalPlayerLauncher &m_launcher;
    MessageBar &m_messages;
    LivePlayerController *m_player = nullptr;
};
