/*
 * Presents the channels as list rows, combining each stored channel with two values kept outside
 * it: its guide line, looked up by stream id in a hash owned elsewhere, and whether its id is the
 * selected one. Since neither is copied into the rows, a change to either is announced with
 * dataChanged and views read the new value through data(). The referenced hash must outlive the
 * model.
 */
#include "presentation/live/live_channel_list_model.h"

LiveChannelListModel::LiveChannelListModel(const QHash<qint64, QString> &guideLines, QObject *parent)
    : QAbstractListModel(parent)
    , m_guideLines(guideLines) {}

int LiveChannelListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant LiveChannelListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LiveChannelModel &channel = m_channels.at(index.row());
    switch (role) {
    case StreamIdRole:
        return channel.streamId;
    case Qt::DisplayRole:
    case NameRole:
        return channel.name;
    case StreamIconRole:
        return channel.streamIcon.value_or(QString());
    case TvArchiveRole:
        return int(channel.tvArchive.value_or(0));
    case GuideLineRole:
        // An id without a guide line gives an empty string.
        return m_guideLines.value(channel.streamId);
    case SelectedRole:
        return m_selectedStreamId == channel.streamId;
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveChannelListModel::roleNames() const {
    return {
        {StreamIdRole, "streamId"},   {NameRole, "name"},           {StreamIconRole, "streamIcon"},
        {TvArchiveRole, "tvArchive"}, {GuideLineRole, "guideLine"}, {SelectedRole, "selected"},
    };
}

// The selection is kept, so a new row with the selected id shows as selected straight away.
void LiveChannelListModel::replace(const QList<LiveChannelModel> &channels) {
    beginResetModel();
    m_channels = channels;
    endResetModel();
}

void LiveChannelListModel::append(const QList<LiveChannelModel> &channels) {
    // With no channels the range below would end before it starts, which beginInsertRows() does
    // not accept.
    if (channels.isEmpty())
        return;
    const int first = int(m_channels.size());
    // The last row is inclusive: adding 20 channels to 50 announces rows 50 to 69.
    beginInsertRows({}, first, first + int(channels.size()) - 1);
    m_channels.append(channels);
    endInsertRows();
}

void LiveChannelListModel::setSelectedStreamId(std::optional<qint64> streamId) {
    if (streamId == m_selectedStreamId)
        return;
    const std::optional<qint64> previous = m_selectedStreamId;
    // Stored before the signals go out, because a view may call data() during dataChanged and must
    // see the new selection.
    m_selectedStreamId = streamId;
    if (previous)
        rowsOfStreamChanged(*previous, {SelectedRole});
    if (streamId)
        rowsOfStreamChanged(*streamId, {SelectedRole});
}

void LiveChannelListModel::guideLineChanged(qint64 streamId) {
    rowsOfStreamChanged(streamId, {GuideLineRole});
}

void LiveChannelListModel::rowsOfStreamChanged(qint64 streamId, const QList<int> &roles) {
    // A stream id normally appears once, but servers do list a channel twice now and then.
    for (int row = 0; row < m_channels.size(); ++row) {
        if (m_channels.at(row).streamId == streamId) {
            const QModelIndex at = index(row);
            emit dataChanged(at, at, roles);
        }
    }
}
