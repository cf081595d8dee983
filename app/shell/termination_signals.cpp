/*
 * Carries a Unix signal into the event loop: the handler writes a byte into one end of a socket
 * pair, the notifier sees the other end become readable, and its slot emits terminationRequested.
 * The pair is global because a signal handler is given no object.
 */
#include "shell/termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace agendo::ui {
namespace {

// Written by the handler, read on the main thread: a handler may do nothing but write.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qWarning("Couldn't watch for termination signals: quitting by signal won't save the session.");
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // An unread byte would set off the notifier again and again; each activation takes one.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        emit terminationRequested();
    });
    // Installed last, so a signal finds the pair open. When the pair can't be made, the signals
    // keep their former effect.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace agendo::ui
