/*
 * Implements the practice-screen fixture. SetUp makes a session with its own bank path and shows a
 * window with a navigation stack. install writes a BankContent to that path and reopens the
 * database, and exec and value run SQL on the open bank. practise pushes a question screen and
 * waits for its run to report over. Taps and keys go through the window's handle at window points,
 * and pointOf fails the test when another widget covers the control's centre.
 */
#include "tests/presentation/PracticeFixture.h"

#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "presentation/QuestionViewController.h"
#include "tests/support/TestBank.h"
#include "tests/support/TestSession.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

void PracticeScreenTest::SetUp()
{
    // Instant animations make pushes and page slides finish at once; TearDown turns them back to
    // normal.
    Animations::setInstant(true);
    m_session = testSession(QStringLiteral("practiser"));
    // The static counter gives each test its own bank name, e.g. test_bank1 then test_bank2, so no
    // test opens a bank written by an earlier one.
    static int bankNumber = 0;
    m_session->dbModel().saveCurrentDBPath(QStringLiteral("test_bank%1").arg(++bankNumber));
    // The root is a plain ViewController, which is what is on top once a practice screen is
    // popped.
    m_stack = new NavigationController(new ViewController);
    m_window.setRootViewController(m_stack);
    m_window.show();
}

void PracticeScreenTest::TearDown()
{
    Animations::setInstant(false);
}

void PracticeScreenTest::install(const BankContent& content)
{
    // The bank's folder is created before the write; closing and reopening makes the session read
    // the new file.
    QDir().mkpath(QFileInfo(m_session->DBPath()).absolutePath());
    TestBank::write(content, m_session->DBPath());
    m_session->databaseManager().closeDataBase();
    m_session->databaseManager().openDataBase();
}

void PracticeScreenTest::exec(const QString& sql)
{
    // Each call opens the bank through a DAO first, then runs on the database queue's connection.
    DAO(m_session->databaseManager()).openBank();
    m_session->databaseManager().databaseQueue()->runWithConnection(
        [&](SqlConnection& db) { db.executeUpdate(sql); });
}

QString PracticeScreenTest::value(const QString& sql)
{
    QString out;
    DAO(m_session->databaseManager()).openBank();
    m_session->databaseManager().databaseQueue()->runWithConnection([&](SqlConnection& db) {
        // Only the first column of the first row is read; no row or a failed query leaves the
        // result empty.
        std::optional<ResultSet> rows = db.executeQuery(sql);
        if (rows && rows->next())
            out = rows->stringForColumnIndex(0);
    });
    return out;
}

QuestionViewController* PracticeScreenTest::practise(PracticeMode mode, const QString& chapter)
{
    std::unique_ptr<ExamModel> run = m_session->makeRun();
    run->setQuestionModel(mode);
    run->setCategortID(chapter);
    // The spy is in place before getQuestion(1) is called; the screen is pushed next, and up to 10
    // seconds are allowed for over.
    QSignalSpy over(run.get(), &ExamModel::over);
    run->getQuestion(1);
    // The run is moved into the screen, which owns it from here on.
    auto* screen = new QuestionViewController(m_session, std::move(run));
    screen->setTitle(QStringLiteral("练习"));
    m_stack->pushViewController(screen);
    EXPECT_TRUE(over.wait(10000));
    return screen;
}

ExamModel& PracticeScreenTest::run()
{
    QuestionViewController* top = nullptr;
    // All screens are walked and the last practice screen is kept, so a card or note pushed above
    // it doesn't hide it.
    for (ViewController* screen : m_stack->viewControllers()) {
        if (auto* practice = qobject_cast<QuestionViewController*>(screen))
            top = practice;
    }
    EXPECT_TRUE(top) << "a practice screen is open";
    return top->model();
}

QString PracticeScreenTest::alertMessage()
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts(&m_window);
    // The newest alert is last in the list.
    return alerts.isEmpty() ? QString() : alerts.last()->message();
}

int PracticeScreenTest::alertCount()
{
    return int(AlertView::visibleAlerts(&m_window).size());
}

void PracticeScreenTest::dismissAlert()
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts(&m_window);
    ASSERT_FALSE(alerts.isEmpty());
    tap(alerts.last()->button(0));
}

QPoint PracticeScreenTest::pointOf(const QWidget* control)
{
    EXPECT_TRUE(control && control->isVisible()) << "the control is on screen";
    if (!control)
        return {};
    // The centre is mapped into window points, and childAt finds what a real press there would
    // hit.
    const QPoint point = control->mapTo(&m_window, control->rect().center());
    const QWidget* under = m_window.childAt(point);
    EXPECT_TRUE(under == control || control->isAncestorOf(under))
        << "another widget lies over the control: "
        << (under ? under->metaObject()->className() : "nothing") << " "
        << (under ? under->objectName().toStdString() : std::string());
    return point;
}

// Presses and keys go through the window system's queue of the window, as
// real input does: delivered to the widget under the point, spontaneous (so a
// press gives focus by the widget's focus policy), double clicks detected by
// their timing.
void PracticeScreenTest::tapAt(QPoint windowPoint)
{
    QTest::mouseClick(m_window.windowHandle(), Qt::LeftButton, {}, windowPoint);
}

void PracticeScreenTest::tap(const QWidget* control)
{
    tapAt(pointOf(control));
}

void PracticeScreenTest::doubleTap(const QWidget* control)
{
    // The double click is sent at the same checked window point as a tap.
    QTest::mouseDClick(m_window.windowHandle(), Qt::LeftButton, {}, pointOf(control));
}

void PracticeScreenTest::tapBack()
{
    // A screen's own back item, or the bar's plain "返回".
    for (QAbstractButton* button : m_stack->navigationBar()->findChildren<QAbstractButton*>()) {
        // A button counts as back if it has that object name or that text; the first visible match
        // is tapped.
        const bool back = button->objectName() == QStringLiteral("backButton") ||
                          button->text() == QStringLiteral("返回");
        if (back && button->isVisible()) {
            tap(button);
            return;
        }
    }
    ADD_FAILURE() << "no back button";
}

void PracticeScreenTest::pressKey(Qt::Key key)
{
    // The key goes to the window, which hands it to the focused widget, as a real key press would.
    QTest::keyClick(m_window.windowHandle(), key);
}

BankContent choiceChapter(int typeId, int options)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1)
        .group(20, 2, typeId);
    bank.question(1, 20, QStringLiteral("下列属于阳的有"), QStringLiteral("A,C"));
    bank.question(2, 20, QStringLiteral("第二题"), QStringLiteral("B"));
    // Builder options are cleared so each question has exactly options entries, lettered from A.
    bank.content.options.clear();
    for (const char* id : {"1", "2"}) {
        for (int i = 0; i < options; ++i)
            bank.content.options.push_back({QString::fromLatin1(id), QString(QChar(u'A' + i)),
                                            QStringLiteral("选项%1").arg(i)});
    }
    return bank.content;
}

BankContent twoChapters(int count)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1, 1)
        .chapter(3, QStringLiteral("五行"), 1, 2)
        .group(20, 2, 1)
        .group(30, 3, 1);
    // Chapter 2 gets ids 1 to count in group 20. Chapter 3 gets ids 11 to 13 in group 30, titled
    // by id - 10, so 1 to 3.
    for (int id = 1; id <= count; ++id)
        bank.question(id, 20, QStringLiteral("阴阳第%1题").arg(id));
    for (int id = 11; id <= 13; ++id)
        bank.question(id, 30, QStringLiteral("五行第%1题").arg(id - 10));
    return bank.content;
}
