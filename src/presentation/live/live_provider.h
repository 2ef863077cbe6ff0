#pragma once

#include "core/utils/guide_time.h"
#include "core/utils/lifetime.h"
#include "data/models/category_model.h"
#include "data/models/live_channel_model.h"
#include "data/models/xmltv_reader.h"
#include "presentation/live/live_channel_list_model.h"
#include "presentation/shared/category_list.h"
#include "presentation/shared/page_cursor.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppSettings;
class IptvRepository;

// The live screen's state: the live categories, the channel list (all channels page by page, one
// category whole, or a name search page by page), the channel being watched with the addresses to
// try for it, and the now/next guide of the channels selected so far. One instance for the whole
// run, owned by the root. Every change is followed by one changed().
//
// The operations that load come twice: a task for C++ callers (the *Async names; all but
// filterChannelsAsync catch their failures) and a fire-and-forget Q_INVOKABLE of the plain name
// for the screen. An answer for a channel list that has since been replaced by a newer list
// operation is dropped: it changes nothing and notifies nobody.
class LiveProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool categoriesLoaded READ categoriesLoaded NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(RecordListModel *categories READ categoryModel CONSTANT)
    Q_PROPERTY(RecordListModel *filteredCategories READ filteredCategoryModel CONSTANT)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryIdText NOTIFY changed)
    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY changed)
    // The list holds the user's favorite channels (the "Favorite" category).
    Q_PROPERTY(bool showingFavorites READ showingFavorites NOTIFY changed)
    Q_PROPERTY(LiveChannelListModel *channels READ channels CONSTANT)
    Q_PROPERTY(bool hasMoreChannels READ hasMoreChannels NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(QString categoryQuery READ categoryQuery NOTIFY changed)
    Q_PROPERTY(QString channelQuery READ channelQuery NOTIFY changed)
    Q_PROPERTY(bool isSearchingChannels READ isSearchingChannels NOTIFY changed)
    Q_PROPERTY(QVariantMap selectedChannel READ selectedChannelMap NOTIFY changed)
    Q_PROPERTY(bool hasSelectedChannel READ hasSelectedChannel NOTIFY changed)
    Q_PROPERTY(QStringList streamUrlCandidates READ streamUrlCandidates NOTIFY changed)
    Q_PROPERTY(QString currentGuide READ currentGuideText NOTIFY changed)
    Q_PROPERTY(bool hasCurrentGuide READ hasCurrentGuide NOTIFY changed)
public:
    static constexpr int kPageSize = 50;

    // settings: where the time format is read (none: 24-hour times).
    explicit LiveProvider(IptvRepository &repository, const AppSettings *settings = nullptr,
                          QObject *parent = nullptr);
    ~LiveProvider() override;

    bool isLoading() const { return m_isLoading; }
    bool categoriesLoaded() const { return m_categoriesLoaded; }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    const QList<CategoryModel> &categories() const { return m_categories.records(); }
    const QList<CategoryModel> &filteredCategories() const { return m_filteredCategories.records(); }
    RecordListModel *categoryModel() { return &m_categories; }
    RecordListModel *filteredCategoryModel() { return &m_filteredCategories; }
    std::optional<QString> selectedCategoryId() const { return m_selectedCategoryId; }
    bool hasSelectedCategory() const { return m_selectedCategoryId.has_value(); }
    bool showingFavorites() const { return m_showingFavorites; }
    LiveChannelListModel *channels() { return &m_channels; }
    QList<LiveChannelModel> channelList() const { return m_channels.channels(); }
    bool hasMoreChannels() const { return m_pages.hasMore(); }
    int currentPage() const { return m_pages.page(); }
    QString categoryQuery() const { return m_categoryQuery; }
    QString channelQuery() const { return m_channelQuery; }
    bool isSearchingChannels() const { return m_isSearchingChannels; }
    std::optional<LiveChannelModel> selectedChannelModel() const { return m_selectedChannel; }
    bool hasSelectedChannel() const { return m_selectedChannel.has_value(); }
    QStringList streamUrlCandidates() const { return m_streamUrlCandidates; }
    std::optional<QString> currentGuide() const { return m_currentGuide; }
    bool hasCurrentGuide() const { return m_currentGuide.has_value(); }
    const QHash<qint64, QString> &guideLines() const { return m_guideLines; }

    // Loads the categories once (a later call after a success does nothing and notifies nobody),
    // then the first page of all channels when no list has been chosen yet.
    QCoro::Task<> loadCategoriesAsync();
    QCoro::Task<> selectAllChannelsAsync();
    // A category is loaded whole and is not paged.
    QCoro::Task<> selectCategoryAsync(QString categoryId);
    // The channels of these ids, in that order, as one list that is not paged: the favorites.
    QCoro::Task<> selectFavoritesAsync(QList<qint64> streamIds);
    // The next page of all channels or of the search results; does nothing while a page or a new
    // list is loading, or when no page is left. A failed page is asked for again on the next call.
    QCoro::Task<> loadNextChannelPageAsync();
    // Searches channel names (any non-empty text, blanks included, counts as a search) or, with an
    // empty text, goes back to the unfiltered list. Does not catch: the failure reaches the caller.
    QCoro::Task<> filterChannelsAsync(QString query);

    // Synchronous: case-insensitive containment in the category names.
    Q_INVOKABLE void filterCategories(const QString &query);
    // Makes the channel current, builds its addresses and starts loading its guide; guideLoaded()
    // tells when that ends.
    void selectChannel(const LiveChannelModel &channel);
    // The first guide line of a channel selected earlier, if its guide had one.
    std::optional<QString> getEpgForChannel(qint64 streamId) const;
    // The repository's address (.m3u8), then the same as .ts and bare.
    QStringList buildStreamUrlCandidates(const LiveChannelModel &channel) const;

    // The guide text of a short-guide reply: one line "start - end: title" per listing with a
    // title, the times in the user's zone (GuideTime::localSpan), titles decoded from Base64 when
    // they are Base64 of UTF-8 text and isolated from the times' direction. Empty when no listing
    // has a title. Throws TypeError for a reply of the wrong shape.
    static QString guideText(const QJsonObject &reply, const QDate &today,
                             GuideTime::ClockStyle style = GuideTime::ClockStyle::TwentyFourHour);

    // For the screen: fire and forget; failures end as log lines and state.
    Q_INVOKABLE void loadCategories();
    Q_INVOKABLE void selectAllChannels();
    Q_INVOKABLE void selectCategory(const QString &categoryId);
    Q_INVOKABLE void loadNextChannelPage();
    Q_INVOKABLE void filterChannels(const QString &query);
    // Selects the channel of that row of `channels`; nothing for a row that does not exist.
    Q_INVOKABLE void selectChannelAt(int row);
    // The name of that row of `channels`; "" for a row that does not exist.
    Q_INVOKABLE QString channelNameAt(int row) const;
    // The first guide line as a string, or undefined.
    Q_INVOKABLE QVariant epgForChannel(qint64 streamId) const;

    // Back to the start, as after construction: what was loaded is forgotten and answers still on
    // their way are dropped (another account's catalogue is about to be shown).
    void reset();

signals:
    void changed();
    // The guide load started by selectChannel for streamId has ended, with or without a guide.
    void guideLoaded(qint64 streamId);

private:
    // A list loaded whole and not paged (a category, the favorites): the selection made and
    // announced, then the answer shown unless a newer list operation came since.
    quint64 beginWholeList(std::optional<QString> categoryId, bool favorites);
    QCoro::Task<> showWholeList(const char *operation, quint64 generation,
                                QCoro::Task<QList<LiveChannelModel>> list);
    QString selectedCategoryIdText() const { return m_selectedCategoryId.value_or(QString()); }
    QVariantMap selectedChannelMap() const;
    QString currentGuideText() const { return m_currentGuide.value_or(QString()); }

    void updateFilteredCategories();
    // refresh: the same channel's guide again, shown until the new one is in.
    QCoro::Task<> loadEpg(LiveChannelModel channel, bool refresh = false);
    // Loads the selected channel's guide again when the programme on now ends.
    void scheduleGuideRefresh(const GuideTime::Listing &now);
    // guideLines and currentGuide from the listings, in the current clock style and day.
    void renderGuides();
    static QList<GuideTime::Listing> titledListings(const QJsonObject &reply);
    // The programme on now and the next of the imported guide, as listings.
    static QList<GuideTime::Listing> importedListings(const QList<GuideProgramme> &programmes);
    static QString guideLine(const GuideTime::Listing &listing, const QDate &today,
                             GuideTime::ClockStyle style);
    QCoro::Task<> filterChannelsLogged(QString query);

    IptvRepository &m_repository;
    const AppSettings *m_settings; // none: 24-hour times
    GuideTime::ClockStyle m_clockStyle = GuideTime::ClockStyle::TwentyFourHour;

    bool m_isLoading = false;
    bool m_categoriesLoaded = false;
    CategoryList m_categories;
    CategoryList m_filteredCategories; // of a category search, else none
    std::optional<QString> m_selectedCategoryId;
    bool m_showingFavorites = false;
    QHash<qint64, QString> m_guideLines; // before m_channels, which reads it
    LiveChannelListModel m_channels;
    QString m_categoryQuery;
    QString m_channelQuery;
    bool m_isSearchingChannels = false;
    std::optional<LiveChannelModel> m_selectedChannel;
    QStringList m_streamUrlCandidates;
    std::optional<QString> m_currentGuide;
    QHash<qint64, GuideTime::Listing> m_nowListings;            // the first of each guide loaded
    std::optional<QList<GuideTime::Listing>> m_currentListings; // the selected channel's
    QTimer m_guideRefresh;

    // Raised by every operation that replaces the channel list; an answer asked for under an
    // older value is dropped.
    PageCursor m_pages{kPageSize};
    // Raised by every selectChannel; only the newest guide load sets currentGuide.
    quint64 m_guideGeneration = 0;
    // What this object waits on never resumes it once it has gone.
    Lifetime m_life;
};
