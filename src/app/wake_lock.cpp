/*
 * Holds at most one cookie from the desktop's screen saver service, where 0 means that nothing is
 * held. Enabling looks for the service on the session bus, releases the held cookie and asks for a
 * new one; the destructor releases whatever is left.
 */
#include "app/wake_lock.h"

#include "core/utils/log_categories.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDebug>

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
} // namespace

WakeLock::WakeLock(QObject *parent)
    : QObject(parent) {}

WakeLock::~WakeLock() {
    disable();
}

void WakeLock::enable() {
    auto bus = QDBusConnection::sessionBus();
    const bool present =
        bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
    if (!present) {
        if (!m_unavailableLogged)
            qCInfo(lcApp) << "WakeLock: no screen saver service on the session bus; the display may sleep";
        m_unavailableLogged = true;
        return;
    }
    // Released before the new request, because the reply overwrites m_cookie and the old
    // inhibition could then no longer be named to UnInhibit.
    disable();
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    QDBusReply<uint> reply = screenSaver.call(QStringLiteral("Inhibit"), QStringLiteral("Velomar TV"),
                                              QStringLiteral("Playing media"));
    if (reply.isValid())
        m_cookie = reply.value();
    else
        qCInfo(lcApp) << "WakeLock: Inhibit failed:" << reply.error().message();
}

void WakeLock::disable() {
    // Makes a repeated call, or one after a failed Inhibit, send nothing.
    if (m_cookie == 0)
        return;
    QDBusInterface screenSaver(kService, kPath, kService, QDBusConnection::sessionBus());
    screenSaver.call(QStringLiteral("UnInhibit"), m_cookie);
    m_cookie = 0;
}
