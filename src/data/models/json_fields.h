#pragma once

#include "core/errors/errors.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <utility>
#include <vector>

// The field conversions shared by the catalogue records, once for Qt JSON values and once for
// simdjson On-Demand values. Both readers must give the same answer for the same JSON text.
//
// text:      string, number or boolean as text; missing, null, object or array give no value.
// strictInt: a JSON number holding a whole number, or a string holding a decimal integer (servers
//            quote them in lists); missing or null give no value; anything else is a TypeError.
// looseInt:  the value's text parsed as a decimal integer; no value when it does not parse.
// number:    the value's text parsed as a finite floating-point number; no value when it does not.
// textList:  an array of texts or a comma-separated string.
namespace JsonFields {

std::optional<qint64> parseDecimalInt(std::string_view text);
std::optional<double> parseDouble(std::string_view text);
QString doubleText(double value);

std::optional<QString> text(const QJsonValue &value);
std::optional<qint64> strictInt(const QJsonValue &value, std::string_view key);
std::optional<qint64> looseInt(const QJsonValue &value);
std::optional<double> number(const QJsonValue &value);
std::optional<QStringList> textList(const QJsonValue &value);

std::optional<QString> text(simdjson::ondemand::value &value);
std::optional<qint64> strictInt(simdjson::ondemand::value &value, std::string_view key);
std::optional<qint64> looseInt(simdjson::ondemand::value &value);
std::optional<double> number(simdjson::ondemand::value &value);
std::optional<QStringList> textList(simdjson::ondemand::value &value);

QJsonValue toJsonValue(const std::optional<QString> &value);
QJsonValue toJsonValue(const std::optional<qint64> &value);
QJsonValue toJsonValue(const std::optional<double> &value);
QJsonValue toJsonValue(const std::optional<QStringList> &value);

inline QJsonValue field(const QJsonObject &object, const char *key) {
    return object.value(QLatin1String(key));
}

// Index of `key` in `keys`, or -1. Servers send the members in a fixed order, so the search
// starts where the previous match left off.
template <std::size_t N>
int keyIndex(const std::array<std::string_view, N> &keys, std::string_view key, std::size_t &hint) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t at = (hint + i) % N;
        if (keys[at] == key) {
            hint = at + 1;
            return int(at);
        }
    }
    return -1;
}

// The type errors of one object's members, for the simdjson readers, which meet the members one by
// one. Of members with the same name the last one counts, as in the Qt reader: a member's error
// stands only when no later member of that name replaces it. check() throws the first that stands.
class MemberErrors {
public:
    // strictInt(), its TypeError kept instead of thrown (and the field absent meanwhile).
    std::optional<qint64> strictInt(simdjson::ondemand::value &value, std::string_view key);
    void keep(std::string_view key, const TypeError &error);
    // A member read without error, which replaces an earlier one of the same name.
    void clear(std::string_view key);
    void check() const;

private:
    std::vector<std::pair<std::string_view, TypeError>> m_errors;
};

// Runs a simdjson read, turning simdjson's own errors into FormatError.
template <typename F> auto guarded(F &&read) -> decltype(read()) {
    try {
        return read();
    } catch (const simdjson::simdjson_error &e) {
        throw FormatError(QStringLiteral("Malformed JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace JsonFields
