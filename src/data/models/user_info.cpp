/*
 * Converts the account record to and from JSON through one field table, and decides whether the
 * account has expired. Besides whole-object conversion it offers per-member reading and writing,
 * so that an enclosing object can mix these members with its own.
 */
#include "user_info.h"

#include "record_fields.h"

#include <QDateTime>

namespace {
// The members in their documented order.
constexpr std::array<RecordFields::Field<UserInfo>, 7> kFields = {{
    {"username", &UserInfo::username},
    {"status", &UserInfo::status},
    {"exp_date", &UserInfo::expDate},
    {"is_trial", &UserInfo::isTrial, "0"},
    {"active_cons", &UserInfo::activeCons, "0"},
    {"created_at", &UserInfo::createdAt},
    {"max_connections", &UserInfo::maxConnections, "0"},
}};
// Derived from kFields, so the keys cannot drift from the table; the size must match it.
constexpr std::array<std::string_view, 7> kKeys = RecordFields::keysOf(kFields);
} // namespace

UserInfo UserInfo::fromJson(const QJsonObject &json) {
    return RecordFields::read(json, kFields);
}

UserInfo UserInfo::fromJson(simdjson::ondemand::object &json) {
    return RecordFields::read(json, kFields);
}

// The caller owns hint and passes the same variable for successive members.
void UserInfo::readField(std::string_view key, simdjson::ondemand::value &value, std::size_t &hint) {
    // Every member is a text: there is no whole number to fail.
    JsonFields::MemberErrors errors;
    RecordFields::readMember(*this, kFields, kKeys, key, value, hint, errors);
}

void UserInfo::insertMembers(QJsonObject &json) const {
    RecordFields::insertMembers(*this, kFields, json);
}

QJsonObject UserInfo::toJson() const {
    return RecordFields::toJson(*this, kFields);
}

QByteArray UserInfo::toJsonText() const {
    return RecordFields::toJsonText(*this, kFields);
}

void UserInfo::writeMembers(JsonTextWriter &writer) const {
    RecordFields::writeMembers(*this, kFields, writer);
}

void UserInfo::writeJson(JsonTextWriter &writer) const {
    RecordFields::writeJson(*this, kFields, writer);
}

bool UserInfo::isExpired() const {
    if (!expDate || expDate->isEmpty())
        return false;
    const auto seconds = JsonFields::parseDecimalInt(expDate->toStdString());
    // Instants beyond what a date can hold are taken as never expiring.
    constexpr qint64 maxSeconds = 8'640'000'000'000;
    // The bound also keeps the multiplication below within range: 8.64e12 seconds become 8.64e15
    // ms, far under the qint64 limit of about 9.2e18.
    if (!seconds || *seconds > maxSeconds || *seconds < -maxSeconds)
        return false;
    return QDateTime::currentMSecsSinceEpoch() > *seconds * 1000;
}
