/*
 * Supplies the catalogue browser with movies from the repository. Categories, cache filling and
 * counts are handed straight on; a page is fetched, then each record becomes a card that carries
 * its stream address and the whole record as a map. The base class gets the sort order once, in
 * the constructor, and fetchPage() receives the order to use with each call.
 */
#include "presentation/movies/movies_provider.h"

#include "data/repository/iptv_repository.h"

namespace {

// Takes the repository as a parameter instead of being a member, so fetchPage() can build
// addresses after its co_await without touching this object.
QString movieStreamUrl(const IptvRepository &repository, const VodItemModel &movie) {
    // An absent container and an empty one both end as "mp4"; "mkv" is passed on as it is.
    const QString extension = movie.containerExtension.value_or(QString());
    // A record rebuilt from the watch history carries "" : an address ending in "." plays nothing.
    return repository.getMovieStreamUrl(movie.streamId,
                                        extension.isEmpty() ? QStringLiteral("mp4") : extension);
}

} // namespace

MoviesProvider::MoviesProvider(IptvRepository &repository, QObject *parent)
    : CatalogueBrowser(repository, QStringLiteral("MoviesProvider"), QStringLiteral("added DESC"), parent) {}

QString MoviesProvider::getMovieStreamUrl(const VodItemModel &movie) const {
    return movieStreamUrl(repository(), movie);
}

CatalogueCard MoviesProvider::card(const VodItemModel &movie, const QString &streamUrl) {
    return {QString::number(movie.streamId), movie.name, movie.streamIcon.value_or(QString()),
            movie.rating.value_or(0),        streamUrl,  movie.toJson().toVariantMap()};
}

QCoro::Task<QList<CategoryModel>> MoviesProvider::fetchCategories() {
    return repository().getVodCategories();
}

QCoro::Task<> MoviesProvider::ensureCached() {
    return repository().ensureVodStreamsCached();
}

QCoro::Task<int> MoviesProvider::fetchCount(std::optional<QStringList> categoryIds) {
    return repository().getVodStreamCount(std::move(categoryIds));
}

QCoro::Task<QList<CatalogueCard>> MoviesProvider::fetchPage(int offset, QString order,
                                                            std::optional<QStringList> categoryIds) {
    // The repository outlives every holder; this one may be gone when the page arrives.
    IptvRepository &repo = repository();
    const QList<VodItemModel> movies =
        co_await repo.getVodStreamsPaginated(kPageSize, offset, order, std::move(categoryIds));
    QList<CatalogueCard> cards;
    cards.reserve(movies.size());
    for (const VodItemModel &movie : movies)
        cards << card(movie, movieStreamUrl(repo, movie));
    co_return cards;
}
