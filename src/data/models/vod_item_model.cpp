/*
 * Converts a movie to and from JSON through one key-to-member table shared by both readers and the
 * three writers. The table's "movie" for stream_type repeats the struct's own initial value, so
 * the two have to be changed together.
 */
#include "vod_item_model.h"

#include "record_fields.h"

namespace {
// The members in their documented order.
constexpr std::array<RecordFields::Field<VodItemModel>, 11> kFields = {{
    {"num", &VodItemModel::num},
    {"name", &VodItemModel::name},
    {"stream_type", &VodItemModel::streamType, "movie"},
    {"stream_id", &VodItemModel::streamId},
    {"stream_icon", &VodItemModel::streamIcon},
    {"rating", &VodItemModel::rating},
    {"rating_5based", &VodItemModel::rating5based},
    {"category_id", &VodItemModel::categoryId},
    {"container_extension", &VodItemModel::containerExtension},
    {"added", &VodItemModel::added},
    {"direct_source", &VodItemModel::directSource},
}};
} // namespace

VodItemModel VodItemModel::fromJson(const QJsonObject &json) {
    return RecordFields::read(json, kFields);
}

// Consumes the caller's On-Demand object, which moves forward only; the list decoder then checks
// that no text follows it.
VodItemModel VodItemModel::fromJson(simdjson::ondemand::object &json) {
    return RecordFields::read(json, kFields);
}

QJsonObject VodItemModel::toJson() const {
    return RecordFields::toJson(*this, kFields);
}

QByteArray VodItemModel::toJsonText() const {
    return RecordFields::toJsonText(*this, kFields);
}

void VodItemModel::writeJson(JsonTextWriter &writer) const {
    RecordFields::writeJson(*this, kFields, writer);
}
