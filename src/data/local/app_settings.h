#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class PreferencesFile;

// The preferences' settings part: the user's choices (language, device type, time format, external
// player, parental PIN) and the state of the catalogue cache. Reads answer at once; each setter
// stores, announces and persists its value before it returns (AppError when the store refuses it).
// Owned by PreferencesHelper; UI thread only.
class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(PreferencesFile &store, QObject *parent = nullptr);
    ~AppSettings() override;

    // The keys of the device's own settings, which outlive a sign-out.
    static QStringList deviceKeys();

    QString language() const;
    void setLanguage(const QString &value);
    QString deviceType() const;
    void setDeviceType(const QString &value);
    QString timeFormat() const;
    void setTimeFormat(const QString &value);
    QString externalPlayer() const;
    void setExternalPlayer(const QString &value);
    // The subtitles the user chose last: a language code, "off", or "" when never chosen. A setting
    // of the device, kept through a sign-out.
    QString subtitleLanguage() const;
    void setSubtitleLanguage(const QString &value);
    // "on" (the default): near an episode's end the next one is announced and then played; "off".
    QString nextEpisode() const;
    void setNextEpisode(const QString &value);

    std::optional<QString> parentalPin() const;
    void setParentalPin(const QString &value);

    bool allLiveCached() const;
    void setAllLiveCached();
    bool allVodCached() const;
    void setAllVodCached();
    bool allSeriesCached() const;
    void setAllSeriesCached();

    // Whom the catalogue cache was filled for (see IptvRepositoryImpl); "" when not recorded.
    QString cacheAccount() const;
    // Records a new owner of the cache and forgets that any list is cached and when the catalogue
    // was last refreshed, in one write.
    void resetCatalogueState(const QString &cacheAccount);

    qint64 lastDataUpdateMs() const;
    void setLastDataUpdateMs(qint64 ms);
    // True when no refresh is recorded or the last one is more than 24 hours before nowMs.
    // How old the imported TV guide may grow before it is imported again ("guide_max_age_hours").
    int guideMaxAgeHours() const;
    bool isCacheExpired() const;
    bool isCacheExpired(qint64 nowMs) const;

signals:
    // Any value of the preferences store changed (the store's own signal).
    void changed();

private:
    // One plain value: stored, announced once, persisted.
    void write(const QString &key, const QVariant &value);
    QString text(const QString &key, const QString &fallback) const;

    PreferencesFile &m_store;
};
