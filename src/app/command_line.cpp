/*
 * Turns the program's arguments into a CommandLine that says whether to run, show help or the
 * version, or report misuse. fromArgv() decodes argv, parse() fills in the outcome without
 * printing or exiting, and print() writes the prepared text and gives the exit code. Only a line
 * without problems and without a help or version request gets its data folder and full-screen
 * choice filled in.
 */
#include "app/command_line.h"

#include "core/constants/app_version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// QGuiApplication's options: it reads them from argv after this parser has passed them, and a
// session manager restarts the program with -session.
const struct {
    const char *name;
    // Has to match Qt's own reading: were platform marked false, the offscreen in "-platform
    // offscreen" would count as a positional argument and end as misuse.
    bool takesValue;
} kQtOptions[] = {
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},       {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true}, {"reverse", false},           {"session", true},
    {"display", true},      {"geometry", true},           {"qmljsdebugger", true},
};

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments) {
    QCommandLineParser parser;
    // -platform and the other Qt options are single-dash words, not bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Velomar TV, a player for IPTV subscriptions: live channels with their guide and\n"
                       "catch-up, movies and series."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep the preferences, the catalogue, the favorites and the caches in <dir> "
                       "instead of the XDG folders, for a portable setup. Passwords stay in the "
                       "desktop's keyring."),
        QStringLiteral("dir"));
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                        QStringLiteral("Start in full screen (F11 leaves it)."));
    parser.addOptions({help, version, dataDir, fullScreen});
    // Registered only so that the parser does not refuse them as unknown; their values are not
    // read here.
    for (const auto &qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program =
        arguments.isEmpty() ? QStringLiteral("velomar-tv") : QFileInfo(arguments.first()).fileName();
    // The parser names the program after the application object's arguments, and there is none yet.
    const auto helpText = [&] {
        // Swaps the parser's first line for one with the program's name. The kept part starts at
        // the line break itself, so the description still begins on its own line.
        QString text = parser.helpText();
        const qsizetype usageEnd = text.indexOf(QLatin1Char('\n'));
        return QStringLiteral("Usage: ") + program + QStringLiteral(" [options]") + text.mid(usageEnd);
    };

    CommandLine result;
    QString problem;
    // parse() is used because process() would print and exit by itself. Problems come before
    // requests: "--help movie" is misuse, not help, and help wins when both help and version are
    // given.
    if (!parser.parse(arguments))
        problem = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    else if (parser.isSet(dataDir) && parser.value(dataDir).isEmpty())
        problem = QStringLiteral("--data-dir needs a folder.");
    if (!problem.isEmpty()) {
        result.answer = Answer::Misuse;
        result.text = program + QStringLiteral(": ") + problem + QLatin1Char('\n') + helpText();
    } else if (parser.isSet(help)) {
        result.answer = Answer::Help;
        result.text = helpText();
    } else if (parser.isSet(version)) {
        result.answer = Answer::Version;
        result.text =
            QStringLiteral("velomar-tv ") + QString::fromLatin1(AppVersion::kVersion) + QLatin1Char('\n');
    } else {
        // Made absolute against the current folder: "../data/" given in /home/tv becomes
        // /home/data.
        if (parser.isSet(dataDir))
            result.dataDir = QDir::cleanPath(QDir::current().absoluteFilePath(parser.value(dataDir)));
        result.fullScreen = parser.isSet(fullScreen);
    }
    return result;
}

QStringList CommandLine::fromArgv(int argc, char **argv) {
    QStringList arguments;
    // The program name at index 0 stays in the list, since the parser skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int CommandLine::print() const {
    // Misuse goes to stderr with exit code 2, requested text to stdout with 0.
    std::FILE *out = answer == Answer::Misuse ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), out);
    std::fflush(out);
    return answer == Answer::Misuse ? 2 : 0;
}
