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
}

LiveScreenController::LiveScreenController(QObject *parent)
    : LiveScreenController(ControllerServices<LiveScreenController>::get(), parent) {}

LiveScreenController::LiveScreenController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_live(*services.live)
    , m_favorites(*services.favorites)
    , m_settings(*services.settings)
    , m_launcher(*services.launcher)
    , m_messages(*services.messages) {}

void LiveScreenController::setPlayer(LivePlayerController *player) {
    if (player == m_player)
        return;
    m_player = player;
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
    const QString external = m_settings.externalPlayer();
    if (!external.isEmpty() && external != QLatin1String("default")) {
        m_launcher.play(candidates.first(), channel.name, QStringLiteral("/live"));
        return;
    }
    if (m_player)
        m_player->playWithFallback(candidates);
}

void LiveScreenController::toggleFavorite() {
    const std::optional<LiveChannelModel> channel = m_live.selectedChannelModel();
    if (!channel)
        return;
    const QString type = QStringLiteral("live");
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
    const std::optional<LiveChannelModel> channel = m_live.selectedChannelModel();
    if (channel && channel->tvArchive.value_or(0) == 1)
        return channel->streamId;
    m_messages.show(kCatchUpUnavailable, kRed, 4000);
    return -1;
}
