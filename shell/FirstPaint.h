#pragma once

#include <QObject>

#include <functional>

// The first paint pass of the application's first window, as a moment to
// hang work on: what the window does not need in order to appear (watching
// the network, asking for updates) starts once it has been painted.
namespace FirstPaint {

// Runs callback on the turn after the first paint pass, or at once when that
// pass is over already; callbacks run in the order they were given. Nothing
// runs once context has gone.
void afterFirstPaint(QObject* context, std::function<void()> callback);

// Start-up measuring: at the end of the first paint pass, prints
// "first-paint-ns <CLOCK_MONOTONIC nanoseconds>" to standard output and quits.
// Install before the window is shown, and before other afterFirstPaint work.
void quitAfterFirstPaint();

} // namespace FirstPaint
