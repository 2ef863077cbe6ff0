/*
 * Turns JSON values into optional integers, doubles, texts and lists, and turns such optionals
 * back into QJsonValue. The Qt and simdjson overloads end in the same helpers for decimal strings,
 * whole doubles and number text, which keeps their answers equal. A simdjson value is a
 * forward-only cursor, so those overloads look at the type before they consume anything.
 * MemberErrors holds strict-integer failures back while an object is being walked, and check() has
 * to run after the last member.
 */
#include "json_fields.h"

#include <QJsonArray>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <limits>

using simdjson::ondemand::json_type;
using simdjson::ondemand::number_type;

namespace JsonFields {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's bytes, so it lives only as long as they do.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whole numbers that fit in 64 bits; Qt JSON stores those as integers, so both readers agree.
std::optional<qint64> wholeNumber(double d) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The lower bound is inclusive because -2^63 is the smallest qint64, the upper one exclusive
    // because 2^63 is one past the largest and the cast would be undefined. 3.0 and -0.0 give 3
    // and 0; 3.5 gives no value.
    if (std::isfinite(d) && d == std::floor(d) && d >= -limit && d < limit)
        return qint64(d);
    return std::nullopt;
}

// What a number that is no 64-bit integer is, for the message.
const char *wholeKind(double d) {
    // Callers come here after wholeNumber() has refused the value, so a whole number can only be
    // out of range: 1e19 is "beyond 64 bits", 1.5 is "a fraction".
    if (std::isfinite(d) && d == std::floor(d))
        return "a number beyond 64 bits";
    return "a fraction";
}

// A JSON number: its integer when it is written as one that fits in 64 bits, and its value as a
// double. simdjson 3.0's get_number() reads a fraction of more than 19 digits as 0 and fails on
// integers beyond 64 bits, so the two are asked for apart.
struct Number {
    std::optional<qint64> integer;
    double value;
};

Number readNumber(simdjson::ondemand::value &value) {
    int64_t integer = 0;
    // A failed get_int64() leaves the cursor on the number, so get_double() can parse the same
    // token again. 1e3 takes that second path and comes back as 1000.0 without an integer.
    if (value.get_int64().get(integer) == simdjson::SUCCESS)
        return {integer, double(integer)};
    return {std::nullopt, double(value.get_double())};
}

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

[[noreturn]] void wrongType(std::string_view key, const char *got) {
    throw TypeError(QStringLiteral("\"%1\" must be an integer, got %2")
                        .arg(QLatin1String(key.data(), qsizetype(key.size())), QLatin1String(got)));
}

// QJsonValue reports the type Double for integers too; only the variant's type tells which of the
// two is stored.
bool isQtInteger(const QJsonValue &value) {
    return value.toVariant().typeId() == QMetaType::LongLong;
}

// Going through toInteger() keeps digits a double would round: 9007199254740993 stays as it is.
QString qtNumberText(const QJsonValue &value) {
    return isQtInteger(value) ? QString::number(value.toInteger()) : doubleText(value.toDouble());
}

// "a, b" gives "a" and "b", and "a,,b" keeps its empty middle piece. Text without a comma is
// returned untrimmed as the only element.
QStringList splitList(const QString &text) {
    if (!text.contains(QLatin1Char(',')))
        return {text};
    QStringList pieces = text.split(QLatin1Char(','));
    for (QString &piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

} // namespace

// " +42 " is trimmed, loses its plus, which from_chars does not accept, and parses to 42.
std::optional<qint64> parseDecimalInt(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    qint64 result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The parse must reach the end of the text, so "12a" and "1.5" give no value; a number outside
    // 64 bits sets the error and is not clamped.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // from_chars accepts "inf" and "nan", hence the extra check for a finite result.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(result))
        return std::nullopt;
    return result;
}

// Whole values print as plain integers, so 3.0 becomes "3" while 2.5 stays "2.5". looseInt()
// relies on this to accept a number written as 5.0.
QString doubleText(double value) {
    if (const auto whole = wholeNumber(value))
        return QString::number(*whole);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QJsonValue toJsonValue(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue toJsonValue(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue toJsonValue(const std::optional<double> &value) {
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// An empty list becomes an empty array, which stays distinct from the null of an absent one.
QJsonValue toJsonValue(const std::optional<QStringList> &value) {
    return value ? QJsonValue(QJsonArray::fromStringList(*value)) : QJsonValue(QJsonValue::Null);
}

// ---- Qt JSON -------------------------------------------------------------------------------

std::optional<QString> text(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return qtNumberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

std::optional<qint64> strictInt(const QJsonValue &value, std::string_view key) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Double:
        if (isQtInteger(value))
            return value.toInteger();
        // Qt JSON keeps -0 and whole numbers past 2^63 as doubles.
        if (const auto whole = wholeNumber(value.toDouble()))
            return whole;
        // wrongType() never returns, so no case here falls into the next.
        wrongType(key, wholeKind(value.toDouble()));
    case QJsonValue::String:
        if (const auto parsed = parseDecimalInt(value.toString().toUtf8().toStdString()))
            return parsed;
        wrongType(key, "a non-numeric string");
    case QJsonValue::Bool:
        wrongType(key, "a boolean");
    case QJsonValue::Array:
        wrongType(key, "an array");
    case QJsonValue::Object:
        wrongType(key, "an object");
    }
    wrongType(key, "an unknown value");
}

std::optional<qint64> looseInt(const QJsonValue &value) {
    const auto asText = text(value);
    // The temporary string lives until the end of this expression, long enough for the view passed
    // to the parser. A boolean arrives as "true" or "false" and so gives no value.
    return asText ? parseDecimalInt(asText->toUtf8().toStdString()) : std::nullopt;
}

std::optional<double> number(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (value.isString())
        return parseDouble(value.toString().toUtf8().toStdString());
    return std::nullopt; // booleans, objects and arrays never read as numbers
}

std::optional<QStringList> textList(const QJsonValue &value) {
    if (value.isArray()) {
        QStringList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        // An element without a text form becomes an empty string, so the list keeps the array's
        // length and positions.
        for (const QJsonValue &element : array)
            list.append(text(element).value_or(QString()));
        return list;
    }
    // An empty string counts as no list, not as a list with one empty entry.
    if (value.isString() && !value.toString().isEmpty())
        return splitList(value.toString());
    return std::nullopt;
}

// ---- simdjson On-Demand --------------------------------------------------------------------

std::optional<QString> text(simdjson::ondemand::value &value) {
    switch (json_type(value.type())) {
    case json_type::string:
        // get_string() returns a view into the parser's buffer; utf8() copies it into a QString
        // that can outlive the parser.
        return utf8(std::string_view(value.get_string()));
    case json_type::number: {
        const Number n = readNumber(value);
        return n.integer ? QString::number(*n.integer) : doubleText(n.value);
    }
    case json_type::boolean:
        return bool(value.get_bool()) ? QStringLiteral("true") : QStringLiteral("false");
    case json_type::null:
        // type() judges by the first character alone, so a word such as nope also lands here;
        // is_null() looks at the whole literal.
        if (!bool(value.is_null()))
            throw FormatError(QStringLiteral("Malformed JSON literal"));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> strictInt(simdjson::ondemand::value &value, std::string_view key) {
    switch (json_type(value.type())) {
    case json_type::null:
        if (!bool(value.is_null()))
            throw FormatError(QStringLiteral("Malformed JSON literal"));
        return std::nullopt;
    case json_type::number: {
        const Number n = readNumber(value);
        if (n.integer)
            return n.integer;
        // A whole number written as 1.0 or 1e3 is no integer token, yet it must be accepted as in
        // the Qt overload.
        if (const auto whole = wholeNumber(n.value))
            return whole;
        wrongType(key, wholeKind(n.value));
    }
    case json_type::string:
        if (const auto parsed = parseDecimalInt(std::string_view(value.get_string())))
            return parsed;
        wrongType(key, "a non-numeric string");
    case json_type::boolean:
        wrongType(key, "a boolean");
    case json_type::array:
        wrongType(key, "an array");
    case json_type::object:
        wrongType(key, "an object");
    }
    wrongType(key, "an unknown value");
}

std::optional<qint64> looseInt(simdjson::ondemand::value &value) {
    // Strings are parsed straight from the parser's view, which saves a conversion to QString and
    // back for quoted numbers.
    if (json_type(value.type()) == json_type::string)
        return parseDecimalInt(std::string_view(value.get_string()));
    const auto asText = text(value);
    return asText ? parseDecimalInt(asText->toUtf8().toStdString()) : std::nullopt;
}

std::optional<double> number(simdjson::ondemand::value &value) {
    switch (json_type(value.type())) {
    case json_type::number: {
        const double d = readNumber(value).value;
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case json_type::string:
        return parseDouble(std::string_view(value.get_string()));
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> textList(simdjson::ondemand::value &value) {
    switch (json_type(value.type())) {
    case json_type::array: {
        QStringList list;
        // Elements are read strictly in order, each one before the loop advances; a nested array
        // or object yields an empty text and is skipped by the iteration.
        for (auto element : value.get_array()) {
            simdjson::ondemand::value item = element.value();
            list.append(text(item).value_or(QString()));
        }
        return list;
    }
    case json_type::string: {
        const std::string_view raw = value.get_string();
        if (raw.empty())
            return std::nullopt;
        return splitList(utf8(raw));
    }
    default:
        return std::nullopt;
    }
}

// ---- Duplicate members --------------------------------------------------------------------

std::optional<qint64> MemberErrors::strictInt(simdjson::ondemand::value &value, std::string_view key) {
    try {
        // The qualified name is needed: a plain strictInt() would find this member function and
        // call itself.
        const std::optional<qint64> read = JsonFields::strictInt(value, key);
        // A good value cancels an earlier failure of the same name: "num":"x" followed by "num":5
        // leaves no error. Only TypeError is held back; malformed text still ends the read at
        // once.
        clear(key);
        return read;
    } catch (const TypeError &error) {
        keep(key, error);
        return std::nullopt;
    }
}

void MemberErrors::keep(std::string_view key, const TypeError &error) {
    // Removing the old entry first keeps one error per name and moves a repeated failure to the
    // back. Failures in a, b, a leave b in front, so check() throws b's.
    clear(key);
    // The key is stored as a view and not copied, so its characters must outlive this object. The
    // record readers pass the name from their constant table, not the parser's buffer.
    m_errors.emplace_back(key, error);
}

void MemberErrors::clear(std::string_view key) {
    std::erase_if(m_errors, [&](const auto &kept) { return kept.first == key; });
}

void MemberErrors::check() const {
    if (!m_errors.empty())
        throw m_errors.front().second;
}

} // namespace JsonFields
