/*
 * Keeps a catalogue grid in step with a filter and a sort order that may change while answers are
 * still on their way. A selection first stores its filter, then takes a generation number from
 * beginSelection(), and shows what it reads only if that number is still current after the wait.
 * loadFirstPage() reads the count and first page for all of them, and loadNextPageAsync() appends
 * later pages through the page cursor. Waits go through m_life, so reset() or destruction drops
 * whatever is pending.
 */
#include "presentation/catalogue/catalogue_browser.h"

#include "core/errors/error_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"

CatalogueCardList::CatalogueCardList(QObject *parent)
    : RecordList<CatalogueCard>({{"cardId", [](const CatalogueCard &c) { return QVariant(c.id); }},
                                 {"name", [](const CatalogueCard &c) { return QVariant(c.name); }},
                                 {"imageUrl", [](const CatalogueCard &c) { return QVariant(c.imageUrl); }},
                                 {"rating", [](const CatalogueCard &c) { return QVariant(c.rating); }},
                                 {"streamUrl", [](const CatalogueCard &c) { return QVariant(c.streamUrl); }},
                                 {"record", [](const CatalogueCard &c) { return QVariant(c.record); }}},
                                parent) {}

CatalogueBrowser::CatalogueBrowser(IptvRepository &repository, QString name, QString addedOrder,
                                   QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_name(std::move(name))
    , m_addedOrder(std::move(addedOrder)) {}

CatalogueBrowser::~CatalogueBrowser() = default;

// An unknown order is treated like "added".
QString CatalogueBrowser::orderClause(const QString &sortOrder) const {
    if (sortOrder == u"name")
        return QStringLiteral("name ASC");
    if (sortOrder == u"rating")
        return QStringLiteral("rating DESC");
    return m_addedOrder;
}

void CatalogueBrowser::logError(const char *operation, std::exception_ptr error) const {
    qCDebug(lcCatalogue).noquote() << QStringLiteral("%1 %2 error: ").arg(m_name, QLatin1String(operation)) +
                                          Redaction::redact(errorText(error));
}

// Callers keep the returned number and test it with isCurrent() after each wait. Raising it also
// makes the answers of earlier selections stale.
quint64 CatalogueBrowser::beginSelection() {
    m_isLoading = true;
    emit changed();
    return m_pages.restart();
}

void CatalogueBrowser::endLoading() {
    m_isLoading = false;
    emit changed();
}

QCoro::Task<CatalogueBrowser::FirstPage> CatalogueBrowser::loadFirstPage(std::optional<int> count) {
    // The filter and order as they are now: a later selection does not change what this one asks.
    const std::optional<QStringList> ids = m_selectedCategoryIds;
    const QString order = orderClause(m_sortOrder);
    FirstPage page;
    // A caller that passes a count saves the repository one query. Without it, count and page are
    // read one after the other for the same copied filter.
    page.count = count ? *count : co_await m_life(fetchCount(ids));
    page.cards = co_await m_life(fetchPage(0, order, ids));
    co_return page;
}

void CatalogueBrowser::showFirstPage(FirstPage page) {
    m_totalCount = page.count;
    // The size is read before the cards are moved away. The cursor needs it to tell a full page
    // from a short one: with 50 a page, a first page of 12 means that there is no next page to ask
    // for.
    m_pages.firstPageShown(page.cards.size());
    m_items.reset(std::move(page.cards));
}

QCoro::Task<> CatalogueBrowser::showSelection(const char *operation, quint64 generation) {
    try {
        FirstPage page = co_await loadFirstPage(std::nullopt);
        // A stale answer leaves without endLoading(), because isLoading now belongs to the newer
        // selection, which clears it itself.
        if (!m_pages.isCurrent(generation))
            co_return;
        showFirstPage(std::move(page));
    } catch (const std::exception &) {
        logError(operation, std::current_exception());
        if (!m_pages.isCurrent(generation))
            co_return;
        // A selection that cannot be read shows an empty grid.
        m_pages.firstPageShown(0);
        m_items.reset({});
    }
    endLoading();
}

QCoro::Task<> CatalogueBrowser::loadCategoriesAsync() {
    if (m_categoriesLoaded)
        co_return;
    const quint64 generation = beginSelection();
    try {
        QList<CategoryModel> categories = co_await m_life(fetchCategories());
        // The categories are shown before the titles are stored, so the user can already choose
        // one during the longer wait below.
        m_categories.reset(std::move(categories));
        co_await m_life(ensureCached());
        if (!m_pages.isCurrent(generation)) {
            // A choice made while the list was being stored stands, at this visit and the next;
            // its page is read again now that the whole list is there.
            m_categoriesLoaded = true;
            // A new generation is taken because the user's own selection may still be loading; its
            // answer is dropped in favour of this one. The filter is left as the user chose it.
            co_await showSelection("loadCategories", beginSelection());
            co_return;
        }
        // The filter is put back to everything only after the generation test; done earlier, it
        // would overwrite a choice made during the waits.
        m_selectedCategoryName = QStringLiteral("All");
        m_selectedCategoryIds.reset();
        m_selectedProviderCategoryId.reset();
        m_selectedMasterGenre.reset();
        FirstPage page = co_await loadFirstPage(std::nullopt);
        if (!m_pages.isCurrent(generation))
            co_return;
        showFirstPage(std::move(page));
        // Set only once the page is shown, so after a failure the next call loads again.
        m_categoriesLoaded = true;
    } catch (const std::exception &) {
        logError("loadCategories", std::current_exception());
        if (!m_pages.isCurrent(generation))
            co_return;
    }
    endLoading();
}

QCoro::Task<> CatalogueBrowser::selectAllAsync() {
    // The filter is cleared before beginSelection(), whose changed() then shows the new header
    // together with the loading state.
    m_selectedCategoryIds.reset();
    m_selectedProviderCategoryId.reset();
    m_selectedMasterGenre.reset();
    m_selectedCategoryName = QStringLiteral("All");
    const quint64 generation = beginSelection();
    co_await showSelection("selectAll", generation);
}

QCoro::Task<> CatalogueBrowser::selectMasterGenreAsync(MasterGenre genre) {
    // Matches against the categories loaded so far, so before they are there a genre with keywords
    // finds none.
    const QStringList ids = GenreMapper::getProviderCategoryIdsForMaster(genre, m_categories.records());
    // No filter and an empty filter are different things: an unset list means the whole catalogue,
    // while an empty one means that no category matched.
    const bool wholeCatalogue = genre.keywords.isEmpty();
    if (wholeCatalogue)
        m_selectedCategoryIds.reset();
    else
        m_selectedCategoryIds = ids;
    m_selectedProviderCategoryId.reset();
    m_selectedMasterGenre = genre;
    m_selectedCategoryName = genre.name;
    const quint64 generation = beginSelection();
    // The generation has already been raised at this point, so a slower answer to an earlier
    // selection cannot fill the grid that is emptied here.
    if (!wholeCatalogue && ids.isEmpty()) {
        m_totalCount = 0;
        m_pages.firstPageShown(0, true);
        m_items.reset({});
        endLoading();
        co_return;
    }
    co_await showSelection("selectMasterGenre", generation);
}

QCoro::Task<> CatalogueBrowser::selectProviderCategoryAsync(QString categoryId, QString categoryName) {
    // A single category uses the same list filter as a genre; the separate id only tells the
    // screen which category to mark.
    m_selectedCategoryIds = QStringList{categoryId};
    m_selectedProviderCategoryId = categoryId;
    m_selectedMasterGenre.reset();
    m_selectedCategoryName = categoryName;
    const quint64 generation = beginSelection();
    co_await showSelection("selectProviderCategory", generation);
}

// Does not use showSelection(), which would empty the grid on a failure.
QCoro::Task<> CatalogueBrowser::setSortOrderAsync(QString order) {
    m_sortOrder = order;
    const quint64 generation = beginSelection();
    try {
        FirstPage page = co_await loadFirstPage(m_totalCount);
        if (!m_pages.isCurrent(generation))
            co_return;
        showFirstPage(std::move(page));
    } catch (const std::exception &) {
        // The titles shown stay, with their pages.
        logError("setSortOrder", std::current_exception());
        if (!m_pages.isCurrent(generation))
            co_return;
    }
    endLoading();
}

// Not a coroutine itself: it returns either a finished task or the cursor's own.
QCoro::Task<> CatalogueBrowser::loadNextPageAsync() {
    // While a new selection loads, its first page is not there yet to follow.
    if (m_isLoading)
        return []() -> QCoro::Task<> { co_return; }();
    // The order and filter are copied into the fetch function at the call, so a later selection
    // cannot change what this page asks for.
    return m_pages.loadNext(
        m_life,
        [this, order = orderClause(m_sortOrder), ids = m_selectedCategoryIds](int offset, int) {
            return fetchPage(offset, order, ids);
        },
        [this](QList<CatalogueCard> page) { m_items.append(std::move(page)); }, [this] { emit changed(); },
        [this](std::exception_ptr error) { logError("loadNextPage", error); });
}

// The returned task may be dropped: a QCoro coroutine starts at once and runs on without it. The
// other plain methods below do the same.
void CatalogueBrowser::loadCategories() {
    loadCategoriesAsync();
}

void CatalogueBrowser::selectAll() {
    selectAllAsync();
}

void CatalogueBrowser::selectMasterGenre(const QString &genreId) {
    // The genre is passed by value, so the coroutine owns its copy across the waits.
    if (const MasterGenre *genre = GenreMapper::findMasterGenre(genreId))
        selectMasterGenreAsync(*genre);
}

void CatalogueBrowser::selectProviderCategory(const QString &categoryId, const QString &categoryName) {
    selectProviderCategoryAsync(categoryId, categoryName);
}

void CatalogueBrowser::setSortOrder(const QString &order) {
    setSortOrderAsync(order);
}

void CatalogueBrowser::loadNextPage() {
    loadNextPageAsync();
}

void CatalogueBrowser::reset() {
    // Comes first, so that no pending answer can write into the state being cleared.
    m_life.renew();
    m_pages.reset();
    // The dropped operations never reach endLoading(), so the flag has to be cleared here.
    m_isLoading = false;
    m_categoriesLoaded = false;
    m_categories.reset({});
    m_items.reset({});
    m_selectedCategoryIds.reset();
    m_selectedProviderCategoryId.reset();
    m_selectedMasterGenre.reset();
    // Unset, not "All": that name appears once a load or a selection sets it.
    m_selectedCategoryName.reset();
    m_totalCount = 0;
    m_sortOrder = QStringLiteral("added");
    // Emitted once every field is back at its start, so a handler does not see a mix of old and
    // new.
    emit changed();
}
