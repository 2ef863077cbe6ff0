#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

class JsonTextWriter;

// A live, movie or series category, in the server's order.
// fromJson throws TypeError for a wrongly typed integer field (FormatError for malformed text on
// the simdjson path); toJson/toJsonText write every member, absent ones as null.
struct CategoryModel {
    QString categoryId;
    QString categoryName;
    std::optional<qint64> parentId;

    static CategoryModel fromJson(const QJsonObject &json);
    static CategoryModel fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    // Compact JSON with the members in their documented order; what the catalogue cache stores.
    QByteArray toJsonText() const;
    void writeJson(JsonTextWriter &writer) const;

    bool operator==(const CategoryModel &) const = default;
};
