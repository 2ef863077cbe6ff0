#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <simdjson.h>

class JsonTextWriter;

// The IPTV server's description of itself, from the sign-in reply.
// fromJson throws TypeError for a wrongly typed integer field (FormatError for malformed text on
// the simdjson path); toJson/toJsonText write every member, absent ones as null.
struct ServerInfo {
    QString url;
    QString port;
    QString httpsPort;
    QString serverProtocol;
    QString timeNow;
    QString timestampNow;

    static ServerInfo fromJson(const QJsonObject &json);
    static ServerInfo fromJson(simdjson::ondemand::object &json);
    QJsonObject toJson() const;
    // Compact JSON with the members in their documented order; what the catalogue cache stores.
    QByteArray toJsonText() const;
    void writeJson(JsonTextWriter &writer) const;

    bool operator==(const ServerInfo &) const = default;
};
