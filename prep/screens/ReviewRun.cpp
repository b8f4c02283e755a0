#include "prep/screens/ReviewRun.h"

#include "bank/DAO.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "prep/PrepClock.h"
#include "prep/ReviewSchedule.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionViewController.h"
#include "records/DisplayGroups.h"

namespace ReviewRun {

QuestionViewController* open(NavigationController* navigation,
                             const std::shared_ptr<Session>& session)
{
    const QString subject = session->subject();
    const std::shared_ptr<UserStore> store = session->store();
    if (!store || subject.isEmpty() || !PracticeLauncher::canOpen(navigation))
        return nullptr;
    const QStringList ids = ReviewSchedule::dueNow(*store, subject, PrepClock::now());
    if (ids.isEmpty())
        return nullptr;
    const QList<QuestionPtr> questions =
        DAO(session->databaseManager()).getQuestionBySearchResult(ids);
    // The review goes on without the questions the bank lost; only the schedule is stale.
    if (const Result<> dropped = ReviewSchedule::dropMissing(*store, subject, ids, questions);
        !dropped)
        AlertView::showNotice(dropped.message(), navigation->window());
    if (questions.isEmpty())
        return nullptr;
    // A review asks again: the bank's last answer is not shown as given.
    for (const QuestionPtr& question : questions) {
        question->currentAnswer.reset();
        question->isShowAnswer = false;
    }
    numberDisplayGroups(questions);
    QuestionViewController* screen =
        PracticeLauncher::openList(navigation, session, questions, 0, QStringLiteral("错题复习"));
    if (screen)
        screen->model().setReviewRun(true);
    return screen;
}

QuestionViewController* openMastered(NavigationController* navigation,
                                     const std::shared_ptr<Session>& session)
{
    const QString subject = session->subject();
    const std::shared_ptr<UserStore> store = session->store();
    if (!store || subject.isEmpty() || !PracticeLauncher::canOpen(navigation))
        return nullptr;
    const QList<QuestionPtr> questions =
        DAO(session->databaseManager())
            .getQuestionBySearchResult(store->masteredQuestionIds(subject));
    if (questions.isEmpty())
        return nullptr;
    numberDisplayGroups(questions);
    return PracticeLauncher::openList(navigation, session, questions, 0, QStringLiteral("已掌握"));
}

} // namespace ReviewRun
