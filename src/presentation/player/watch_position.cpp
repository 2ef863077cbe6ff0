/*
 * Holds one pending resume position and runs the timer that asks for saves. arm() looks up the
 * position, takeResume() hands it over once the length is known, and save() stores or removes it.
 * The timer only emits saveDue(); whoever listens has to call save() with the current position.
 */
#include "presentation/player/watch_position.h"

#include "core/utils/log_categories.h"
#include "core/utils/redaction.h"
#include "data/local/watch_position_store.h"

WatchPosition::WatchPosition(WatchPositionStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store) {
    m_timer.setInterval(kSaveIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &WatchPosition::saveDue);
}

void WatchPosition::arm(const QString &url) {
    // Cleared first, so the last title's position cannot carry over when this one has none.
    m_resume.reset();
    m_timer.start();
    if (!m_store)
        return;
    const std::optional<int> saved = m_store->getPosition(url);
    if (saved && *saved > kResumeAfterSeconds)
        m_resume = saved;
}

void WatchPosition::resumeAt(double seconds) {
    // Replaces what arm() found, so it has to be called after it.
    m_resume.reset();
    if (seconds >= 1)
        m_resume = int(seconds);
}

std::optional<int> WatchPosition::takeResume(int durationSeconds) {
    // Taken once: a recording whose length is refined while it plays would otherwise be pulled
    // back to the saved position on every refinement.
    if (!m_resume || durationSeconds <= 0 || durationSeconds <= *m_resume)
        return std::nullopt;
    // A length refused above leaves the position waiting: with 300 saved, a length of 0 yields
    // nothing and a later 5400 yields 300.
    return std::exchange(m_resume, std::nullopt);
}

void WatchPosition::save(const QString &url, double position, double duration) {
    const int p = int(position);
    if (!m_store || p < kMinSavedSeconds || url.isEmpty())
        return;
    const int d = int(duration);
    try {
        // With a length of 1000, position 940 is saved and 960 removes the entry. An unknown
        // length of 0 is always saved.
        if (d > 0 && p > d * kWatchedShare)
            m_store->removePosition(url); // watched to the end
        else
            m_store->savePosition(url, p, d);
    } catch (const std::exception &error) {
        qCWarning(lcPlayer).noquote() << "WatchPosition save error:" << Redaction::redact(error.what());
    }
}

void WatchPosition::forget(const QString &url) {
    if (!m_store)
        return;
    try {
        m_store->removePosition(url);
    } catch (const std::exception &error) {
        qCWarning(lcPlayer).noquote() << "WatchPosition remove error:" << Redaction::redact(error.what());
    }
}
