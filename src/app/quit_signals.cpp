/*
 * Carries a signal out of its handler through a socket pair: onSignal() writes one byte to end 0,
 * the notifier wakes the event loop on end 1, and drain() reads the byte and emits
 * quitRequested().
 */
#include "app/quit_signals.h"

#include "core/utils/log_categories.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Global because a signal handler gets no object to work on; -1 marks a closed end.
std::array<int, 2> s_pipe{-1, -1};

void onSignal(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &number, 1);
    errno = saved;
}

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe.data()) != 0) {
        qCWarning(lcApp) << "velomar-tv: quit signals are not handled (no socket pair)";
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    // Installed only once the pair exists, so the handler has a descriptor to write to.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    // Default handling returns before the ends close, so a late signal cannot write to a closed or
    // reused descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
    for (int &end : s_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void QuitSignals::drain() {
    unsigned char number = 0;
    if (::read(s_pipe[1], &number, 1) != 1)
        return;
    qCInfo(lcApp) << "velomar-tv: signal" << int(number) << "received, closing";
    emit quitRequested(int(number));
}
