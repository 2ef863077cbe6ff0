#pragma once

#include <QObject>
#include <QString>

// Keeps the display awake through the desktop's org.freedesktop.ScreenSaver service. Where the
// service does not exist, one log line says so and every call does nothing.
class WakeLock : public QObject {
    Q_OBJECT
public:
    explicit WakeLock(QObject *parent = nullptr);
    ~WakeLock() override;

    void enable(); // idempotent: a held inhibition is renewed, not stacked
    void disable();
    bool isHeld() const { return m_cookie != 0; }

private:
    uint m_cookie = 0;
    bool m_unavailableLogged = false;
};
