#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// libFuzzer's entry point, which every target defines; replay_main.cpp calls it for stored inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {

// The input copied into an array of its own, so a read past its end is one past an allocation.
inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Reports a broken expectation with the input's context and aborts, which libFuzzer records as a
// crash together with the input.
[[noreturn]] void fail(const char *file, int line, const char *expression, const QString &detail = {});

// Records equal, or equal once stored: the stored text is UTF-8, in which a lone surrogate that the Qt
// JSON reader lets into a text becomes U+FFFD. Every member is written, so that is the only
// difference the stored texts hide.
template <typename Record> bool sameOnceStored(const Record &a, const Record &b) {
    return a == b || a.toJsonText() == b.toJsonText();
}

} // namespace Fuzz

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            Fuzz::fail(__FILE__, __LINE__, #condition);                                                      \
    } while (false)

#define FUZZ_CHECK_EQUAL(actual, expected, detail)                                                           \
    do {                                                                                                     \
        if (!((actual) == (expected)))                                                                       \
            Fuzz::fail(__FILE__, __LINE__, #actual " == " #expected, (detail));                              \
    } while (false)
