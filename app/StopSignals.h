#pragma once

class QObject;

// A process asked to stop (SIGINT from the terminal's Ctrl+C, SIGTERM,
// SIGHUP when the terminal closes) ends its event loop as closing the window
// does, so that what the run made is cleaned up as at any end. The signal
// handler only writes a byte to a pipe; the main thread, hearing it, quits.
namespace StopSignals {

// Installs the handlers for as long as context lives; once per process.
void quitOnStop(QObject* context);

} // namespace StopSignals
