// A category list reply (live, movie or series categories), and each category read back from the
// text the cache stores.
#include "object_target.h"

#include "data/models/category_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<CategoryModel> categories;
    try {
        categories = XtreamApiService::readCategories(Fuzz::bytes(data, size), QStringLiteral("fuzz"));
    } catch (const AppError &) {
        return 0;
    }
    for (const CategoryModel &category : categories) {
        FUZZ_CHECK(
            Fuzz::sameOnceStored(Fuzz::readWithSimdjson<CategoryModel>(category.toJsonText()), category));
        FUZZ_CHECK(CategoryModel::fromJson(category.toJson()) == category);
    }
    return 0;
}
