/*
 * Builds the movie page's details from three sources that arrive at different times: the route's
 * movie, the server's info and the metadata record. setRouteArgs() supplies the movie, then open()
 * reads the favorite flag and starts loadMovieInfo(), which merges again after each answer and
 * notifies. The remaining methods act on the current movie or the merged details: favorite,
 * playback, trailer and navigation.
 */
#include "presentation/movies/movie_detail_controller.h"

#include "core/constants/build_settings.h"
#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"
#include "data/local/favorites_db.h"
#include "data/local/watch_history_store.h"
#include "data/models/json_fields.h"
#include "data/repository/iptv_repository.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/playback/external_player_launcher.h"
#include "presentation/shared/controller_services.h"
#include "presentation/trailer/trailer_controller.h"

#include <QDateTime>
#include <QJsonValue>

namespace {

// Serves as the route argument's key, the favorites type and the history type, so changing it
// would separate existing favorites from this page.
const QString kMovie = QStringLiteral("movie");

// Server values are shown as text, whatever JSON type the server chose.
QString textOf(const QJsonValue &value) {
    return JsonFields::text(value).value_or(QString());
}

// Without an info object the result is an empty text, so merge() can test isEmpty() alone.
QString serverText(const std::optional<QJsonObject> &info, const char *key) {
    return info ? textOf(info->value(QLatin1String(key))) : QString();
}

QString firstOf(const std::optional<QString> &metadata, const QString &server) {
    return metadata && !metadata->isEmpty() ? *metadata : server;
}

} // namespace

// Rebuilds everything from its arguments and keeps nothing between calls, so it can run again
// whenever one source changes. Metadata wins for genre, cast, plot and trailer; director, release
// date and duration come from the server alone.
MovieDetails MovieDetails::merge(const VodItemModel &movie, const std::optional<QJsonObject> &serverInfo,
                                 const std::optional<MetadataRecord> &metadata) {
    const MetadataRecord record = metadata.value_or(MetadataRecord::empty());
    MovieDetails d;
    d.director = serverText(serverInfo, "director");
    d.releaseDate = serverText(serverInfo, "releasedate");
    // Servers may use either spelling of the key; the one without the underscore is preferred,
    // here and in lookupYear().
    if (d.releaseDate.isEmpty())
        d.releaseDate = serverText(serverInfo, "release_date");
    d.duration = serverText(serverInfo, "duration");
    d.genre = firstOf(record.genre, serverText(serverInfo, "genre"));
    d.cast = firstOf(record.cast, serverText(serverInfo, "cast"));
    d.plot = firstOf(record.plot, serverText(serverInfo, "plot"));
    // The last choice, used when neither the metadata nor the server's "plot" has text.
    if (d.plot.isEmpty())
        d.plot = serverText(serverInfo, "description");
    d.hasRatingSource = record.rating.has_value() || !serverText(serverInfo, "rating").isEmpty();
    d.trailer = firstOf(record.trailerUrl, serverText(serverInfo, "youtube_trailer"));
    d.format = movie.containerExtension.value_or(QString()).toUpper();
    return d;
}

std::optional<QString> MovieDetails::lookupYear(const QJsonObject &serverInfo) {
    QString date = textOf(serverInfo.value(QStringLiteral("releasedate")));
    if (date.isEmpty())
        date = textOf(serverInfo.value(QStringLiteral("release_date")));
    // Too short to hold a year. "2019-05-01" gives "2019", while "201" gives no year.
    if (date.size() < 4)
        return std::nullopt;
    return date.left(4);
}

MovieDetailController::MovieDetailController(QObject *parent)
    : MovieDetailController(ControllerServices<MovieDetailController>::get(), parent) {}

// Unlike a required set, each service pointer here may be null; the methods test the ones they
// need and skip the step otherwise.
MovieDetailController::MovieDetailController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

MovieDetailController::~MovieDetailController() = default;

void MovieDetailController::setRouteArgs(const QVariantMap &args) {
    // Setting equal arguments again neither parses the movie nor notifies.
    if (args == m_routeArgs)
        return;
    m_routeArgs = args;
    // An unreadable movie is replaced by a default one, so no part of the former movie stays on
    // the page.
    try {
        m_movie = VodItemModel::fromJson(QJsonObject::fromVariantMap(args.value(kMovie).toMap()));
    } catch (const std::exception &error) {
        qCWarning(lcCatalogue).noquote() << "movie detail: unreadable movie:" << error.what();
        m_movie = {};
    }
    m_details = MovieDetails::merge(m_movie, m_serverInfo, m_metadata);
    emit changed();
}

// Works once, and not after close(). The route arguments must be set before it, because the
// favorite flag and the server request both use the movie's stream id.
void MovieDetailController::open() {
    if (m_opened || m_closed)
        return;
    m_opened = true;
    if (m_services.favorites)
        m_isFavorite = m_services.favorites->isFavorite(kMovie, m_movie.streamId);
    emit changed();
    loadMovieInfo();
}

QCoro::Task<> MovieDetailController::loadMovieInfo() {
    if (!m_services.repository)
        co_return;
    // A copy, since setRouteArgs() may replace m_movie during the waits; the metadata lookup and
    // the history entry must describe the movie that was requested.
    const VodItemModel movie = m_movie;
    m_isLoading = true;
    emit changed();
    try {
        const QJsonObject answer =
            co_await m_life(m_services.repository->getVodInfo(QString::number(movie.streamId)));
        // Asked again after each wait, before the answer is used, so a late answer does not change
        // a page no longer shown.
        if (!shown())
            co_return;
        // An empty answer leaves the details as they were, and without server info the metadata
        // and history steps are skipped too.
        if (!answer.isEmpty()) {
            // Some servers send [] for a movie without information.
            const QJsonValue info = answer.value(QStringLiteral("info"));
            m_serverInfo = info.isObject() ? std::optional(info.toObject()) : std::nullopt;
            m_details = MovieDetails::merge(m_movie, m_serverInfo, m_metadata);
            emit changed();
        }
        if (m_serverInfo && m_services.metadata) {
            const QJsonValue tmdb = m_serverInfo->value(QStringLiteral("tmdb_id"));
            // An empty id is passed as no id, leaving the name and year for the lookup.
            const std::optional<QString> tmdbId =
                textOf(tmdb).isEmpty() ? std::nullopt : std::optional(textOf(tmdb));
            const std::optional<MetadataRecord> record = co_await m_life(m_services.metadata->getMovieInfo(
                tmdbId, movie.name, MovieDetails::lookupYear(*m_serverInfo)));
            if (!shown())
                co_return;
            if (record) {
                m_metadata = record;
                m_details = MovieDetails::merge(m_movie, m_serverInfo, m_metadata);
                emit changed();
            }
        }
        // Written by loading the page, not by pressing play, and only once server info is there.
        if (m_serverInfo && m_services.history && m_services.movies) {
            WatchHistoryItem entry;
            entry.id = QString::number(movie.streamId);
            entry.title = movie.name;
            entry.posterUrl = movie.streamIcon;
            entry.streamUrl = m_services.movies->getMovieStreamUrl(movie);
            entry.type = kMovie;
            entry.timestamp = QDateTime::currentMSecsSinceEpoch();
            m_services.history->addItem(entry);
        }
    } catch (const std::exception &) {
        qCDebug(lcCatalogue).noquote()
            << "movie detail: " + Redaction::redact(errorText(std::current_exception()));
    }
    // Reached after a normal end and after a caught error alike, so a failed request does not
    // leave the page loading.
    m_isLoading = false;
    emit changed();
}

// Only sets the flag: a request under way is not cancelled here, and a later open() does nothing.
void MovieDetailController::close() {
    m_closed = true;
}

void MovieDetailController::toggleFavorite() {
    if (!m_services.favorites)
        return;
    try {
        // The flag read in open() picks the direction, and it is flipped only after the store call
        // returned without an exception.
        if (m_isFavorite)
            m_services.favorites->removeFavorite(kMovie, m_movie.streamId);
        else
            m_services.favorites->addFavorite(kMovie, m_movie.streamId, m_movie.name, m_movie.streamIcon);
    } catch (...) {
        // The flag follows the store: a refused write leaves it as it was.
        qCWarning(lcCatalogue).noquote()
            << "movie detail: favorite not saved: " + errorText(std::current_exception());
        return;
    }
    m_isFavorite = !m_isFavorite;
    emit changed();
}

void MovieDetailController::watchNow() {
    if (m_services.launcher && m_services.movies)
        m_services.launcher->play(m_services.movies->getMovieStreamUrl(m_movie), m_movie.name,
                                  QStringLiteral("/movies"));
}

QString MovieDetailController::trailerAddress() const {
    // The watch address comes from the metadata service's settings when there is one, otherwise
    // from the build settings.
    return TrailerController::watchAddress(m_details.trailer, m_services.metadata
                                                                  ? m_services.metadata->settings().watchUrl
                                                                  : BuildSettings::youtubeWatchUrl());
}

void MovieDetailController::openTrailer() {
    // Without a trailer text there is nothing to open, so no route is pushed.
    if (m_services.router && !m_details.trailer.isEmpty())
        m_services.router->navigate(AppRouter::Operation::Push, QStringLiteral("/trailer"), trailerAddress());
}

void MovieDetailController::goBack() {
    if (!m_services.router)
        return;
    m_services.router->closeOr(QStringLiteral("/movies"));
}
