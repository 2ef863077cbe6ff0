#pragma once

#include <atomic>

// Marks a stretch of work that builds and frees hundreds of megabytes of short-lived blocks (a
// catalogue refresh: reply bodies, decoded pieces, rows). While one is alive the C library keeps
// freed heap for reuse instead of giving it back at once and faulting it in again, which cost
// about a sixth of a refresh's CPU; when the last one ends, what is free goes back to the system.
class HeapBurst {
public:
    HeapBurst();
    ~HeapBurst();
    HeapBurst(const HeapBurst &) = delete;
    HeapBurst &operator=(const HeapBurst &) = delete;

    // The heap's settings outside a burst, set once at start.
    static void useDefaults();

private:
    static std::atomic<int> s_alive;
};
