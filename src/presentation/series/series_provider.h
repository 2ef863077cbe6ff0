#pragma once

#include "data/models/series_model.h"
#include "presentation/catalogue/catalogue_browser.h"

// The series screen's state: the catalogue browser over the provider's series, newest first by
// their last change.
class SeriesProvider : public CatalogueBrowser {
    Q_OBJECT
public:
    explicit SeriesProvider(IptvRepository &repository, QObject *parent = nullptr);

    static CatalogueCard card(const SeriesModel &series);

protected:
    QCoro::Task<QList<CategoryModel>> fetchCategories() override;
    QCoro::Task<> ensureCached() override;
    QCoro::Task<int> fetchCount(std::optional<QStringList> categoryIds) override;
    QCoro::Task<QList<CatalogueCard>> fetchPage(int offset, QString order,
                                                std::optional<QStringList> categoryIds) override;
};
