#include "presentation/PracticeLauncher.h"

#include "engine/ExamModel.h"
#include "platform/NavigationController.h"
#include "presentation/QuestionViewController.h"

namespace PracticeLauncher {

bool canOpen(const NavigationController* navigation)
{
    return navigation && !navigation->isInTransition();
}

bool startRun(const NavigationController* navigation, PracticeMode mode, int startPosition,
              const Chapter& chapter)
{
    if (!canOpen(navigation))
        return false;
    ExamModel& model = ExamModel::shareModel();
    model.setQuestionModel(mode);
    if (!chapter.id.isEmpty()) {
        model.setCategortID(chapter.id);
        model.setCategortName(chapter.name);
    }
    model.getQuestion(startPosition);
    return true;
}

QuestionViewController* openRun(NavigationController* navigation, PracticeMode mode,
                                const QString& title, int startPosition, const Chapter& chapter)
{
    if (!startRun(navigation, mode, startPosition, chapter))
        return nullptr;
    auto* practice = new QuestionViewController;
    practice->setTitle(title);
    navigation->pushViewController(practice, true);
    return practice;
}

QuestionViewController* openList(NavigationController* navigation,
                                 const QList<QuestionPtr>& questions, int row, const QString& title)
{
    if (!canOpen(navigation))
        return nullptr;
    ExamModel::shareModel().startReadyMadeRun(questions, row);
    auto* practice = new QuestionViewController;
    practice->setTitle(title);
    practice->setIsSearch(true);
    navigation->pushViewController(practice, true);
    return practice;
}

} // namespace PracticeLauncher
