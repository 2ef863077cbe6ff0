#pragma once

#include "data/models/json_fields.h"
#include "data/models/json_text_writer.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <type_traits>
#include <variant>

// The server's records (catalogue entries, categories, the account and server parts of the sign-in
// reply) as lists of members: each member's name as the server sends it and the record field it
// fills. Both readers, toJson and the cache's text writer walk the same list, so a member is named
// once; what each field's type means is in JsonFields (whole numbers strict unless a field says
// loose, texts loose, absent optionals null).
namespace RecordFields {

// How a field reads a whole number: strict (a wrong type is an error) or loose (no value then).
enum class Ints { Strict, Loose };

template <typename Record> struct Field {
    using Target = std::variant<qint64 Record::*, std::optional<qint64> Record::*, QString Record::*,
                                std::optional<QString> Record::*, std::optional<double> Record::*,
                                std::optional<QStringList> Record::*>;
    std::string_view key;
    Target target;
    // A plain text field's value when the member is missing or not a text.
    std::string_view fallback = {};
    Ints ints = Ints::Strict;
};

namespace detail {

template <typename Record, std::size_t N>
constexpr std::array<std::string_view, N> keysOf(const std::array<Field<Record>, N> &fields) {
    std::array<std::string_view, N> keys{};
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = fields[i].key;
    return keys;
}

// One member's value into its field; `Value` is a QJsonValue or a simdjson value, `strictInt`
// the reader's whole-number rule.
template <typename Record, typename Value, typename StrictInt>
void assign(Record &record, const Field<Record> &field, Value &value, StrictInt &&strictInt) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, std::optional<qint64>>) {
                const std::optional<qint64> number =
                    field.ints == Ints::Loose ? JsonFields::looseInt(value) : strictInt(value, field.key);
                if constexpr (std::is_same_v<T, qint64>)
                    record.*member = number.value_or(0);
                else
                    record.*member = number;
            } else if constexpr (std::is_same_v<T, QString>)
                record.*member = JsonFields::text(value).value_or(
                    QString::fromLatin1(field.fallback.data(), qsizetype(field.fallback.size())));
            else if constexpr (std::is_same_v<T, std::optional<QString>>)
                record.*member = JsonFields::text(value);
            else if constexpr (std::is_same_v<T, std::optional<double>>)
                record.*member = JsonFields::number(value);
            else
                record.*member = JsonFields::textList(value);
        },
        field.target);
}

} // namespace detail

template <typename Record, std::size_t N>
constexpr std::array<std::string_view, N> keysOf(const std::array<Field<Record>, N> &fields) {
    return detail::keysOf(fields);
}

// The Qt reader: every field from its member (missing members read as absent).
template <typename Record, std::size_t N>
Record read(const QJsonObject &json, const std::array<Field<Record>, N> &fields) {
    Record record;
    for (const Field<Record> &field : fields) {
        const QJsonValue value = json.value(QLatin1String(field.key.data(), qsizetype(field.key.size())));
        detail::assign(record, field, value, [](const QJsonValue &v, std::string_view key) {
            return JsonFields::strictInt(v, key);
        });
    }
    return record;
}

// The simdjson reader: the members in the order they come, the last of a name winning as in the Qt
// reader; members of other names are skipped. Fields whose member is missing keep the record's
// defaults, which are the Qt reader's answers for a missing member.
// One member of the simdjson reader into its field; false when `key` names none of the fields.
template <typename Record, std::size_t N>
bool readMember(Record &record, const std::array<Field<Record>, N> &fields,
                const std::array<std::string_view, N> &keys, std::string_view key,
                simdjson::ondemand::value &value, std::size_t &hint, JsonFields::MemberErrors &errors) {
    const int index = JsonFields::keyIndex(keys, key, hint);
    if (index < 0)
        return false;
    detail::assign(
        record, fields[std::size_t(index)], value,
        [&errors](simdjson::ondemand::value &v, std::string_view name) { return errors.strictInt(v, name); });
    return true;
}

template <typename Record, std::size_t N>
Record read(simdjson::ondemand::object &json, const std::array<Field<Record>, N> &fields) {
    const std::array<std::string_view, N> keys = detail::keysOf(fields);
    return JsonFields::guarded([&] {
        Record record;
        JsonFields::MemberErrors errors;
        std::size_t hint = 0;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            readMember(record, fields, keys, key, value, hint, errors);
        }
        errors.check();
        return record;
    });
}

template <typename Record, std::size_t N>
void insertMembers(const Record &record, const std::array<Field<Record>, N> &fields, QJsonObject &json) {
    for (const Field<Record> &field : fields) {
        const QString key = QString::fromLatin1(field.key.data(), qsizetype(field.key.size()));
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, QString>)
                    json.insert(key, record.*member);
                else
                    json.insert(key, JsonFields::toJsonValue(record.*member));
            },
            field.target);
    }
}

template <typename Record, std::size_t N>
QJsonObject toJson(const Record &record, const std::array<Field<Record>, N> &fields) {
    QJsonObject json;
    insertMembers(record, fields, json);
    return json;
}

template <typename Record, std::size_t N>
void writeMembers(const Record &record, const std::array<Field<Record>, N> &fields, JsonTextWriter &writer) {
    for (const Field<Record> &field : fields) {
        writer.key(field.key);
        std::visit([&](auto member) { writer.value(record.*member); }, field.target);
    }
}

// Compact JSON with the members in the list's order.
template <typename Record, std::size_t N>
void writeJson(const Record &record, const std::array<Field<Record>, N> &fields, JsonTextWriter &writer) {
    writer.beginObject();
    writeMembers(record, fields, writer);
    writer.endObject();
}

// The compact JSON text of a record, as the catalogue cache stores it.
template <typename Record, std::size_t N>
QByteArray toJsonText(const Record &record, const std::array<Field<Record>, N> &fields) {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(record, fields, writer);
    return text;
}

} // namespace RecordFields
