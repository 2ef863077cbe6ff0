/*
 * Measures the process's resident memory around large allocations to check when freed heap returns
 * to the system: at once outside a burst, and during nested bursts not until the last one ends.
 */
#include "core/utils/heap_burst.h"

#include <QFile>
#include <QTest>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Takes the number out of a line such as "VmRSS:   5120 kB", giving 5120; -1 means it could not be
// read.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Allocates and frees `mib` blocks of 1 MiB (under the mmap threshold, so from the heap), each
// written so that it is resident.
void churn(int mib) {
    constexpr std::size_t kBlock = 1024 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < mib; ++i) {
        blocks.emplace_back(new char[kBlock]);
        std::memset(blocks.back().get(), i + 1, kBlock);
    }
    // Needs mib of at least 1, as back() on an empty vector is undefined. The blocks are freed
    // together on return.
    QVERIFY(blocks.back()[kBlock - 1] == char(mib));
}

} // namespace

class HeapBurstTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { HeapBurst::useDefaults(); }

    void freedHeapKeptDuringABurstAndGivenBackAfterTheLast() {
        const qint64 start = residentKiB();
        QVERIFY(start > 0);
        churn(160);
        QVERIFY2(residentKiB() - start < 40 * 1024, "outside a burst freed heap goes back at once");

        // Held in an optional so that reset() can end the outer burst midway, after the inner one
        // has gone.
        std::optional<HeapBurst> outer(std::in_place);
        {
            const HeapBurst inner;
            churn(160);
        }
        const qint64 during = residentKiB();
        QVERIFY2(during - start > 120 * 1024, qPrintable(QString::number(during - start)));
        outer.reset();
        const qint64 after = residentKiB();
        QVERIFY2(after - start < 40 * 1024, qPrintable(QString::number(after - start)));
    }
};

QTEST_GUILESS_MAIN(HeapBurstTest)
#include "heap_burst_test.moc"
