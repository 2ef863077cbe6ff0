#pragma once

#include "server_info.h"
#include "user_info.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>
#include <simdjson.h>

// The reply of the authentication request. "auth" sits inside the "user_info" object.
// A "user_info" or "server_info" that is present but not an object is a TypeError.
struct AuthResponse {
    qint64 auth = 0;
    UserInfo userInfo;
    std::optional<ServerInfo> serverInfo;

    static AuthResponse fromJson(const QJsonObject &json);
    static AuthResponse fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    QByteArray toJsonText() const;

    bool operator==(const AuthResponse &) const = default;
};
