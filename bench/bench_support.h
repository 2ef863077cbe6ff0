#pragma once

#include "data/models/live_channel_model.h"
#include "data/models/series_model.h"
#include "data/models/vod_item_model.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class AppStartup;
class QQuickItem;
class QSize;
class QTemporaryDir;

// Helpers shared by the velomar-bench sub-commands.

struct Catalogue {
    QList<VodItemModel> movies;
    QList<LiveChannelModel> channels;
    QList<SeriesModel> series;
};

// A catalogue of plausible records, the same for the same counts; ids are distinct per list and
// in random order, as servers list them by category, not by id.
Catalogue generateCatalogue(int movieCount, int channelCount, int seriesCount);

// The bare single-threaded SQLite reference for storing a catalogue the fastest known way (sorted
// keys, one reused statement, 2000-row transactions, WAL, the same JSON text); milliseconds.
double storeReference(const QString &file, const Catalogue &c);

// Peak resident memory of this process (VmHWM) in KiB, or -1 when unknown.
qint64 peakMemoryKiB();
qint64 currentMemoryKiB(); // resident now (VmRSS)
// Of that, pages of mapped files (RssFile: the libraries, the cache file read through mmap), which
// the kernel can drop and read again, unlike the heap.
qint64 fileBackedMemoryKiB();
QString peakMemory(); // the same as text, e.g. "123456 kB"
// Returns freed heap to the system and starts a new peak-memory period (VmHWM drops to the
// current resident size). False when the kernel refuses.
bool resetPeakMemory();

double median(std::vector<double> values);
int intOption(const QStringList &args, const QString &name, int fallback);
QString stringOption(const QStringList &args, const QString &name, const QString &fallback = QString());

// The real program in its window (of that size) on private data folders under dir, signed in
// with the account and shown at the login screen. Says why on standard error and answers null
// when it cannot start. command: the sub-command's name, for that message.
std::unique_ptr<AppStartup> startSignedInApp(const char *command, const QTemporaryDir &dir, QSize size,
                                             const QString &server, const QString &username,
                                             const QString &password);

// The first item named name at or below item (visible or not); null when none.
QQuickItem *findItem(QQuickItem *item, const QString &name);

// Runs the event loop until done() or timeoutMs have passed; done() at the end.
template <typename Done> bool spinUntil(Done done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}
