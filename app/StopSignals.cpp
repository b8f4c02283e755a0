/*
 * Turns SIGINT, SIGTERM and SIGHUP into an ordinary quit of the Qt event loop through a pipe. The
 * signal handler writes one byte to the write end. A socket notifier on the read end wakes the
 * main thread, which drains the pipe and calls quit. quitOnStop must run after the application
 * object exists, and only once. When the notifier is destroyed along with its context, the three
 * signals go back to their default action.
 */
#include "app/StopSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStop, "orvane.preview")

namespace StopSignals {
namespace {

// The same three signals are given the handler and are reset when the notifier goes away.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Read end and write end of the pipe; -1 until quitOnStop opens it, which is how a second call is
// detected.
int g_pipe[2] = {-1, -1};

void onStop(int)
{
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a request to stop.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

void quitOnStop(QObject* context)
{
    // An open read end means an earlier call already installed everything, so the second call only
    // warns.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcStop) << "stop signals are not heard: the preview's home stays behind a kill";
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char bytes[16];
        // The read end is non-blocking, so this loop empties every queued byte and stops instead
        // of waiting for more.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    QObject::connect(notifier, &QObject::destroyed, [] {
        for (const int signalNumber : kSignals)
            std::signal(signalNumber, SIG_DFL);
    });
    struct sigaction action = {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts carry on rather than fail.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace StopSignals
