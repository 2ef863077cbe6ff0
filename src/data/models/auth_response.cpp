/*
 * Turns the server's sign-in reply into an AuthResponse and back. Both readers take "auth" and the
 * user fields from the same "user_info" object and treat a missing or null part as not sent. The
 * simdjson reader walks the members once in document order, so it holds back type errors until the
 * end, when it is clear which duplicate counts. The two writers nest the parts alike, one as a
 * QJsonObject and one straight as text.
 */
#include "auth_response.h"

#include "json_fields.h"
#include "json_text_writer.h"

using namespace JsonFields;
using simdjson::ondemand::json_type;

namespace {

// Missing and null both mean "not sent"; anything else must be an object.
bool isAbsent(const QJsonValue &value) {
    return value.isNull() || value.isUndefined();
}

// Returned, not thrown, so that one reader can throw it at once and the other can keep it until
// the end.
TypeError notAnObject(const char *key) {
    return TypeError(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key)));
}

} // namespace

AuthResponse AuthResponse::fromJson(const QJsonObject &json) {
    AuthResponse response;
    const QJsonValue user = field(json, "user_info");
    if (!isAbsent(user)) {
        if (!user.isObject())
            throw notAnObject("user_info");
        const QJsonObject userObject = user.toObject();
        response.auth = strictInt(field(userObject, "auth"), "auth").value_or(0);
        response.userInfo = UserInfo::fromJson(userObject);
    }
    const QJsonValue server = field(json, "server_info");
    if (!isAbsent(server)) {
        if (!server.isObject())
            throw notAnObject("server_info");
        response.serverInfo = ServerInfo::fromJson(server.toObject());
    }
    return response;
}

AuthResponse AuthResponse::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        AuthResponse response;
        // Of duplicate members the last counts; so does the last "user_info" for the errors inside it.
        MemberErrors errors;
        MemberErrors userErrors;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            const bool isUser = key == "user_info";
            if (!isUser && key != "server_info")
                continue;
            const json_type type = value.type();
            const char *const name = isUser ? "user_info" : "server_info";
            if (isUser)
                userErrors = MemberErrors();
            if (type == json_type::null) {
                // type() judges by the first character alone, so the literal itself is checked
                // here; a misspelt one such as nulx would otherwise pass as null.
                if (!bool(value.is_null()))
                    throw FormatError(QStringLiteral("Malformed JSON literal"));
                if (isUser) {
                    // Undoes an earlier duplicate: a "user_info" with "auth" 1 followed by a null
                    // one ends with 0 and a default user.
                    response.auth = 0;
                    response.userInfo = UserInfo();
                } else {
                    response.serverInfo.reset();
                }
                errors.clear(name);
                continue;
            }
            if (type != json_type::object) {
                // Kept rather than thrown, because a later duplicate may clear it: "server_info"
                // given as 5 and then as an object passes this check.
                errors.keep(name, notAnObject(name));
                continue;
            }
            errors.clear(name);
            simdjson::ondemand::object object = value.get_object();
            if (!isUser) {
                response.serverInfo = ServerInfo::fromJson(object);
                continue;
            }
            // Starts from defaults again, so fields of an earlier "user_info" do not mix with this
            // one.
            response.auth = 0;
            response.userInfo = UserInfo();
            std::size_t hint = 0;
            for (auto userMember : object) {
                const std::string_view userKey = userMember.unescaped_key();
                simdjson::ondemand::value userValue = userMember.value();
                if (userKey == "auth")
                    response.auth = userErrors.strictInt(userValue, "auth").value_or(0);
                else
                    response.userInfo.readField(userKey, userValue, hint);
            }
        }
        errors.check();
        userErrors.check();
        return response;
    });
}

QJsonObject AuthResponse::toJson() const {
    QJsonObject user;
    user.insert(QLatin1String("auth"), auth);
    // The user fields join "auth" in one object, which is where the readers look for both.
    userInfo.insertMembers(user);
    QJsonObject json;
    json.insert(QLatin1String("user_info"), user);
    // Left out when unset; a missing member reads back as none.
    if (serverInfo)
        json.insert(QLatin1String("server_info"), serverInfo->toJson());
    return json;
}

QByteArray AuthResponse::toJsonText() const {
    QByteArray text;
    JsonTextWriter writer(text);
    writer.beginObject();
    writer.key("user_info");
    writer.beginObject();
    writer.key("auth");
    writer.value(auth);
    // Writes into the object already open, so it must stay before the endObject() that closes
    // "user_info".
    userInfo.writeMembers(writer);
    writer.endObject();
    if (serverInfo) {
        writer.key("server_info");
        serverInfo->writeJson(writer);
    }
    writer.endObject();
    return text;
}
