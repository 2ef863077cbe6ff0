#include "presentation/live/live_provider.h"

#include "core/utils/log_categories.h"

#include "core/errors/errors.h"
#include "core/utils/guide_time.h"
#include "core/utils/redaction.h"
#include "data/local/app_settings.h"
#include "data/repository/iptv_repository.h"

#include <QDebug>
#include <QJsonArray>

#include <exception>

namespace {

void logError(const char *operation, std::exception_ptr error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    qCDebug(lcLive).noquote() << QStringLiteral("LiveProvider %1 error: ").arg(QLatin1String(operation)) +
                                     Redaction::redact(text);
}

} // namespace

LiveProvider::LiveProvider(IptvRepository &repository, const AppSettings *settings, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_settings(settings)
    , m_channels(m_guideLines) {
    m_guideRefresh.setSingleShot(true);
    m_guideRefresh.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_guideRefresh, &QTimer::timeout, this, [this] {
        if (m_selectedChannel)
            loadEpg(*m_selectedChannel, true);
    });
    if (m_settings) {
        m_clockStyle = GuideTime::clockStyle(m_settings->timeFormat());
        connect(m_settings, &AppSettings::changed, this, [this] {
            const GuideTime::ClockStyle style = GuideTime::clockStyle(m_settings->timeFormat());
            if (style == m_clockStyle)
                return;
            m_clockStyle = style;
            renderGuides();
            emit changed();
        });
    }
}

LiveProvider::~LiveProvider() = default;

QCoro::Task<> LiveProvider::loadCategoriesAsync() {
    if (m_categoriesLoaded)
        co_return;
    m_isLoading = true;
    emit changed();
    try {
        QList<CategoryModel> categories = co_await m_life(m_repository.getLiveCategories());
        m_categories.reset(std::move(categories));
        m_categoriesLoaded = true;
        updateFilteredCategories();
        if (!m_selectedCategoryId && !m_showingFavorites && m_channels.isEmpty())
            co_await selectAllChannelsAsync();
    } catch (const std::exception &) {
        logError("loadCategories", std::current_exception());
    }
    m_isLoading = false;
    emit changed();
}

QCoro::Task<> LiveProvider::selectAllChannelsAsync() {
    const quint64 generation = m_pages.restart();
    m_selectedCategoryId.reset();
    m_showingFavorites = false;
    m_channelQuery.clear();
    m_isSearchingChannels = false;
    m_isLoading = true;
    emit changed();
    try {
        co_await m_life(m_repository.ensureLiveChannelsCached());
        if (!m_pages.isCurrent(generation))
            co_return;
        const QList<LiveChannelModel> page =
            co_await m_life(m_repository.getLiveStreamsPaginated(kPageSize, 0));
        if (!m_pages.isCurrent(generation))
            co_return;
        m_channels.replace(page);
        m_pages.firstPageShown(page.size());
    } catch (const std::exception &) {
        logError("selectAllChannels", std::current_exception());
        if (!m_pages.isCurrent(generation))
            co_return;
        m_channels.replace({});
    }
    m_isLoading = false;
    emit changed();
}

QCoro::Task<> LiveProvider::selectCategoryAsync(QString categoryId) {
    const quint64 generation = beginWholeList(categoryId, false);
    co_await showWholeList("selectCategory", generation, m_repository.getLiveStreams(categoryId));
}

QCoro::Task<> LiveProvider::selectFavoritesAsync(QList<qint64> streamIds) {
    const quint64 generation = beginWholeList(std::nullopt, true);
    co_await showWholeList("selectFavorites", generation, m_repository.getLiveChannelsByIds(streamIds));
}

quint64 LiveProvider::beginWholeList(std::optional<QString> categoryId, bool favorites) {
    const quint64 generation = m_pages.restart();
    m_selectedCategoryId = std::move(categoryId);
    m_showingFavorites = favorites;
    m_channelQuery.clear();
    m_isSearchingChannels = false;
    m_isLoading = true;
    emit changed();
    return generation;
}

QCoro::Task<> LiveProvider::showWholeList(const char *operation, quint64 generation,
                                          QCoro::Task<QList<LiveChannelModel>> list) {
    QList<LiveChannelModel> channels;
    try {
        channels = co_await m_life(std::move(list));
    } catch (const std::exception &) {
        logError(operation, std::current_exception()); // shown as an empty list
    }
    if (!m_pages.isCurrent(generation))
        co_return;
    m_channels.replace(std::move(channels));
    m_pages.firstPageShown(channels.size(), true); // never paged, not even after a failure
    m_isLoading = false;
    emit changed();
}

QCoro::Task<> LiveProvider::loadNextChannelPageAsync() {
    // While a new list is loading its first page is not there yet to follow.
    if (m_isLoading)
        return []() -> QCoro::Task<> { co_return; }();
    const bool searching = m_isSearchingChannels && !m_channelQuery.isEmpty();
    return m_pages.loadNext(
        m_life,
        [this, searching, query = m_channelQuery, category = m_selectedCategoryId](int offset, int limit) {
            return searching ? m_repository.searchLiveChannels(query, limit, offset)
                             : m_repository.getLiveStreamsPaginated(limit, offset, category);
        },
        [this](QList<LiveChannelModel> page) { m_channels.append(page); }, [this] { emit changed(); },
        [this](std::exception_ptr error) { logError("loadNextChannelPage", error); });
}

QCoro::Task<> LiveProvider::filterChannelsAsync(QString query) {
    const quint64 generation = m_pages.restart();
    m_channelQuery = query;
    QList<LiveChannelModel> list;
    try {
        if (!query.isEmpty()) {
            m_isSearchingChannels = true;
            list = co_await m_life(m_repository.searchLiveChannels(query, kPageSize, 0));
        } else {
            m_isSearchingChannels = false;
            if (!m_selectedCategoryId) {
                list = co_await m_life(m_repository.getLiveStreamsPaginated(kPageSize, 0));
            } else {
                list = co_await m_life(m_repository.getLiveStreams(*m_selectedCategoryId));
            }
        }
    } catch (const std::exception &) {
        // The text and the mode have changed even though the list has not; a list that was still
        // loading has been superseded by this search, so it no longer shows as loading either.
        if (m_pages.isCurrent(generation)) {
            m_isLoading = false;
            emit changed();
        }
        throw;
    }
    if (!m_pages.isCurrent(generation))
        co_return;
    m_channels.replace(list);
    m_pages.firstPageShown(list.size(), query.isEmpty() && m_selectedCategoryId);
    // This list replaces any that was still loading when the text changed.
    m_isLoading = false;
    emit changed();
}

void LiveProvider::filterCategories(const QString &query) {
    m_categoryQuery = query;
    updateFilteredCategories();
    emit changed();
}

void LiveProvider::updateFilteredCategories() {
    QList<CategoryModel> found;
    if (!m_categoryQuery.isEmpty()) {
        const QString needle = m_categoryQuery.toLower();
        for (const CategoryModel &category : categories()) {
            if (category.categoryName.toLower().contains(needle))
                found.append(category);
        }
    }
    m_filteredCategories.reset(std::move(found));
}

void LiveProvider::selectChannel(const LiveChannelModel &channel) {
    m_selectedChannel = channel;
    m_streamUrlCandidates = buildStreamUrlCandidates(channel);
    m_channels.setSelectedStreamId(channel.streamId);
    loadEpg(channel); // runs on; guideLoaded() reports its end
    emit changed();
}

QCoro::Task<> LiveProvider::loadEpg(LiveChannelModel channel, bool refresh) {
    const quint64 generation = ++m_guideGeneration;
    m_guideRefresh.stop();
    if (!refresh) {
        m_currentListings.reset();
        m_currentGuide.reset();
        emit changed();
    }
    QList<GuideTime::Listing> listings;
    try {
        // The imported guide when it covers the channel now; the server otherwise.
        if (channel.epgChannelId && !channel.epgChannelId->isEmpty()) {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const QList<GuideProgramme> imported =
                co_await m_life(m_repository.guideProgrammes(*channel.epgChannelId, now, now + 12 * 3600));
            if (!imported.isEmpty() && imported.first().start <= now)
                listings = importedListings(imported);
        }
        if (listings.isEmpty()) {
            const QJsonObject reply = co_await m_life(m_repository.getEpg(QString::number(channel.streamId)));
            listings = titledListings(reply);
        }
    } catch (const std::exception &) {
        logError("loadEpg", std::current_exception());
    }
    if (!listings.isEmpty()) {
        // A guide that arrives after another channel was chosen still belongs to its own row.
        if (generation == m_guideGeneration) {
            m_currentListings = listings;
            scheduleGuideRefresh(listings.first());
        }
        m_nowListings.insert(channel.streamId, listings.first());
        renderGuides();
    }
    emit changed();
    emit guideLoaded(channel.streamId);
}

void LiveProvider::scheduleGuideRefresh(const GuideTime::Listing &now) {
    if (!now.end)
        return;
    // A second after the programme ends, so that the server has moved on too; one that has
    // already ended waits for the next selection rather than asking again at once.
    const qint64 wait = (*now.end + 1) * 1000 - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0 && wait < 24LL * 3600 * 1000)
        m_guideRefresh.start(std::chrono::milliseconds(wait));
}

void LiveProvider::renderGuides() {
    const QDate today = QDate::currentDate();
    for (auto it = m_nowListings.cbegin(); it != m_nowListings.cend(); ++it) {
        m_guideLines.insert(it.key(), guideLine(it.value(), today, m_clockStyle));
        m_channels.guideLineChanged(it.key());
    }
    if (m_currentListings) {
        QStringList lines;
        for (const GuideTime::Listing &listing : std::as_const(*m_currentListings))
            lines << guideLine(listing, today, m_clockStyle);
        m_currentGuide = lines.join(QLatin1Char('\n')).trimmed();
    }
}

QList<GuideTime::Listing> LiveProvider::titledListings(const QJsonObject &reply) {
    QList<GuideTime::Listing> titled;
    for (const GuideTime::Listing &listing : GuideTime::readListings(reply)) {
        if (!listing.title.isEmpty())
            titled.append(listing);
    }
    return titled;
}

QList<GuideTime::Listing> LiveProvider::importedListings(const QList<GuideProgramme> &programmes) {
    QList<GuideTime::Listing> listings;
    for (const GuideProgramme &p : programmes) {
        if (p.title.isEmpty())
            continue;
        GuideTime::Listing listing;
        // As the server's short guide sends titles (Base64), so that every screen reads them one way.
        listing.title = QString::fromLatin1(p.title.toUtf8().toBase64());
        listing.start = p.start;
        listing.end = p.stop;
        listing.startText = GuideTime::format(p.start, std::nullopt);
        listing.endText = GuideTime::format(p.stop, std::nullopt);
        listing.startShown = QDateTime::fromSecsSinceEpoch(p.start);
        listing.endShown = QDateTime::fromSecsSinceEpoch(p.stop);
        listings.append(listing);
        if (listings.size() == 2) // now and next, as the short guide answers
            break;
    }
    return listings;
}

QString LiveProvider::guideLine(const GuideTime::Listing &listing, const QDate &today,
                                GuideTime::ClockStyle style) {
    // The title is isolated so that an Arabic one cannot carry the times and the separator to
    // the other side of the line.
    return GuideTime::localSpan(listing, today, style) + QStringLiteral(": \u2068") +
           GuideTime::title(listing.title) + QStringLiteral("\u2069");
}

QString LiveProvider::channelNameAt(int row) const {
    const QList<LiveChannelModel> &list = m_channels.channels();
    return row >= 0 && row < list.size() ? list.at(row).name : QString();
}

QString LiveProvider::guideText(const QJsonObject &reply, const QDate &today, GuideTime::ClockStyle style) {
    QStringList lines;
    for (const GuideTime::Listing &listing : titledListings(reply))
        lines << guideLine(listing, today, style);
    return lines.join(QLatin1Char('\n')).trimmed();
}

std::optional<QString> LiveProvider::getEpgForChannel(qint64 streamId) const {
    const auto it = m_guideLines.constFind(streamId);
    if (it == m_guideLines.constEnd())
        return std::nullopt;
    return *it;
}

QVariant LiveProvider::epgForChannel(qint64 streamId) const {
    const std::optional<QString> line = getEpgForChannel(streamId);
    return line ? QVariant(*line) : QVariant();
}

QStringList LiveProvider::buildStreamUrlCandidates(const LiveChannelModel &channel) const {
    const QString hls = m_repository.getLiveStreamUrl(channel.streamId);
    const QString base = hls.endsWith(QLatin1String(".m3u8")) ? hls.chopped(5) : hls;
    return {hls, base + QStringLiteral(".ts"), base};
}

void LiveProvider::loadCategories() {
    loadCategoriesAsync(); // runs on; never throws
}

void LiveProvider::selectAllChannels() {
    selectAllChannelsAsync();
}

void LiveProvider::selectCategory(const QString &categoryId) {
    selectCategoryAsync(categoryId);
}

void LiveProvider::loadNextChannelPage() {
    loadNextChannelPageAsync();
}

void LiveProvider::filterChannels(const QString &query) {
    filterChannelsLogged(query);
}

QCoro::Task<> LiveProvider::filterChannelsLogged(QString query) {
    try {
        co_await filterChannelsAsync(query);
    } catch (const std::exception &) {
        logError("filterChannels", std::current_exception());
    }
}

void LiveProvider::selectChannelAt(int row) {
    const QList<LiveChannelModel> &list = m_channels.channels();
    if (row < 0 || row >= list.size())
        return;
    selectChannel(list.at(row));
}

QVariantMap LiveProvider::selectedChannelMap() const {
    if (!m_selectedChannel)
        return {};
    const LiveChannelModel &c = *m_selectedChannel;
    return {{QStringLiteral("streamId"), c.streamId},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("streamIcon"), c.streamIcon.value_or(QString())},
            {QStringLiteral("tvArchive"), int(c.tvArchive.value_or(0))},
            {QStringLiteral("categoryId"), c.categoryId}};
}

void LiveProvider::reset() {
    m_life.renew();
    m_pages.reset();
    ++m_guideGeneration;
    m_isLoading = false;
    m_categoriesLoaded = false;
    m_categories.reset({});
    m_filteredCategories.reset({});
    m_selectedCategoryId.reset();
    m_showingFavorites = false;
    m_guideLines.clear();
    m_nowListings.clear();
    m_currentListings.reset();
    m_guideRefresh.stop();
    m_channels.replace({});
    m_channels.setSelectedStreamId(std::nullopt);
    m_categoryQuery.clear();
    m_channelQuery.clear();
    m_isSearchingChannels = false;
    m_selectedChannel.reset();
    m_streamUrlCandidates.clear();
    m_currentGuide.reset();
    emit changed();
}
