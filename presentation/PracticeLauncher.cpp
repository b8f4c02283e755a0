/*
 * Helpers that make a run from the session, set its mode, chapter and source, start it, and push a
 * practice screen that takes ownership of the run. Every path checks canOpen first, so nothing is
 * made or pushed while the navigation stack is sliding or absent. openList skips the mode and
 * chapter setup and starts the run from a ready-made list instead.
 */
#include "presentation/PracticeLauncher.h"

#include "platform/NavigationController.h"
#include "presentation/QuestionViewController.h"

namespace PracticeLauncher {

// A null navigation controller counts as unable to open.
bool canOpen(const NavigationController* navigation)
{
    return navigation && !navigation->isInTransition();
}

// getQuestion comes last so the run loads with mode, chapter and source already set. An empty
// chapter id leaves the category fields untouched, but the list source is set either way.
std::unique_ptr<ExamModel> startRun(const NavigationController* navigation, Session& session,
                                    PracticeMode mode, int startPosition, const Chapter& chapter)
{
    if (!canOpen(navigation))
        return nullptr;
    std::unique_ptr<ExamModel> run = session.makeRun();
    run->setQuestionModel(mode);
    if (!chapter.id.isEmpty()) {
        run->setCategortID(chapter.id);
        run->setCategortName(chapter.name);
    }
    run->setListSource(chapter.listSource);
    run->getQuestion(startPosition);
    return run;
}

QuestionViewController* openRun(NavigationController* navigation,
                                const std::shared_ptr<Session>& session, PracticeMode mode,
                                const QString& title, int startPosition, const Chapter& chapter)
{
    // A refused start returns null before any screen is made, so nothing is pushed.
    std::unique_ptr<ExamModel> run = startRun(navigation, *session, mode, startPosition, chapter);
    if (!run)
        return nullptr;
    auto* practice = new QuestionViewController(session, std::move(run));
    practice->setTitle(title);
    navigation->pushViewController(practice, true);
    return practice;
}

// Marked as search so the screen knows the run came from a ready-made list; row is passed to the
// run unchanged.
QuestionViewController* openList(NavigationController* navigation,
                                 const std::shared_ptr<Session>& session,
                                 const QList<QuestionPtr>& questions, int row, const QString& title)
{
    if (!canOpen(navigation))
        return nullptr;
    std::unique_ptr<ExamModel> run = session->makeRun();
    run->startReadyMadeRun(questions, row);
    auto* practice = new QuestionViewController(session, std::move(run));
    practice->setTitle(title);
    practice->setIsSearch(true);
    navigation->pushViewController(practice, true);
    return practice;
}

} // namespace PracticeLauncher
