#include "vod_item_model.h"

#include "json_fields.h"
#include "json_text_writer.h"

using namespace JsonFields;

namespace {
constexpr std::array<std::string_view, 11> kKeys = {
    "num",           "name",        "stream_type",         "stream_id", "stream_icon",  "rating",
    "rating_5based", "category_id", "container_extension", "added",     "direct_source"};
}

VodItemModel VodItemModel::fromJson(const QJsonObject &json) {
    VodItemModel record;
    record.num = strictInt(field(json, "num"), "num").value_or(0);
    record.name = text(field(json, "name")).value_or(QString());
    record.streamType = text(field(json, "stream_type")).value_or(QStringLiteral("movie"));
    record.streamId = strictInt(field(json, "stream_id"), "stream_id").value_or(0);
    record.streamIcon = text(field(json, "stream_icon"));
    record.rating = number(field(json, "rating"));
    record.rating5based = text(field(json, "rating_5based"));
    record.categoryId = text(field(json, "category_id"));
    record.containerExtension = text(field(json, "container_extension"));
    record.added = text(field(json, "added"));
    record.directSource = text(field(json, "direct_source"));
    return record;
}

VodItemModel VodItemModel::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        VodItemModel record;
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
                record.streamType = text(value).value_or(QStringLiteral("movie"));
                break;
            case 3:
                record.streamId = errors.strictInt(value, "stream_id").value_or(0);
                break;
            case 4:
                record.streamIcon = text(value);
                break;
            case 5:
                record.rating = number(value);
                break;
            case 6:
                record.rating5based = text(value);
                break;
            case 7:
                record.categoryId = text(value);
                break;
            case 8:
                record.containerExtension = text(value);
                break;
            case 9:
                record.added = text(value);
                break;
            case 10:
                record.directSource = text(value);
                break;
            default:
                break;
            }
        }
        errors.check();
        return record;
    });
}

QJsonObject VodItemModel::toJson() const {
    QJsonObject json;
    json.insert(QLatin1String("num"), num);
    json.insert(QLatin1String("name"), name);
    json.insert(QLatin1String("stream_type"), streamType);
    json.insert(QLatin1String("stream_id"), streamId);
    json.insert(QLatin1String("stream_icon"), toJsonValue(streamIcon));
    json.insert(QLatin1String("rating"), toJsonValue(rating));
    json.insert(QLatin1String("rating_5based"), toJsonValue(rating5based));
    json.insert(QLatin1String("category_id"), toJsonValue(categoryId));
    json.insert(QLatin1String("container_extension"), toJsonValue(containerExtension));
    json.insert(QLatin1String("added"), toJsonValue(added));
    json.insert(QLatin1String("direct_source"), toJsonValue(directSource));
    return json;
}

QByteArray VodItemModel::toJsonText() const {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(writer);
    return text;
}

void VodItemModel::writeJson(JsonTextWriter &writer) const {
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
    writer.key("rating");
    writer.value(rating);
    writer.key("rating_5based");
    writer.value(rating5based);
    writer.key("category_id");
    writer.value(categoryId);
    writer.key("container_extension");
    writer.value(containerExtension);
    writer.key("added");
    writer.value(added);
    writer.key("direct_source");
    writer.value(directSource);
    writer.endObject();
}
