#include "core/constants/app_paths.h"

#include "core/constants/app_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace AppPaths {

namespace {
QString s_baseDir;

QString cacheDir() {
    if (!s_baseDir.isEmpty())
        return s_baseDir + QStringLiteral("/cache");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/velomar/velomar-tv");
}
} // namespace

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("velomar"));
    QCoreApplication::setApplicationName(QStringLiteral("velomar-tv"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(AppVersion::kVersion));
    // The desktop entry's name without ".desktop": Wayland's app id, so the desktop groups the
    // window under the entry and shows its icon. On X11 the entry's StartupWMClass matches the
    // window's class, which Qt takes from the application name above.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELOMAR_APP_ID));
}

void setBaseDir(const QString &dir) {
    s_baseDir = dir;
}

QString settingsFile() {
    if (!s_baseDir.isEmpty())
        return s_baseDir + QStringLiteral("/velomar-tv.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velomar/velomar-tv.ini");
}

QString dataDir() {
    const QString dir = !s_baseDir.isEmpty()
                            ? s_baseDir
                            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                  QStringLiteral("/velomar/velomar-tv");
    QDir().mkpath(dir);
    return dir;
}

QString cacheDatabaseFile() {
    return dataDir() + QStringLiteral("/iptv_cache.db");
}

QString favoritesFile() {
    return dataDir() + QStringLiteral("/favorites.db");
}

QString imageCacheDir() {
    return cacheDir() + QStringLiteral("/images");
}

QString caBundleFile() {
    return cacheDir() + QStringLiteral("/ca-certificates.pem");
}

} // namespace AppPaths
