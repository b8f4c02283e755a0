#pragma once

#include "records/PracticeMode.h"
#include "records/Question.h"

#include <QList>
#include <QString>

class NavigationController;
class QuestionViewController;

// The one way screens open the practice screen. It sets exactly the model's
// fields a run needs, starts the run and pushes the screen that walks it.
// While the stack is sliding nothing is opened (a second tap of a double tap
// lands here too), and each run supersedes any run still loading.
namespace PracticeLauncher {

// A chapter a run is about; empty for random practice and mock papers.
struct Chapter {
    QString id;
    QString name;
};

// False while the stack cannot take another screen.
bool canOpen(const NavigationController* navigation);

// Starts a loaded run of mode from startPosition (1-based, used by the modes
// that resume) without pushing a screen; for screens other than the practice
// screen that wait for the list. False when nothing was started.
bool startRun(const NavigationController* navigation, PracticeMode mode, int startPosition,
              const Chapter& chapter = {});

// Starts a loaded run and pushes the practice screen titled title; nothing
// when the stack cannot take it.
QuestionViewController* openRun(NavigationController* navigation, PracticeMode mode,
                                const QString& title, int startPosition = 0,
                                const Chapter& chapter = {});

// A ready-made list (search results, an answer card) as the run, shown from
// row (0-based), in a practice screen titled title.
QuestionViewController* openList(NavigationController* navigation,
                                 const QList<QuestionPtr>& questions, int row,
                                 const QString& title);

} // namespace PracticeLauncher
