#include "category_model.h"

#include "json_fields.h"
#include "json_text_writer.h"

using namespace JsonFields;

namespace {
constexpr std::array<std::string_view, 3> kKeys = {"category_id", "category_name", "parent_id"};
}

CategoryModel CategoryModel::fromJson(const QJsonObject &json) {
    CategoryModel record;
    record.categoryId = text(field(json, "category_id")).value_or(QString());
    record.categoryName = text(field(json, "category_name")).value_or(QString());
    record.parentId = looseInt(field(json, "parent_id"));
    return record;
}

CategoryModel CategoryModel::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        CategoryModel record;
        std::size_t hint = 0;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            switch (keyIndex(kKeys, key, hint)) {
            case 0:
                record.categoryId = text(value).value_or(QString());
                break;
            case 1:
                record.categoryName = text(value).value_or(QString());
                break;
            case 2:
                record.parentId = looseInt(value);
                break;
            default:
                break;
            }
        }
        return record;
    });
}

QJsonObject CategoryModel::toJson() const {
    QJsonObject json;
    json.insert(QLatin1String("category_id"), categoryId);
    json.insert(QLatin1String("category_name"), categoryName);
    json.insert(QLatin1String("parent_id"), toJsonValue(parentId));
    return json;
}

QByteArray CategoryModel::toJsonText() const {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(writer);
    return text;
}

void CategoryModel::writeJson(JsonTextWriter &writer) const {
    writer.beginObject();
    writer.key("category_id");
    writer.value(categoryId);
    writer.key("category_name");
    writer.value(categoryName);
    writer.key("parent_id");
    writer.value(parentId);
    writer.endObject();
}
