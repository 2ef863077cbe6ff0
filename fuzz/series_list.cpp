// A get_series reply: decoded whole and in pieces into the series table's rows.
#include "record_list_target.h"

namespace {

// An absent text becomes an invalid QVariant, which checkRows() expects as NULL; a present but
// empty text stays a valid text value.
QVariant nullable(const std::optional<QString> &text) {
    return text ? QVariant(*text) : QVariant();
}

const Fuzz::ListTarget<SeriesModel> target{
    &parseSeriesList,
    &decodeSeriesList,
    CatalogueRows::Table::SeriesItems,
    [](const SeriesModel &series) { return series.seriesId; },
    [](const SeriesModel &series) {
        // With the key these make the six values of a series row; the JSON text has to stay last.
        return QVariantList{series.categoryId, series.name, nullable(series.lastModified),
                            series.rating ? QVariant(*series.rating) : QVariant(),
                            QString::fromUtf8(series.toJsonText())};
    },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return Fuzz::fuzzList(target, data, size);
}
