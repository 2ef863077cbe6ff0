#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The chips of the genre bar: "All" (genreId "") and then the master genres, in order. Names are
// the English ones; the bar translates them.
class MasterGenreList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role { GenreIdRole = Qt::UserRole + 1, NameRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
