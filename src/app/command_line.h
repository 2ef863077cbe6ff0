#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program. Read from argv before any application object exists,
// so --help and --version answer without a display. Qt's own options (-platform, -session, …) are
// accepted and left to the application object, which takes them from argv itself.
struct CommandLine {
    enum class Answer { Run, Help, Version, Misuse };

    Answer answer = Answer::Run;
    QString text;    // what Help, Version and Misuse print
    QString dataDir; // absolute; empty keeps the XDG folders
    bool fullScreen = false;

    // arguments[0] is the program, as in argv.
    static CommandLine parse(const QStringList &arguments);
    static QStringList fromArgv(int argc, char **argv);

    // Prints text on standard output, or on standard error for a misuse, and answers the exit code
    // that goes with it (0, or 2 for a misuse).
    int print() const;
};
