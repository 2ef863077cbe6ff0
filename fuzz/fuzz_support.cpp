#include "fuzz_support.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// The readers log what they refuse; at thousands of inputs a second that is only noise. Fatal
// messages still end the run, as they would in the program.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
    std::abort();
}

const bool quietInstalled = (qInstallMessageHandler(quiet), true);

} // namespace

namespace Fuzz {

void fail(const char *file, int line, const char *expression, const QString &detail) {
    std::fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, expression);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", qPrintable(detail));
    std::abort();
}

} // namespace Fuzz
