/*
 * Lists the stored favorites of one kind at a time and turns a row into a route to open or an
 * entry to delete. The store leads: its changed() signal rebuilds the visible rows and restarts
 * the container lookup, so remove() touches nothing but the store. loadContainers() runs beside
 * the screen and fills m_containers, which open() consults when it builds a movie's address. m_tab
 * selects the kind and indexes the parallel lists of kinds and texts.
 */
#include "presentation/favorites/favorites_controller.h"

#include "data/local/favorites_db.h"
#include "data/repository/iptv_repository.h"
#include "presentation/navigation/route_targets.h"
#include "presentation/shared/controller_services.h"

// m_tab indexes this list and the texts in emptyText(), and tabLabels() pairs its names with it by
// position, so a new kind needs an entry at the same place in all three.
const QStringList FavoritesController::kKinds = {QStringLiteral("live"), QStringLiteral("movie"),
                                                 QStringLiteral("series")};

namespace {

QString subtitleOf(const QString &kind) {
    if (kind == u"live")
        return QStringLiteral("Live Channel");
    if (kind == u"movie")
        return QStringLiteral("Movie");
    return QStringLiteral("Series");
}

QString iconOf(const QString &kind) {
    if (kind == u"live")
        return QStringLiteral("live_tv");
    if (kind == u"movie")
        return QStringLiteral("movie");
    return QStringLiteral("tv");
}

} // namespace

FavoritesController::FavoritesController(QObject *parent)
    : FavoritesController(ControllerServices<FavoritesController>::get(), parent) {}

FavoritesController::FavoritesController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_rows({{"name", [](const FavoriteRow &r) { return QVariant(r.name); }},
              {"icon", [](const FavoriteRow &r) { return QVariant(r.icon); }},
              {"kindIcon", [](const FavoriteRow &r) { return QVariant(iconOf(r.kind)); }},
              {"subtitle", [](const FavoriteRow &r) { return QVariant(subtitleOf(r.kind)); }}},
             this) {
    // The lookup runs again on each change, so that a movie just added gets its container too. Its
    // task is not awaited here or below; it goes on by itself.
    if (m_services.favorites)
        connect(m_services.favorites, &FavoritesDb::changed, this, [this] {
            reload();
            loadContainers();
        });
    reload();
    loadContainers();
}

FavoritesController::~FavoritesController() = default;

QCoro::Task<> FavoritesController::loadContainers() {
    if (!m_services.repository)
        co_return;
    IptvRepository *repository = m_services.repository; // outlives every screen
    // read() gives the loop a list of its own, so rows rebuilt during a wait do not disturb it.
    for (const FavoriteRow &movie : read(QStringLiteral("movie"))) {
        try {
            const std::optional<VodItemModel> cached =
                co_await m_life(repository->findCachedVodStream(movie.id));
            const QString container = cached ? cached->containerExtension.value_or(QString()) : QString();
            // An empty container is not stored, so that open() falls back to "mp4" instead of
            // using an empty one.
            if (!container.isEmpty())
                m_containers.insert(movie.id, container);
        } catch (const std::exception &) {
            // An unreadable cache leaves that movie on "mp4".
        }
    }
}

void FavoritesController::setTab(int tab) {
    // Refusing an index outside the tabs keeps m_tab valid for the at() calls in reload() and
    // emptyText(), which check nothing themselves.
    if (tab < 0 || tab >= kKinds.size() || tab == m_tab)
        return;
    m_tab = tab;
    reload();
}

QList<FavoriteRow> FavoritesController::read(const QString &kind) const {
    QList<FavoriteRow> rows;
    if (!m_services.favorites)
        return rows;
    for (const QVariant &value : m_services.favorites->getFavorites(kind)) {
        const QVariantMap entry = value.toMap();
        // The kind comes from the argument, not from the entry; a missing stream_id reads as 0.
        rows << FavoriteRow{kind, entry.value(QStringLiteral("stream_id")).toLongLong(),
                            entry.value(QStringLiteral("name")).toString(),
                            entry.value(QStringLiteral("icon")).toString()};
    }
    return rows;
}

void FavoritesController::reload() {
    m_rows.reset(read(kKinds.at(m_tab)));
    emit changed();
}

QStringList FavoritesController::tabLabels() const {
    static const QStringList names = {QStringLiteral("Live"), QStringLiteral("Movies"),
                                      QStringLiteral("Series")};
    QStringList labels;
    for (qsizetype i = 0; i < kKinds.size(); ++i) {
        // Counted in the store, since m_rows holds just the selected tab: three stored movies give
        // "Movies (3)".
        const qsizetype count =
            m_services.favorites ? m_services.favorites->getFavorites(kKinds.at(i)).size() : 0;
        labels << QStringLiteral("%1 (%2)").arg(names.at(i)).arg(count);
    }
    return labels;
}

QString FavoritesController::emptyText() const {
    static const QStringList texts = {QStringLiteral("No favorite channels yet"),
                                      QStringLiteral("No favorite movies yet"),
                                      QStringLiteral("No favorite series yet")};
    return texts.at(m_tab);
}

QVariantMap FavoritesController::open(int row) const {
    if (row < 0 || row >= m_rows.rowCount() || !m_services.repository)
        return {};
    const FavoriteRow &favorite = m_rows.at(row);
    if (favorite.kind == u"series")
        return RouteTargets::seriesDetail(QString::number(favorite.id), favorite.name, favorite.icon);
    // A favorite keeps no container: the cache's, when it has the movie, else "mp4". Servers answer
    // only under the movie's own container, so "mp4" alone would play nothing for an mkv movie.
    const QString url = favorite.kind == u"live"
                            ? m_services.repository->getLiveStreamUrl(favorite.id)
                            : m_services.repository->getMovieStreamUrl(
                                  favorite.id, m_containers.value(favorite.id, QStringLiteral("mp4")));
    return RouteTargets::player(url, favorite.name, QStringLiteral("/favorites"), favorite.kind == u"live");
}

void FavoritesController::remove(int row) {
    if (row < 0 || row >= m_rows.rowCount() || !m_services.favorites)
        return;
    // A copy, not a reference: removeFavorite() leads to reload(), which replaces the rows while
    // the call still uses the kind.
    const FavoriteRow favorite = m_rows.at(row);
    m_services.favorites->removeFavorite(favorite.kind, favorite.id); // changed() reloads
}
