#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

class JsonTextWriter;

// A live channel of the provider's catalogue.
// fromJson throws TypeError for a wrongly typed integer field (FormatError for malformed text on
// the simdjson path); toJson/toJsonText write every member, absent ones as null.
struct LiveChannelModel {
    qint64 num = 0;
    QString name;
    QString streamType = QStringLiteral("live");
    qint64 streamId = 0;
    std::optional<QString> streamIcon;
    std::optional<QString> epgChannelId;
    std::optional<QString> added;
    QString categoryId;
    std::optional<QString> customSid;
    std::optional<qint64> tvArchive;
    std::optional<QString> directSource;
    std::optional<qint64> tvArchiveDuration;

    static LiveChannelModel fromJson(const QJsonObject &json);
    static LiveChannelModel fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    // Compact JSON with the members in their documented order; what the catalogue cache stores.
    QByteArray toJsonText() const;
    void writeJson(JsonTextWriter &writer) const;

    bool operator==(const LiveChannelModel &) const = default;
};
