/*
 * Converts live channel records to and from JSON through one member table. "live" stands both here
 * as the fallback of stream_type and in the struct as its default: the simdjson reader leaves a
 * missing member at the struct's default, the Qt reader uses the fallback, so the two must stay
 * equal.
 */
#include "live_channel_model.h"

#include "record_fields.h"

namespace {
// The members in their documented order.
constexpr std::array<RecordFields::Field<LiveChannelModel>, 12> kFields = {{
    {"num", &LiveChannelModel::num},
    {"name", &LiveChannelModel::name},
    {"stream_type", &LiveChannelModel::streamType, "live"},
    {"stream_id", &LiveChannelModel::streamId},
    {"stream_icon", &LiveChannelModel::streamIcon},
    {"epg_channel_id", &LiveChannelModel::epgChannelId},
    {"added", &LiveChannelModel::added},
    {"category_id", &LiveChannelModel::categoryId},
    {"custom_sid", &LiveChannelModel::customSid},
    {"tv_archive", &LiveChannelModel::tvArchive},
    {"direct_source", &LiveChannelModel::directSource},
    {"tv_archive_duration", &LiveChannelModel::tvArchiveDuration},
}};
} // namespace

LiveChannelModel LiveChannelModel::fromJson(const QJsonObject &json) {
    return RecordFields::read(json, kFields);
}

LiveChannelModel LiveChannelModel::fromJson(simdjson::ondemand::object &json) {
    return RecordFields::read(json, kFields);
}

QJsonObject LiveChannelModel::toJson() const {
    return RecordFields::toJson(*this, kFields);
}

QByteArray LiveChannelModel::toJsonText() const {
    return RecordFields::toJsonText(*this, kFields);
}

// Writes a complete object with its braces, so a record can be placed directly as an element of an
// open array.
void LiveChannelModel::writeJson(JsonTextWriter &writer) const {
    RecordFields::writeJson(*this, kFields, writer);
}
