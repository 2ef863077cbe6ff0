/*
 * Process-wide set-up and two probes that try SQLite and libmpv on throw-away objects and turn a
 * failure into a line of text.
 */
#include "app/platform_init.h"

#include "core/utils/heap_burst.h"
#include "player/mpv_library.h"

#include <clocale>
#include <mpv/client.h>
#include <sqlite3.h>

namespace PlatformInit {

void tuneHeap() {
    HeapBurst::useDefaults();
}

QString initDesktopDatabase() {
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc != SQLITE_OK) {
        error = QStringLiteral("SQLite cannot open an in-memory database: %1")
                    .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    // Needed after a failed open too, since SQLite usually still returns a handle; a null one is
    // ignored. The error text was copied above because it belongs to the handle.
    sqlite3_close(db);
    return error;
}

void useMediaEngineLocale() {
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
}

QString probeMediaEngine() {
    if (const QString error = MpvLibrary::load(); !error.isEmpty())
        return QStringLiteral("libmpv could not be loaded: %1").arg(error);
    mpv_handle *probe = mpv_create();
    if (!probe)
        return QStringLiteral("libmpv could not create a player core");
    // Null outputs let the core initialise without opening a window or a sound device.
    mpv_set_option_string(probe, "vo", "null");
    mpv_set_option_string(probe, "ao", "null");
    const int rc = mpv_initialize(probe);
    // Comes before the test of rc so that success and failure both free the core.
    mpv_terminate_destroy(probe);
    if (rc < 0)
        return QStringLiteral("libmpv could not initialise: %1").arg(QString::fromUtf8(mpv_error_string(rc)));
    return {};
}

} // namespace PlatformInit
