#include "prep/screens/ReviewRun.h"

#include "bank/DAO.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/core/MainThread.h"
#include "prep/PrepClock.h"
#include "prep/ReviewSchedule.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionViewController.h"
#include "records/DisplayGroups.h"
#include "shell/BaseViewController.h"

namespace {

// A review's questions as the worker read them, and whether the schedule
// could drop those the bank no longer holds.
struct DueQuestions {
    QList<QuestionPtr> questions;
    Result<> scheduleTidied;
};

DueQuestions readDue(UserStore& store, DatabaseManager& manager, const QString& subject,
                     const QDateTime& now, int limit)
{
    const QStringList ids = ReviewSchedule::dueNow(store, subject, now).mid(0, limit);
    if (ids.isEmpty())
        return {};
    DueQuestions due;
    due.questions = DAO(manager).getQuestionBySearchResult(ids);
    // The review goes on without the questions the bank lost; only the schedule is stale.
    due.scheduleTidied = ReviewSchedule::dropMissing(store, subject, ids, due.questions);
    // A review asks again: the bank's last answer is not shown as given.
    for (const QuestionPtr& question : std::as_const(due.questions)) {
        question->currentAnswer.reset();
        question->isShowAnswer = false;
    }
    numberDisplayGroups(due.questions);
    return due;
}

} // namespace

namespace ReviewRun {

bool open(BaseViewController* from, const std::shared_ptr<Session>& session, Opened opened)
{
    const QString subject = session->subject();
    const std::shared_ptr<UserStore> store = session->store();
    if (!store || subject.isEmpty() || !PracticeLauncher::canOpen(from->navigationController()))
        return false;
    // A bank is opened on the manager's own thread; the worker's reading waits for it.
    DatabaseManager& manager = session->databaseManager();
    if (!manager.isDatabaseOpened())
        manager.openDataBase();
    from->showProgress();
    runThenOnMainThread(
        from,
        [store = store.get(), manager = &manager, subject, now = PrepClock::now(),
         limit = session->dbModel().reviewLimit()] {
            return readDue(*store, *manager, subject, now, limit);
        },
        // The session (and with it the store) goes back to the main thread.
        [from, session, opened = std::move(opened)](const DueQuestions& due) {
            from->hideProgress();
            NavigationController* navigation = from->navigationController();
            if (!due.scheduleTidied && navigation)
                AlertView::showNotice(due.scheduleTidied.message(), navigation->window());
            QuestionViewController* screen = nullptr;
            if (!due.questions.isEmpty() && navigation && navigation->topViewController() == from)
                screen = PracticeLauncher::openList(navigation, session, due.questions, 0,
                                                    QStringLiteral("错题复习"));
            if (screen)
                screen->model().setReviewRun(true);
            opened(screen);
        });
    return true;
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
