/*
 * Searches live channels, movies and series for a text and flattens the answers into one list of
 * rows. search() records the text and starts run(), which fills three result lists; loadMore()
 * adds a page to the one list a filtered search uses. showResults() then rebuilds the rows, each
 * holding an index into its list, and open() follows that index back to the record. Lists and rows
 * therefore have to change together. m_generation rises with each search, and a coroutine compares
 * it after waiting to drop an answer for an older text.
 */
#include "presentation/search/search_controller.h"

#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/parental_rules.h"
#include "core/utils/redaction.h"
#include "data/local/watch_position_store.h"
#include "data/repository/iptv_repository.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/navigation/route_targets.h"
#include "presentation/shared/controller_services.h"

#include <exception>

namespace {

// These texts are shown as headings and also serve as keys: sectionShown(), sectionCount() and
// open() compare a row's section with them.
const QString kLiveSection = QStringLiteral("Live Channels");
const QString kMoviesSection = QStringLiteral("Movies");
const QString kSeriesSection = QStringLiteral("Series");

// Waits for a search that was started with others, keeping its answer or the first failure, so
// that all of them have ended before any is shown.
template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, T &result, std::exception_ptr &failure) {
    // The failure stays inside this coroutine, so the caller goes on to await its other tasks.
    // Both references point at the caller's locals, which stay alive because the caller awaits
    // this one.
    try {
        result = co_await std::move(task);
    } catch (const std::exception &) {
        if (!failure)
            failure = std::current_exception();
    }
}

} // namespace

SearchController::SearchController(QObject *parent)
    : SearchController(ControllerServices<SearchController>::get(), parent) {}

// Each pair names a role and reads its value from a row. The row's index is left out, as only
// open() needs it. The service pointers may be null and are tested before a search, a lookup or a
// link uses them.
SearchController::SearchController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_rows({{"section", [](const SearchRow &r) { return QVariant(r.section); }},
              {"title", [](const SearchRow &r) { return QVariant(r.title); }},
              {"subtitle", [](const SearchRow &r) { return QVariant(r.subtitle); }},
              {"rating", [](const SearchRow &r) { return QVariant(r.rating); }},
              {"imageUrl", [](const SearchRow &r) { return QVariant(r.imageUrl); }},
              {"kindIcon", [](const SearchRow &r) { return QVariant(r.kindIcon); }},
              {"streamUrl", [](const SearchRow &r) { return QVariant(r.streamUrl); }},
              {"opensSection", [](const SearchRow &r) { return QVariant(r.opensSection); }},
              {"showsAll", [](const SearchRow &r) { return QVariant(r.showsAll); }},
              {"restricted", [](const SearchRow &r) { return QVariant(r.restricted); }}},
             this) {}

SearchController::~SearchController() = default;

// Starts no search: rows already listed keep their old scope until search() is called again.
void SearchController::setFilter(const QVariant &filter) {
    m_filter = filter;
    emit filterChanged();
}

SearchController::Scope SearchController::scope() const {
    // No filter means every kind, while a text that matches none of the three gives Nothing, for
    // which search() starts no query.
    if (!m_filter.isValid() || m_filter.isNull())
        return Scope::All;
    const QString filter = m_filter.toString();
    if (filter == u"live")
        return Scope::Live;
    if (filter == u"movies")
        return Scope::Movies;
    if (filter == u"series")
        return Scope::Series;
    return Scope::Nothing;
}

QString SearchController::hintKey() const {
    switch (scope()) {
    case Scope::Movies:
        return QStringLiteral("Search movies...");
    case Scope::Series:
        return QStringLiteral("Search series...");
    case Scope::Live:
        return QStringLiteral("Search channels...");
    // All and Nothing share the general wording.
    default:
        return QStringLiteral("Search by channel, movie, or series name");
    }
}

QString SearchController::startKey() const {
    switch (scope()) {
    case Scope::Movies:
        return QStringLiteral("Type to search movies");
    case Scope::Series:
        return QStringLiteral("Type to search series");
    case Scope::Live:
        return QStringLiteral("Type to search live channels");
    default:
        return QStringLiteral("Type to search across all content");
    }
}

void SearchController::search(const QString &text) {
    m_query = text;
    ++m_generation; // whatever is still running answers for an older text
    m_hasMore = false;
    // Blank text empties the results at once, and the generation raised above keeps a search still
    // running from filling them again.
    if (text.trimmed().isEmpty()) {
        m_live.clear();
        m_movies.clear();
        m_series.clear();
        m_liveTotal = m_moviesTotal = m_seriesTotal = 0;
        m_isSearching = false;
        showResults();
        return;
    }
    // The flag is lowered here because an earlier search may have raised it, and that one, now
    // outdated, will end without touching it.
    if (scope() == Scope::Nothing || !m_services.repository) {
        m_isSearching = false;
        emit changed();
        return;
    }
    m_isSearching = true;
    emit changed();
    run(text);
}

QCoro::Task<> SearchController::readRestrictedCategories() {
    IptvRepository &repository = *m_services.repository;
    // Maps the id of each restricted category to its name: showResults() tests the id, and open()
    // puts the name into the target.
    const auto restricted = [](const QList<CategoryModel> &categories) {
        QHash<QString, QString> out;
        for (const CategoryModel &category : categories) {
            if (ParentalRules::isRestricted(category.categoryName))
                out.insert(category.categoryId, category.categoryName);
        }
        return out;
    };
    try {
        const QList<CategoryModel> live = co_await m_life(repository.getLiveCategories());
        const QList<CategoryModel> movies = co_await m_life(repository.getVodCategories());
        const QList<CategoryModel> series = co_await m_life(repository.getSeriesCategories());
        // Assigned only after all three reads have succeeded, so a failure leaves the maps as they
        // were and m_categoriesRead false.
        m_restrictedLive = restricted(live);
        m_restrictedMovies = restricted(movies);
        m_restrictedSeries = restricted(series);
        m_categoriesRead = true;
    } catch (const std::exception &) {
        // Read again with the next search; titles are gated by their own names meanwhile.
        qCWarning(lcCatalogue).noquote()
            << "Search: categories: " + Redaction::redact(errorText(std::current_exception()));
    }
}

QCoro::Task<> SearchController::run(QString text) {
    // Generation and scope are copied before the first wait, since search() or setFilter() may
    // change both while this coroutine is suspended.
    const quint64 generation = m_generation;
    const Scope scope = this->scope();
    IptvRepository &repository = *m_services.repository; // outlives every screen
    // Has to finish before showResults() marks rows as restricted. A failure is logged in there,
    // and the search goes on without the categories.
    if (!m_categoriesRead) {
        co_await readRestrictedCategories();
    }
    QList<LiveChannelModel> live;
    QList<VodItemModel> movies;
    QList<SeriesModel> series;
    int liveTotal = 0, moviesTotal = 0, seriesTotal = 0;
    std::exception_ptr failure;
    using Kind = IptvRepository::SearchKind;
    switch (scope) {
    case Scope::All: {
        // Started together, so the queries overlap. Tasks are named locals: GCC 12 mishandles
        // temporaries inside a co_await expression.
        auto liveTask = repository.searchLiveChannels(text, kLimitAll);
        auto movieTask = repository.searchVodStreams(text, kLimitAll);
        auto seriesTask = repository.searchSeries(text, kLimitAll);
        // The lists stop at kLimitAll, so the full number of matches has to be counted separately
        // for the "Show all" rows.
        auto liveCount = repository.countSearchResults(Kind::Live, text);
        auto moviesCount = repository.countSearchResults(Kind::Movies, text);
        auto seriesCount = repository.countSearchResults(Kind::Series, text);
        // Awaiting them in turn does not run them in turn, as all six have started. One failure
        // does not stop the remaining waits, but it discards the whole answer further down.
        co_await settle(m_life(std::move(liveTask)), live, failure);
        co_await settle(m_life(std::move(movieTask)), movies, failure);
        co_await settle(m_life(std::move(seriesTask)), series, failure);
        co_await settle(m_life(std::move(liveCount)), liveTotal, failure);
        co_await settle(m_life(std::move(moviesCount)), moviesTotal, failure);
        co_await settle(m_life(std::move(seriesCount)), seriesTotal, failure);
        break;
    }
    case Scope::Live: {
        // Only the list of this scope is filled; the other two stay empty and so replace whatever
        // an unfiltered search had left.
        auto task = repository.searchLiveChannels(text, kLimitFiltered);
        auto count = repository.countSearchResults(Kind::Live, text);
        co_await settle(m_life(std::move(task)), live, failure);
        co_await settle(m_life(std::move(count)), liveTotal, failure);
        break;
    }
    case Scope::Movies: {
        auto task = repository.searchVodStreams(text, kLimitFiltered);
        auto count = repository.countSearchResults(Kind::Movies, text);
        co_await settle(m_life(std::move(task)), movies, failure);
        co_await settle(m_life(std::move(count)), moviesTotal, failure);
        break;
    }
    case Scope::Series: {
        auto task = repository.searchSeries(text, kLimitFiltered);
        auto count = repository.countSearchResults(Kind::Series, text);
        co_await settle(m_life(std::move(task)), series, failure);
        co_await settle(m_life(std::move(count)), seriesTotal, failure);
        break;
    }
    case Scope::Nothing:
        break;
    }
    // m_isSearching is not touched on this path, because by now it belongs to the newer search.
    if (generation != m_generation) {
        qCDebug(lcCatalogue) << "search: an answer for an older text dropped";
        co_return;
    }
    // After a failure the previous lists and totals stay on show. m_hasMore is still false from
    // search(), so no page can be added to them.
    if (failure) {
        qCWarning(lcCatalogue).noquote() << "Search error: " + Redaction::redact(errorText(failure));
    } else {
        m_live = std::move(live);
        m_movies = std::move(movies);
        m_series = std::move(series);
        // The count is a query of its own and may disagree with the list: 20 records with a count
        // of 18 give a total of 20, so a total is never below what is shown.
        m_liveTotal = std::max(liveTotal, int(m_live.size()));
        m_moviesTotal = std::max(moviesTotal, int(m_movies.size()));
        m_seriesTotal = std::max(seriesTotal, int(m_series.size()));
        // A full page is taken as a sign of more. If the matches end exactly there, the next page
        // comes back empty and appendPage() clears the flag.
        m_hasMore =
            scope != Scope::All && int(m_live.size() + m_movies.size() + m_series.size()) == kLimitFiltered;
    }
    m_isSearching = false;
    showResults();
}

void SearchController::loadMore() {
    // Two pages loading at once would start from the same place and list records twice. more()
    // runs up to its first wait before it returns, so m_isLoadingMore is already set when a second
    // call arrives.
    if (!m_hasMore || m_isLoadingMore || m_isSearching || !m_services.repository)
        return;
    more();
}

// The next page of the one kind a filtered search lists, appended; dropped when the text changed
// meanwhile, or the screen has gone.
QCoro::Task<> SearchController::more() {
    IptvRepository &repository = *m_services.repository;
    switch (scope()) {
    case Scope::Live:
        // The number of records held marks where the next page starts: with 50 channels listed, 50
        // is passed on.
        co_await appendPage(&SearchController::m_live,
                            repository.searchLiveChannels(m_query, kLimitFiltered, int(m_live.size())));
        break;
    case Scope::Movies:
        co_await appendPage(&SearchController::m_movies,
                            repository.searchVodStreams(m_query, kLimitFiltered, int(m_movies.size())));
        break;
    case Scope::Series:
        co_await appendPage(&SearchController::m_series,
                            repository.searchSeries(m_query, kLimitFiltered, int(m_series.size())));
        break;
    default:
        break;
    }
}

template <typename Record>
QCoro::Task<> SearchController::appendPage(QList<Record> SearchController::*list,
                                           QCoro::Task<QList<Record>> task) {
    // The member pointer tells which list to extend, so one body serves all three record types.
    // The generation is taken before the wait, to notice a new search during it.
    const quint64 generation = m_generation;
    m_isLoadingMore = true;
    std::exception_ptr failure;
    QList<Record> page;
    co_await settle(m_life(std::move(task)), page, failure);
    // Lowered before the generation check; otherwise a page dropped as outdated would block
    // loadMore() from then on.
    m_isLoadingMore = false;
    if (generation != m_generation)
        co_return;
    if (failure) {
        // Asked for again on the next call.
        qCWarning(lcCatalogue).noquote() << "Search error: " + Redaction::redact(errorText(failure));
        co_return;
    }
    // A page shorter than the limit is the last one. Failures return earlier and leave the flag
    // set, which is what allows another try.
    m_hasMore = page.size() == kLimitFiltered;
    // Adding at the end keeps the position of every record already listed, and the rows are then
    // rebuilt from the longer list.
    this->*list += page;
    showResults();
}

void SearchController::showResults() {
    QList<SearchRow> rows;
    rows.reserve(m_live.size() + m_movies.size() + m_series.size());
    for (int i = 0; i < m_live.size(); ++i) {
        const LiveChannelModel &channel = m_live.at(i);
        // The values are given by position, so their order has to follow the fields of SearchRow.
        // Here i is the index open() uses, i == 0 marks the row that opens the section, and false
        // says it is no "Show all" row. The stream address stays empty for channels and series, so
        // progressOf() gives 0 for them.
        rows << SearchRow{kLiveSection,
                          channel.name,
                          QStringLiteral("LIVE"),
                          QString(),
                          channel.streamIcon.value_or(QString()),
                          QStringLiteral("live_tv"),
                          QString(),
                          i,
                          i == 0,
                          false,
                          m_restrictedLive.contains(channel.categoryId)};
    }
    for (int i = 0; i < m_movies.size(); ++i) {
        const VodItemModel &movie = m_movies.at(i);
        // A missing rating counts as 0 and shows as empty text; 7.46 reads "7.5".
        const double rating = movie.rating.value_or(0);
        rows << SearchRow{kMoviesSection,
                          movie.name,
                          QStringLiteral("Movie"),
                          rating > 0 ? QString::number(rating, 'f', 1) : QString(),
                          movie.streamIcon.value_or(QString()),
                          QStringLiteral("movie"),
                          m_services.movies ? m_services.movies->getMovieStreamUrl(movie) : QString(),
                          i,
                          i == 0,
                          false,
                          m_restrictedMovies.contains(movie.categoryId.value_or(QString()))};
    }
    for (int i = 0; i < m_series.size(); ++i) {
        const SeriesModel &show = m_series.at(i);
        rows << SearchRow{kSeriesSection,
                          show.name,
                          QStringLiteral("Series"),
                          QString(),
                          show.cover.value_or(QString()),
                          QStringLiteral("tv"),
                          QString(),
                          i,
                          i == 0,
                          false,
                          m_restrictedSeries.contains(show.categoryId)};
    }
    // "Show all (N)" under a section that shows fewer than it found, without a filter only: a
    // filtered search pages through its one list instead.
    if (scope() == Scope::All) {
        QList<SearchRow> withShowAll;
        // At most one extra row for each of the three sections.
        withShowAll.reserve(rows.size() + 3);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            withShowAll << rows.at(i);
            // The end of the list is tested first, so the row after the last is never read. With
            // 20 movies listed and 57 found, the 20th is followed by a "Show all" row; with 20
            // found, nothing is added.
            const bool sectionEnds = i + 1 == rows.size() || rows.at(i + 1).section != rows.at(i).section;
            if (sectionEnds && sectionCount(rows.at(i).section) > sectionShown(rows.at(i).section)) {
                SearchRow showAll;
                showAll.section = rows.at(i).section;
                showAll.title = QStringLiteral("Show all");
                // Stands for no record, so open() has to test showsAll before it uses an index.
                showAll.index = -1;
                showAll.showsAll = true;
                withShowAll << showAll;
            }
        }
        rows = std::move(withShowAll);
    }
    m_rows.reset(std::move(rows));
    emit changed();
}

// Counts the records held, while sectionCount() gives the matches found. An unknown section yields
// 0 from both, so it never gets a "Show all" row.
int SearchController::sectionShown(const QString &section) const {
    if (section == kLiveSection)
        return int(m_live.size());
    if (section == kMoviesSection)
        return int(m_movies.size());
    if (section == kSeriesSection)
        return int(m_series.size());
    return 0;
}

int SearchController::sectionCount(const QString &section) const {
    if (section == kLiveSection)
        return m_liveTotal;
    if (section == kMoviesSection)
        return m_moviesTotal;
    if (section == kSeriesSection)
        return m_seriesTotal;
    return 0;
}

double SearchController::progressOf(const QString &streamUrl) const {
    // Without an address, a store or a saved position the progress is 0.
    if (streamUrl.isEmpty() || !m_services.positions)
        return 0;
    return m_services.positions->progress(streamUrl).value_or(0);
}

void SearchController::refreshProgress() {
    // Positions are read again before the signal goes out, so whoever answers it by asking
    // progressOf() gets the new values.
    if (m_services.positions)
        m_services.positions->reload();
    ++m_progressRevision;
    emit progressChanged();
}

QVariantMap SearchController::open(int row) const {
    // A row outside the list gives an empty map, as does a channel when there is no repository to
    // build its address.
    if (row < 0 || row >= m_rows.rowCount())
        return {};
    const SearchRow &result = m_rows.at(row);
    if (result.showsAll) {
        const QString kind = result.section == kLiveSection     ? QStringLiteral("live")
                             : result.section == kMoviesSection ? QStringLiteral("movies")
                                                                : QStringLiteral("series");
        // Leads to the search screen again with the same text, narrowed to one kind. The filter
        // has to be one of the words scope() knows, or the new search would find nothing.
        return {{"path", QStringLiteral("/search")},
                {"name", QString()},
                {"argument", QVariantMap{{"filter", kind}, {"query", m_query}}}};
    }
    if (result.section == kLiveSection) {
        if (!m_services.repository)
            return {};
        const LiveChannelModel &channel = m_live.at(result.index);
        QVariantMap target = RouteTargets::player(m_services.repository->getLiveStreamUrl(channel.streamId),
                                                  channel.name, QStringLiteral("/search"), true);
        // Insert replaces the value under "name", so the target carries the category's name
        // instead of the channel's. That is the name the parental rule matched; the channel's own
        // may give no hint of it.
        if (result.restricted)
            target.insert(QStringLiteral("name"), m_restrictedLive.value(channel.categoryId));
        return target;
    }
    if (result.section == kMoviesSection) {
        const VodItemModel &movie = m_movies.at(result.index);
        QVariantMap target = RouteTargets::movieDetail(movie);
        if (result.restricted)
            target.insert(QStringLiteral("name"),
                          m_restrictedMovies.value(movie.categoryId.value_or(QString())));
        return target;
    }
    // Channels, movies and "Show all" rows have returned by now, so the index belongs to m_series.
    const SeriesModel &show = m_series.at(result.index);
    QVariantMap target =
        RouteTargets::seriesDetail(QString::number(show.seriesId), show.name, show.cover.value_or(QString()));
    if (result.restricted)
        target.insert(QStringLiteral("name"), m_restrictedSeries.value(show.categoryId));
    return target;
}
