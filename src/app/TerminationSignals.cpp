/*
 * Blocks SIGTERM and SIGINT in the calling thread and reads them through a non-blocking signal
 * descriptor, watched by a socket notifier, so that the event loop ends when either signal
 * arrives.
 */
#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace qv::app {

namespace {

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void blockTerminationSignals()
{
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void quitOnTerminationSignals(QCoreApplication &app)
{
    // Holds its value across calls, so a second call returns at once and only one descriptor and
    // one notifier ever exist.
    static int descriptor = -1;
    if (descriptor >= 0)
        return;
    const sigset_t set = terminationSignals();
    descriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0)
        return;
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        signalfd_siginfo info;
        // Reads every pending signal so that the descriptor stops being readable.
        while (::read(descriptor, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        QCoreApplication::exit(0); // quit() would ask the windows first
    });
}

} // namespace qv::app
