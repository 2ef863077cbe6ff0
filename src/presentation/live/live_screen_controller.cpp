/*
 * Turns keys, row choices and favorites changes into calls on the live provider and on whichever
 * player is in use. Typed digits and zaps both end in request(), which emits channelRequested;
 * chooseChannelAt() is the separate step that selects the channel and starts playback. The two
 * coroutines that move to a row share m_moveGeneration, so the newest move cancels older ones
 * still waiting for pages. m_quietChoice carries one fact from request() to the next embedded
 * playback: whether to start without the controls.
 */
#include "presentation/live/live_screen_controller.h"

#include "core/constants/app_strings.h"
#include "core/utils/log_categories.h"

#include "data/local/favorites_db.h"
#include "presentation/live/live_player_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/playback/external_player_launcher.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/controller_services.h"
#include "presentation/shared/message_bar.h"

#include <QColor>
#include <QDebug>
#include <QPointer>
#include <exception>
#include <utility>

#include <QCoro/QCoroSignal>

namespace {
const QColor kRed(0xCC, 0, 0);
// The type under which channels are filed in the favorites store; reads and writes here must use
// the same one, or a channel just added would not be found again.
const QString kLive = QStringLiteral("live");
} // namespace

LiveScreenController::LiveScreenController(QObject *parent)
    : LiveScreenController(ControllerServices<LiveScreenController>::get(), parent) {}

// The members are references bound by dereferencing the pointers, so none of them may be null, and
// the services must outlive this controller.
LiveScreenController::LiveScreenController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_live(*services.live)
    , m_favorites(*services.favorites)
    , m_settings(*services.settings)
    , m_launcher(*services.launcher)
    , m_messages(*services.messages) {
    connect(&m_live, &LiveProvider::changed, this, &LiveScreenController::stateChanged);
    connect(&m_favorites, &FavoritesDb::changed, this, &LiveScreenController::stateChanged);
    // Connected after the plain stateChanged forwarding, and Qt runs direct connections in the
    // order they were made. The list is rebuilt only while favorites are on show, so a change made
    // from another category does not switch the view.
    connect(&m_favorites, &FavoritesDb::changed, this, [this] {
        if (m_live.showingFavorites())
            showFavorites();
    });
    // Single shot, and restarted by each digit: the number is committed once, when typing pauses.
    m_numberTimer.setSingleShot(true);
    m_numberTimer.setInterval(kNumberDelayMs);
    connect(&m_numberTimer, &QTimer::timeout, this, &LiveScreenController::commitNumber);
}

// The order of the tests is the priority: digits, then Enter for a pending number, then zapping
// and reload, and whatever is left goes to the player. The first two work without pictureKeys too.
bool LiveScreenController::handleKey(int key, bool pictureKeys) {
    const bool locked = m_player && m_player->overlay()->isLocked();
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !locked) {
        // A leading zero or a sixth digit is dropped, yet the key still counts as used and
        // restarts the wait. Typing 0, 5, 7 gives "57"; the limit also keeps the later toInt()
        // well within int.
        if (m_number.size() < kMaxNumberDigits && !(m_number.isEmpty() && key == Qt::Key_0))
            m_number.append(QChar(u'0' + (key - Qt::Key_0)));
        m_numberTimer.start();
        emit channelNumberChanged();
        return true;
    }
    // With no number pending commitNumber() answers false, and Enter goes on to the tests below
    // like another key.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && commitNumber())
        return true;
    // Without pictureKeys the key is reported as unused so the caller can act on it. With a locked
    // overlay the player alone decides, which keeps zap and reload out of reach.
    if (!pictureKeys || locked)
        return pictureKeys && m_player && m_player->handleKey(key);
    // Up and Down zap only in this state; otherwise they fall through to the player's own
    // handling.
    const bool fullscreenHidden =
        m_player && m_player->isFullscreen() && !m_player->overlay()->showControls();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
        ((key == Qt::Key_Up || key == Qt::Key_Down) && fullscreenHidden)) {
        zap(key == Qt::Key_PageUp || key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    // Counts as used even when no channel is selected and nothing is reloaded.
    if (key == Qt::Key_R) {
        if (m_player && m_live.hasSelectedChannel())
            m_player->reload(m_live.streamUrlCandidates());
        return true;
    }
    return m_player && m_player->handleKey(key);
}

// Runs from Enter or from the timer. The text is cleared before the move starts, so a digit typed
// while pages load begins a new number.
bool LiveScreenController::commitNumber() {
    m_numberTimer.stop();
    if (m_number.isEmpty())
        return false;
    // Never below 1, because a leading zero is not accepted, so number - 1 is a valid row index or
    // one past the end, never negative.
    const int number = m_number.toInt();
    m_number.clear();
    emit channelNumberChanged();
    goToNumber(number);
    return true;
}

// A watched channel that is not in the list shown starts the zap at row 0, whichever the
// direction. From row 0 a step of -1 asks for row -1, which goToRow() resolves.
void LiveScreenController::zap(int step) {
    const int from = selectedRow();
    goToRow(from < 0 ? 0 : from + step);
}

int LiveScreenController::selectedRow() const {
    const std::optional<LiveChannelModel> selected = m_live.selectedChannelModel();
    if (!selected)
        return -1;
    const QList<LiveChannelModel> channels = m_live.channelList();
    // Compared by stream id, since the selection can come from a different list than the one
    // shown; the first match wins.
    for (int row = 0; row < channels.size(); ++row) {
        if (channels.at(row).streamId == selected->streamId)
            return row;
    }
    return -1;
}

// Takes the generation its caller has just raised, so it must be called after the increment. False
// means either that the row does not exist or that a newer move took over; callers tell these
// apart by checking the generation again.
QCoro::Task<bool> LiveScreenController::reachRow(int row) {
    QPointer<LiveScreenController> self(this);
    const quint64 generation = m_moveGeneration;
    LiveChannelListModel &channels = *m_live.channels();
    while (channels.rowCount() <= row && m_live.hasMoreChannels()) {
        const int before = channels.rowCount();
        // A load started elsewhere is waited for instead of starting a second one. One changed
        // signal need not mean new rows, so in that case an unchanged count does not end the loop.
        const bool busy = m_live.isLoading() || m_live.isLoadingMore();
        if (busy)
            co_await qCoro(&m_live, &LiveProvider::changed);
        else
            co_await m_live.loadNextChannelPageAsync();
        // The pointer is tested first: after a wait the controller may be gone, and reading
        // m_moveGeneration would then touch freed memory.
        if (!self || generation != m_moveGeneration)
            co_return false;
        // A page that failed leaves the list as it was: stop rather than ask again and again.
        if (!busy && channels.rowCount() == before)
            break;
    }
    co_return row < channels.rowCount();
}

// Numbers count from 1 and rows from 0: 57 asks for row 56, which needs at least 57 rows loaded. A
// move overtaken by a later one ends without a message.
QCoro::Task<> LiveScreenController::goToNumber(int number) {
    QPointer<LiveScreenController> self(this);
    const quint64 generation = ++m_moveGeneration;
    const bool reached = co_await reachRow(number - 1);
    if (!self || generation != m_moveGeneration)
        co_return;
    if (reached)
        request(number - 1);
    else
        m_messages.show(AppStrings::translate(kNoChannel).arg(number), kRed, 2000);
}

QCoro::Task<> LiveScreenController::goToRow(int row) {
    QPointer<LiveScreenController> self(this);
    const quint64 generation = ++m_moveGeneration;
    // A negative row skips loading altogether and is settled by the wrap rules below.
    const bool reached = row >= 0 && co_await reachRow(row);
    if (!self || generation != m_moveGeneration)
        co_return;
    // Read after the wait, because loading may have changed the count. An empty list has no row to
    // wrap to.
    const int count = m_live.channels()->rowCount();
    if (count == 0)
        co_return;
    // With 120 rows and no more pages, row 120 becomes 0 and row -1 becomes 119.
    if (!reached) {
        // Round the ends, except upwards past the first row of a list not loaded whole.
        if (row >= count)
            row = 0;
        else if (row < 0 && !m_live.hasMoreChannels())
            row = count - 1;
        else
            co_return;
    }
    request(row);
}

void LiveScreenController::request(int row) {
    // Set before the signal, since a directly connected receiver may call chooseChannelAt() before
    // emit returns.
    m_quietChoice = m_player && m_player->isFullscreen() && !m_player->overlay()->showControls();
    emit channelRequested(row, m_live.channelNameAt(row));
}

void LiveScreenController::showFavorites() {
    QList<qint64> ids;
    for (const QVariant &favorite : m_favorites.getFavorites(kLive))
        ids.append(favorite.toMap().value(QStringLiteral("stream_id")).toLongLong());
    m_live.selectFavoritesAsync(std::move(ids));
}

bool LiveScreenController::isFavorite() const {
    const std::optional<LiveChannelModel> channel = m_live.selectedChannelModel();
    return channel && m_favorites.isFavorite(kLive, channel->streamId);
}

int LiveScreenController::favoriteCount() const {
    return int(m_favorites.getFavorites(kLive).size());
}

// A channel without the archive field counts as 0, the same as no archive.
bool LiveScreenController::canCatchUp() const {
    const std::optional<LiveChannelModel> channel = m_live.selectedChannelModel();
    return channel && channel->tvArchive.value_or(0) == 1;
}

void LiveScreenController::setPlayer(LivePlayerController *player) {
    if (player == m_player)
        return;
    // Drops the former player's connections to this object, so that its startRequested can no
    // longer replay a channel here. The player is not owned and is not deleted.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        connect(m_player, &LivePlayerController::startRequested, this, &LiveScreenController::replaySelected);
    emit playerChanged();
}

void LiveScreenController::chooseChannelAt(int row) {
    const QList<LiveChannelModel> channels = m_live.channelList();
    if (row < 0 || row >= channels.size())
        return;
    const LiveChannelModel channel = channels.at(row);
    // Selection comes first because streamUrlCandidates() takes no argument and works from the
    // provider's selected channel.
    m_live.selectChannel(channel);
    const QStringList candidates = m_live.streamUrlCandidates();
    if (candidates.isEmpty())
        return;
    if (m_launcher.isExternal()) {
        m_launcher.play(candidates.first(), channel.name, QStringLiteral("/live"));
        return;
    }
    if (!m_player)
        return;
    // Read and reset in one step, so the quiet start applies to one choice and a later pick from
    // the list plays normally. Row 56 is announced as 57, matching the number a viewer would type.
    const bool quiet = std::exchange(m_quietChoice, false);
    m_player->playWithFallback(candidates, quiet);
    if (quiet)
        m_player->overlay()->announce(QStringLiteral("%1  %2").arg(row + 1).arg(channel.name));
}

void LiveScreenController::replaySelected() {
    if (!m_player || !m_live.selectedChannelModel() || m_launcher.isExternal())
        return;
    const QStringList candidates = m_live.streamUrlCandidates();
    if (!candidates.isEmpty())
        m_player->playWithFallback(candidates);
}

void LiveScreenController::toggleFavorite() {
    const std::optional<LiveChannelModel> channel = m_live.selectedChannelModel();
    if (!channel)
        return;
    const QString &type = kLive;
    try {
        // The store is asked for the current state, not a flag kept here, so a change made on
        // another screen is taken into account.
        if (m_favorites.isFavorite(type, channel->streamId))
            m_favorites.removeFavorite(type, channel->streamId);
        else
            m_favorites.addFavorite(type, channel->streamId, channel->name, channel->streamIcon);
    } catch (const std::exception &error) {
        // The box keeps what it had; say so rather than claim a change that did not happen.
        qCWarning(lcLive).noquote() << "LiveScreen favorite error:" << error.what();
    }
    m_messages.show(m_favorites.isFavorite(type, channel->streamId) ? kAdded : kRemoved, kRed, 1000);
}

qint64 LiveScreenController::catchUpStreamId() {
    // canCatchUp() is true only with a selected channel, which makes the dereference valid.
    if (canCatchUp())
        return m_live.selectedChannelModel()->streamId;
    m_messages.show(kCatchUpUnavailable, kRed, 4000);
    return -1;
}
