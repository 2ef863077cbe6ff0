// A get_vod_streams reply: decoded whole and in pieces into the movie table's rows.
#include "record_list_target.h"

namespace {

// Keeps absent apart from empty: only an absent text is expected as NULL.
QVariant nullable(const std::optional<QString> &text) {
    return text ? QVariant(*text) : QVariant();
}

const Fuzz::ListTarget<VodItemModel> target{
    &parseVodItemList,
    &decodeVodItemList,
    CatalogueRows::Table::VodItems,
    [](const VodItemModel &movie) { return movie.streamId; },
    [](const VodItemModel &movie) {
        // A missing category is expected as an empty text, not as NULL, unlike a missing added or
        // rating. The order is that of the bound row after its key.
        return QVariantList{movie.categoryId.value_or(QString()), movie.name, nullable(movie.added),
                            movie.rating ? QVariant(*movie.rating) : QVariant(),
                            QString::fromUtf8(movie.toJsonText())};
    },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return Fuzz::fuzzList(target, data, size);
}
