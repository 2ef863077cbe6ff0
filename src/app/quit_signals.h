#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a desktop logout, systemctl, kill, Ctrl+C in a terminal) turned into
// a quit request on the event loop, so that the program ends as when its window is closed: screens,
// holders and stores torn down in order, exit code 0. The handler only writes the signal's number to
// a pipe, the one thing a handler may safely do; the rest runs on the UI thread.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance in the process, kept until its end.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested(int signal);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
