#pragma once

#include "data/models/vod_item_model.h"
#include "presentation/catalogue/catalogue_browser.h"

// The movies screen's state: the catalogue browser over the provider's movies, newest first by
// "added".
class MoviesProvider : public CatalogueBrowser {
    Q_OBJECT
public:
    explicit MoviesProvider(IptvRepository &repository, QObject *parent = nullptr);

    // The movie's stream address, at once; "mp4" when it names no container.
    QString getMovieStreamUrl(const VodItemModel &movie) const;
    static CatalogueCard card(const VodItemModel &movie, const QString &streamUrl);

protected:
    QCoro::Task<QList<CategoryModel>> fetchCategories() override;
    QCoro::Task<> ensureCached() override;
    QCoro::Task<int> fetchCount(std::optional<QStringList> categoryIds) override;
    QCoro::Task<QList<CatalogueCard>> fetchPage(int offset, QString order,
                                                std::optional<QStringList> categoryIds) override;
};
