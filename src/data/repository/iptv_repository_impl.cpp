/*
 * Serves the live, movie and series catalogues, their details, the programme guide and stream
 * addresses for the account in use, from a local cache that is filled from the provider. Catalogue
 * reads first claim the cache for that account, then either query its database or, when there is
 * none, load the whole list and filter it in memory. The three catalogues share one set of
 * template methods, and CatalogueKind supplies the calls, table and flag for each record type. A
 * full refresh replaces the tables one after another, while rows are still being decoded.
 */
#include "data/repository/iptv_repository_impl.h"

#include "core/utils/log_categories.h"

#include "core/constants/api_constants.h"
#include "core/errors/errors.h"
#include "core/utils/heap_burst.h"
#include "core/utils/stream_address.h"
#include "data/local/app_settings.h"
#include "data/local/guide_bytes.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/saved_accounts.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/catalogue_kind.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <array>
#include <climits>
#include <exception>
#include <functional>

namespace {

// Cuts one page out of a list, shorter at the end: of 10 records, limit 4 and offset 8 give the
// last 2.
template <typename T> QList<T> page(const QList<T> &all, int limit, int offset) {
    if (offset < 0)
        offset = 0;
    // QList::mid takes a length of -1 as "to the end", so limits of zero and below are answered
    // here with an empty page.
    if (offset >= all.size() || limit <= 0)
        return {};
    return all.mid(offset, limit);
}

// No category list and an empty one both mean "no filter", not "no records". Once there is a
// filter, records without a category drop out; the order of the rest is kept.
template <typename T>
QList<T> inCategories(const QList<T> &all, const std::optional<QStringList> &categoryIds) {
    if (!categoryIds || categoryIds->isEmpty())
        return all;
    QList<T> out;
    for (const T &record : all) {
        if (record.categoryId && categoryIds->contains(*record.categoryId))
            out.append(record);
    }
    return out;
}

// Series always carry a category ("" when the server sent none).
QList<SeriesModel> inCategories(const QList<SeriesModel> &all,
                                const std::optional<QStringList> &categoryIds) {
    // Overload resolution prefers this plain function to the template for a list of series. It is
    // needed because categoryId is a plain string here, which the template's dereference would not
    // accept.
    if (!categoryIds || categoryIds->isEmpty())
        return all;
    QList<SeriesModel> out;
    for (const SeriesModel &record : all) {
        if (categoryIds->contains(record.categoryId))
            out.append(record);
    }
    return out;
}

// Both sides are lowered, so case does not matter, and an empty query matches every record. All
// hits are gathered before paging, so the offset counts hits and not records: with 5 hits, limit 2
// and offset 2 give the third and fourth.
template <typename T>
QList<T> nameContains(const QList<T> &all, const QString &query, int limit, int offset) {
    const QString needle = query.toLower();
    QList<T> hits;
    for (const T &record : all) {
        if (record.name.toLower().contains(needle))
            hits.append(record);
    }
    return page(hits, limit, offset);
}

} // namespace

// Only references are kept, so the four objects must outlive the repository and every task it has
// started.
IptvRepositoryImpl::IptvRepositoryImpl(XtreamApiService &api, SavedAccounts &accounts, AppSettings &settings,
                                       IptvCacheDb &cache)
    : m_api(api)
    , m_accounts(accounts)
    , m_settings(settings)
    , m_cache(cache) {}

Account IptvRepositoryImpl::account() const {
    return m_accounts.account();
}

namespace {

// Not awaited: reads and saves that follow queue behind the clear in the cache itself.
QCoro::Task<> clearInBackground(IptvCacheDb &cache, QString owner) {
    // Nobody awaits this task, so an exception that left it would go unseen; the log line is the
    // only trace of a failed clear.
    try {
        co_await cache.clearAll(std::move(owner));
    } catch (const std::exception &e) {
        qCWarning(lcData).noquote() << "IptvRepository: emptying the cache failed:"
                                    << QString::fromUtf8(e.what());
    }
}

} // namespace

// A cache filled for another server or user would page one provider's catalogue and build its
// addresses with another's account, which play nothing; flags left by a cache file that has since
// been replaced would claim lists that are not there. The flags are reset and written out before the
// file names its owner, so a process killed in between leaves a file that is claimed again.
void IptvRepositoryImpl::claimCache() {
    if (!m_cache.hasDatabase())
        return;
    const Account a = account();
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same owner. The password is not part of it, so changing only the password keeps the
    // cache.
    const QString owner = a.server + u'\n' + a.username;
    // The settings and the cache file must both name this owner for the cache to be used as it is.
    // If only the settings do, as with a replaced file, it is reset like a stranger's, unless the
    // file predates owners.
    if (m_settings.cacheAccount() == owner) {
        if (m_cache.owner() == owner)
            return;
        // Such a file names nobody, but the settings already tie it to this account, so it is
        // given the name and keeps its rows and flags.
        if (m_cache.predatesOwners()) {
            m_cache.claim(owner);
            return;
        }
    }
    m_settings.resetCatalogueState(owner);
    clearInBackground(m_cache, owner);
}

// "  sky \t news " becomes "sky news", and a query of white space alone becomes empty. Case is
// left as typed.
QString IptvRepositoryImpl::normalizeQuery(const QString &query) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return query.trimmed().replace(whitespace, QStringLiteral(" "));
}

// --- the rules shared by the three catalogues ---

template <typename Record> QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::categoriesOf() {
    using Kind = CatalogueKind<Record>;
    // The cache answers first, and the provider is asked only when it has nothing. An empty result
    // counts as a miss, so a provider without categories is asked again on each call.
    claimCache();
    const QString type = QString::fromLatin1(Kind::categoryType);
    QList<CategoryModel> cached = co_await m_cache.getCategories(type);
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<CategoryModel> fresh = co_await std::invoke(Kind::fetchCategories, m_api, a);
    co_await m_cache.saveCategories(type, fresh);
    co_return fresh;
}

// Works like categoriesOf, for a whole list. It does not set the all-cached flag, so ensureCached
// may still download the list once more afterwards.
template <typename Record> QCoro::Task<QList<Record>> IptvRepositoryImpl::allOf() {
    using Kind = CatalogueKind<Record>;
    claimCache();
    QList<Record> cached = co_await std::invoke(Kind::cachedAll, m_cache);
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<Record> fresh = co_await std::invoke(Kind::fetchAll, m_api, a);
    co_await std::invoke(Kind::save, m_cache, fresh);
    co_return fresh;
}

// With a database only the table is read and nothing is downloaded here, so a refresh or
// ensureCached has to fill it beforehand. Without one, the list keeps its own order whatever
// orderBy says, and is filtered before it is cut: if 4 of 10 records are in the categories, limit
// 3 and offset 3 give 1.
template <typename Record>
QCoro::Task<QList<Record>> IptvRepositoryImpl::pageOf(int limit, int offset, std::optional<QString> orderBy,
                                                      std::optional<QStringList> categoryIds) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await std::invoke(CatalogueKind<Record>::page, m_cache, categoryIds, limit, offset,
                                       orderBy);
    co_return page(inCategories(co_await allOf<Record>(), categoryIds), limit, offset);
}

// Takes the same two paths and the same category filter as pageOf, so that the total fits the
// pages.
template <typename Record>
QCoro::Task<int> IptvRepositoryImpl::countOf(std::optional<QStringList> categoryIds) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await std::invoke(CatalogueKind<Record>::count, m_cache, categoryIds);
    co_return int(inCategories(co_await allOf<Record>(), categoryIds).size());
}

template <typename Record> QCoro::Task<> IptvRepositoryImpl::ensureCached() {
    using Kind = CatalogueKind<Record>;
    claimCache();
    // The flag is read after claimCache, which may just have reset it for another account.
    if (!m_cache.hasDatabase() || std::invoke(Kind::allCached, m_settings))
        co_return;
    const Account a = account();
    QList<Record> all = co_await std::invoke(Kind::fetchAll, m_api, a);
    // An empty list is stored only if the account is still served. Otherwise the exception leaves
    // here before the save, and both the old rows and the flag stay as they were.
    if (all.isEmpty())
        co_await refuseEmptyListOfRefusedAccount();
    co_await std::invoke(Kind::save, m_cache, std::move(all));
    // Set last, so a failed download or save leaves the flag off and the next call tries again. A
    // catalogue that really is empty gets the flag too and is not fetched each time.
    std::invoke(Kind::setAllCached, m_settings);
}

// Returns quietly when the account is in order, and the caller then goes on to store its empty
// list. Expiry is tested before the status, so an expired account that is also not "Active" gets
// the message about its subscription. If the login request itself throws, that stops the caller
// just the same.
QCoro::Task<> IptvRepositoryImpl::refuseEmptyListOfRefusedAccount() {
    const Account a = account();
    const AuthResponse reply = co_await m_api.authenticate(a);
    if (reply.auth != 1)
        throw AccountRefusedError(QStringLiteral("Invalid username or password"));
    if (reply.userInfo.isExpired())
        throw AccountRefusedError(QStringLiteral("Your subscription has expired. Please log in again."));
    if (reply.userInfo.status != QLatin1String("Active"))
        throw AccountRefusedError(QStringLiteral("Account is expired or disabled"));
}

// The query is normalised before the paths part, so the database and the in-memory search get the
// same text. countMatches does likewise, which keeps its total in step with these pages.
template <typename Record>
QCoro::Task<QList<Record>> IptvRepositoryImpl::search(QString query, int limit, int offset) {
    claimCache();
    const QString q = normalizeQuery(query);
    if (m_cache.hasDatabase())
        co_return co_await std::invoke(CatalogueKind<Record>::search, m_cache, q, limit, offset);
    co_return nameContains(co_await allOf<Record>(), q, limit, offset);
}

template <typename Record> QCoro::Task<int> IptvRepositoryImpl::countMatches(QString query) {
    claimCache();
    const QString q = normalizeQuery(query);
    if (m_cache.hasDatabase())
        co_return co_await m_cache.countNameMatches(CatalogueKind<Record>::tableName, q);
    // INT_MAX as the limit switches paging off, so every hit is counted.
    co_return int(nameContains(co_await allOf<Record>(), q, INT_MAX, 0).size());
}

// Series are handled after the switch, so every path returns a task. This is no coroutine itself:
// it hands on the task of countMatches.
QCoro::Task<int> IptvRepositoryImpl::countSearchResults(SearchKind kind, QString query) {
    switch (kind) {
    case SearchKind::Live:
        return countMatches<LiveChannelModel>(std::move(query));
    case SearchKind::Movies:
        return countMatches<VodItemModel>(std::move(query));
    case SearchKind::Series:
        break;
    }
    return countMatches<SeriesModel>(std::move(query));
}

// --- categories ---

QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::getLiveCategories() {
    return categoriesOf<LiveChannelModel>();
}

QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::getVodCategories() {
    return categoriesOf<VodItemModel>();
}

QCoro::Task<QList<CategoryModel>> IptvRepositoryImpl::getSeriesCategories() {
    return categoriesOf<SeriesModel>();
}

// --- live channels: one category at a time, in the server's order ---

QCoro::Task<QList<LiveChannelModel>> IptvRepositoryImpl::getLiveStreams(std::optional<QString> categoryId) {
    // Without a category this is the whole list. With one, only that category is looked up,
    // downloaded on a miss and saved.
    if (!categoryId)
        co_return co_await allOf<LiveChannelModel>();
    claimCache();
    QList<LiveChannelModel> cached = co_await m_cache.getLiveChannels(categoryId);
    if (!cached.isEmpty())
        co_return cached;
    const Account a = account();
    QList<LiveChannelModel> fresh = co_await m_api.getLiveStreams(a, categoryId);
    // The category goes along because this list is only a part of the catalogue and must not pass
    // for all of it.
    co_await m_cache.saveLiveChannels(fresh, categoryId);
    co_return fresh;
}

QCoro::Task<QList<LiveChannelModel>>
IptvRepositoryImpl::getLiveStreamsPaginated(int limit, int offset, std::optional<QString> categoryId) {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getLiveChannelsPaginated(categoryId, limit, offset);
    co_return page(co_await getLiveStreams(categoryId), limit, offset);
}

// Both branches claim the cache through the method they call, allOf or ensureCached.
QCoro::Task<QList<LiveChannelModel>> IptvRepositoryImpl::getLiveChannelsByIds(QList<qint64> streamIds) {
    if (!m_cache.hasDatabase()) {
        const QList<LiveChannelModel> all = co_await allOf<LiveChannelModel>();
        QHash<qint64, LiveChannelModel> byId;
        for (const LiveChannelModel &channel : all)
            byId.insert(channel.streamId, channel);
        QList<LiveChannelModel> found;
        // Walking the requested ids, not the channels, gives the result in the caller's order. For
        // ids 7, 3, 9 with only channels 3 and 7 known, it returns 7 then 3; an unknown id is
        // skipped and a repeated one is returned twice.
        for (const qint64 id : std::as_const(streamIds)) {
            if (const auto it = byId.constFind(id); it != byId.constEnd())
                found.append(*it);
        }
        co_return found;
    }
    // The ids may belong to any category, so the whole list has to be in the table before the
    // lookup.
    co_await ensureCached<LiveChannelModel>();
    co_return co_await m_cache.getLiveChannelsByIds(std::move(streamIds));
}

QCoro::Task<int> IptvRepositoryImpl::getLiveChannelCount() {
    claimCache();
    if (m_cache.hasDatabase())
        co_return co_await m_cache.getLiveChannelCount();
    co_return int((co_await getLiveStreams()).size());
}

QCoro::Task<> IptvRepositoryImpl::ensureLiveChannelsCached() {
    return ensureCached<LiveChannelModel>();
}

// --- movies ---

QCoro::Task<QList<VodItemModel>> IptvRepositoryImpl::getVodStreams() {
    return allOf<VodItemModel>();
}

QCoro::Task<QList<VodItemModel>>
IptvRepositoryImpl::getVodStreamsPaginated(int limit, int offset, std::optional<QString> orderBy,
                                           std::optional<QStringList> categoryIds) {
    return pageOf<VodItemModel>(limit, offset, std::move(orderBy), std::move(categoryIds));
}

QCoro::Task<int> IptvRepositoryImpl::getVodStreamCount(std::optional<QStringList> categoryIds) {
    return countOf<VodItemModel>(std::move(categoryIds));
}

QCoro::Task<> IptvRepositoryImpl::ensureVodStreamsCached() {
    return ensureCached<VodItemModel>();
}

// --- series ---

QCoro::Task<QList<SeriesModel>> IptvRepositoryImpl::getSeries() {
    return allOf<SeriesModel>();
}

QCoro::Task<QList<SeriesModel>>
IptvRepositoryImpl::getSeriesPaginated(int limit, int offset, std::optional<QString> orderBy,
                                       std::optional<QStringList> categoryIds) {
    return pageOf<SeriesModel>(limit, offset, std::move(orderBy), std::move(categoryIds));
}

QCoro::Task<int> IptvRepositoryImpl::getSeriesCount(std::optional<QStringList> categoryIds) {
    return countOf<SeriesModel>(std::move(categoryIds));
}

QCoro::Task<> IptvRepositoryImpl::ensureSeriesCached() {
    return ensureCached<SeriesModel>();
}

// --- search ---

QCoro::Task<QList<LiveChannelModel>> IptvRepositoryImpl::searchLiveChannels(QString query, int limit,
                                                                            int offset) {
    return search<LiveChannelModel>(std::move(query), limit, offset);
}

// Never asks the provider: a movie that is not in the table gives an empty result. The claim comes
// first so that another account's movie is not returned.
QCoro::Task<std::optional<VodItemModel>> IptvRepositoryImpl::findCachedVodStream(qint64 streamId) {
    claimCache();
    co_return co_await m_cache.getVodItem(streamId);
}

QCoro::Task<QList<VodItemModel>> IptvRepositoryImpl::searchVodStreams(QString query, int limit, int offset) {
    return search<VodItemModel>(std::move(query), limit, offset);
}

QCoro::Task<QList<SeriesModel>> IptvRepositoryImpl::searchSeries(QString query, int limit, int offset) {
    return search<SeriesModel>(std::move(query), limit, offset);
}

// --- details and guides ---

QCoro::Task<QJsonObject> IptvRepositoryImpl::getVodInfo(QString vodId) {
    // Details and short or full guides of one item go to the provider on every call and are not
    // stored here. The local account lives in the coroutine's frame, so a switch during the wait
    // does not change a request under way.
    const Account a = account();
    co_return co_await m_api.getVodInfo(a, vodId);
}

QCoro::Task<QJsonObject> IptvRepositoryImpl::getSeriesInfo(QString seriesId) {
    const Account a = account();
    co_return co_await m_api.getSeriesInfo(a, seriesId);
}

QCoro::Task<QJsonObject> IptvRepositoryImpl::getEpg(QString streamId) {
    const Account a = account();
    co_return co_await m_api.getShortEpg(a, streamId);
}

QCoro::Task<QJsonObject> IptvRepositoryImpl::getFullEpg(QString streamId) {
    const Account a = account();
    co_return co_await m_api.getFullEpg(a, streamId);
}

// --- the whole guide ---

QCoro::Task<GuideImport> IptvRepositoryImpl::importGuide(QString language) {
    claimCache();
    const QUrl url(ApiConstants::xmltvUrl(account()));
    // Shared between this coroutine, which has the download write into it, and the save, which
    // reads from it.
    auto bytes = std::make_shared<GuideBytes>();
    // The cache reads the bytes while they download.
    QCoro::Task<GuideImport> saving = m_cache.saveGuide(bytes, std::move(language));
    std::exception_ptr failure;
    try {
        co_await m_api.httpClient().stream(url, bytes.get());
        bytes->finish();
    } catch (...) {
        // A handler may not co_await, so the exception is kept and dealt with below. The bytes are
        // abandoned at once, so that the save ends instead of waiting for more.
        failure = std::current_exception();
        bytes->abandon();
    }
    if (failure) {
        // The previous guide is whole again before the failure goes on.
        std::optional<GuideImport> ended;
        // The save is awaited even though the download failed. An exception of its own is dropped,
        // because the download's failure is the one to pass on.
        try {
            ended = co_await std::move(saving);
        } catch (const std::exception &) {
        }
        // The cache stopped reading first (a damaged body): that is the answer, not the download's end.
        if (ended && ended->failure != GuideImport::Failure::Abandoned)
            co_return *ended;
        // Reached when the save ended only because the bytes were abandoned, or threw: the caller
        // gets the download's exception.
        std::rethrow_exception(failure);
    }
    co_return co_await std::move(saving);
}

QCoro::Task<QList<GuideProgramme>> IptvRepositoryImpl::guideProgrammes(QString channel, qint64 from,
                                                                       qint64 to) {
    return m_cache.guideProgrammes(std::move(channel), from, to);
}

QCoro::Task<std::optional<qint64>> IptvRepositoryImpl::guideImportedAt() {
    const std::optional<IptvCacheDb::GuideState> state = co_await m_cache.guideState();
    co_return state ? std::optional(state->importedAt) : std::nullopt;
}

// --- stream addresses ---

QString IptvRepositoryImpl::getLiveStreamUrl(qint64 streamId) const {
    // Addresses are built anew from the current account on each call. One handed out before an
    // account switch still names the old account.
    const Account a = account();
    return ApiConstants::liveStreamUrl(a, QString::number(streamId));
}

QString IptvRepositoryImpl::getMovieStreamUrl(qint64 streamId, const QString &extension) const {
    const Account a = account();
    return ApiConstants::movieStreamUrl(a, QString::number(streamId), extension);
}

QString IptvRepositoryImpl::getSeriesStreamUrl(qint64 episodeId, const QString &extension) const {
    const Account a = account();
    return ApiConstants::seriesStreamUrl(a, QString::number(episodeId), extension);
}

QString IptvRepositoryImpl::getTimeshiftUrl(qint64 streamId, const QString &start,
                                            int durationMinutes) const {
    const Account a = account();
    return ApiConstants::timeshiftUrl(a, QString::number(streamId), start, durationMinutes);
}

// A stored address may have been built for an earlier account, so it is passed through with the
// current one before it is played.
QString IptvRepositoryImpl::playableStreamUrl(const QString &stored) const {
    const Account a = account();
    return StreamAddress::forAccount(stored, a);
}

// --- full refresh ---

namespace {

// Decoding workers build the rows as they go, so decoding and row building share the cores.
template <typename Record> RecordPieceSink<Record> into(const std::shared_ptr<CatalogueRows> &rows) {
    // The sink holds its own share of the rows, which keeps them alive for as long as a worker may
    // call it. firstIndex says where in the list a piece starts, as workers need not finish in
    // order.
    return [rows](qsizetype firstIndex, QList<Record> &&records) { rows->add(firstIndex, records); };
}

} // namespace

// Skips the cache lookup that categoriesOf does. The download is finished before the save is
// called, so a failed one leaves the stored categories alone.
template <typename Record> QCoro::Task<> IptvRepositoryImpl::refreshCategories() {
    using Kind = CatalogueKind<Record>;
    const Account a = account();
    co_await m_cache.saveCategories(QString::fromLatin1(Kind::categoryType),
                                    co_await std::invoke(Kind::fetchCategories, m_api, a));
}

// Only adds rows. Finishing or abandoning them is left to refreshAllData, which has checks to make
// first.
template <typename Record>
QCoro::Task<> IptvRepositoryImpl::downloadInto(std::shared_ptr<CatalogueRows> rows) {
    using Kind = CatalogueKind<Record>;
    const Account a = account();
    co_await std::invoke(Kind::fetchPieces, m_api, a, into<Record>(rows));
}

// Both steps are needed: cancelAll ends requests that are running, and the flag catches a cancel
// that falls between two requests.
void IptvRepositoryImpl::cancelRefresh() {
    m_refreshCancelled = true;
    m_api.httpClient().cancelAll();
}

void IptvRepositoryImpl::throwIfCancelled() const {
    if (m_refreshCancelled)
        throw HttpError(HttpError::Kind::Cancelled, QStringLiteral("Refresh cancelled"));
}

QCoro::Task<> IptvRepositoryImpl::refreshAllData(std::function<void(const RefreshProgress &)> onProgress) {
    claimCache();
    // A cancel left over from an earlier run must not end this one.
    m_refreshCancelled = false;
    const HeapBurst burst;
    // The first failure ends the refresh, what was saved stays saved.
    //
    // Each list is decoded straight into table rows, and each table's replacement starts as soon as
    // the one before it is done: its rows go in while the list is still decoding, and the next list
    // downloads meanwhile. The steps still end in their order: a list's flag is set once its save has
    // committed, and a failure of the next download counts only after that. A list that fails to
    // download or decode, even after some of its rows went in, leaves its table as it was: its save
    // rolls back.
    struct Step {
        CatalogueRows::Table table;
        // These functions capture the repository, so it must stay alive until the refresh has
        // ended.
        std::function<QCoro::Task<>(std::shared_ptr<CatalogueRows>)> download;
        void (AppSettings::*setAllCached)();
        const char *list;
    };
    const std::array<Step, 3> steps = {{
        {CatalogueKind<LiveChannelModel>::table,
         [this](std::shared_ptr<CatalogueRows> rows) {
             return downloadInto<LiveChannelModel>(std::move(rows));
         },
         CatalogueKind<LiveChannelModel>::setAllCached, "live"},
        {CatalogueKind<VodItemModel>::table,
         [this](std::shared_ptr<CatalogueRows> rows) { return downloadInto<VodItemModel>(std::move(rows)); },
         CatalogueKind<VodItemModel>::setAllCached, "movies"},
        {CatalogueKind<SeriesModel>::table,
         [this](std::shared_ptr<CatalogueRows> rows) { return downloadInto<SeriesModel>(std::move(rows)); },
         CatalogueKind<SeriesModel>::setAllCached, "series"},
    }};
    // The categories count as one step beside the three lists, so total is 4. The reports run 0
    // "categories", 1 "live", 2 "movies", 3 "series" and 4 with an empty name; each names the step
    // in progress, and done counts those completed.
    const int total = int(steps.size()) + 1;
    QStringList emptyLists;
    const auto report = [&](int done, const char *list) {
        // The empty lists are told only with the last report, when all three are known.
        if (onProgress)
            onProgress(RefreshProgress{done, total, QString::fromLatin1(list),
                                       done == total ? emptyLists : QStringList()});
    };
    report(0, "categories");
    co_await refreshCategories<LiveChannelModel>();
    co_await refreshCategories<VodItemModel>();
    co_await refreshCategories<SeriesModel>();
    throwIfCancelled();
    report(1, steps[0].list);

    std::optional<QCoro::Task<>> previousSave;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto rows = std::make_shared<CatalogueRows>(steps[i].table, XtreamApiService::pieceSize);
        // Started but not awaited: a QCoro task runs as soon as it is called, so the save can take
        // rows while the download below adds them.
        QCoro::Task<> save = m_cache.saveRowsAsAdded(rows);
        std::exception_ptr failure;
        try {
            co_await steps[i].download(rows);
            throwIfCancelled();
            // This has to come before finish, which lets the save complete: a refused account
            // throws here and its table keeps the old rows. A list that is truly empty is noted
            // and replaces the table.
            if (rows->received() == 0) {
                co_await refuseEmptyListOfRefusedAccount();
                emptyLists.append(QString::fromLatin1(steps[i].list));
            }
            rows->finish();
        } catch (...) {
            failure = std::current_exception();
            rows->abandon();
        }
        // The save before this one is settled even if this download failed. If the movies fail,
        // the live channels are still committed and flagged before the movies roll back and the
        // error goes on.
        if (previousSave) {
            std::exception_ptr saveFailure;
            try {
                co_await *previousSave;
            } catch (...) {
                saveFailure = std::current_exception();
            }
            // The earlier table's failure takes precedence over this step's own. This list is
            // given up too, and its save is awaited so that none is left running when the
            // exception leaves.
            if (saveFailure) {
                rows->abandon();
                co_await save; // rolls back
                std::rethrow_exception(saveFailure);
            }
            std::invoke(steps[i - 1].setAllCached, m_settings);
        }
        if (failure) {
            co_await save; // rolls back
            std::rethrow_exception(failure);
        }
        // The first list was announced before the loop, so the first pass reports nothing.
        if (i > 0)
            report(int(i) + 1, steps[i].list);
        previousSave.emplace(std::move(save));
    }
    // The loop settles each save one pass late, so the series save is still open here. If it
    // throws, the series flag and the update time stay unset.
    co_await *previousSave;
    m_cache.prepareIndexes();
    std::invoke(steps.back().setAllCached, m_settings);
    report(total, "");
    // Written only after every step has succeeded, so a failed or cancelled refresh keeps the time
    // of the last complete one.
    m_settings.setLastDataUpdateMs(QDateTime::currentMSecsSinceEpoch());
}
