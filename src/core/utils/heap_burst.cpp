#include "core/utils/heap_burst.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kMiB = 1024 * 1024;

} // namespace

std::atomic<int> HeapBurst::s_alive{0};

void HeapBurst::useDefaults() {
#if defined(__GLIBC__)
    // glibc raises its mmap threshold to 32 MiB once a large block is freed (a catalogue reply is
    // one), and from then on every playback's big buffers come from the heaps, where they stay
    // resident as fragments between live blocks: 5-7 MiB more with each channel played. Fixed at
    // 2 MiB, such buffers are mapped and unmapped whole. Fixing it also fixes the trim threshold
    // and the top pad at glibc's defaults, which a burst changes and puts back.
    mallopt(M_MMAP_THRESHOLD, 2 * kMiB);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_TOP_PAD, 0);
#endif
}

HeapBurst::HeapBurst() {
#if defined(__GLIBC__)
    if (s_alive.fetch_add(1) == 0) {
        mallopt(M_TRIM_THRESHOLD, 256 * kMiB);
        mallopt(M_TOP_PAD, 64 * kMiB);
    }
#endif
}

HeapBurst::~HeapBurst() {
#if defined(__GLIBC__)
    if (s_alive.fetch_sub(1) == 1) {
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_TOP_PAD, 0);
        malloc_trim(0);
    }
#endif
}
