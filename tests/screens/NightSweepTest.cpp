// Night mode on the screens the night walk of NightAndListKeysTest does not
// reach, each measured in its own pixels by the contrast sweep: the answer
// card and its filters, every kind of question before and after its answer,
// the note editor, the study tools and the menu's screens. Everything is
// pressed at points of the window.
#include "catalogue/DownLoadModel.h"
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/ThirdCategoryViewController.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "platform/Window.h"
#include "prep/screens/ExamAnswerCard.h"
#include "prep/screens/ExamDatePicker.h"
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/PrepPage.h"
#include "prep/screens/StudyReportViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/ChoiceView.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookListViewController.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "presentation/SelectCtrl.h"
#include "presentation/SelectView.h"
#include "presentation/TianKView.h"
#include "presentation/TiankongQView.h"
#include "presentation/WenDaView.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/ExamGuideViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SearchViewController.h"
#include "screens/SettingViewController.h"
#include "tests/screens/SignedInHome.h"
#include "tests/support/ContrastSweep.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTcpServer>

namespace {

// One chapter holding every kind of question: three single choices (right,
// wrong and not yet answered), two blanks to fill in, a written answer and a
// multiple choice; a note, a favourite and a guide section.
BankContent everyKind()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1, 1);
    bank.group(20, 2, 1)
        .question(1, 20, QStringLiteral("阴阳题一"))
        .question(2, 20, QStringLiteral("阴阳题二"))
        .question(3, 20, QStringLiteral("阴阳题三"));
    bank.group(21, 2, 10).question(4, 21, QStringLiteral("心开窍于____，其华在____。"),
                                   QStringLiteral("舌‖面"));
    bank.group(22, 2, 12).question(5, 22, QStringLiteral("简述阴阳偏盛的治疗原则。"),
                                   QStringLiteral("损其有余。"));
    bank.group(23, 2, 6).question(6, 23, QStringLiteral("属于五行的是"), QStringLiteral("AB"));
    bank.content.types.push_back({QStringLiteral("12"), QStringLiteral("问答题")});
    bank.guide(QStringLiteral("考试简介"), QStringLiteral("考试分为两个单元。"));
    auto& questions = bank.content.questions;
    questions[0].userStatus = QStringLiteral("2");
    questions[0].userAnswer = QStringLiteral("A");
    questions[1].userStatus = QStringLiteral("1");
    questions[1].userAnswer = QStringLiteral("B");
    questions[0].userNote = QStringLiteral("记住阴阳互根");
    questions[1].userFav = QStringLiteral("1");
    return bank.content;
}

class NightSweepTest : public SignedInHome {
protected:
    void SetUp() override
    {
        SignedInHome::SetUp();
        static int bank = 0;
        m_folder = QStringLiteral("night_sweep%1").arg(++bank);
        installSubject(everyKind(), m_folder);
        // Night mode turned on as a person does, in 软件设置.
        pressMenuRow(2);
        auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
        ASSERT_TRUE(settings);
        press(settings->modeSwitch());
        ASSERT_TRUE(m_app.isNightOn());
        backHome();
    }

    // Saves the window as night-<name>.png and measures it.
    void check(const char* name)
    {
        QCoreApplication::processEvents();
        screenshot(QStringLiteral("night-%1.png").arg(QLatin1String(name)));
        EXPECT_TRUE(ContrastSweep::readsAtNight(window())) << name;
    }
    template <typename Screen> Screen* topAs()
    {
        auto* screen = qobject_cast<Screen*>(top());
        EXPECT_TRUE(screen) << "on top: " << top()->metaObject()->className();
        return screen;
    }
    // Waits until the screen on top has no busy overlay.
    void waitUntilLoaded()
    {
        ASSERT_TRUE(waitUntil([this] {
            const auto* overlay = top()->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
            return !overlay || !overlay->isVisible();
        }));
    }
    QString m_folder;

    QuestionCardViewController* openCard()
    {
        QCategoryViewController* chapters = openChapters(HomeFunction::ChapterPractice);
        if (!chapters)
            return nullptr;
        auto* row = static_cast<CategoryTipCell*>(chapters->tableView()->cellAt(0, 0));
        EXPECT_TRUE(row);
        if (!row)
            return nullptr;
        press(row->tipBtn());
        return topAs<QuestionCardViewController>();
    }
};

TEST_F(NightSweepTest, TheAnswerCardAndItsFilters)
{
    QuestionCardViewController* card = openCard();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->sourceList().size(), 6);
    check("answer-card");
    press(card->filterButton(CardFilter::Wrong));
    ASSERT_EQ(card->sourceList().size(), 1);
    check("answer-card-wrong");
    press(card->filterButton(CardFilter::NotDone));
    ASSERT_EQ(card->sourceList().size(), 4);
    check("answer-card-unanswered");

    // A card opened by day takes the night look when night mode comes on: its bar and rows too.
    backHome();
    m_app.setIsNightOn(false);
    ASSERT_TRUE(openCard());
    m_app.setIsNightOn(true);
    EXPECT_TRUE(ContrastSweep::readsAtNight(window())) << "the card repainted at night";
}

TEST_F(NightSweepTest, EveryKindOfQuestionBeforeAndAfterItsAnswer)
{
    QuestionCardViewController* card = openCard();
    ASSERT_TRUE(card);
    press(card->filterButton(CardFilter::NotDone));
    pressRow(card->tableView(), 0, 0);
    auto* practice = topAs<QuestionViewController>();
    ASSERT_TRUE(practice);
    waitUntilLoaded();

    // A single choice: an option picked, then marked (the key and the wrong pick).
    ASSERT_EQ(practice->currentQView(), practice->qView());
    const QList<QPointer<SelectView>> options =
        practice->qView()->choiceView()->selectCtrl()->selectArray;
    ASSERT_EQ(options.size(), 3);
    press(options.at(1));
    check("practice-chosen");
    press(practice->qView()->okBtn());
    check("practice-marked");

    // Blanks to fill in, empty and then marked.
    press(practice->nextBtn());
    ASSERT_EQ(practice->currentQView(), practice->tkQView());
    check("practice-blanks");
    const QList<QLineEdit*> blanks = practice->tkQView()->tkView()->fields();
    ASSERT_EQ(blanks.size(), 2);
    ASSERT_TRUE(WindowPoints::type(blanks.at(0), QStringLiteral("she")));
    press(practice->tkQView()->okBtn());
    check("practice-blanks-marked");

    // A written answer, empty and then waiting for the candidate's verdict.
    press(practice->nextBtn());
    ASSERT_EQ(practice->currentQView(), practice->wdView());
    check("practice-written");
    ASSERT_TRUE(WindowPoints::type(practice->wdView()->answerView(), QStringLiteral("sun")));
    press(practice->wdView()->okBtn());
    ASSERT_TRUE(practice->wdView()->rightBtn()->isVisible());
    check("practice-written-verdict");

    // A multiple choice with its boxes, one ticked.
    press(practice->nextBtn());
    ASSERT_EQ(practice->currentQView(), practice->qView());
    press(practice->qView()->choiceView()->selectCtrl()->selectArray.at(0));
    check("practice-multiple");

    press(practice->recordBtn());
    check("note-editor");
}

TEST_F(NightSweepTest, TheStudyTools)
{
    pressGrid(HomeFunction::Notes);
    pressRow(topAs<QCategoryViewController>()->tableView(), 0, 0);
    auto* noteChapters = topAs<QCategoryViewController>();
    ASSERT_TRUE(noteChapters);
    ASSERT_TRUE(waitUntil([noteChapters] { return !noteChapters->countsLoading(); }));
    pressRow(noteChapters->tableView(), 0, 0);
    auto* notes = topAs<NoteBookListViewController>();
    ASSERT_TRUE(notes);
    ASSERT_TRUE(waitUntil([notes] { return notes->hasList(); }));
    check("notes-list");
    backHome();

    pressGrid(HomeFunction::ExamGuide);
    auto* guide = topAs<ExamGuideViewController>();
    ASSERT_TRUE(guide);
    check("guide");
    pressRow(guide->tableView(), 0, 0);
    check("guide-text");
    backHome();

    for (const HomeFunction function :
         {HomeFunction::Favourites, HomeFunction::WrongQuestions, HomeFunction::Statistics}) {
        QCategoryViewController* chapters = openChapters(function);
        ASSERT_TRUE(chapters) << int(function);
        check(QStringLiteral("chapters-%1").arg(int(function)).toLatin1().constData());
        backHome();
    }
    pressGrid(HomeFunction::RandomPractice);
    ASSERT_TRUE(topAs<QuestionViewController>());
    waitUntilLoaded();
    check("random-practice");
    backHome();
    // No paper fits the exam settings of a bank this small: an alert says so.
    pressGrid(HomeFunction::MockExam);
    ASSERT_TRUE(waitUntil([this] { return !alertText().isEmpty(); }));
    check("mock-paper-alert");
    pressAlertButton(0);
    backHome();

    press(home()->rightBarItem());
    auto* menu = topAs<SearchMenuViewController>();
    ASSERT_TRUE(menu);
    for (int row = 0; row < 2; ++row) {
        pressRow(menu->tableView(), 0, row);
        auto* search = topAs<SearchViewController>();
        ASSERT_TRUE(search);
        ASSERT_TRUE(WindowPoints::type(search->searchTextFld(), QStringLiteral("阴阳")));
        WindowPoints::pressKey(window(), Qt::Key_Return);
        ASSERT_GT(search->resultCount(), 0);
        check(row == 0 ? "search-questions" : "search-chapters");
        stack()->popViewController();
    }
}

TEST_F(NightSweepTest, TheMenusScreensAndAlerts)
{
    pressMenuRow(1); // 考试设置
    auto* settings = topAs<SettingViewController>();
    ASSERT_TRUE(settings);
    for (int row = 0; row < 2; ++row) {
        pressRow(settings->tableView(), 0, row);
        check(row == 0 ? "exam-settings-types" : "exam-settings-chapters");
        stack()->popViewController();
    }
    backHome();
    const struct {
        int row;
        const char* name;
    } pages[] = {{3, "about"}, {4, "help"}, {8, "question-types"}};
    for (const auto& page : pages) {
        pressMenuRow(page.row);
        check(page.name);
        backHome();
    }

    pressMenuRow(7); // 注销登录
    ASSERT_FALSE(alertText().isEmpty());
    check("sign-out-alert");
    pressAlertButton(0);
    pressMenuRow(9); // 检查更新, with no service to ask
    ASSERT_TRUE(waitUntil([this] { return !alertText().isEmpty(); }, 20000));
    check("update-alert");
    pressAlertButton(0);
}

// Without the catalogue service: a failed download on 正在下载, and the
// catalogue kept from an earlier opening with its notice, its subjects and
// the alert for a subject whose bank is not here.
TEST_F(NightSweepTest, TheDownloadsAndTheSavedCatalogueOffline)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QByteArray offline = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
    closed.close();
    const QByteArray previous = qgetenv("ORVANE_CATALOGUE_URL");
    qputenv("ORVANE_CATALOGUE_URL", offline);
    const QString subject = QStringLiteral(
        R"({"Subname": "%1", "ver": "1", "dir1": "%2", "dir2": "%3", "downlink": "%4/b.zip"})");
    const QString installed = m_folder.section(u'_', 0, 0);
    session().dbModel().savejson(
        QStringLiteral(R"([{"name": "中医", "imgType": "zhongyi", "address": [{"DQname": "全国",
            "subject": [%1, %2]}]}])")
            .arg(subject.arg(QStringLiteral("中医执业医师"), installed, m_folder.section(u'_', 1),
                             QString::fromLatin1(offline)),
                 subject.arg(QStringLiteral("中医助理医师"), QStringLiteral("night"),
                             QStringLiteral("other"), QString::fromLatin1(offline))));
    DownLoadModel& downloads = m_signIn->downloads();
    downloads.beginDownLoad(QString::fromLatin1(offline) + QStringLiteral("/b.zip"),
                            QStringLiteral("night_failed"), QStringLiteral("针灸学"));
    ASSERT_TRUE(waitUntil([&] {
        return !downloads.downLoadList().isEmpty() && downloads.downLoadList().last()->failed;
    }));

    pressMenuRow(5); // 正在下载
    check("downloads-failed");
    backHome();

    pressMenuRow(0); // 选择科目
    auto* professions = qobject_cast<CategoryViewController*>(
        window()->presentedViewController()->topViewController());
    ASSERT_TRUE(professions);
    ASSERT_TRUE(waitUntil([professions] { return professions->showsSavedCatalogue(); }));
    check("subjects-saved");
    press(professions->tableView()->cellAt(0, 0));
    auto* subjects = qobject_cast<ThirdCategoryViewController*>(
        window()->presentedViewController()->topViewController());
    ASSERT_TRUE(subjects);
    check("subject-list-saved");
    press(subjects->tableView()->cellAt(0, 1));
    ASSERT_TRUE(alertText().contains(QStringLiteral("下载需要连接网络")));
    check("subject-offline-alert");
    pressAlertButton(0);
    window()->dismissModal();
    for (HttpManage* entry : downloads.downLoadList())
        entry->request->cancel();
    qputenv("ORVANE_CATALOGUE_URL", previous);
}

// The 备考 page's exam-date calendar, and the exam room from there: the start
// screen, a question of the timed paper, its answer card, the hand-in alert
// and the report, and the 学习报告.
TEST_F(NightSweepTest, TheExamRoom)
{
    press(home()->prepBtn());
    press(home()->prepPage()->setDateButton());
    ExamDatePicker* picker = home()->prepPage()->datePicker();
    ASSERT_TRUE(picker && picker->isVisible());
    check("exam-date-picker");
    press(picker->cancelButton());
    ASSERT_TRUE(waitUntil([this] { return !home()->prepPage()->datePicker(); }));
    press(home()->prepPage()->mockExamButton());
    auto* start = topAs<MockExamStartViewController>();
    ASSERT_TRUE(start);
    ASSERT_TRUE(waitUntil([start] { return !start->paper().isEmpty(); }));
    check("exam-start");
    press(start->startButton());
    auto* exam = topAs<TimedExamViewController>();
    ASSERT_TRUE(exam);
    check("exam-question");
    press(exam->cardButton());
    ASSERT_TRUE(exam->answerCard() && exam->answerCard()->isVisible());
    check("exam-card");
    press(exam->answerCard()->closeButton());
    press(exam->handInButton());
    ASSERT_FALSE(alertText().isEmpty());
    check("exam-hand-in-alert");
    pressAlertButton(1);
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PaperReportViewController*>(top()); }));
    check("exam-report");
    backHome();
    press(home()->prepPage()->reportButton());
    auto* report = topAs<StudyReportViewController>();
    ASSERT_TRUE(report);
    waitUntilLoaded();
    check("study-report");
}

} // namespace
