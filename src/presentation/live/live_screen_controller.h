#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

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
    // The digits typed so far for a channel number, shown over the picture until it is chosen.
    Q_PROPERTY(QString channelNumber READ channelNumber NOTIFY channelNumberChanged)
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
    // "No channel 57": the number is past the end of the list.
    static inline const QString kNoChannel = QStringLiteral("No channel %1");
    // How long a typed channel number waits for its next digit, as on a TV remote.
    static constexpr int kNumberDelayMs = 1500;
    static constexpr int kMaxNumberDigits = 5;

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
    // The keys of the live screen beyond the player's, as on a TV remote: digits type a channel
    // number (its row in the list, from 1; Enter or a pause chooses it), Page Up / Page Down zap
    // to the channel above or below the one watched, and so do Up / Down in full screen while the
    // controls are hidden; R reloads the channel. With pictureKeys (the picture holds the
    // keyboard, or fills the screen) the rest goes to the player. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, bool pictureKeys);
    // Enter while a number is being typed chooses it now; false when none is.
    Q_INVOKABLE bool commitNumber();
    // The channel one row up (-1) or down (1) from the one watched, wrapping round a list that is
    // whole; a next page is loaded first at the end of one that is not.
    Q_INVOKABLE void zap(int step);
    QString channelNumber() const { return m_number; }

    // Toggles the selected channel's favorite and says which it is now; nothing without a channel.
    Q_INVOKABLE void toggleFavorite();
    // The selected channel's stream id when it has an archive; otherwise shows why not and
    // answers -1.
    Q_INVOKABLE qint64 catchUpStreamId();

signals:
    void playerChanged();
    void stateChanged();
    void channelNumberChanged();
    // A channel was reached by number or by zapping: the screen moves there and chooses it (after
    // the PIN when it is protected).
    void channelRequested(int row, const QString &name);

private:
    // The row of the channel watched in the list shown; -1 when it is not in it.
    int selectedRow() const;
    // Loads pages until the list has row, or no page is left; false when it still has not.
    QCoro::Task<bool> reachRow(int row);
    QCoro::Task<> goToNumber(int number);
    QCoro::Task<> goToRow(int row);
    void request(int row);

    LiveProvider &m_live;
    FavoritesDb &m_favorites;
    SettingsProvider &m_settings;
    ExternalPlayerLauncher &m_launcher;
    MessageBar &m_messages;
    LivePlayerController *m_player = nullptr;
    QString m_number;
    QTimer m_numberTimer;
    // Raised by each number and zap: a later one wins over pages still loading for an earlier.
    quint64 m_moveGeneration = 0;
    // The channel asked for came from the keyboard in full screen with the controls hidden: it
    // plays without them, announced by its number and name, so the next Up / Down zaps again.
    bool m_quietChoice = false;
};
