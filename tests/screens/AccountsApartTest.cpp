// Two accounts on one device, one subject: each sees and changes only its own
// answers, favourites and notes.
#include "tests/screens/SignedInHome.h"

#include "accounts/screens/SignIn.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/QuestionViewController.h"
#include "presentation/SelectView.h"
#include "screens/LearningRecordCell.h"
#include "screens/QCategoryViewController.h"
#include "tests/support/ServerProcess.h"
#include "workspace/AppFolders.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The one subject folder both accounts use; switchTo writes it into each user's settings before
// that user signs in.
const QString kFolder = QStringLiteral("apart_zyys");

class AccountsApartTest : public SignedInHome {
protected:
    // What every chapter list of the home grid shows for the first chapter.
    QStringList everyList()
    {
        // The five functions come in a fixed order, so two results compare entry by entry.
        QStringList shown;
        for (const HomeFunction tag :
             {HomeFunction::WrongQuestions, HomeFunction::Favourites, HomeFunction::Notes,
              HomeFunction::LearningRecord, HomeFunction::Statistics}) {
            QCategoryViewController* list = openChapters(tag);
            if (!list) {
                // The placeholder keeps the list at five entries, so an unopened list shows up as
                // a difference instead of a shorter list.
                shown << QStringLiteral("<no list>");
                continue;
            }
            if (tag == HomeFunction::Statistics) {
                // For statistics, the practice percentage label of the first cell is read; an
                // absent cell gives an empty string.
                auto* cell = static_cast<LearningRecordCell*>(list->tableView()->cellAt(0, 0));
                shown << (cell ? cell->practisePercStrLbl()->text() : QString());
            } else {
                shown << rowTitle(list, 0);
            }
            // Going back home after each list lets the next openChapters start from the home grid.
            backHome();
        }
        return shown;
    }

    QuestionViewController* practiseFirstChapter()
    {
        QCategoryViewController* list = openChapters(HomeFunction::ChapterPractice);
        if (!list)
            return nullptr;
        pressRow(list->tableView(), 0, 0);
        QuestionViewController* practice = nullptr;
        // The result of waitUntil is not checked here; callers assert that the returned controller
        // is non-null.
        waitUntil([&] {
            practice = qobject_cast<QuestionViewController*>(top());
            return practice && practice->shownQuestion();
        });
        return practice;
    }

    // Signs out through the menu and signs user in, with the shared subject current.
    void switchTo(const QString& user)
    {
        {
            // The subject is saved into the incoming user's settings before the sign-out, so the
            // session that user gets opens on kFolder.
            DBPathModel settings(user, AppFolders::documents());
            settings.saveCurrentDBPath(kFolder);
            settings.saveDBName(QStringLiteral("中医执业医师"));
        }
        pressMenuRow(7); // 注销登录
        pressAlertButton(1);
        // Waits up to 30000 ms for the login screen to be presented as a modal.
        ASSERT_TRUE(
            waitUntil([this] { return window()->presentedViewController() != nullptr; }, 30000))
            << "the login screen";
        m_signIn->signIn().complete({user, QStringLiteral("secret"), false, {}});
        ASSERT_TRUE(home());
    }
};

TEST_F(AccountsApartTest, AnotherAccountSeesNoneOfTheProgressAndLeavesItAsItWas)
{
    // Kept so the test can switch back to this account and work out its per-account copy path.
    const QString first = session().userName();
    installSubject(bankOf(QStringLiteral("甲"), 1, 3), kFolder);
    // The baseline before any progress; the second account's first view must match it.
    const QStringList untouched = everyList();

    // The first account stars and notes the first question, and glances at
    // the second (a question shown counts as answered wrong).
    QuestionViewController* practice = practiseFirstChapter();
    ASSERT_TRUE(practice);
    press(practice->collectBtn());
    press(practice->recordBtn());
    auto* editor = qobject_cast<NoteBookViewController*>(top());
    ASSERT_TRUE(editor);
    // Pressing the viewport gives the note editor focus, so the commit event below goes to it.
    press(editor->noteTextView()->viewport());
    // Chinese arrives as an input method's commit, as from a pinyin input method.
    ASSERT_TRUE(QApplication::focusWidget());
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("阴阳互根"));
    // An input method commit inserts its string at the cursor of the focus widget, the way
    // committed pinyin input arrives.
    QApplication::sendEvent(QApplication::focusWidget(), &typed);
    ASSERT_EQ(editor->noteTextView()->toPlainText(), QStringLiteral("阴阳互根"));
    press(editor->submitBtn());
    EXPECT_EQ(alertText(), QStringLiteral("提示|保存成功"));
    // Dismisses the save alert so the next press reaches the practice screen.
    pressAlertButton(0);
    press(practice->nextBtn());
    backHome();
    const QStringList firstLists = everyList();
    ASSERT_NE(firstLists, untouched) << "the first account's progress shows";

    const QString second = QStringLiteral("apart_second");
    switchTo(second);
    EXPECT_EQ(everyList(), untouched) << "none of the first account's progress";
    // The second account's database is not the first account's copy, so each keeps its progress in
    // its own file.
    EXPECT_NE(session().DBPath(),
              BankLocation::accountCopyPath(AppFolders::documents(), first, kFolder));

    // The second account answers the first account's wrong question right.
    practice = practiseFirstChapter();
    ASSERT_TRUE(practice);
    const QList<QPointer<SelectView>>& rows =
        practice->qView()->choiceView()->selectCtrl()->selectArray;
    ASSERT_FALSE(rows.isEmpty());
    press(rows[0]);
    press(practice->collectBtn());
    backHome();
    const QStringList secondLists = everyList();
    EXPECT_NE(secondLists, untouched);

    // Switching back and then forth again checks that neither account's later changes reached the
    // other.
    switchTo(first);
    EXPECT_EQ(everyList(), firstLists) << "the first account finds everything as it left it";
    switchTo(second);
    EXPECT_EQ(everyList(), secondLists);
}

} // namespace
