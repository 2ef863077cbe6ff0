#pragma once

#include "core/utils/lifetime.h"
#include "presentation/shared/record_list_model.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class FavoritesDb;
class IptvRepository;

// One favorite as the favorites screen lists it.
struct FavoriteRow {
    QString kind; // "live", "movie" or "series"
    qint64 id = 0;
    QString name;
    QString icon; // "" for none
};

// The favorites screen ("/favorites"): three tabs (live, movies, series) with their counts, the
// selected tab's favorites in the store's order, what a row opens, and removal. The lists follow
// the store, so a removal shows at once.
class FavoritesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(RecordListModel *rows READ rowModel CONSTANT)

public:
    struct Services {
        FavoritesDb *favorites = nullptr;
        IptvRepository *repository = nullptr;
    };
    static const QStringList kKinds; // in tab order

    explicit FavoritesController(QObject *parent = nullptr);
    FavoritesController(Services services, QObject *parent = nullptr);
    ~FavoritesController() override;

    int tab() const { return m_tab; }
    void setTab(int tab);
    QStringList tabLabels() const;
    QString emptyText() const;
    RecordListModel *rowModel() { return &m_rows; }
    const QList<FavoriteRow> &rows() const { return m_rows.records(); }

    // {path, name, argument} for the router (name for the parental gate): the player for a channel or a
    // movie (back to "/favorites"), the series detail for a series; empty for no such row.
    Q_INVOKABLE QVariantMap open(int row) const;
    // The movie favorites' containers, looked up in the catalogue cache; finished when it returns.
    QCoro::Task<> loadContainers();
    Q_INVOKABLE void remove(int row);

signals:
    void changed();

private:
    void reload();
    QList<FavoriteRow> read(const QString &kind) const;

    Services m_services;
    int m_tab = 0;
    RecordList<FavoriteRow> m_rows;
    QHash<qint64, QString> m_containers; // movie id → its container, for those the cache knows
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
