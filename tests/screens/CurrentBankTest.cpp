/*
 * Tests which subject bank the signed-in session works on. When another user signs in, the chapter
 * lists, search and chapter settings all come from that user's bank. Chapter counts are read again
 * each time a list comes back into view. A bank that cannot be opened is reported from every
 * home-grid button and, when its subject is chosen again, is downloaded anew. Signing out ends the
 * session and releases its database and store. The tests build on the SignedInHome fixture,
 * install generated banks with installSubject, and use damage to make the files unreadable.
 */
#include "screens/CategoryTipCell.h"
#include "tests/screens/SignedInHome.h"

#include "accounts/screens/SignIn.h"
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "catalogue/DownLoadModel.h"
#include "catalogue/SubjectChooser.h"
#include "engine/ExamModel.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "presentation/QuestionCardViewController.h"
#include "screens/CategorySetViewController.h"
#include "screens/LearningRecordCell.h"
#include "screens/QCategoryViewController.h"
#include "screens/SettingViewController.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "workspace/AppFolders.h"
#include "workspace/BankLocation.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>

namespace {

// Both the installed bank and the account's copy of it: a copy alone is
// made again from the installed bank.
void damage(Session& session)
{
    // The database is closed first, so the next access has to open the overwritten files.
    session.databaseManager().closeDataBase();
    for (const QString& path : {session.installedDBPath(), session.DBPath()}) {
        QFile file(path);
        // An ASSERT failing here returns only from damage; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Replaces each file's contents with 4096 bytes of 'x', which do not open as a database.
        file.write(QByteArray(4096, 'x'));
    }
}

class CurrentBankTest : public SignedInHome {};

TEST_F(CurrentBankTest, AnotherUserSignedInWorksOnTheirOwnBank)
{
    installSubject(bankOf(QStringLiteral("甲"), 1, 3), QStringLiteral("users_x"));
    QCategoryViewController* list = openChapters(HomeFunction::ChapterPractice);
    ASSERT_TRUE(list);
    EXPECT_EQ(rowTitle(list, 0), QStringLiteral("甲第一章(3题)"));
    backHome();

    // The next user's subject and bank are on the device already.
    const QString next = QStringLiteral("next_user");
    {
        // The scoped block saves the next user's current subject ahead of that user's sign-in.
        DBPathModel settings(next, AppFolders::documents());
        settings.saveCurrentDBPath(QStringLiteral("users_y"));
        settings.saveDBName(QStringLiteral("中药学"));
    }
    // The bank file is written where BankLocation places the "users_y" folder under caches, the
    // same place the session looks for it.
    const QString bankY = BankLocation(AppFolders::caches(), QStringLiteral("users_y")).DBPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(bankY).absolutePath()));
    TestBank::write(bankOf(QStringLiteral("乙"), 7, 5), bankY);

    pressMenuRow(7); // 注销登录
    pressAlertButton(1);
    ASSERT_TRUE(
        waitUntil([this] { return window()->presentedViewController() != nullptr; }, 30000));
    m_signIn->signIn().complete({next, QStringLiteral("secret"), false, QString()});
    ASSERT_TRUE(home());
    // The last title label names the current subject, taken here from the next user's settings.
    EXPECT_EQ(home()->titleLabels()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("当前科目：中药学"));

    list = openChapters(HomeFunction::ChapterPractice);
    ASSERT_TRUE(list);
    EXPECT_EQ(rowTitle(list, 0), QStringLiteral("乙第一章(5题)")) << "lists and counts";
    backHome();
    // Searching by question text finds all five questions of the new bank and none of the old one.
    EXPECT_EQ(DAO(session().databaseManager()).getQuestionBy(0, QStringLiteral("乙题")).size(), 5)
        << "search";
    EXPECT_TRUE(
        DAO(session().databaseManager()).getQuestionBy(0, QStringLiteral("甲题")).isEmpty());

    pressMenuRow(1); // 考试设置
    // Opens the chapter chooser from the first section, second row, of the exam settings screen.
    pressRow(qobject_cast<SettingViewController*>(top())->tableView(), 0, 1);
    auto* chapters = qobject_cast<CategorySetViewController*>(top());
    ASSERT_TRUE(chapters);
    // The chapter list loads asynchronously; dataSource is read only once loading has finished.
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->loading(); }));
    ASSERT_EQ(chapters->dataSource().size(), 1);
    EXPECT_EQ(chapters->dataSource().first()->categoryName, QStringLiteral("乙第一章"));
    press(chapters->nextBtn());
    pressAlertButton(0);
    // The saved chapter choice holds exactly one key, and that key comes from the new user's bank,
    // not the first one.
    const std::optional<StringDictionary> saved = session().dbModel().categoryDic();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->keys(), QStringList{QStringLiteral("8")}) << "the new user's bank's chapters";
}

// Counts change while the list is covered (by practice); they are read again
// each time it comes back into view.
TEST_F(CurrentBankTest, CountsAreReadAgainWhenTheListComesBack)
{
    installSubject(bankOf(QStringLiteral("丙"), 1, 10), QStringLiteral("counts"));
    const struct {
        HomeFunction tag;
        const char* change;
        const char* before;
        const char* after;
    } rows[] = {
        {HomeFunction::WrongQuestions, "update tQue set userStatus = '1' where queId = 100",
         "丙第一章(0题)", "丙第一章(1题)"},
        {HomeFunction::Favourites, "update tQue set userFav = '1' where queId = 101",
         "丙第一章(0题)", "丙第一章(1题)"},
        {HomeFunction::Notes, "update tQue set userNote = '要点' where queId = 102",
         "丙第一章(0题)", "丙第一章(1题)"},
        {HomeFunction::LearningRecord, "update tQue set userStatus = '2' where queId in (103, 104)",
         "丙第一章(0-10题)", "丙第一章(2-10题)"},
        {HomeFunction::Statistics, "update tQue set userStatus = '2' where queId = 105", "0/10",
         "1/10"},
    };
    for (const auto& row : rows) {
        // Every user column is reset before each row, so each "before" value is read from the same
        // zero state.
        exec(QStringLiteral("update tQue set userStatus = '0', userFav = '0', userNote = ''"));
        QCategoryViewController* list = openChapters(row.tag);
        ASSERT_TRUE(list) << int(row.tag);
        // For example, the learning record row goes from 0-10 to 2-10 once two questions get
        // status '2', and statistics goes from 0/10 to 1/10 after one.
        const auto shown = [&] {
            if (row.tag != HomeFunction::Statistics)
                return rowTitle(list, 0);
            auto* cell = static_cast<LearningRecordCell*>(list->tableView()->cellAt(0, 0));
            return cell ? cell->practisePercStrLbl()->text() : QString();
        };
        EXPECT_EQ(shown(), QString::fromUtf8(row.before)) << int(row.tag);

        exec(QString::fromUtf8(row.change));
        // Pushing a bare controller over the list and popping it brings the list back into view,
        // which starts the count reload this test waits for.
        auto* covering = new ViewController;
        stack()->pushViewController(covering);
        stack()->popViewController();
        ASSERT_TRUE(waitUntil([list] { return !list->countsLoading(); })) << int(row.tag);
        EXPECT_EQ(shown(), QString::fromUtf8(row.after)) << int(row.tag);
        if (row.tag == HomeFunction::Statistics)
            screenshot(QStringLiteral("chapters-statistics-current.png"));
        backHome();
    }
}

TEST_F(CurrentBankTest, ABankThatCannotBeOpenedIsReportedFromTheGrid)
{
    installSubject(bankOf(QStringLiteral("丁"), 1, 2), QStringLiteral("damaged"));
    damage(session());
    // Each grid function must raise the same alert, and dismissing it must leave home on top.
    for (const HomeFunction tag : kHomeFunctions) {
        pressGrid(tag);
        EXPECT_EQ(alertText(), QStringLiteral("提示|题库无法打开，请重新选择科目并下载题库"))
            << "grid button " << int(tag);
        if (tag == HomeFunction::ChapterPractice)
            screenshot(QStringLiteral("home-bank-unreadable.png"));
        pressAlertButton(0);
        EXPECT_EQ(top(), home()) << "grid button " << int(tag) << " opens nothing";
    }
}

TEST_F(CurrentBankTest, ChoosingTheSubjectOfADamagedBankDownloadsItAgain)
{
    // The server accepts connections but never answers, so the download stays pending without any
    // network traffic.
    QTcpServer silent; // takes the download and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    KeMuDTO subject;
    subject.subname = QStringLiteral("针灸学");
    subject.ver = QStringLiteral("1");
    subject.dir1 = QStringLiteral("again");
    subject.dir2 = QStringLiteral("zj");
    subject.downlink = QStringLiteral("http://127.0.0.1:%1/zj.zip").arg(silent.serverPort());
    installSubject(bankOf(QStringLiteral("戊"), 1, 2), subject.folderName(), subject.subname);
    // The saved version equals subject.ver, so the first choice finds a current, readable bank and
    // switches without downloading.
    session().dbModel().saveDBVersion(subject.folderName(), subject.ver);

    DownLoadModel downloads(AppFolders::caches(), Configuration::bankPassphrase(),
                            &session().databaseManager());
    SubjectChooser chooser(session().dbModel(), session().cachesFolder(),
                           session().databaseManager(), downloads);
    chooser.chooseSubject(subject);
    EXPECT_TRUE(downloads.downLoadList().isEmpty()) << "a readable bank is simply switched to";

    damage(session());
    chooser.chooseSubject(subject);
    // Once the bank is damaged, the same choice queues exactly one download, titled with the
    // subject name.
    ASSERT_EQ(downloads.downLoadList().size(), 1);
    EXPECT_EQ(downloads.downLoadList().first()->titleStr, subject.subname);
    // The request is cancelled so nothing is left pending when the test ends.
    downloads.downLoadList().first()->request->cancel();
}

} // namespace

namespace {

TEST_F(CurrentBankTest, SigningOutEndsTheSessionAndTheNextUserGetsTheirOwn)
{
    installSubject(bankOf(QStringLiteral("丙"), 1, 3), QStringLiteral("users_out"));
    ASSERT_TRUE(openChapters(HomeFunction::ChapterPractice));
    backHome();
    // Holding the shared_ptr keeps the first session object alive after sign-out, so its ended
    // state can be checked.
    const std::shared_ptr<Session> first = m_signIn->signIn().session();
    ASSERT_TRUE(first->databaseManager().isDatabaseOpened());
    // A weak_ptr does not keep the store alive, so expiring after sign-out shows nothing else
    // still held it.
    std::weak_ptr<UserStore> store = first->store();
    ASSERT_FALSE(store.expired());

    pressMenuRow(7); // 注销登录
    pressAlertButton(1);
    // The login screen may take up to 30000 ms, since the last sync runs before it appears.
    ASSERT_TRUE(waitUntil([this] { return window()->presentedViewController() != nullptr; }, 30000))
        << "the login screen, after the last sync";
    EXPECT_TRUE(first->isEnded());
    EXPECT_FALSE(first->databaseManager().isDatabaseOpened());
    EXPECT_TRUE(store.expired()) << "the store's file is closed";

    m_signIn->as(QStringLiteral("users_after"));
    ASSERT_TRUE(home());
    EXPECT_NE(m_signIn->signIn().session(), first);
    EXPECT_EQ(session().userName(), u"users_after");
    // The new user has no current subject, so the home title shows the no-subject text.
    EXPECT_FALSE(session().dbModel().currentPath().has_value()) << "no subject of the first user";
    EXPECT_EQ(home()->titleLabels()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("暂未选择科目"));
}

} // namespace
