/*
 * Converts the server's self-description to and from JSON through one key-to-member table shared
 * by both readers and the three writers. Ports and times stay as text here, so nothing in this
 * code turns them into numbers.
 */
#include "server_info.h"

#include "record_fields.h"

namespace {
// The members in their documented order.
constexpr std::array<RecordFields::Field<ServerInfo>, 6> kFields = {{
    {"url", &ServerInfo::url},
    {"port", &ServerInfo::port},
    {"https_port", &ServerInfo::httpsPort},
    {"server_protocol", &ServerInfo::serverProtocol},
    {"time_now", &ServerInfo::timeNow},
    {"timestamp_now", &ServerInfo::timestampNow},
}};
} // namespace

ServerInfo ServerInfo::fromJson(const QJsonObject &json) {
    return RecordFields::read(json, kFields);
}

// Consumes the caller's On-Demand object while reading, so the object cannot be read a second
// time.
ServerInfo ServerInfo::fromJson(simdjson::ondemand::object &json) {
    return RecordFields::read(json, kFields);
}

QJsonObject ServerInfo::toJson() const {
    return RecordFields::toJson(*this, kFields);
}

QByteArray ServerInfo::toJsonText() const {
    return RecordFields::toJsonText(*this, kFields);
}

void ServerInfo::writeJson(JsonTextWriter &writer) const {
    RecordFields::writeJson(*this, kFields, writer);
}
