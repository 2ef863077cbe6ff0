#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <utility>

// A list that QML shows, with one role per field of its records and a `count` to bind to.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the state holder that owns the list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    using QAbstractListModel::QAbstractListModel;
};

// The model of a list of `Record`s; each field is a role named as QML reads it.
template <typename Record> class RecordList : public RecordListModel {
public:
    using Field = std::function<QVariant(const Record &)>;

    explicit RecordList(QList<std::pair<QByteArray, Field>> fields, QObject *parent = nullptr)
        : RecordListModel(parent) {
        for (auto &[name, field] : fields) {
            m_roleNames.insert(Qt::UserRole + int(m_fields.size()), name);
            m_fields.append(std::move(field));
        }
    }

    const QList<Record> &records() const { return m_records; }
    const Record &at(qsizetype row) const { return m_records.at(row); }

    void reset(QList<Record> records) {
        const qsizetype before = m_records.size();
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
        if (before != m_records.size())
            emit countChanged();
    }

    // Adds rows at the end; the rows shown stay (a grid keeps its scroll position).
    void append(QList<Record> records) {
        if (records.isEmpty())
            return;
        beginInsertRows({}, int(m_records.size()), int(m_records.size() + records.size() - 1));
        m_records.append(std::move(records));
        endInsertRows();
        emit countChanged();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_records.size());
    }

    QVariant data(const QModelIndex &index, int role) const override {
        const int field = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= m_records.size() || field < 0 || field >= m_fields.size())
            return {};
        return m_fields.at(field)(m_records.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

private:
    QList<Field> m_fields;
    QHash<int, QByteArray> m_roleNames;
    QList<Record> m_records;
};
