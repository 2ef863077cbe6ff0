#pragma once

#include "data/models/live_channel_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <optional>

// The live screen's channel rows. LiveProvider owns it and is the only writer: a new list resets
// the model, a further page is inserted at the end, and a changed guide line or selection updates
// only the rows concerned.
class LiveChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LiveProvider owns the channel list")
public:
    enum Roles {
        StreamIdRole = Qt::UserRole + 1,
        NameRole,
        StreamIconRole,
        TvArchiveRole,
        GuideLineRole,
        SelectedRole,
    };
    Q_ENUM(Roles)

    // guideLines: the provider's first guide line by stream id; read on every data() call.
    explicit LiveChannelListModel(const QHash<qint64, QString> &guideLines, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LiveChannelModel> &channels() const { return m_channels; }
    bool isEmpty() const { return m_channels.isEmpty(); }

    void replace(const QList<LiveChannelModel> &channels);
    void append(const QList<LiveChannelModel> &channels);
    // The rows of the old and of the new selected stream id change.
    void setSelectedStreamId(std::optional<qint64> streamId);
    // Call after the provider's guide line of streamId has been added or replaced.
    void guideLineChanged(qint64 streamId);

private:
    void rowsOfStreamChanged(qint64 streamId, const QList<int> &roles);

    const QHash<qint64, QString> &m_guideLines;
    QList<LiveChannelModel> m_channels;
    std::optional<qint64> m_selectedStreamId;
};
