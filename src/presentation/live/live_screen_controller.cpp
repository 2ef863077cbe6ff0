#include "presentation/live/live_screen_controller.h"

#include "core/utils/log_categories.h"

#include "data/local/favorites_db.h"
#include "presentation/live/live_player_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/controller_services.h"
#include "presentation/shared/external_player_launcher.h"
#include "presentation/shared/message_bar.h"

#include <QColor>
#include <QDebug>
#include <exception>

namespace {
const QColor kRed(0xCC, 0, 0);
const QString kLive = QStringLiteral("live");
} // namespace

LiveScreenController::LiveScreenController(QObject *parent)
    : LiveScreenController(ControllerServices<LiveScreenController>::get(), parent) {}

LiveScreenController::LiveScreenController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_live(*services.live)
    , m_favorites(*services.favorites)
    , m_settings(*services.settings)
    , m_launcher(*services.launcher)
    , m_messages(*services.messages) {
    connect(&m_live, &LiveProvider::changed, this, &LiveScreenController::stateChanged);
    connect(&m_favorites, &FavoritesDb::changed, this, &LiveScreenController::stateChanged);
    connect(&m_favorites, &FavoritesDb::changed, this, [this] {
        if (m_live.showingFavorites())
            showFavorites();
    });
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

bool LiveScreenController::canCatchUp() const {
    const std::optional<LiveChannelModel> channel = m_live.selectedChannelModel();
    return channel && channel->tvArchive.value_or(0) == 1;
}

void LiveScreenController::setPlayer(LivePlayerController *player) {
    if (player == m_player)
        return;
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
    m_live.selectChannel(channel);
    const QStringList candidates = m_live.streamUrlCandidates();
    if (candidates.isEmpty())
        return;
    if (m_launcher.isExternal()) {
        m_launcher.play(candidates.first(), channel.name, QStringLiteral("/live"));
        return;
    }
    if (m_player)
        m_player->playWithFallback(candidates);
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
    if (canCatchUp())
        return m_live.selectedChannelModel()->streamId;
    m_messages.show(kCatchUpUnavailable, kRed, 4000);
    return -1;
}
