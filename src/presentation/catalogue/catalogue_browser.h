#pragma once

#include "core/utils/genre_mapper.h"
#include "core/utils/lifetime.h"
#include "data/models/category_model.h"
#include "presentation/shared/category_list.h"
#include "presentation/shared/page_cursor.h"
#include "presentation/shared/record_list_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class IptvRepository;

// One title of a catalogue grid, whatever its kind.
struct CatalogueCard {
    QString id; // stream id of a movie, series id of a series
    QString name;
    QString imageUrl;   // the provider's poster; "" when none
    double rating = 0;  // the provider's rating
    QString streamUrl;  // a movie's stream address (for its progress); "" for a series
    QVariantMap record; // the whole record, for the detail screen

    bool operator==(const CatalogueCard &) const = default;
};

// The cards of a grid: roles cardId, name, imageUrl, rating, streamUrl and record.
class CatalogueCardList : public RecordList<CatalogueCard> {
public:
    explicit CatalogueCardList(QObject *parent = nullptr);
};

// The state behind a browsing screen of movies or series: the provider's categories, the filter
// (everything, one master genre or one provider category), the sort order and the titles loaded
// so far, 50 a page, all read from the catalogue cache through the repository. One instance per
// kind for the whole run, owned by the root; MoviesProvider and SeriesProvider say which
// repository calls and which "added" ordering their kind uses.
//
// Every operation catches its failures (a log line "<Name> <operation> error: …") and ends with
// isLoading / isLoadingMore cleared and changed() emitted. The selections (selectAll,
// selectMasterGenre, selectProviderCategory, setSortOrder) may interleave: an answer for a
// selection or order that a newer one has replaced is dropped, so the titles always match the
// header; a page that arrives after the selection changed is dropped too.
class CatalogueBrowser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MoviesProvider and SeriesProvider are the root's")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool categoriesLoaded READ categoriesLoaded NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(RecordListModel *categories READ categoryModel CONSTANT)
    Q_PROPERTY(RecordListModel *items READ itemModel CONSTANT)
    Q_PROPERTY(bool hasSelectedCategoryIds READ hasSelectedCategoryIds NOTIFY changed)
    Q_PROPERTY(QString selectedProviderCategoryId READ selectedProviderCategoryIdText NOTIFY changed)
    Q_PROPERTY(QString selectedMasterGenreId READ selectedMasterGenreId NOTIFY changed)
    Q_PROPERTY(QString selectedCategoryName READ selectedCategoryNameText NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(QString sortOrder READ sortOrder NOTIFY changed)
public:
    static constexpr int kPageSize = 50;

    ~CatalogueBrowser() override;

    bool isLoading() const { return m_isLoading; }
    bool categoriesLoaded() const { return m_categoriesLoaded; }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    const QList<CategoryModel> &categories() const { return m_categories.records(); }
    const QList<CatalogueCard> &items() const { return m_items.records(); }
    RecordListModel *categoryModel() { return &m_categories; }
    RecordListModel *itemModel() { return &m_items; }
    std::optional<QStringList> selectedCategoryIds() const { return m_selectedCategoryIds; }
    bool hasSelectedCategoryIds() const { return m_selectedCategoryIds.has_value(); }
    std::optional<QString> selectedProviderCategoryId() const { return m_selectedProviderCategoryId; }
    std::optional<MasterGenre> selectedMasterGenre() const { return m_selectedMasterGenre; }
    QString selectedMasterGenreId() const {
        return m_selectedMasterGenre ? m_selectedMasterGenre->id : QString();
    }
    std::optional<QString> selectedCategoryName() const { return m_selectedCategoryName; }
    int totalCount() const { return m_totalCount; }
    bool hasMore() const { return m_pages.hasMore(); }
    int currentPage() const { return m_pages.page(); }
    QString sortOrder() const { return m_sortOrder; }

    // The repository's order clause of a sort order: "name ASC", "rating DESC", else the kind's
    // "added" ordering.
    QString orderClause(const QString &sortOrder) const;

    // Categories and the first page of the whole catalogue, once per run (after a success, later
    // calls change nothing).
    QCoro::Task<> loadCategoriesAsync();
    QCoro::Task<> selectAllAsync();
    // "Others" (no keywords) shows the whole catalogue under its own name; keywords matching no
    // category give an empty grid without asking the repository.
    QCoro::Task<> selectMasterGenreAsync(MasterGenre genre);
    QCoro::Task<> selectProviderCategoryAsync(QString categoryId, QString categoryName);
    // Reloads the first page in the new order; the count stays.
    QCoro::Task<> setSortOrderAsync(QString order);
    // Nothing while a page loads or when the last page was short; a failed page is asked for
    // again, at the same offset, by the next call.
    QCoro::Task<> loadNextPageAsync();

    // For the screen: fire and forget.
    Q_INVOKABLE void loadCategories();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectMasterGenre(const QString &genreId); // an unknown id does nothing
    Q_INVOKABLE void selectProviderCategory(const QString &categoryId, const QString &categoryName);
    Q_INVOKABLE void setSortOrder(const QString &order);
    Q_INVOKABLE void loadNextPage();

    // Back to the start, as after construction: what was loaded is forgotten and answers still on
    // their way are dropped (another account's catalogue is about to be shown).
    void reset();

signals:
    void changed();

protected:
    // name: the holder's name in log lines ("MoviesProvider"); addedOrder: the ordering of "added".
    CatalogueBrowser(IptvRepository &repository, QString name, QString addedOrder, QObject *parent);

    IptvRepository &repository() const { return m_repository; }

    // The kind's repository calls.
    virtual QCoro::Task<QList<CategoryModel>> fetchCategories() = 0;
    virtual QCoro::Task<> ensureCached() = 0;
    virtual QCoro::Task<int> fetchCount(std::optional<QStringList> categoryIds) = 0;
    virtual QCoro::Task<QList<CatalogueCard>> fetchPage(int offset, QString order,
                                                        std::optional<QStringList> categoryIds) = 0;

private:
    struct FirstPage {
        int count = 0;
        QList<CatalogueCard> cards;
    };
    // The count (unless `count` is given) and the first page of the current filter and order.
    QCoro::Task<FirstPage> loadFirstPage(std::optional<int> count);
    // Starts a selection: raises the generation, sets isLoading and notifies.
    quint64 beginSelection();
    void showFirstPage(FirstPage page);
    // The count and first page of the selection just made, unless a newer one has replaced it.
    QCoro::Task<> showSelection(const char *operation, quint64 generation);
    void endLoading();
    void logError(const char *operation, std::exception_ptr error) const;

    IptvRepository &m_repository;
    const QString m_name;
    const QString m_addedOrder;

    bool m_isLoading = false;
    bool m_categoriesLoaded = false;
    CategoryList m_categories;
    CatalogueCardList m_items;
    std::optional<QStringList> m_selectedCategoryIds;
    std::optional<QString> m_selectedProviderCategoryId;
    std::optional<MasterGenre> m_selectedMasterGenre;
    std::optional<QString> m_selectedCategoryName;
    int m_totalCount = 0;
    QString m_sortOrder = QStringLiteral("added");

    // Raised by every selection and order change; an answer asked for under an older value is
    // dropped.
    PageCursor m_pages{kPageSize};
    // What this browser waits on never resumes it once it has gone (or was reset).
    Lifetime m_life;

    QString selectedProviderCategoryIdText() const {
        return m_selectedProviderCategoryId.value_or(QString());
    }
    QString selectedCategoryNameText() const { return m_selectedCategoryName.value_or(QString()); }
};
