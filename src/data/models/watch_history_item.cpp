/*
 * Converts a watch history entry to and from JSON, by hand rather than through a field table.
 * Reading is lenient about the id, which may be of another JSON type, and strict about the other
 * members. Writing gives either an object or text with a fixed member order, and both forms write
 * absent addresses as null.
 */
#include "data/models/watch_history_item.h"

#include "core/errors/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

QString anyText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 2^53 a double holds whole numbers exactly, so 42.0 becomes "42" and compares equal
        // to an id sent as the string "42". Larger or fractional values take the shortest form
        // that reads back the same.
        if (std::trunc(number) == number && std::abs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined, so a missing id gives an empty text instead of an error.
    default:
        return {};
    }
}

// Absent and null both give nullopt; a present value of another type throws, so a number is not
// silently read as an empty text.
std::optional<QString> optionalText(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw TypeError(QStringLiteral("WatchHistoryItem: \"%1\" is not a string").arg(key));
    return value.toString();
}

QJsonValue orNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// QJsonDocument holds only an array or an object, so the value is wrapped in an array and the
// brackets are cut off again: ["Up"] becomes "Up" with its quotes and escapes intact.
QByteArray jsonText(const QJsonValue &value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

WatchHistoryItem WatchHistoryItem::fromJson(const QJsonObject &json) {
    WatchHistoryItem item;
    item.id = anyText(json.value(QLatin1String("id")));
    item.title = optionalText(json, QStringLiteral("title")).value_or(QString());
    item.posterUrl = optionalText(json, QStringLiteral("posterUrl"));
    item.streamUrl = optionalText(json, QStringLiteral("streamUrl"));
    // The default stands in for absent or null only; an empty string is kept as it is.
    item.type = optionalText(json, QStringLiteral("type")).value_or(QStringLiteral("movie"));
    const QJsonValue timestamp = json.value(QLatin1String("timestamp"));
    if (!timestamp.isUndefined() && !timestamp.isNull()) {
        const double ms = timestamp.toDouble();
        if (!timestamp.isDouble() || std::trunc(ms) != ms)
            throw TypeError(QStringLiteral("WatchHistoryItem: \"timestamp\" is not an integer"));
        // toInteger keeps an integer stored as such exact, even where the double has rounded it;
        // ms is the fallback.
        item.timestamp = timestamp.toInteger(qint64(ms));
    }
    return item;
}

QJsonObject WatchHistoryItem::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("posterUrl"), orNull(posterUrl)},
                       {QStringLiteral("streamUrl"), orNull(streamUrl)},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("timestamp"), timestamp}};
}

QByteArray WatchHistoryItem::toJsonText() const {
    // QJsonObject sorts its members; the stored text keeps the record's own order.
    return "{\"id\":" + jsonText(id) + ",\"title\":" + jsonText(title) +
           ",\"posterUrl\":" + jsonText(orNull(posterUrl)) + ",\"streamUrl\":" + jsonText(orNull(streamUrl)) +
           ",\"type\":" + jsonText(type) + ",\"timestamp\":" + QByteArray::number(timestamp) + '}';
}
