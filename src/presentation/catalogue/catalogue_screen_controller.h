#pragma once

#include "data/models/vod_item_model.h"
#include "data/models/watch_history_item.h"
#include "presentation/catalogue/catalogue_browser.h"
#include "presentation/shared/record_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class IptvRepository;
class WatchHistoryStore;
class WatchPositionStore;

// The history entries a browsing screen lists, under the roles of the catalogue's cards: cardId,
// name (the title), imageUrl (the poster), streamUrl and record.
class HistoryItemList : public RecordList<WatchHistoryItem> {
public:
    explicit HistoryItemList(QObject *parent = nullptr);
};

// The screen side of a movies or series browsing screen (the state of the catalogue itself is the
// kind's CatalogueBrowser): the "Resume Watching" / "Recently Viewed" list and mode, the side list
// and top bar toggles, the header title, the grid's column count and the progress of a movie.
// `kind` is "movies" or "series"; set it once.
class CatalogueScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(CatalogueBrowser *browser READ browser NOTIFY kindChanged)
    Q_PROPERTY(bool isMovies READ isMovies NOTIFY kindChanged)
    Q_PROPERTY(bool recentMode READ recentMode WRITE setRecentMode NOTIFY changed)
    Q_PROPERTY(bool showSidebar READ showSidebar WRITE setShowSidebar NOTIFY changed)
    Q_PROPERTY(bool showTopBar READ showTopBar WRITE setShowTopBar NOTIFY changed)
    Q_PROPERTY(RecordListModel *recentItems READ recentModel CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool showsGenres READ showsGenres NOTIFY changed)
    Q_PROPERTY(int progressRevision READ progressRevision NOTIFY progressChanged)

public:
    struct Services {
        CatalogueBrowser *movies = nullptr;
        CatalogueBrowser *series = nullptr;
        WatchHistoryStore *history = nullptr;
        WatchPositionStore *positions = nullptr;
        IptvRepository *repository = nullptr; // makes the history's stored addresses playable
    };

    explicit CatalogueScreenController(QObject *parent = nullptr);
    CatalogueScreenController(Services services, QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    CatalogueBrowser *browser() const { return m_browser; }
    bool isMovies() const { return m_kind == u"movies"; }
    bool recentMode() const { return m_recentMode; }
    void setRecentMode(bool on);
    bool showSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool shown);
    bool showTopBar() const { return m_showTopBar; }
    void setShowTopBar(bool shown);
    RecordListModel *recentModel() { return &m_recent; }
    const QList<WatchHistoryItem> &recentItems() const { return m_recent.records(); }
    // "Resume Watching" / "Recently Viewed" in recent mode, else "Name (count)".
    QString title() const;
    // The genre chips show while neither recent mode nor a provider category is chosen.
    bool showsGenres() const;
    int progressRevision() const { return m_progressRevision; }

    // Grid columns by device and width: wide is more than 900 px.
    static int getCrossAxisCount(bool isTv, bool wide, bool sidebarShown);
    // The same for QML, from the window's width and the `device_type` setting ("tv" or other).
    Q_INVOKABLE static int columnsFor(double windowWidth, bool sidebarShown, const QString &deviceType);
    // position ÷ duration in [0, 1] when both are stored and the duration is positive.
    std::optional<double> getProgress(const std::optional<QString> &streamUrl) const;
    // For the cards: the same, 0 (no bar) when there is none.
    Q_INVOKABLE double progressOf(const QString &streamUrl) const;
    // A movie record for the detail screen, made from a history entry.
    static VodItemModel historyToVodItem(const WatchHistoryItem &item);

    // After the screen's first frame: the browser's first load and the recent list.
    Q_INVOKABLE void open();
    // On return from a detail screen: positions re-read, the recent list reloaded, bars redrawn.
    Q_INVOKABLE void refreshProgress();
    // The side list and the chips: each leaves recent mode.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectProviderCategory(const QString &categoryId, const QString &categoryName);
    Q_INVOKABLE void selectMasterGenre(const QString &genreId);
    // The route and argument that open a card's detail: {"path": …, "argument": …}.
    // The detail route of a card; its "name" (what the parental gate checks) is the title's, or the
    // name of its category when that category is restricted, so a title listed under "All" or a
    // genre asks for the PIN as its category does.
    Q_INVOKABLE QVariantMap cardDetail(const QVariantMap &record) const;
    // The card's title belongs to a restricted category (its card shows a lock).
    Q_INVOKABLE bool isRestricted(const QVariantMap &record) const;
    Q_INVOKABLE QVariantMap recentDetail(int row) const;

signals:
    void kindChanged();
    void changed();
    void progressChanged();

private:
    void loadRecentItems();

    Services m_services;
    QString m_kind;
    QPointer<CatalogueBrowser> m_browser;
    bool m_recentMode = false;
    bool m_showSidebar = true;
    bool m_showTopBar = true;
    HistoryItemList m_recent;
    int m_progressRevision = 0;
};
