#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

class JsonTextWriter;

// The account as the server reports it in the sign-in reply.
// fromJson throws TypeError for a wrongly typed integer field (FormatError for malformed text on
// the simdjson path); toJson/toJsonText write every member, absent ones as null.
struct UserInfo {
    QString username;
    QString status;
    std::optional<QString> expDate;
    QString isTrial = QStringLiteral("0");
    QString activeCons = QStringLiteral("0");
    QString createdAt;
    QString maxConnections = QStringLiteral("0");

    // True when the expiry date (Unix seconds) lies strictly before the current time; false when
    // there is none or it is not an integer.
    bool isExpired() const;

    static UserInfo fromJson(const QJsonObject &json);
    static UserInfo fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    // Compact JSON with the members in their documented order; what the catalogue cache stores.
    QByteArray toJsonText() const;
    void writeJson(JsonTextWriter &writer) const;

    // Building blocks for AuthResponse, whose "user_info" object also carries "auth".
    void readField(std::string_view key, simdjson::ondemand::value &value, std::size_t &hint);
    void writeMembers(JsonTextWriter &writer) const;
    void insertMembers(QJsonObject &json) const;

    bool operator==(const UserInfo &) const = default;
};
