#include "presentation/search/search_controller.h"

#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"
#include "data/local/watch_position_store.h"
#include "domain/repository/iptv_repository.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/shared/controller_services.h"
#include "presentation/shared/route_targets.h"

#include <exception>

namespace {

const QString kLiveSection = QStringLiteral("Live Channels");
const QString kMoviesSection = QStringLiteral("Movies");
const QString kSeriesSection = QStringLiteral("Series");

// Waits for a search that was started with others, keeping its answer or the first failure, so
// that all of them have ended before any is shown.
template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, T &result, std::exception_ptr &failure) {
    try {
        result = co_await std::move(task);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

} // namespace

SearchController::SearchController(QObject *parent)
    : SearchController(ControllerServices<SearchController>::get(), parent) {}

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
              {"opensSection", [](const SearchRow &r) { return QVariant(r.opensSection); }}},
             this) {}

SearchController::~SearchController() {
    *m_alive = false;
}

void SearchController::setFilter(const QVariant &filter) {
    m_filter = filter;
    emit filterChanged();
}

SearchController::Scope SearchController::scope() const {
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
    default:
        return QStringLiteral("Search by channel, movie, or series name");
    }
}

void SearchController::search(const QString &text) {
    m_query = text;
    ++m_generation; // whatever is still running answers for an older text
    if (text.trimmed().isEmpty()) {
        m_live.clear();
        m_movies.clear();
        m_series.clear();
        m_isSearching = false;
        showResults();
        return;
    }
    if (scope() == Scope::Nothing || !m_services.repository) {
        m_isSearching = false;
        emit changed();
        return;
    }
    m_isSearching = true;
    emit changed();
    run(text);
}

QCoro::Task<> SearchController::run(QString text) {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 generation = m_generation;
    const Scope scope = this->scope();
    IptvRepository &repository = *m_services.repository; // outlives every screen
    QList<LiveChannelModel> live;
    QList<VodItemModel> movies;
    QList<SeriesModel> series;
    std::exception_ptr failure;
    switch (scope) {
    case Scope::All: {
        // Started together, so the three queries overlap. Tasks are named locals: GCC 12 mishandles
        // temporaries inside a co_await expression.
        auto liveTask = repository.searchLiveChannels(text, kLimitAll);
        auto movieTask = repository.searchVodStreams(text, kLimitAll);
        auto seriesTask = repository.searchSeries(text, kLimitAll);
        co_await settle(std::move(liveTask), live, failure);
        co_await settle(std::move(movieTask), movies, failure);
        co_await settle(std::move(seriesTask), series, failure);
        break;
    }
    case Scope::Live: {
        auto task = repository.searchLiveChannels(text, kLimitFiltered);
        co_await settle(std::move(task), live, failure);
        break;
    }
    case Scope::Movies: {
        auto task = repository.searchVodStreams(text, kLimitFiltered);
        co_await settle(std::move(task), movies, failure);
        break;
    }
    case Scope::Series: {
        auto task = repository.searchSeries(text, kLimitFiltered);
        co_await settle(std::move(task), series, failure);
        break;
    }
    case Scope::Nothing:
        break;
    }
    if (!*alive)
        co_return;
    if (generation != m_generation) {
        qCDebug(lcCatalogue) << "search: an answer for an older text dropped";
        co_return;
    }
    if (failure) {
        qCWarning(lcCatalogue).noquote() << "Search error: " + Redaction::redact(errorText(failure));
    } else {
        m_live = std::move(live);
        m_movies = std::move(movies);
        m_series = std::move(series);
    }
    m_isSearching = false;
    showResults();
}

void SearchController::showResults() {
    QList<SearchRow> rows;
    rows.reserve(m_live.size() + m_movies.size() + m_series.size());
    for (int i = 0; i < m_live.size(); ++i) {
        const LiveChannelModel &channel = m_live.at(i);
        rows << SearchRow{kLiveSection,
                          channel.name,
                          QStringLiteral("LIVE"),
                          QString(),
                          channel.streamIcon.value_or(QString()),
                          QStringLiteral("live_tv"),
                          QString(),
                          i,
                          i == 0};
    }
    for (int i = 0; i < m_movies.size(); ++i) {
        const VodItemModel &movie = m_movies.at(i);
        const double rating = movie.rating.value_or(0);
        rows << SearchRow{kMoviesSection,
                          movie.name,
                          QStringLiteral("Movie"),
                          rating > 0 ? QString::number(rating, 'f', 1) : QString(),
                          movie.streamIcon.value_or(QString()),
                          QStringLiteral("movie"),
                          m_services.movies ? m_services.movies->getMovieStreamUrl(movie) : QString(),
                          i,
                          i == 0};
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
                          i == 0};
    }
    m_rows.reset(std::move(rows));
    emit changed();
}

int SearchController::sectionCount(const QString &section) const {
    if (section == kLiveSection)
        return int(m_live.size());
    if (section == kMoviesSection)
        return int(m_movies.size());
    if (section == kSeriesSection)
        return int(m_series.size());
    return 0;
}

double SearchController::progressOf(const QString &streamUrl) const {
    if (streamUrl.isEmpty() || !m_services.positions)
        return 0;
    return m_services.positions->progress(streamUrl).value_or(0);
}

void SearchController::refreshProgress() {
    if (m_services.positions)
        m_services.positions->reload();
    ++m_progressRevision;
    emit progressChanged();
}

QVariantMap SearchController::open(int row) const {
    if (row < 0 || row >= m_rows.rowCount())
        return {};
    const SearchRow &result = m_rows.at(row);
    if (result.section == kLiveSection) {
        if (!m_services.repository)
            return {};
        const LiveChannelModel &channel = m_live.at(result.index);
        return RouteTargets::player(m_services.repository->getLiveStreamUrl(channel.streamId), channel.name,
                                    QStringLiteral("/search"), true);
    }
    if (result.section == kMoviesSection)
        return RouteTargets::movieDetail(m_movies.at(result.index));
    const SeriesModel &show = m_series.at(result.index);
    return RouteTargets::seriesDetail(QString::number(show.seriesId), show.name,
                                      show.cover.value_or(QString()));
}
