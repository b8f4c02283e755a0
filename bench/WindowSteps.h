#pragma once

#include "bench/WindowWalk.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// One thing a candidate does in the window: a press, the result it waits
// for, and the same work run alone (what the press costs at the least).
struct WindowStep {
    explicit WindowStep(QString stepName, int stepRounds = 10)
        : name(std::move(stepName)), rounds(stepRounds)
    {
    }

    QString name;
    int rounds;
    // Brings the window to where the press is made (round counts from 0);
    // the control to press, or nothing when the way there failed.
    std::function<QWidget*(WindowWalk&, int round)> prepare;
    // The result is on screen.
    std::function<bool(WindowWalk&)> shown;
    // After the result showed, untimed.
    std::function<void(WindowWalk&)> leave = [](WindowWalk&) {};
    // The work behind the step, run alone on the main thread with the session's bank.
    std::function<void(WindowWalk&, int round)> baseline;
};

// The steps of the walk, in the order they are taken. A search for
// searchWord shows searchMatches rows; a year's answer log and questions due
// for review are expected to be in the user's store already.
QList<WindowStep> windowSteps(const QString& searchWord, int searchMatches);
