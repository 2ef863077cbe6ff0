/*
 * Loads the home screen's catalogue, picks and turns its featured movies, and keeps the catalogue
 * and the TV guide fresh. loadHomeData() fills the caches in turn, starts the search for featured
 * titles beside that work, and then runs either a refresh or a guide import when one is due. The
 * work is done in coroutines that share flags for loading, refreshing and importing, so that a
 * second call returns early instead of doubling the first. Waits go through m_life, which reset()
 * renews to drop what is under way. Each loadHomeData() needs a matching dispose(), because the
 * count of open screens decides whether the hero timer may run.
 */
#include "presentation/home/home_provider.h"

#include "core/constants/app_strings.h"
#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/utils/account_dates.h"
#include "core/utils/log_categories.h"
#include "core/utils/parental_rules.h"
#include "core/utils/redaction.h"
#include "data/local/app_settings.h"
#include "data/local/saved_accounts.h"
#include "data/repository/iptv_repository.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/navigation/route_targets.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

QString stepText(const QString &list) {
    if (list == u"categories")
        return AppStrings::translate(QStringLiteral("Categories"));
    if (list == u"live")
        return AppStrings::translate(QStringLiteral("Live channels"));
    if (list == u"movies")
        return AppStrings::translate(QStringLiteral("Movies"));
    if (list == u"series")
        return AppStrings::translate(QStringLiteral("Series"));
    if (list == u"guide")
        return AppStrings::translate(QStringLiteral("TV guide"));
    return {};
}

// Declared ahead of its definition because importGuide() needs it earlier.
bool wasCancelled(std::exception_ptr error);

// What the user is told of a guide import, beside the catalogue's news; empty when all went well.
QString guideText(const GuideImport &result) {
    // The first two texts apply only when no guide was kept. Otherwise the unreadable entries are
    // counted: 12 of them give "12 programmes could not be read".
    if (!result.kept && result.failure == GuideImport::Failure::NotAGuide)
        return AppStrings::translate(QStringLiteral("The provider sent no TV guide"));
    if (!result.kept && result.failure == GuideImport::Failure::CutOff)
        return AppStrings::translate(QStringLiteral("The TV guide was cut off; the previous guide stays"));
    if (result.unreadable > 0)
        return AppStrings::translate(QStringLiteral("%1 programmes could not be read"))
            .arg(result.unreadable);
    return {};
}

} // namespace

HomeProvider::HomeProvider(SavedAccounts &accounts, AppSettings &settings, IptvRepository &repository,
                           MoviesProvider &movies, QObject *parent)
    : QObject(parent)
    , m_accounts(accounts)
    , m_settings(settings)
    , m_repository(repository)
    , m_movies(movies) {
    connect(&m_accounts, &SavedAccounts::changed, this, &HomeProvider::accountChanged);
    m_heroTimer.setInterval(kHeroIntervalMs);
    connect(&m_heroTimer, &QTimer::timeout, this, [this] {
        if (m_featured.isEmpty())
            return;
        // The step starts from the clamped index and wraps at the end: with 5 heroes, 4 is
        // followed by 0.
        m_heroIndex = (heroIndex() + 1) % int(m_featured.size());
        emit changed();
    });
}

HomeProvider::~HomeProvider() = default;

// m_heroIndex is stored unchecked by setHeroIndex(), so it is clamped on reading: 7 with 5 heroes
// gives 4. An empty list gives 0, which is then no valid index.
int HomeProvider::heroIndex() const {
    return m_featured.isEmpty() ? 0 : qBound(0, m_heroIndex, int(m_featured.size()) - 1);
}

// Points into m_featured, so the pointer must not be kept across a change of that list.
const VodItemModel *HomeProvider::hero() const {
    return m_featured.isEmpty() ? nullptr : &m_featured[heroIndex()];
}

QString HomeProvider::heroName() const {
    return hero() ? hero()->name : QString();
}

double HomeProvider::heroRating() const {
    return hero() ? hero()->rating.value_or(0) : 0;
}

QString HomeProvider::heroBackdrop() const {
    const VodItemModel *movie = hero();
    if (!movie)
        return {};
    // Heroes taken without a known backdrop fall back to their own icon.
    return m_backdrops.value(movie->streamId, movie->streamIcon.value_or(QString()));
}

QStringList HomeProvider::heroGenres() const {
    return hero() ? genreBadges(m_genres.value(hero()->streamId)) : QStringList();
}

QString HomeProvider::expiryDate() const {
    const std::optional<UserInfo> info = m_accounts.userInfo();
    return AccountDates::format(info ? info->expDate : std::nullopt);
}

// "Action, sci-fi,," gives "ACTION" and "SCI-FI": parts left empty after trimming are dropped.
QStringList HomeProvider::genreBadges(const QString &genre) {
    QStringList badges;
    for (const QString &part : genre.split(u',')) {
        const QString badge = part.trimmed().toUpper();
        if (!badge.isEmpty())
            badges << badge;
    }
    return badges;
}

void HomeProvider::loadHomeData() {
    // Counted before startHeroTimer(), which does not start the timer while the count is 0.
    ++m_screens;
    startHeroTimer(); // a return to a loaded home: the heroes turn again
    loadHomeDataAsync();
}

QCoro::Task<> HomeProvider::loadHomeDataAsync() {
    // A failed load leaves m_loaded false, so a later call tries again.
    if (m_isLoading || m_loaded)
        co_return;
    m_isLoading = true;
    emit changed();
    // A load that fetched the whole catalogue has nothing left to refresh, although no refresh
    // has stamped it yet.
    const bool cacheWasEmpty =
        !m_settings.allLiveCached() && !m_settings.allVodCached() && !m_settings.allSeriesCached();
    try {
        // The movies are cached first, because the newest titles are read from them next.
        co_await m_life(m_repository.ensureVodStreamsCached());
        QList<VodItemModel> latest =
            co_await m_life(m_repository.getVodStreamsPaginated(kLatest, 0, QStringLiteral("added DESC")));
        // Not awaited: the heroes are picked while the series and the channels are still loading,
        // and a failure there does not undo them.
        loadBackdropsAndFilter(std::move(latest));
        co_await m_life(m_repository.ensureSeriesCached());
        co_await m_life(m_repository.ensureLiveChannelsCached());
        m_loaded = true;
    } catch (const std::exception &) {
        qCWarning(lcCatalogue).noquote()
            << "HomeProvider load error: " + Redaction::redact(errorText(std::current_exception()));
        emit loadFailed(AppStrings::translate(QStringLiteral("The catalogue could not be loaded")) + ": " +
                        userErrorText(std::current_exception()));
    }
    m_isLoading = false;
    emit changed();
    // The loading state has ended by now, so a long refresh does not hold it. After a first load
    // from an empty cache that succeeded, cacheWasEmpty && m_loaded is true and the refresh is
    // passed over for the guide check. A refresh imports the guide itself, hence one branch or the
    // other.
    if (m_settings.isCacheExpired() && !m_refreshRunning && !(cacheWasEmpty && m_loaded))
        co_await runRefresh(false);
    else if (m_loaded)
        co_await importGuideWhenStale();
}

// An import time that is missing or cannot be read counts as no import, so the guide is then
// fetched.
QCoro::Task<> HomeProvider::importGuideWhenStale() {
    std::optional<qint64> importedAt;
    try {
        importedAt = co_await m_life(m_repository.guideImportedAt());
    } catch (const std::exception &) {
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The age is compared in seconds: a limit of 12 hours is 43200, and a guide exactly that old
    // is imported again. A running refresh is left alone, as it ends with an import of its own.
    if (m_refreshRunning || (importedAt && now - *importedAt < qint64(m_settings.guideMaxAgeHours()) * 3600))
        co_return;
    const QString note = co_await importGuide();
    qCInfo(lcCatalogue).noquote() << "HomeProvider: guide imported" +
                                         (note.isEmpty() ? QString() : ": " + note);
}

// Standard exceptions are turned into the returned note, so a failed guide does not fail the
// caller's refresh. An empty note means success, a cancelled import or one already running.
QCoro::Task<QString> HomeProvider::importGuide() {
    if (m_guideRunning)
        co_return QString(); // the import under way stands for this one
    m_guideRunning = true;
    QString note;
    try {
        const GuideImport result = co_await m_life(m_repository.importGuide(m_settings.language()));
        note = guideText(result);
    } catch (const std::exception &) {
        qCWarning(lcCatalogue).noquote()
            << "HomeProvider guide error: " + Redaction::redact(errorText(std::current_exception()));
        if (!wasCancelled(std::current_exception()))
            note = AppStrings::translate(QStringLiteral("The TV guide could not be read")) + ": " +
                   userErrorText(std::current_exception());
    }
    m_guideRunning = false;
    co_return note;
}

// Walks the newest movies and features those that have a backdrop, one request at a time. Each
// wait may outlast this walk, so current() is checked after it, before shared state is written; a
// walk that was replaced returns without clearing m_isPicking, which by then belongs to the newer
// one.
QCoro::Task<> HomeProvider::loadBackdropsAndFilter(QList<VodItemModel> latest) {
    // A retried load starts the walk again: the one before it stops at its next step.
    const int walk = ++m_walk;
    const auto current = [&] { return walk == m_walk; };
    m_featured.clear();
    m_heroIndex = 0;
    m_isPicking = true;
    emit changed();
    // Titles of a restricted category never show as heroes: their backdrops would show before any
    // PIN is asked.
    QSet<QString> restricted;
    try {
        const QList<CategoryModel> categories = co_await m_life(m_repository.getVodCategories());
        for (const CategoryModel &category : categories) {
            if (ParentalRules::isRestricted(category.categoryName))
                restricted.insert(category.categoryId);
        }
    } catch (const std::exception &) {
        if (!current())
            co_return;
        // Without the names, no title can be told safe: none is featured.
        latest.clear();
    }
    if (!current())
        co_return;
    // A movie without a category id is kept.
    latest.removeIf([&](const VodItemModel &movie) {
        return movie.categoryId && restricted.contains(*movie.categoryId);
    });
    int picked = 0;
    // The limit counts movies that were featured, not those tried, so the walk goes on past titles
    // without a backdrop until it has enough or the list ends.
    for (const VodItemModel &movie : std::as_const(latest)) {
        if (picked >= kMaxFeatured)
            break;
        QJsonObject answer;
        try {
            answer = co_await m_life(m_repository.getVodInfo(QString::number(movie.streamId)));
        } catch (const std::exception &) {
            if (!current())
                co_return;
            continue; // one movie's information failing only skips it
        }
        if (!current())
            co_return;
        const QJsonValue info = answer.value(u"info");
        if (!info.isObject())
            continue;
        const QJsonObject fields = info.toObject();
        // Kept before the backdrop is examined, so a movie without one still has its genres if it
        // becomes a hero by the fallback below.
        if (const QJsonValue genre = fields.value(u"genre"); genre.isString() && !genre.toString().isEmpty())
            m_genres.insert(movie.streamId, genre.toString());
        // Accepts either a list, of which the first entry is used, or a single string. An empty
        // list or any other type leaves the address empty, and the movie is skipped.
        const QJsonValue backdrop = fields.value(u"backdrop_path");
        QString address;
        if (backdrop.isArray() && !backdrop.toArray().isEmpty())
            address = backdrop.toArray().first().toVariant().toString();
        else if (backdrop.isString())
            address = backdrop.toString();
        if (address.isEmpty())
            continue;
        // Stored before addFeatured(), whose changed() makes listeners read heroBackdrop().
        m_backdrops.insert(movie.streamId, address);
        addFeatured(movie);
        ++picked;
    }
    // With no backdrop found, the first titles of the filtered list are shown with their icons. If
    // the categories could not be read, the list is empty and so are the heroes.
    if (picked == 0 && !latest.isEmpty()) {
        m_featured = latest.mid(0, kMaxFeatured);
        m_heroIndex = 0;
        startHeroTimer();
    }
    m_isPicking = false;
    emit changed();
}

void HomeProvider::addFeatured(const VodItemModel &movie) {
    QList<VodItemModel> grown = m_featured; // a new list: a listener holding the old one keeps it
    grown.append(movie);
    m_featured = std::move(grown);
    // Only the first hero starts the timer; restarting it for each later one would keep putting
    // off the first turn.
    if (m_featured.size() == 1) {
        m_heroIndex = 0;
        startHeroTimer();
    }
    emit changed();
}

// Stopping first makes a running timer begin a full interval again, so a hero chosen by hand is
// not replaced a moment later.
void HomeProvider::startHeroTimer() {
    m_heroTimer.stop();
    if (!m_featured.isEmpty() && m_screens > 0)
        m_heroTimer.start();
}

void HomeProvider::goNext() {
    if (m_featured.isEmpty())
        return;
    m_heroIndex = (heroIndex() + 1) % int(m_featured.size());
    emit changed();
    startHeroTimer();
}

void HomeProvider::goPrevious() {
    if (m_featured.isEmpty())
        return;
    const int count = int(m_featured.size());
    // Adding count before the subtraction keeps the left side of % from going negative: from 0
    // with 5 heroes, (0 + 5 - 1) % 5 is 4.
    m_heroIndex = (heroIndex() + count - 1) % count;
    emit changed();
    startHeroTimer();
}

void HomeProvider::setHeroIndex(int index) {
    m_heroIndex = index;
    emit changed();
    startHeroTimer();
}

// A negative speed moves on and a positive one moves back; a speed of exactly kSwipeSpeed either
// way does nothing.
void HomeProvider::swiped(double velocityX) {
    if (velocityX < -kSwipeSpeed)
        goNext();
    else if (velocityX > kSwipeSpeed)
        goPrevious();
}

// A screen that goes may go after the next one came (the Home tab, a back link): the heroes stop
// only when no home screen is left.
void HomeProvider::dispose() {
    // Held at 0, so that a surplus call cannot make the next screen's count fall short.
    m_screens = std::max(0, m_screens - 1);
    if (m_screens == 0)
        m_heroTimer.stop();
}

QVariantMap HomeProvider::heroWatch() const {
    const VodItemModel *movie = hero();
    if (!movie)
        return {};
    return RouteTargets::player(m_movies.getMovieStreamUrl(*movie), movie->name, QStringLiteral("/home"));
}

QVariantMap HomeProvider::heroDetail() const {
    const VodItemModel *movie = hero();
    if (!movie)
        return {};
    return RouteTargets::movieDetail(*movie);
}

void HomeProvider::refresh() {
    refreshAsync();
}

// Changes no flags itself: runRefresh() clears them when the repository's call ends.
void HomeProvider::cancelRefresh() {
    if (m_refreshRunning)
        m_repository.cancelRefresh();
}

QCoro::Task<> HomeProvider::refreshAsync() {
    return runRefresh(true);
}

namespace {
// Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null, so
// call this with std::current_exception() inside a catch block.
bool wasCancelled(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.kind() == HttpError::Kind::Cancelled;
    } catch (...) {
        return false;
    }
}
} // namespace

// Names other than these three add nothing. For "live" and "series" the two sentences are joined
// with " · ".
QString HomeProvider::emptyListsText(const QStringList &lists) {
    QStringList texts;
    for (const QString &list : lists) {
        if (list == u"live")
            texts << AppStrings::translate(QStringLiteral("The provider lists no live channels"));
        else if (list == u"movies")
            texts << AppStrings::translate(QStringLiteral("The provider lists no movies"));
        else if (list == u"series")
            texts << AppStrings::translate(QStringLiteral("The provider lists no series"));
    }
    return texts.join(QStringLiteral(" · "));
}

// Refreshes the catalogue, then the guide, for the user or for the daily run. m_refreshRunning
// guards against a second run, while m_isRefreshing says whether the user is shown this one; a
// request during a daily run just sets the latter.
QCoro::Task<> HomeProvider::runRefresh(bool userAsked) {
    if (m_refreshRunning) {
        // The user asks while the daily refresh runs: it becomes theirs, shown from here on.
        if (userAsked && !m_isRefreshing) {
            m_isRefreshing = true;
            emit refreshChanged();
        }
        co_return;
    }
    // The refresh reports its steps from the repository, which outlives this holder.
    const std::shared_ptr<const bool> alive = m_life.token();
    m_refreshRunning = true;
    m_isRefreshing = userAsked;
    m_refreshDone = 0;
    m_refreshTotal = 0;
    m_refreshStep.clear();
    m_emptyLists.clear();
    emit refreshChanged();
    // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    const std::function<void(const RefreshProgress &)> onProgress = [this,
                                                                     alive](const RefreshProgress &progress) {
        // Tested before any member is touched, as the repository may still report after this
        // object has gone.
        if (!*alive)
            return;
        // The guide follows the catalogue as one step more.
        m_refreshDone = progress.done;
        m_refreshTotal = progress.total + 1;
        // With 4 lists the total is 5: a report of 4 done out of 4 shows 4 of 5 and names the
        // guide as the current step.
        m_refreshStep = stepText(progress.done == progress.total ? QStringLiteral("guide") : progress.list);
        m_emptyLists = progress.emptyLists;
        emit refreshChanged();
    };
    QString message;
    bool succeeded = true;
    try {
        co_await m_life(m_repository.refreshAllData(onProgress));
    } catch (const std::exception &) {
        succeeded = false;
        // The + binds tighter than the ?:, so the error's text is added to the failure message and
        // not to the cancelled one.
        message = wasCancelled(std::current_exception())
                      ? AppStrings::translate(QStringLiteral("Refresh cancelled; the catalogue is as it was"))
                      : AppStrings::translate(QStringLiteral("Refresh failed")) + ": " +
                            userErrorText(std::current_exception());
        qCWarning(lcCatalogue).noquote()
            << "HomeProvider refresh error: " + Redaction::redact(errorText(std::current_exception()));
    }
    if (succeeded) {
        message = m_emptyLists.isEmpty() ? AppStrings::translate(QStringLiteral("Data updated successfully!"))
                                         : emptyListsText(m_emptyLists);
        // The catalogue stays whatever becomes of the guide.
        const QString guide = co_await importGuide();
        if (!guide.isEmpty())
            message += QStringLiteral(" · ") + guide;
        // No report follows the guide's step, so the bar is filled here.
        m_refreshDone = m_refreshTotal;
    }
    // Read before the flag is cleared, and not taken from userAsked, since the user may have taken
    // over a daily run meanwhile. refreshChanged() goes out first, so that whoever handles
    // refreshFinished() finds the refresh over.
    const bool shown = m_isRefreshing;
    m_refreshRunning = false;
    m_isRefreshing = false;
    emit refreshChanged();
    if (shown)
        emit refreshFinished(succeeded, message);
    else // the daily refresh: nobody asked, so nothing is shown
        qCInfo(lcCatalogue).noquote() << "HomeProvider: daily refresh: " + message;
}

// Returns to the state before any load. The waits are dropped first; the flags are then cleared by
// hand, because a coroutine that is not resumed does not reach the lines that clear them, and a
// flag left set would block the next load, refresh or import. m_screens is kept, as screens still
// open have their dispose() to come.
void HomeProvider::reset() {
    m_life.renew();
    m_heroTimer.stop();
    m_isLoading = false;
    m_loaded = false;
    m_isPicking = false;
    m_featured.clear();
    m_backdrops.clear();
    m_genres.clear();
    m_heroIndex = 0;
    const bool wasRefreshing = m_refreshRunning;
    m_refreshRunning = false;
    m_guideRunning = false;
    m_isRefreshing = false;
    m_refreshDone = 0;
    m_refreshTotal = 0;
    m_refreshStep.clear();
    emit changed();
    if (wasRefreshing)
        emit refreshChanged();
}
