/*
 * Connects the catalogue browser to the repository's series calls. Most overrides hand the
 * repository's task straight back; fetchPage() waits for one page of models and converts each of
 * them with card().
 */
#include "presentation/series/series_provider.h"

#include "data/repository/iptv_repository.h"

SeriesProvider::SeriesProvider(IptvRepository &repository, QObject *parent)
    : CatalogueBrowser(repository, QStringLiteral("SeriesProvider"), QStringLiteral("last_modified DESC"),
                       parent) {}

// A missing cover becomes empty text and a missing rating 0. The whole series travels along as a
// variant map.
CatalogueCard SeriesProvider::card(const SeriesModel &series) {
    return {QString::number(series.seriesId), series.name, series.cover.value_or(QString()),
            series.rating.value_or(0),        QString(),   series.toJson().toVariantMap()};
}

QCoro::Task<QList<CategoryModel>> SeriesProvider::fetchCategories() {
    return repository().getSeriesCategories();
}

QCoro::Task<> SeriesProvider::ensureCached() {
    return repository().ensureSeriesCached();
}

QCoro::Task<int> SeriesProvider::fetchCount(std::optional<QStringList> categoryIds) {
    return repository().getSeriesCount(std::move(categoryIds));
}

// The order and category ids are taken by value, so they live in the coroutine's own frame and
// outlast the caller's copies while the page is awaited.
QCoro::Task<QList<CatalogueCard>> SeriesProvider::fetchPage(int offset, QString order,
                                                            std::optional<QStringList> categoryIds) {
    IptvRepository &repo = repository();
    const QList<SeriesModel> series =
        co_await repo.getSeriesPaginated(kPageSize, offset, order, std::move(categoryIds));
    QList<CatalogueCard> cards;
    cards.reserve(series.size());
    for (const SeriesModel &one : series)
        cards << card(one);
    co_return cards;
}
