/*
 * Drives a browsing screen for movies or series: the catalogue browser behind it, the history
 * entries it lists, its header and toggles, and the route a card opens. setKind() comes first, as
 * it picks the browser that the title, the selections and the restricted check read; each of them
 * copes with a null browser until then. The browser's changes are passed on as changed(), so that
 * derived properties such as the title are read again. open() loads the categories, then the
 * stored positions and the history; refreshProgress() repeats the second half.
 */
#include "presentation/catalogue/catalogue_screen_controller.h"

#include "core/utils/parental_rules.h"

#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "data/repository/iptv_repository.h"
#include "presentation/navigation/route_targets.h"
#include "presentation/shared/controller_services.h"

#include <QCoreApplication>

// A missing poster or address becomes an empty string, so a card gets a string under those roles
// either way.
HistoryItemList::HistoryItemList(QObject *parent)
    : RecordList<WatchHistoryItem>(
          {{"cardId", [](const WatchHistoryItem &i) { return QVariant(i.id); }},
           {"name", [](const WatchHistoryItem &i) { return QVariant(i.title); }},
           {"imageUrl", [](const WatchHistoryItem &i) { return QVariant(i.posterUrl.value_or(QString())); }},
           {"streamUrl", [](const WatchHistoryItem &i) { return QVariant(i.streamUrl.value_or(QString())); }},
           // The same roles as a catalogue grid's; history keeps no rating.
           {"rating", [](const WatchHistoryItem &) { return QVariant(0.0); }},
           {"record", [](const WatchHistoryItem &i) { return QVariant(i.toJson().toVariantMap()); }}},
          parent) {}

CatalogueScreenController::CatalogueScreenController(QObject *parent)
    : CatalogueScreenController(ControllerServices<CatalogueScreenController>::get(), parent) {}

CatalogueScreenController::CatalogueScreenController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

void CatalogueScreenController::setKind(const QString &kind) {
    if (kind == m_kind)
        return;
    // The old browser is cut off before m_browser is replaced: otherwise its changes would still
    // emit changed() here, and choosing that kind again would connect it twice.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_kind = kind;
    // isMovies() reads m_kind, so the kind is stored first. A kind other than "movies" or "series"
    // leaves no browser.
    m_browser = isMovies() ? m_services.movies : (kind == u"series" ? m_services.series : nullptr);
    if (m_browser)
        connect(m_browser, &CatalogueBrowser::changed, this, &CatalogueScreenController::changed);
    emit kindChanged();
    emit changed();
}

void CatalogueScreenController::setRecentMode(bool on) {
    if (on == m_recentMode)
        return;
    m_recentMode = on;
    emit changed();
}

void CatalogueScreenController::setShowSidebar(bool shown) {
    if (shown == m_showSidebar)
        return;
    m_showSidebar = shown;
    emit changed();
}

void CatalogueScreenController::setShowTopBar(bool shown) {
    if (shown == m_showTopBar)
        return;
    m_showTopBar = shown;
    emit changed();
}

QString CatalogueScreenController::title() const {
    if (m_recentMode) {
        return isMovies() ? QCoreApplication::translate("AppStrings", "Resume Watching")
                          : QCoreApplication::translate("AppStrings", "Recently Viewed");
    }
    if (!m_browser)
        return {};
    return m_browser->selectedCategoryName().value_or(QString()) +
           QStringLiteral(" (%1)").arg(m_browser->totalCount());
}

bool CatalogueScreenController::showsGenres() const {
    return !m_recentMode && m_browser && !m_browser->selectedProviderCategoryId();
}

// Hiding the side list gives its room to the grid: two more columns on a wide window (8 to 10 on a
// TV, 6 to 8 elsewhere), one more on a narrow one (6 to 7, 4 to 5).
int CatalogueScreenController::getCrossAxisCount(bool isTv, bool wide, bool sidebarShown) {
    if (isTv)
        return wide ? (sidebarShown ? 8 : 10) : (sidebarShown ? 6 : 7);
    return wide ? (sidebarShown ? 6 : 8) : (sidebarShown ? 4 : 5);
}

// 900 itself is not wide: with the side list shown, a "tv" gets 6 columns at 900 and 8 at 901.
int CatalogueScreenController::columnsFor(double windowWidth, bool sidebarShown, const QString &deviceType) {
    return getCrossAxisCount(deviceType == u"tv", windowWidth > 900, sidebarShown);
}

std::optional<double> CatalogueScreenController::getProgress(const std::optional<QString> &streamUrl) const {
    if (!streamUrl || !m_services.positions)
        return std::nullopt;
    return m_services.positions->progress(*streamUrl);
}

double CatalogueScreenController::progressOf(const QString &streamUrl) const {
    return getProgress(streamUrl).value_or(0);
}

VodItemModel CatalogueScreenController::historyToVodItem(const WatchHistoryItem &item) {
    VodItemModel movie;
    bool isNumber = false;
    // An id that is not a whole number becomes 0: "812" gives 812, "a12" gives 0.
    const qint64 id = item.id.toLongLong(&isNumber);
    movie.streamId = isNumber ? id : 0;
    movie.name = item.title;
    movie.streamIcon = item.posterUrl.value_or(QString());
    movie.streamType = QStringLiteral("movie");
    movie.num = 0;
    movie.rating = 0.0;
    movie.rating5based = QStringLiteral("0.0");
    movie.categoryId = QStringLiteral("0");
    movie.containerExtension = QString();
    movie.added = QString();
    movie.directSource = QString();
    return movie;
}

void CatalogueScreenController::open() {
    if (m_browser)
        m_browser->loadCategories();
    refreshProgress();
}

// Positions are reloaded first because the recent movies are filtered by them. The revision rises
// before the signal, so a binding that reads it sees a new number; progressOf() is a plain call
// without a notify signal, so a binding needs such a property to be run again.
void CatalogueScreenController::refreshProgress() {
    if (m_services.positions)
        m_services.positions->reload();
    loadRecentItems();
    ++m_progressRevision;
    emit progressChanged();
}

void CatalogueScreenController::loadRecentItems() {
    QList<WatchHistoryItem> items;
    if (m_services.history) {
        if (isMovies()) {
            // Movies the user can resume: a position worth resuming is stored for their address.
            for (const WatchHistoryItem &item : m_services.history->getMoviesList()) {
                // The address is tested before it is dereferenced. An entry without one is left
                // out, and without a position store the movie list stays empty; series are not
                // filtered by position.
                if (item.streamUrl && m_services.positions &&
                    m_services.positions->hasPosition(*item.streamUrl))
                    items << item;
            }
        } else {
            items = m_services.history->getSeriesList();
        }
    }
    m_recent.reset(std::move(items));
    emit changed();
}

// Recent mode is left even when there is no browser to select in. setRecentMode() emits changed()
// only if the mode was on; the two selections below keep the same order.
void CatalogueScreenController::selectAll() {
    setRecentMode(false);
    if (m_browser)
        m_browser->selectAll();
}

void CatalogueScreenController::selectProviderCategory(const QString &categoryId,
                                                       const QString &categoryName) {
    setRecentMode(false);
    if (m_browser)
        m_browser->selectProviderCategory(categoryId, categoryName);
}

void CatalogueScreenController::selectMasterGenre(const QString &genreId) {
    setRecentMode(false);
    if (m_browser)
        m_browser->selectMasterGenre(genreId);
}

namespace {
// The record's category when it is a restricted one.
std::optional<CategoryModel> restrictedCategory(const CatalogueBrowser *browser, const QVariantMap &record) {
    // Ids are compared as text, so a numeric category_id of 12 matches "12". The first category
    // with that id decides; nullopt stands both for an unrestricted category and for an id that is
    // not listed.
    if (!browser)
        return std::nullopt;
    const QString id = record.value(QStringLiteral("category_id")).toString();
    for (const CategoryModel &category : browser->categories()) {
        if (category.categoryId == id)
            return ParentalRules::isRestricted(category.categoryName) ? std::optional(category)
                                                                      : std::nullopt;
    }
    return std::nullopt;
}
} // namespace

QVariantMap CatalogueScreenController::cardDetail(const QVariantMap &record) const {
    QVariantMap detail =
        isMovies() ? RouteTargets::movieDetail(record)
                   : RouteTargets::seriesDetail(record.value(QStringLiteral("series_id")).toString(),
                                                record.value(QStringLiteral("name")).toString(),
                                                record.value(QStringLiteral("cover")).toString());
    // insert() overwrites "name" and leaves the route's other entries as they were.
    if (const auto category = restrictedCategory(m_browser, record))
        detail.insert(QStringLiteral("name"), category->categoryName);
    return detail;
}

bool CatalogueScreenController::isRestricted(const QVariantMap &record) const {
    return restrictedCategory(m_browser, record).has_value();
}

// A row outside the list gives an empty map. A movie entry is first turned into a movie record,
// while a series needs just its id, title and poster.
QVariantMap CatalogueScreenController::recentDetail(int row) const {
    if (row < 0 || row >= m_recent.rowCount())
        return {};
    const WatchHistoryItem &item = m_recent.at(row);
    if (isMovies())
        return RouteTargets::movieDetail(historyToVodItem(item));
    return RouteTargets::seriesDetail(item.id, item.title, item.posterUrl.value_or(QString()));
}
