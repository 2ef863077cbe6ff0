#pragma once

// Helpers of the single-object targets: the reply read as the service client reads it, and the
// cache's reading of a stored record.

#include "fuzz_support.h"

#include "core/errors/errors.h"
#include "data/models/json_fields.h"
#include "data/remote/xtream_api_service.h"

#include <QJsonObject>

#include <optional>
#include <typeinfo>

namespace Fuzz {

// The reply's object, or nothing when the service client refuses it with a typed error.
inline std::optional<QJsonObject> readReply(const uint8_t *data, size_t size) {
    try {
        return XtreamApiService::readObject(bytes(data, size), QStringLiteral("fuzz"));
    } catch (const AppError &) {
        return std::nullopt;
    }
}

// The error type a reader ended with; empty when it read the text.
template <typename F> QByteArray errorOf(F &&read) {
    try {
        read();
        return {};
    } catch (const AppError &e) {
        return typeid(e).name();
    }
}

// Reads JSON text with simdjson On-Demand into a record, as the cache reads its stored rows;
// FormatError for text that is not one object.
template <typename Record> Record readWithSimdjson(const QByteArray &text) {
    const simdjson::padded_string padded(text.constData(), std::size_t(text.size()));
    simdjson::ondemand::parser parser;
    return JsonFields::guarded([&] {
        simdjson::ondemand::document document = parser.iterate(padded);
        if (simdjson::ondemand::json_type(document.type()) != simdjson::ondemand::json_type::object)
            throw FormatError(QStringLiteral("not an object"));
        simdjson::ondemand::object object = document.get_object();
        Record record = Record::fromJson(object);
        if (document.current_location().error() == simdjson::SUCCESS)
            throw FormatError(QStringLiteral("text after the object"));
        return record;
    });
}

} // namespace Fuzz
