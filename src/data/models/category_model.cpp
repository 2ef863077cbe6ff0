/*
 * Converts category records to and from JSON by handing one constant member table to the shared
 * RecordFields templates; the table's order is also the member order of the compact text.
 */
#include "category_model.h"

#include "record_fields.h"

namespace {
// The members in their documented order. A parent that is not a number reads as none.
constexpr std::array<RecordFields::Field<CategoryModel>, 3> kFields = {{
    {"category_id", &CategoryModel::categoryId},
    {"category_name", &CategoryModel::categoryName},
    {"parent_id", &CategoryModel::parentId, {}, RecordFields::Ints::Loose},
}};
} // namespace

CategoryModel CategoryModel::fromJson(const QJsonObject &json) {
    return RecordFields::read(json, kFields);
}

// Walks the object front to back once, so its members must not have been consumed before.
CategoryModel CategoryModel::fromJson(simdjson::ondemand::object &json) {
    return RecordFields::read(json, kFields);
}

QJsonObject CategoryModel::toJson() const {
    return RecordFields::toJson(*this, kFields);
}

QByteArray CategoryModel::toJsonText() const {
    return RecordFields::toJsonText(*this, kFields);
}

void CategoryModel::writeJson(JsonTextWriter &writer) const {
    RecordFields::writeJson(*this, kFields, writer);
}
