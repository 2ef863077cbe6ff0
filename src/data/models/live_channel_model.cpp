#include "live_channel_model.h"

#include "json_fields.h"
#include "json_text_writer.h"

using namespace JsonFields;

namespace {
constexpr std::array<std::string_view, 12> kKeys = {
    "num",   "name",        "stream_type", "stream_id",  "stream_icon",   "epg_channel_id",
    "added", "category_id", "custom_sid",  "tv_archive", "direct_source", "tv_archive_duration"};
}

LiveChannelModel LiveChannelModel::fromJson(const QJsonObject &json) {
    LiveChannelModel record;
    record.num = strictInt(field(json, "num"), "num").value_or(0);
    record.name = text(field(json, "name")).value_or(QString());
    record.streamType = text(field(json, "stream_type")).value_or(QStringLiteral("live"));
    record.streamId = strictInt(field(json, "stream_id"), "stream_id").value_or(0);
    record.streamIcon = text(field(json, "stream_icon"));
    record.epgChannelId = text(field(json, "epg_channel_id"));
    record.added = text(field(json, "added"));
    record.categoryId = text(field(json, "category_id")).value_or(QString());
    record.customSid = text(field(json, "custom_sid"));
    record.tvArchive = strictInt(field(json, "tv_archive"), "tv_archive");
    record.directSource = text(field(json, "direct_source"));
    record.tvArchiveDuration = strictInt(field(json, "tv_archive_duration"), "tv_archive_duration");
    return record;
}

LiveChannelModel LiveChannelModel::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        LiveChannelModel record;
        MemberErrors errors;
        std::size_t hint = 0;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            switch (keyIndex(kKeys, key, hint)) {
            case 0:
                record.num = errors.strictInt(value, "num").value_or(0);
                break;
            case 1:
                record.name = text(value).value_or(QString());
                break;
            case 2:
                record.streamType = text(value).value_or(QStringLiteral("live"));
                break;
            case 3:
                record.streamId = errors.strictInt(value, "stream_id").value_or(0);
                break;
            case 4:
                record.streamIcon = text(value);
                break;
            case 5:
                record.epgChannelId = text(value);
                break;
            case 6:
                record.added = text(value);
                break;
            case 7:
                record.categoryId = text(value).value_or(QString());
                break;
            case 8:
                record.customSid = text(value);
                break;
            case 9:
                record.tvArchive = errors.strictInt(value, "tv_archive");
                break;
            case 10:
                record.directSource = text(value);
                break;
            case 11:
                record.tvArchiveDuration = errors.strictInt(value, "tv_archive_duration");
                break;
            default:
                break;
            }
        }
        errors.check();
        return record;
    });
}

QJsonObject LiveChannelModel::toJson() const {
    QJsonObject json;
    json.insert(QLatin1String("num"), num);
    json.insert(QLatin1String("name"), name);
    json.insert(QLatin1String("stream_type"), streamType);
    json.insert(QLatin1String("stream_id"), streamId);
    json.insert(QLatin1String("stream_icon"), toJsonValue(streamIcon));
    json.insert(QLatin1String("epg_channel_id"), toJsonValue(epgChannelId));
    json.insert(QLatin1String("added"), toJsonValue(added));
    json.insert(QLatin1String("category_id"), categoryId);
    json.insert(QLatin1String("custom_sid"), toJsonValue(customSid));
    json.insert(QLatin1String("tv_archive"), toJsonValue(tvArchive));
    json.insert(QLatin1String("direct_source"), toJsonValue(directSource));
    json.insert(QLatin1String("tv_archive_duration"), toJsonValue(tvArchiveDuration));
    return json;
}

QByteArray LiveChannelModel::toJsonText() const {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(writer);
    return text;
}

void LiveChannelModel::writeJson(JsonTextWriter &writer) const {
    writer.beginObject();
    writer.key("num");
    writer.value(num);
    writer.key("name");
    writer.value(name);
    writer.key("stream_type");
    writer.value(streamType);
    writer.key("stream_id");
    writer.value(streamId);
    writer.key("stream_icon");
    writer.value(streamIcon);
    writer.key("epg_channel_id");
    writer.value(epgChannelId);
    writer.key("added");
    writer.value(added);
    writer.key("category_id");
    writer.value(categoryId);
    writer.key("custom_sid");
    writer.value(customSid);
    writer.key("tv_archive");
    writer.value(tvArchive);
    writer.key("direct_source");
    writer.value(directSource);
    writer.key("tv_archive_duration");
    writer.value(tvArchiveDuration);
    writer.endObject();
}
