// velomar-demo-provider: a loopback Xtream Codes compatible server with generated catalogue and
// media, the account-login service and the metadata proxy, for the demo and the tests.
#include "catalogue.h"
#include "http_server.h"
#include "media.h"
#include "provider.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QUrlQuery>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The two ends of a socket pair: the signal handler writes to [1] and the event loop reads from
// [0].
int g_signalPipe[2] = {-1, -1};

// A signal can arrive in the middle of any call, so the handler may use only async-signal-safe
// functions. write() is one; quitting the Qt application from here is not allowed, so that is left
// to the notifier in main().
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// The offscreen platform warns about an unset XDG_RUNTIME_DIR, which a server does not use.
void logFilter(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int fail(const QString &message) {
    std::fprintf(stderr, "velomar-demo-provider: %s\n", qPrintable(message));
    return 1;
}
} // namespace

int main(int argc, char *argv[]) {
    // Images are drawn with QPainter, which needs a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object, so that messages from its construction pass through
    // the filter too.
    qInstallMessageHandler(logFilter);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velomar-demo-provider"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velomar TV demo provider: an Xtream Codes compatible server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Catalogue size: empty, small, large or xl."),
                                        QStringLiteral("empty|small|large|xl"), QStringLiteral("small"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("Server flavour: xc or xui."),
                                        QStringLiteral("xc|xui"), QStringLiteral("xc"));
    const QCommandLineOption mediaOption(QStringLiteral("media-dir"),
                                         QStringLiteral("Where the generated media are kept."),
                                         QStringLiteral("DIR"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Catalogue seed."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption zoneOption(QStringLiteral("timezone"),
                                        QStringLiteral("The server's time zone (IANA id)."),
                                        QStringLiteral("ZONE"), QStringLiteral("Asia/Dubai"));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("A fault from the start, in the control endpoint's query form (repeatable), e.g. "
                       "scope=get_vod_streams&kind=status&status=500."),
        QStringLiteral("QUERY"));
    const QCommandLineOption prepareOption(QStringLiteral("prepare-media"),
                                           QStringLiteral("Make the media if missing, then exit."));
    const QCommandLineOption parentOption(
        QStringLiteral("exit-with-parent"),
        QStringLiteral("Stop when the process that started it ends (for test harnesses)."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Log each request on standard error."));
    parser.addOptions({portOption, sizeOption, modeOption, mediaOption, seedOption, zoneOption, faultOption,
                       prepareOption, parentOption, verboseOption});
    // For --help and for options it does not know, process() prints its text and ends the program
    // itself.
    parser.process(app);
    if (parser.isSet(parentOption)) {
        // A crashed test must not leave its provider running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent had already ended before prctl() took effect, no signal will ever come.
        // The process then shows init as its parent and stops here.
        if (::getppid() == 1)
            return 0;
    }

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The limit matters because the port is narrowed to 16 bits for listen(): 65536 would turn
    // into 0 and pick a free port.
    if (!ok || port > 65535)
        return fail(QStringLiteral("--port takes a number from 0 to 65535"));
    const QString size = parser.value(sizeOption), mode = parser.value(modeOption);
    if (size != u"empty" && size != u"small" && size != u"large" && size != u"xl")
        return fail(QStringLiteral("--size takes empty, small, large or xl"));
    if (mode != u"xc" && mode != u"xui")
        return fail(QStringLiteral("--mode takes xc or xui"));
    const quint64 seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed takes a number"));
    QTimeZone zone(parser.value(zoneOption).toUtf8());
    if (!zone.isValid())
        return fail(QStringLiteral("unknown time zone ") + parser.value(zoneOption));

    Media media;
    QString error;
    const QString mediaDir = parser.isSet(mediaOption) ? parser.value(mediaOption) : Media::defaultDir();
    // The first run may spend a while encoding here. It happens before the server listens, so no
    // client meets a provider whose media are not ready.
    if (!media.prepare(mediaDir, &error))
        return fail(error);
    // Checked only after prepare() has succeeded, so exit code 0 tells the caller that the media
    // are in place.
    if (parser.isSet(prepareOption))
        return 0;

    const Catalogue catalogue(size == u"xl"      ? CatalogueSize::ExtraLarge
                              : size == u"large" ? CatalogueSize::Large
                              : size == u"empty" ? CatalogueSize::Empty
                                                 : CatalogueSize::Small,
                              seed);
    // The second account's catalogue is small whatever the size: it exists to show a switch.
    const Catalogue second(size == u"empty" ? CatalogueSize::Empty : CatalogueSize::Small, seed + 7919);
    // Declared after the catalogues and the media, and therefore destroyed before them.
    Provider provider(catalogue, second, media, mode == u"xui" ? ServerMode::Xui : ServerMode::Xc, zone);
    for (const QString &faultQuery : parser.values(faultOption)) {
        // An empty reason means that the fault was accepted; anything else stops the start, so a
        // mistyped fault is not passed over in silence.
        const QString reason = provider.addFault(QUrlQuery(faultQuery));
        if (!reason.isEmpty())
            return fail(QStringLiteral("--fault %1: %2").arg(faultQuery, reason));
    }

    // The lambda holds the provider by reference, so the provider must outlive the server. The
    // order of declaration sees to that.
    HttpServer server([&provider](const HttpRequest &r) { return provider.handle(r); });
    server.setVerbose(parser.isSet(verboseOption));
    if (!server.listen(quint16(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));
    // With --port 0 the real port is known only once listen() has succeeded, so the provider is
    // told it here and not through its constructor.
    provider.setPort(server.port());

    // The pair must exist before the handlers are installed below, or an early signal would write
    // to descriptor -1. Until then SIGTERM and SIGINT keep their default action and simply end the
    // process.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return fail(QStringLiteral("socketpair failed"));
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    // This runs in the event loop, where Qt calls are allowed. It takes the byte out, as the
    // notifier would fire again while data is waiting, and then makes exec() return.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Writing to a connection that the client has closed raises SIGPIPE, which ends a process by
    // default. Ignored, it becomes an ordinary write error on that one socket.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed once the socket accepts connections, so a program that started this one can wait for
    // the line and read the chosen port from it. The flush is needed because stdout is
    // block-buffered when it goes to a pipe.
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
