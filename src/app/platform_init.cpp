#include "app/platform_init.h"

#include "player/mpv_library.h"

#include <clocale>
#include <malloc.h>
#include <mpv/client.h>
#include <sqlite3.h>

namespace PlatformInit {

void tuneHeap() {
    // glibc raises its mmap threshold to 32 MiB once a large block is freed (a catalogue reply is
    // one), and from then on every playback's big buffers come from the heaps, where they stay
    // resident as fragments between live blocks: 5-7 MiB more with each channel played. Fixed at
    // 2 MiB, such buffers are mapped and unmapped whole.
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
}

QString initDesktopDatabase() {
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc != SQLITE_OK) {
        error = QStringLiteral("SQLite cannot open an in-memory database: %1")
                    .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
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
    mpv_set_option_string(probe, "vo", "null");
    mpv_set_option_string(probe, "ao", "null");
    const int rc = mpv_initialize(probe);
    mpv_terminate_destroy(probe);
    if (rc < 0)
        return QStringLiteral("libmpv could not initialise: %1").arg(QString::fromUtf8(mpv_error_string(rc)));
    return {};
}

} // namespace PlatformInit
