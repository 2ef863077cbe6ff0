#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>

// The window's transient message bar at the bottom, above every screen, so a message outlives the
// screen that showed it (the splash signs the user out and moves on to the login screen).
class MessageBar : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // A short confirmation: a 250 px pill floating above the bottom edge instead of the full bar.
    Q_PROPERTY(bool floating READ floating NOTIFY changed)
public:
    static constexpr int kDefaultDurationMs = 4000;

    explicit MessageBar(QObject *parent = nullptr);

    QString text() const { return m_text; }
    QColor background() const { return m_background; }
    bool shown() const { return m_shown; }
    bool floating() const { return m_floating; }
    int remainingMs() const { return m_timer.isActive() ? m_timer.remainingTime() : 0; }
    int durationMs() const { return m_timer.interval(); } // of the message shown last

    // Replaces any message shown, for durationMs.
    Q_INVOKABLE void show(const QString &text, const QColor &background, int durationMs = kDefaultDurationMs);
    // The same as a floating pill.
    Q_INVOKABLE void showFloating(const QString &text, const QColor &background,
                                  int durationMs = kDefaultDurationMs);
    Q_INVOKABLE void hide();

signals:
    void changed();

private:
    QString m_text;
    QColor m_background;
    bool m_shown = false;
    bool m_floating = false;
    QTimer m_timer;
};
