#include "server_info.h"

#include "json_fields.h"
#include "json_text_writer.h"

using namespace JsonFields;

namespace {
constexpr std::array<std::string_view, 6> kKeys = {
    "url", "port", "https_port", "server_protocol", "time_now", "timestamp_now"};
}

ServerInfo ServerInfo::fromJson(const QJsonObject &json) {
    ServerInfo record;
    record.url = text(field(json, "url")).value_or(QString());
    record.port = text(field(json, "port")).value_or(QString());
    record.httpsPort = text(field(json, "https_port")).value_or(QString());
    record.serverProtocol = text(field(json, "server_protocol")).value_or(QString());
    record.timeNow = text(field(json, "time_now")).value_or(QString());
    record.timestampNow = text(field(json, "timestamp_now")).value_or(QString());
    return record;
}

ServerInfo ServerInfo::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        ServerInfo record;
        std::size_t hint = 0;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            switch (keyIndex(kKeys, key, hint)) {
            case 0:
                record.url = text(value).value_or(QString());
                break;
            case 1:
                record.port = text(value).value_or(QString());
                break;
            case 2:
                record.httpsPort = text(value).value_or(QString());
                break;
            case 3:
                record.serverProtocol = text(value).value_or(QString());
                break;
            case 4:
                record.timeNow = text(value).value_or(QString());
                break;
            case 5:
                record.timestampNow = text(value).value_or(QString());
                break;
            default:
                break;
            }
        }
        return record;
    });
}

QJsonObject ServerInfo::toJson() const {
    QJsonObject json;
    json.insert(QLatin1String("url"), url);
    json.insert(QLatin1String("port"), port);
    json.insert(QLatin1String("https_port"), httpsPort);
    json.insert(QLatin1String("server_protocol"), serverProtocol);
    json.insert(QLatin1String("time_now"), timeNow);
    json.insert(QLatin1String("timestamp_now"), timestampNow);
    return json;
}

QByteArray ServerInfo::toJsonText() const {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(writer);
    return text;
}

void ServerInfo::writeJson(JsonTextWriter &writer) const {
    writer.beginObject();
    writer.key("url");
    writer.value(url);
    writer.key("port");
    writer.value(port);
    writer.key("https_port");
    writer.value(httpsPort);
    writer.key("server_protocol");
    writer.value(serverProtocol);
    writer.key("time_now");
    writer.value(timeNow);
    writer.key("timestamp_now");
    writer.value(timestampNow);
    writer.endObject();
}
