/*
 * Turns a route's id, name and cover into a playable series page. The route arguments must be set
 * before the page is opened, because opening uses the id for the favorite flag and for the
 * request. The load then runs in layers: the server's texts first, metadata over them, and last
 * the seasons, from which the opening season is chosen. The seasons are the source of truth, and
 * the episode list is refilled from them whenever the selected index moves. Closing is final: a
 * reply that arrives afterwards is dropped.
 */
#include "presentation/series/series_detail_controller.h"

#include "core/constants/app_strings.h"

#include "core/constants/build_settings.h"
#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"
#include "data/local/favorites_db.h"
#include "data/local/watch_history_store.h"
#include "data/local/watch_position_store.h"
#include "data/models/json_fields.h"
#include "data/remote/tmdb_api_service.h"
#include "data/repository/iptv_repository.h"
#include "presentation/navigation/app_router.h"
#include "presentation/playback/external_player_launcher.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/controller_services.h"
#include "presentation/shared/message_bar.h"
#include "presentation/trailer/trailer_controller.h"

#include <QColor>
#include <QDateTime>
#include <QJsonArray>

namespace {

const QString kSeries = QStringLiteral("series");

// The favorites are keyed by number while the route carries text. "42" gives 42; empty,
// non-numeric or overflowing text gives 0.
qint64 numericId(const QString &id) {
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

// Each role reads one field of an episode. A missing duration or plot becomes an empty string, so
// a delegate gets text in either case.
EpisodeList::EpisodeList(QObject *parent)
    : RecordList<Episode>(
          {{"episodeNum", [](const Episode &e) { return QVariant(e.episodeNum); }},
           {"title", [](const Episode &e) { return QVariant(e.title); }},
           {"duration", [](const Episode &e) { return QVariant(e.duration.value_or(QString())); }},
           {"plot", [](const Episode &e) { return QVariant(e.plot.value_or(QString())); }},
           {"url", [](const Episode &e) { return QVariant(e.url); }}},
          parent) {}

// QML creates the object through this constructor, which takes the services registered for this
// class; the other one lets the caller pass them in.
SeriesDetailController::SeriesDetailController(QObject *parent)
    : SeriesDetailController(ControllerServices<SeriesDetailController>::get(), parent) {}

SeriesDetailController::SeriesDetailController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

SeriesDetailController::~SeriesDetailController() = default;

// Only stores the arguments; loading waits for open(). Equal arguments return early and emit
// nothing. "Series" stands in only when the name key is absent, so a name given as empty stays
// empty. The cover serves as the poster until metadata brings another.
void SeriesDetailController::setRouteArgs(const QVariantMap &args) {
    if (args == m_routeArgs)
        return;
    m_routeArgs = args;
    m_id = args.value(QStringLiteral("id")).toString();
    m_name = args.value(QStringLiteral("name"), QStringLiteral("Series")).toString();
    m_cover = args.value(QStringLiteral("cover")).toString();
    m_posterUrl = m_cover;
    emit changed();
}

void SeriesDetailController::open() {
    if (m_opened || m_closed)
        return;
    // Must be set before the load starts: shown() tests it after each wait, and a reply would
    // otherwise be thrown away.
    m_opened = true;
    if (m_services.favorites)
        m_isFavorite = m_services.favorites->isFavorite(kSeries, numericId(m_id));
    emit changed();
    loadSeriesInfo();
}

// Cancels nothing itself. A load still waiting finds shown() false when it resumes and leaves
// without touching the page. Nothing resets the flag, so a later open() does nothing.
void SeriesDetailController::close() {
    m_closed = true;
}

void SeriesDetailController::readInfo(const QJsonObject &info) {
    using JsonFields::text;
    // A field the reply lacks leaves its slot as it was, so a repeated load does not blank earlier
    // text. The rating below is different: it is overwritten even when the reply has none.
    const auto keep = [](std::optional<QString> &slot, std::optional<QString> value) {
        if (value)
            slot = std::move(value);
    };
    keep(m_plot, text(info.value(u"plot")));
    keep(m_cast, text(info.value(u"cast")));
    keep(m_director, text(info.value(u"director")));
    keep(m_genre, text(info.value(u"genre")));
    keep(m_releaseDate, text(info.value(u"releaseDate")));
    keep(m_trailer, text(info.value(u"youtube_trailer")));
    m_rating = JsonFields::number(info.value(u"rating"));
    // Three sources in falling order: a list, a single address, then the large cover.
    // ["a.jpg","b.jpg"] keeps both, and backdropUrl() gives "a.jpg". An empty list fails the first
    // test and moves on. When no source fits, the earlier paths stay.
    const QJsonValue backdrop = info.value(u"backdrop_path");
    if (backdrop.isArray() && !backdrop.toArray().isEmpty()) {
        QStringList paths;
        for (const QJsonValue &path : backdrop.toArray())
            paths << text(path).value_or(QString());
        m_backdropPaths = paths;
    } else if (const auto single = text(backdrop); single && !single->isEmpty()) {
        m_backdropPaths = QStringList{*single};
    } else if (const auto big = text(info.value(u"cover_big")); big && !big->isEmpty()) {
        m_backdropPaths = QStringList{*big};
    }
}

// Has to run after readInfo(), since whatever the record holds replaces the server's value, and
// its gaps leave that value standing. Director and release date come from the server alone. One
// metadata backdrop replaces the whole list of paths.
void SeriesDetailController::applyMetadata(const MetadataRecord &record) {
    if (record.plot)
        m_plot = record.plot;
    if (record.cast)
        m_cast = record.cast;
    if (record.genre)
        m_genre = record.genre;
    if (record.rating)
        m_rating = record.rating;
    if (record.backdropUrl)
        m_backdropPaths = QStringList{*record.backdropUrl};
    if (record.posterUrl)
        m_posterUrl = *record.posterUrl;
    if (record.trailerUrl)
        m_trailer = record.trailerUrl;
}

QCoro::Task<> SeriesDetailController::loadSeriesInfo() {
    if (!m_services.repository)
        co_return;
    // Copies taken before the first wait: the request, the metadata lookup and the history entry
    // then all speak of the same series, even if the route arguments change meanwhile.
    const QString id = m_id;
    const QString name = m_name;
    m_isLoading = true;
    m_error.clear();
    emit changed();
    try {
        const QJsonObject reply = co_await m_life(m_services.repository->getSeriesInfo(id));
        // The screen may have closed during the wait, so this test follows each co_await before
        // any member is written.
        if (!shown())
            co_return;
        const QJsonValue info = reply.value(u"info");
        // An empty PHP array ([]) is what some servers send for "no information".
        const bool noInfo =
            info.isUndefined() || info.isNull() || (info.isArray() && info.toArray().isEmpty());
        if (!noInfo) {
            // A non-empty array or plain text is neither "no information" nor usable fields, so it
            // counts as a failed load.
            if (!info.isObject())
                throw TypeError(QStringLiteral("the series information is not an object"));
            readInfo(info.toObject());
            if (m_services.metadata) {
                const std::optional<QString> tmdbId = JsonFields::text(info.toObject().value(u"tmdb_id"));
                // The year narrows the metadata lookup: "2019-05-01" gives "2019", and a date
                // shorter than four characters gives none.
                const std::optional<QString> year = m_releaseDate && m_releaseDate->size() >= 4
                                                        ? std::optional(m_releaseDate->left(4))
                                                        : std::nullopt;
                const auto record = co_await m_life(m_services.metadata->getSeriesInfo(tmdbId, name, year));
                if (!shown())
                    co_return;
                if (record && record->found)
                    applyMetadata(*record);
            }
        }
        // The lambda captures this local pointer rather than the controller; it builds each
        // episode's stream address from its number and file extension.
        IptvRepository *repository = m_services.repository;
        m_seasons =
            SeriesSeasons::read(reply.value(u"episodes"), [repository](qint64 episode, const QString &ext) {
                return repository->getSeriesStreamUrl(episode, ext);
            });
        // Without seasons firstRegularSeason() gives -1, which is raised to 0 so the index is
        // never negative. The index must be set before the list is filled from it.
        m_selectedSeasonIndex = std::max(0, firstRegularSeason(m_seasons));
        showSelectedSeason();
        m_isLoading = false;
        emit changed();
        // Reached only after a successful load, so a failed one leaves no history entry. The
        // poster is the final one, after metadata had its chance to replace the cover.
        if (m_services.history) {
            WatchHistoryItem entry;
            entry.id = id;
            entry.title = name;
            entry.posterUrl = m_posterUrl.isEmpty() ? std::nullopt : std::optional(m_posterUrl);
            entry.type = kSeries;
            entry.timestamp = QDateTime::currentMSecsSinceEpoch();
            m_services.history->addItem(entry);
        }
    } catch (const std::exception &) {
        if (!shown())
            co_return;
        // Redacted once, before the text goes to both the screen and the log. Seasons from an
        // earlier successful load stay in place.
        m_error = Redaction::redact(errorText(std::current_exception()));
        qCDebug(lcCatalogue).noquote() << "series detail: " + m_error;
        m_isLoading = false;
        emit changed();
    }
}

// An index past the end yields an empty key, and a key without a season yields an empty list, so a
// series without seasons simply shows no episodes.
void SeriesDetailController::showSelectedSeason() {
    const QString key = m_seasons.seasonKeys.value(m_selectedSeasonIndex);
    m_episodes.reset(m_seasons.seasons.value(key));
}

// The list is refilled before changed() goes out, so listeners see the index and its episodes in
// step. The current index and those out of range are ignored silently.
void SeriesDetailController::setSelectedSeasonIndex(int index) {
    if (index == m_selectedSeasonIndex || index < 0 || index >= m_seasons.seasonKeys.size())
        return;
    m_selectedSeasonIndex = index;
    showSelectedSeason();
    emit changed();
}

// The flag flips only after the store call returns. If that throws, the early return keeps the
// flag at its old value.
void SeriesDetailController::toggleFavorite() {
    if (!m_services.favorites)
        return;
    try {
        if (m_isFavorite)
            m_services.favorites->removeFavorite(kSeries, numericId(m_id));
        else
            m_services.favorites->addFavorite(kSeries, numericId(m_id), m_name,
                                              m_posterUrl.isEmpty() ? std::nullopt
                                                                    : std::optional(m_posterUrl));
    } catch (...) {
        qCWarning(lcCatalogue).noquote()
            << "series detail: favorite not saved: " + errorText(std::current_exception());
        return;
    }
    m_isFavorite = !m_isFavorite;
    emit changed();
}

void SeriesDetailController::openTrailer() {
    if (!m_services.router || trailer().isEmpty())
        return;
    const QString page =
        m_services.metadata ? m_services.metadata->settings().watchUrl : BuildSettings::youtubeWatchUrl();
    m_services.router->navigate(AppRouter::Operation::Push, QStringLiteral("/trailer"),
                                TrailerController::watchAddress(trailer(), page));
}

void SeriesDetailController::goBack() {
    if (!m_services.router)
        return;
    m_services.router->closeOr(QStringLiteral("/series"));
}

void SeriesDetailController::refreshProgress() {
    if (m_services.positions)
        m_services.positions->reload();
    // progressOf() is a plain call with no notification of its own; bindings that also read this
    // counter are evaluated again when it changes. The positions are reloaded first so that they
    // then read fresh values.
    ++m_progressRevision;
    emit progressChanged();
}

double SeriesDetailController::progressOf(const QString &url) const {
    return m_services.positions ? m_services.positions->progress(url).value_or(0) : 0;
}

// The key goes through a number to lose its leading zeros: "01" with episode 3 gives "Name S1E3".
// A key that is no number is used as it stands: "Extras" gives "Name SExtrasE3".
QString SeriesDetailController::episodeTitle(const QString &name, const QString &seasonKey, int episodeNum) {
    bool ok = false;
    const qint64 season = seasonKey.toLongLong(&ok);
    return QStringLiteral("%1 S%2E%3").arg(name, ok ? QString::number(season) : seasonKey).arg(episodeNum);
}

// Keys "0", "1", "2" with season 1 empty give index 2. A key that is not a number never qualifies.
// If no season does, index 0 is returned, even when that season is the specials or empty.
int SeriesDetailController::firstRegularSeason(const SeriesSeasons &seasons) {
    for (int i = 0; i < seasons.seasonKeys.size(); ++i) {
        bool ok = false;
        const QString &key = seasons.seasonKeys.at(i);
        if (key.toLongLong(&ok) >= 1 && ok && !seasons.seasons.value(key).isEmpty())
            return i;
    }
    return seasons.seasonKeys.isEmpty() ? -1 : 0;
}

QString SeriesDetailController::episodesLabel(int count) {
    return QString::number(count) + u' ' +
           AppStrings::translate(count == 1 ? QStringLiteral("Episode") : QStringLiteral("Episodes"));
}

// An index out of range gives an empty answer without a message. The remaining checks run before
// the selection moves, so an episode that is not handed to the built-in player leaves the shown
// season alone.
QVariantMap SeriesDetailController::playEpisodeAt(int season, int index) {
    if (season < 0 || season >= m_seasons.seasonKeys.size())
        return {};
    const QList<Episode> episodes = m_seasons.seasons.value(m_seasons.seasonKeys.at(season));
    if (index < 0 || index >= episodes.size())
        return {};
    const Episode &episode = episodes.at(index);
    if (episode.url.isEmpty()) {
        if (m_services.messages)
            m_services.messages->show(QStringLiteral("Stream URL not available"), QColor(0xCC, 0x00, 0x00),
                                      4000);
        return {};
    }
    const QString title = episodeTitle(m_name, m_seasons.seasonKeys.at(season), episode.episodeNum);
    const QString player = m_services.settings ? m_services.settings->externalPlayer() : QString();
    // Both an empty setting and "default" mean the built-in player, as does having no settings
    // service.
    if (!player.isEmpty() && player != u"default") {
        if (m_services.launcher)
            m_services.launcher->play(episode.url, title, QStringLiteral("/series"));
        return {};
    }
    setSelectedSeasonIndex(season); // back from the player, the list shows where playing got to
    QVariantMap answer{{"url", episode.url}, {"title", title}, {"backRoute", QStringLiteral("/series")}};
    // The next episode: in this season, else the first of the next season that has any.
    std::optional<std::pair<int, int>> next, previous;
    // With seasons of 2, 0 and 3 episodes, the last episode of the first, {0, 1}, is followed by
    // {2, 0}: the empty season is skipped. Going back, {2, 0} leads to {0, 1}, the last episode of
    // the nearest earlier season that has any.
    if (index + 1 < episodes.size())
        next = {season, index + 1};
    for (int s = season + 1; !next && s < m_seasons.seasonKeys.size(); ++s) {
        if (!m_seasons.seasons.value(m_seasons.seasonKeys.at(s)).isEmpty())
            next = {s, 0};
    }
    if (index > 0)
        previous = {season, index - 1};
    for (int s = season - 1; !previous && s >= 0; --s) {
        const qsizetype count = m_seasons.seasons.value(m_seasons.seasonKeys.at(s)).size();
        if (count > 0)
            previous = {s, int(count - 1)};
    }
    answer.insert(QStringLiteral("hasNext"), next.has_value());
    answer.insert(QStringLiteral("hasPrevious"), previous.has_value());
    // The position members are present only when the matching flag is true, so the flag has to be
    // read first.
    if (next) {
        answer.insert(QStringLiteral("nextSeason"), next->first);
        answer.insert(QStringLiteral("nextIndex"), next->second);
    }
    if (previous) {
        answer.insert(QStringLiteral("previousSeason"), previous->first);
        answer.insert(QStringLiteral("previousIndex"), previous->second);
    }
    return answer;
}
