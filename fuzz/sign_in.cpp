// The sign-in reply: the account and the server as the login screen takes them, the account as the
// preferences store and read it again, and the same text through the simdjson reader.
#include "object_target.h"

#include "data/models/auth_response.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::optional<QJsonObject> reply = Fuzz::readReply(data, size);
    if (!reply)
        return 0;
    AuthResponse response;
    const QByteArray qtError = Fuzz::errorOf([&] { response = AuthResponse::fromJson(*reply); });

    AuthResponse simdjsonResponse;
    const QByteArray simdjsonError = Fuzz::errorOf(
        [&] { simdjsonResponse = Fuzz::readWithSimdjson<AuthResponse>(Fuzz::bytes(data, size)); });
    // Both readers give the same answer for the same text; simdjson alone refuses some texts that
    // Qt reads (lone surrogates, numbers beyond a double), which is no answer to compare.
    if (simdjsonError != typeid(FormatError).name()) {
        FUZZ_CHECK_EQUAL(simdjsonError, qtError, QString::fromLatin1(simdjsonError + " / " + qtError));
        if (qtError.isEmpty())
            FUZZ_CHECK_EQUAL(simdjsonResponse, response, QString::fromUtf8(simdjsonResponse.toJsonText()));
    }
    if (!qtError.isEmpty())
        return 0;

    response.userInfo.isExpired();

    // The login screen keeps the account as compact JSON text and reads it back on the next start.
    const QByteArray saved = QJsonDocument(response.userInfo.toJson()).toJson(QJsonDocument::Compact);
    FUZZ_CHECK(
        Fuzz::sameOnceStored(UserInfo::fromJson(QJsonDocument::fromJson(saved).object()), response.userInfo));
    FUZZ_CHECK(AuthResponse::fromJson(response.toJson()) == response);
    FUZZ_CHECK(Fuzz::sameOnceStored(Fuzz::readWithSimdjson<AuthResponse>(response.toJsonText()), response));
    return 0;
}
