#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

class JsonTextWriter;

// A movie of the provider's catalogue. Unlike channels and series, a movie may have no category.
// fromJson throws TypeError for a wrongly typed integer field (FormatError for malformed text on
// the simdjson path); toJson/toJsonText write every member, absent ones as null.
struct VodItemModel {
    qint64 num = 0;
    QString name;
    QString streamType = QStringLiteral("movie");
    qint64 streamId = 0;
    std::optional<QString> streamIcon;
    std::optional<double> rating;
    std::optional<QString> rating5based;
    std::optional<QString> categoryId;
    std::optional<QString> containerExtension;
    std::optional<QString> added;
    std::optional<QString> directSource;

    static VodItemModel fromJson(const QJsonObject &json);
    static VodItemModel fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    // Compact JSON with the members in their documented order; what the catalogue cache stores.
    QByteArray toJsonText() const;
    void writeJson(JsonTextWriter &writer) const;

    bool operator==(const VodItemModel &) const = default;
};
