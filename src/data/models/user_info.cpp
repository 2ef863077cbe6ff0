#include "user_info.h"

#include "json_fields.h"
#include "json_text_writer.h"
#include <QDateTime>

using namespace JsonFields;

namespace {
constexpr std::array<std::string_view, 7> kKeys = {"username",    "status",     "exp_date",       "is_trial",
                                                   "active_cons", "created_at", "max_connections"};
}

UserInfo UserInfo::fromJson(const QJsonObject &json) {
    UserInfo record;
    record.username = text(field(json, "username")).value_or(QString());
    record.status = text(field(json, "status")).value_or(QString());
    record.expDate = text(field(json, "exp_date"));
    record.isTrial = text(field(json, "is_trial")).value_or(QStringLiteral("0"));
    record.activeCons = text(field(json, "active_cons")).value_or(QStringLiteral("0"));
    record.createdAt = text(field(json, "created_at")).value_or(QString());
    record.maxConnections = text(field(json, "max_connections")).value_or(QStringLiteral("0"));
    return record;
}

void UserInfo::readField(std::string_view key, simdjson::ondemand::value &value, std::size_t &hint) {
    switch (keyIndex(kKeys, key, hint)) {
    case 0:
        username = text(value).value_or(QString());
        break;
    case 1:
        status = text(value).value_or(QString());
        break;
    case 2:
        expDate = text(value);
        break;
    case 3:
        isTrial = text(value).value_or(QStringLiteral("0"));
        break;
    case 4:
        activeCons = text(value).value_or(QStringLiteral("0"));
        break;
    case 5:
        createdAt = text(value).value_or(QString());
        break;
    case 6:
        maxConnections = text(value).value_or(QStringLiteral("0"));
        break;
    default:
        break;
    }
}

UserInfo UserInfo::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        UserInfo record;
        std::size_t hint = 0;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            record.readField(key, value, hint);
        }
        return record;
    });
}

void UserInfo::insertMembers(QJsonObject &json) const {
    json.insert(QLatin1String("username"), username);
    json.insert(QLatin1String("status"), status);
    json.insert(QLatin1String("exp_date"), toJsonValue(expDate));
    json.insert(QLatin1String("is_trial"), isTrial);
    json.insert(QLatin1String("active_cons"), activeCons);
    json.insert(QLatin1String("created_at"), createdAt);
    json.insert(QLatin1String("max_connections"), maxConnections);
}

QJsonObject UserInfo::toJson() const {
    QJsonObject json;
    insertMembers(json);
    return json;
}

QByteArray UserInfo::toJsonText() const {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(writer);
    return text;
}

void UserInfo::writeMembers(JsonTextWriter &writer) const {
    writer.key("username");
    writer.value(username);
    writer.key("status");
    writer.value(status);
    writer.key("exp_date");
    writer.value(expDate);
    writer.key("is_trial");
    writer.value(isTrial);
    writer.key("active_cons");
    writer.value(activeCons);
    writer.key("created_at");
    writer.value(createdAt);
    writer.key("max_connections");
    writer.value(maxConnections);
}

void UserInfo::writeJson(JsonTextWriter &writer) const {
    writer.beginObject();
    writeMembers(writer);
    writer.endObject();
}

bool UserInfo::isExpired() const {
    if (!expDate || expDate->isEmpty())
        return false;
    const auto seconds = parseDecimalInt(expDate->toStdString());
    // Instants beyond what a date can hold are taken as never expiring.
    constexpr qint64 maxSeconds = 8'640'000'000'000;
    if (!seconds || *seconds > maxSeconds || *seconds < -maxSeconds)
        return false;
    return QDateTime::currentMSecsSinceEpoch() > *seconds * 1000;
}
