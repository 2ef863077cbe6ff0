/*
 * Gives typed access to values kept in a preferences store that it holds by reference, so the
 * store must stay alive while this object is used. Reads go to the store at each call, and missing
 * or unusable values are replaced by defaults. Single-value setters go through write(), while
 * resetCatalogueState() changes several keys itself and announces them together. The expiry check
 * works from the recorded refresh time.
 */
#include "data/local/app_settings.h"

#include "data/local/preferences_file.h"

#include <chrono>

namespace {

const QString kAppLanguage = QStringLiteral("app_language");
const QString kDeviceType = QStringLiteral("device_type");
const QString kTimeFormat = QStringLiteral("time_format");
const QString kExternalPlayer = QStringLiteral("external_player");
const QString kParentalPin = QStringLiteral("parental_pin");
const QString kSubtitleLanguage = QStringLiteral("subtitle_language");
const QString kNextEpisode = QStringLiteral("next_episode");
const QString kAllLiveCached = QStringLiteral("all_live_cached");
const QString kAllVodCached = QStringLiteral("all_vod_cached");
const QString kAllSeriesCached = QStringLiteral("all_series_cached");
const QString kLastDataUpdateMs = QStringLiteral("last_data_update_ms");
const QString kCacheAccount = QStringLiteral("cache_account");
const QString kGuideMaxAgeHours = QStringLiteral("guide_max_age_hours");

// 24 h x 60 min x 60 s x 1000 ms; the unit has to match lastDataUpdateMs().
constexpr qint64 kCacheLifetimeMs = 86'400'000;

} // namespace

AppSettings::AppSettings(PreferencesFile &store, QObject *parent)
    : QObject(parent)
    , m_store(store) {
    // Signal to signal, so changes made through the store by other code are passed on as well, and
    // the setters here need no emit of their own.
    connect(&m_store, &PreferencesFile::changed, this, &AppSettings::changed);
}

// The cache flags, the cache owner and the refresh time are left out because they describe the
// catalogue, not the device.
QStringList AppSettings::deviceKeys() {
    return {kAppLanguage, kDeviceType,       kTimeFormat, kExternalPlayer,
            kParentalPin, kSubtitleLanguage, kNextEpisode};
}

AppSettings::~AppSettings() = default;

void AppSettings::write(const QString &key, const QVariant &value) {
    m_store.settings().setValue(key, value);
    // Announced after setValue(), so a listener that reads back at once gets the new value; this
    // happens before persist() has run.
    m_store.announce();
    m_store.persist();
}

QString AppSettings::text(const QString &key, const QString &fallback) const {
    // The fallback replaces a missing key only; a key stored with an empty value does not get it.
    return m_store.settings().contains(key) ? m_store.stringValue(key) : fallback;
}

QString AppSettings::language() const {
    return text(kAppLanguage, QStringLiteral("en"));
}

void AppSettings::setLanguage(const QString &value) {
    write(kAppLanguage, value);
}

QString AppSettings::deviceType() const {
    return text(kDeviceType, QStringLiteral("desktop"));
}

void AppSettings::setDeviceType(const QString &value) {
    write(kDeviceType, value);
}

QString AppSettings::timeFormat() const {
    return text(kTimeFormat, QStringLiteral("24h"));
}

void AppSettings::setTimeFormat(const QString &value) {
    write(kTimeFormat, value);
}

QString AppSettings::externalPlayer() const {
    return text(kExternalPlayer, QStringLiteral("default"));
}

void AppSettings::setExternalPlayer(const QString &value) {
    write(kExternalPlayer, value);
}

QString AppSettings::subtitleLanguage() const {
    return text(kSubtitleLanguage, QString());
}

void AppSettings::setSubtitleLanguage(const QString &value) {
    write(kSubtitleLanguage, value);
}

QString AppSettings::nextEpisode() const {
    return text(kNextEpisode, QStringLiteral("on"));
}

void AppSettings::setNextEpisode(const QString &value) {
    write(kNextEpisode, value);
}

std::optional<QString> AppSettings::parentalPin() const {
    // nullopt means that no PIN is stored, which a caller can tell apart from a stored empty
    // value.
    if (!m_store.settings().contains(kParentalPin))
        return std::nullopt;
    return m_store.stringValue(kParentalPin);
}

void AppSettings::setParentalPin(const QString &value) {
    write(kParentalPin, value);
}

bool AppSettings::allLiveCached() const {
    return m_store.settings().value(kAllLiveCached, false).toBool();
}

// There is no setter for false: resetCatalogueState() removes the key, and the reader then falls
// back to false. The movie and series flags work the same way.
void AppSettings::setAllLiveCached() {
    write(kAllLiveCached, true);
}

bool AppSettings::allVodCached() const {
    return m_store.settings().value(kAllVodCached, false).toBool();
}

void AppSettings::setAllVodCached() {
    write(kAllVodCached, true);
}

bool AppSettings::allSeriesCached() const {
    return m_store.settings().value(kAllSeriesCached, false).toBool();
}

void AppSettings::setAllSeriesCached() {
    write(kAllSeriesCached, true);
}

QString AppSettings::cacheAccount() const {
    return m_store.settings().value(kCacheAccount).toString();
}

void AppSettings::resetCatalogueState(const QString &cacheAccount) {
    // Uses the settings directly instead of write(), so that listeners are told once, after all
    // five keys have changed, and never see the new owner beside the old flags.
    QSettings &settings = m_store.settings();
    settings.setValue(kCacheAccount, cacheAccount);
    for (const QString &key : {kAllLiveCached, kAllVodCached, kAllSeriesCached, kLastDataUpdateMs})
        settings.remove(key);
    m_store.announce();
    m_store.persist();
}

qint64 AppSettings::lastDataUpdateMs() const {
    bool ok = false;
    const qint64 ms = m_store.settings().value(kLastDataUpdateMs).toLongLong(&ok);
    // A missing or non-numeric value becomes 0, which isCacheExpired() takes as "never refreshed".
    return ok ? ms : 0;
}

void AppSettings::setLastDataUpdateMs(qint64 ms) {
    write(kLastDataUpdateMs, ms);
}

int AppSettings::guideMaxAgeHours() const {
    bool ok = false;
    const int hours = text(kGuideMaxAgeHours, QStringLiteral("24")).toInt(&ok);
    // "48" gives 48, while "abc", "0" and "-5" all give 24.
    return ok && hours > 0 ? hours : 24;
}

bool AppSettings::isCacheExpired() const {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(time_point_cast<microseconds>(system_clock::now()));
    return isCacheExpired(now.time_since_epoch().count());
}

bool AppSettings::isCacheExpired(qint64 nowMs) const {
    const qint64 last = lastDataUpdateMs();
    if (last == 0)
        return true;
    // Exactly 24 hours is still fresh: with last = 1,000, a nowMs of 86,401,000 is not expired and
    // 86,401,001 is.
    return nowMs - last > kCacheLifetimeMs;
}
