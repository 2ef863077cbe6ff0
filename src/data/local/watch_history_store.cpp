/*
 * Keeps the recently opened titles as one JSON array text per account in the preferences store.
 * Reads go through stored(), which parses and sorts the text anew on each call, so no list is
 * cached here; getHistory() then strips credentials, and the type lists filter its result.
 * addItem() builds the new list from getHistory() and hands it to write(). The key is worked out
 * at each access, so a change of account switches lists by itself.
 */
#include "data/local/watch_history_store.h"

#include "core/utils/log_categories.h"

#include "core/utils/stream_address.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <exception>

namespace {
const QString kHistoryKey = QStringLiteral("watch_history_list");

// False when nothing had to change.
bool dropCredentials(WatchHistoryItem &item) {
    if (!item.streamUrl)
        return false;
    const QString plain = StreamAddress::withoutCredentials(*item.streamUrl);
    if (plain == *item.streamUrl)
        return false;
    item.streamUrl = plain;
    return true;
}
} // namespace

// Each account its own list; without one, the list of older runs, which the first account adopts.
QString WatchHistoryStore::storageKey() const {
    const QString scope = m_preferences.accounts().scope();
    return scope.isEmpty() ? kHistoryKey : kHistoryKey + u'@' + scope;
}

WatchHistoryStore::WatchHistoryStore(PreferencesHelper &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {
    QSettings &settings = m_preferences.settings();
    if (storageKey() != kHistoryKey && settings.contains(kHistoryKey)) {
        // A list the account already has wins; the older one is removed either way, so no later
        // account can adopt it.
        if (!settings.contains(storageKey()))
            settings.setValue(storageKey(), settings.value(kHistoryKey));
        settings.remove(kHistoryKey);
        try {
            m_preferences.persist();
        } catch (const std::exception &error) {
            qCWarning(lcStore).noquote()
                << "WatchHistoryStore:" << error.what(); // the next write persists it
        }
    }
    auto items = stored();
    if (!items)
        return;
    bool changed = false;
    // The call stands left of || so that it runs for each item; the other way round, the first
    // change would short-circuit the rest.
    for (WatchHistoryItem &item : *items)
        changed = dropCredentials(item) || changed;
    if (!changed)
        return;
    try {
        write(*items);
    } catch (const std::exception &error) {
        // Given out without credentials all the same; the next addItem writes the list again.
        qCWarning(lcStore).noquote() << "WatchHistoryStore:" << error.what();
    }
}

std::optional<QList<WatchHistoryItem>> WatchHistoryStore::stored() const {
    const QSettings &settings = m_preferences.settings();
    const QString key = storageKey();
    // Nothing stored is an empty list, whereas damaged text gives none, which lets the constructor
    // leave that text untouched.
    if (!settings.contains(key))
        return QList<WatchHistoryItem>{};
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(settings.value(key).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<WatchHistoryItem> items;
    try {
        for (const auto &element : doc.array()) {
            if (!element.isObject())
                return std::nullopt;
            items.append(WatchHistoryItem::fromJson(element.toObject()));
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // Stable, so entries with equal timestamps keep their stored order, in which addItem() put the
    // later one in front.
    std::stable_sort(items.begin(), items.end(), [](const WatchHistoryItem &a, const WatchHistoryItem &b) {
        return a.timestamp > b.timestamp;
    });
    return items;
}

QList<WatchHistoryItem> WatchHistoryStore::getHistory() const {
    QList<WatchHistoryItem> items = stored().value_or(QList<WatchHistoryItem>{});
    // Needed besides the constructor's rewrite, which covers just the account that was current at
    // that time.
    for (WatchHistoryItem &item : items)
        dropCredentials(item);
    return items;
}

void WatchHistoryStore::addItem(const WatchHistoryItem &item) {
    QList<WatchHistoryItem> items = getHistory();
    items.removeIf(
        [&](const WatchHistoryItem &entry) { return entry.id == item.id && entry.type == item.type; });
    items.prepend(item);
    dropCredentials(items.first());
    // The list was sorted newest first, so the cut takes the oldest: 50 entries plus a new one
    // make 51, and the last goes.
    if (items.size() > maxEntries)
        items.resize(maxEntries);
    write(items);
}

void WatchHistoryStore::write(const QList<WatchHistoryItem> &items) {
    QByteArray text = "[";
    for (const WatchHistoryItem &entry : items) {
        // Text longer than the "[" means an entry precedes, so a comma is due: two entries give
        // "[A,B]", none gives "[]".
        if (text.size() > 1)
            text += ',';
        text += entry.toJsonText();
    }
    text += ']';
    m_preferences.settings().setValue(storageKey(), QString::fromUtf8(text));
    // Sent before persist(), which can throw, so listeners learn of the new in-memory list even
    // then.
    emit changed();
    m_preferences.persist();
}

QList<WatchHistoryItem> WatchHistoryStore::ofType(const QString &type) const {
    QList<WatchHistoryItem> items = getHistory();
    // Filters the shared list, so the limit of 50 covers movies and series together.
    items.removeIf([&](const WatchHistoryItem &entry) { return entry.type != type; });
    return items;
}

QList<WatchHistoryItem> WatchHistoryStore::getMoviesList() const {
    return ofType(QStringLiteral("movie"));
}

QList<WatchHistoryItem> WatchHistoryStore::getSeriesList() const {
    return ofType(QStringLiteral("series"));
}
