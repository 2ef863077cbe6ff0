#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class WatchPositionStore;

// Where a title was left: restored once when it plays again, saved every few seconds while it
// plays, forgotten once it is watched. Without a store nothing is restored or saved.
class WatchPosition : public QObject {
    Q_OBJECT

public:
    static constexpr int kSaveIntervalMs = 10000;
    static constexpr int kResumeAfterSeconds = 10; // saved positions up to this are not restored
    static constexpr int kMinSavedSeconds = 10;    // positions under this are not saved
    static constexpr double kWatchedShare = 0.95;  // beyond this share the title counts as watched

    explicit WatchPosition(WatchPositionStore *store, QObject *parent = nullptr);

    // The address now playing: its saved position waits for the media's length (armed), and the
    // periodic saves run.
    void arm(const QString &url);
    // Play from here once the reopened media's length is known, as a resume does (under a second:
    // from the start).
    void resumeAt(double seconds);
    void disarm() { m_resume.reset(); }
    // The media's length as the engine reports it: the position to seek to, once per arming, when
    // it lies inside.
    std::optional<int> takeResume(int durationSeconds);

    void save(const QString &url, double position, double duration);
    void forget(const QString &url);
    void stop() { m_timer.stop(); }
    bool isSaving() const { return m_timer.isActive(); }

signals:
    void saveDue();

private:
    WatchPositionStore *m_store;
    std::optional<int> m_resume;
    QTimer m_timer;
};
