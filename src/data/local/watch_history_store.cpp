#include "data/local/watch_history_store.h"

#include "data/local/preferences_helper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <exception>

namespace {
const QString kHistoryKey = QStringLiteral("watch_history_list");
}

WatchHistoryStore::WatchHistoryStore(PreferencesHelper &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {}

QList<WatchHistoryItem> WatchHistoryStore::getHistory() const {
    const QSettings &settings = m_preferences.settings();
    if (!settings.contains(kHistoryKey))
        return {};
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(settings.value(kHistoryKey).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<WatchHistoryItem> items;
    try {
        for (const auto &element : doc.array()) {
            if (!element.isObject())
                return {};
            items.append(WatchHistoryItem::fromJson(element.toObject()));
        }
    } catch (const std::exception &) {
        return {};
    }
    std::stable_sort(items.begin(), items.end(), [](const WatchHistoryItem &a, const WatchHistoryItem &b) {
        return a.timestamp > b.timestamp;
    });
    return items;
}

void WatchHistoryStore::addItem(const WatchHistoryItem &item) {
    QList<WatchHistoryItem> items = getHistory();
    items.removeIf(
        [&](const WatchHistoryItem &entry) { return entry.id == item.id && entry.type == item.type; });
    items.prepend(item);
    if (items.size() > maxEntries)
        items.resize(maxEntries);

    QByteArray text = "[";
    for (const WatchHistoryItem &entry : std::as_const(items)) {
        if (text.size() > 1)
            text += ',';
        text += entry.toJsonText();
    }
    text += ']';
    m_preferences.settings().setValue(kHistoryKey, QString::fromUtf8(text));
    emit changed();
    m_preferences.persist();
}

QList<WatchHistoryItem> WatchHistoryStore::ofType(const QString &type) const {
    QList<WatchHistoryItem> items = getHistory();
    items.removeIf([&](const WatchHistoryItem &entry) { return entry.type != type; });
    return items;
}

QList<WatchHistoryItem> WatchHistoryStore::getMoviesList() const {
    return ofType(QStringLiteral("movie"));
}

QList<WatchHistoryItem> WatchHistoryStore::getSeriesList() const {
    return ofType(QStringLiteral("series"));
}
