#pragma once

#include "engine/ExamModel.h"
#include "records/PracticeMode.h"
#include "records/Question.h"
#include "session/Session.h"

#include <QList>
#include <QString>

#include <memory>

class NavigationController;
class QuestionViewController;

// The one way screens open the practice screen. Each opening makes a run of
// its own on the session, sets exactly the fields the run needs, starts it
// and hands it to the screen that walks it. While the stack is sliding
// nothing is opened (a second tap of a double tap lands here too).
namespace PracticeLauncher {

// A chapter a run is about; empty for random practice and mock papers.
struct Chapter {
    QString id;
    QString name;
    // Where the run's questions come from, when not the mode's own loader.
    ExamModel::ListSource listSource = {};
};

// False while the stack cannot take another screen.
bool canOpen(const NavigationController* navigation);

// A loaded run of mode from startPosition (1-based, used by the modes that
// resume), started; for screens other than the practice screen that wait for
// the list. Nothing when the stack cannot take another screen.
std::unique_ptr<ExamModel> startRun(const NavigationController* navigation, Session& session,
                                    PracticeMode mode, int startPosition,
                                    const Chapter& chapter = {});

// Starts a loaded run and pushes the practice screen titled title; nothing
// when the stack cannot take it.
QuestionViewController* openRun(NavigationController* navigation,
                                const std::shared_ptr<Session>& session, PracticeMode mode,
                                const QString& title, int startPosition = 0,
                                const Chapter& chapter = {});

// A ready-made list (search results, an answer card) as the run, shown from
// row (0-based), in a practice screen titled title.
QuestionViewController* openList(NavigationController* navigation,
                                 const std::shared_ptr<Session>& session,
                                 const QList<QuestionPtr>& questions, int row,
                                 const QString& title);

} // namespace PracticeLauncher
