/*
 * Builds, for each test, a signed-in app whose home screen sits on a small bank, and gives tests
 * ways to press widgets, read alerts and make the bank or the user's store refuse writes. SetUp
 * fixes the exam clock and makes animations instant, gives each test its own user name and bank
 * folder, and writes the bank where that user's saved settings point. It then launches the app,
 * signs in, and keeps the home screen and the user's store. Subclasses shape the data through
 * beforeSignIn and bank(), which SetUp calls before launch, and TearDown undoes the clock and
 * animation settings.
 */
#pragma once

// The home screen of a signed-in user on a small bank, with the exam room's
// clock fixed; presses go to points of the window.
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "bank/DatabaseQueue.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "prep/PrepClock.h"
#include "prep/screens/PrepPage.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionViewController.h"
#include "presentation/SelectView.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestBank.h"
#include "tests/support/TestSession.h"
#include "workspace/AppFolders.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

// The fixed "now" every test starts from; countdowns and the picker's first day are counted from
// its date.
inline const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 30));

class PrepScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Instant animations let a tap's page scroll and indicator move be checked right away,
        // with no waiting.
        Animations::setInstant(true);
        PrepClock::setSource([] { return kNow; });
        // Counts up across every test in the process, so each test gets a fresh user name and bank
        // folder and finds no files left by an earlier one.
        static int user = 0;
        const QString name = QStringLiteral("prep%1").arg(++user);
        const QString folder = QStringLiteral("prep_bank%1").arg(user);
        // Runs before any settings or bank are written, so an override sees the user's folder as
        // SetUp found it.
        beforeSignIn(name);
        {
            // Scoped so the settings object is gone before the bank is written and the app
            // launches.
            DBPathModel settings(name, AppFolders::documents());
            settings.saveCurrentDBPath(folder);
            settings.saveDBName(QStringLiteral("中医执业医师"));
        }
        // The bank goes to the path derived from the caches folder and the saved folder name;
        // mkpath is needed because that folder does not exist yet.
        const QString path = BankLocation(AppFolders::caches(), folder).DBPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestBank::write(bank(), path);
        m_signIn =
            std::make_unique<TestSignIn>(m_app, [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, m_app);
            });
        // A plain screen stands in for the login screen, since signing in is done directly by
        // m_signIn.
        m_app.setLoginScreenFactory([] { return new ViewController; });
        m_app.didFinishLaunching();
        m_signIn->as(name);
        m_home =
            qobject_cast<MainViewController*>(window()->rootViewController()->topViewController());
        // Fails setup if sign-in did not leave the home screen on top of the navigation stack.
        ASSERT_TRUE(m_home);
        m_store = session().store();
        ASSERT_TRUE(m_store);
        // The home screen began opening the bank as it appeared.
        ASSERT_TRUE(DAO(session().databaseManager()).openBank());
    }
    void TearDown() override
    {
        // Clock source and instant animations are set through static calls, so they are reset here
        // to keep them from reaching later tests.
        PrepClock::setSource({});
        Animations::setInstant(false);
    }

    // What a test finds on disk before the user signs in (their files damaged, say).
    virtual void beforeSignIn(const QString& userName) { Q_UNUSED(userName); }

    // The bank the subject holds: one question, unless a test says otherwise.
    virtual BankContent bank() const
    {
        // Question 1 sits in group 20, which is tied to chapter 2.
        TestBank::Builder bank;
        bank.chapter(1, QStringLiteral("基础"))
            .chapter(2, QStringLiteral("阴阳"), 1)
            .group(20, 2, 1);
        bank.question(1, 20, QStringLiteral("题1"));
        return bank.content;
    }

    Window* window() const { return m_app.window(); }
    ViewController* top() const { return window()->rootViewController()->topViewController(); }
    QString alertMessage() const
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        // Reads the topmost visible alert, or an empty string when none is shown.
        return alerts.isEmpty() ? QString() : alerts.last()->message();
    }
    void pressAlertButton(int index)
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        // ASSERT returns from this void helper, so no tap is tried when no alert is up.
        ASSERT_FALSE(alerts.isEmpty());
        tap(alerts.last()->button(index));
        // Lets the alert's handler run before the test checks what it did.
        QCoreApplication::processEvents();
    }
    QString subject() const { return session().subject(); }
    Session& session() const { return m_signIn->session(); }
    // The run of the practice screen on top.
    ExamModel& shownRun() const { return qobject_cast<QuestionViewController*>(top())->model(); }
    QString titleSubjectLine() const
    {
        // The subject line is the last QLabel child of the title area.
        return m_home->titleLabels()->findChildren<QLabel*>().last()->text();
    }

    QPoint pointOf(const QWidget* control)
    {
        // A tap must land where a user could press, so the control has to be visible; a null
        // control records a failure and yields a null point.
        EXPECT_TRUE(control && control->isVisible()) << "the control is on screen";
        if (!control)
            return {};
        const QPoint point = control->mapTo(window(), control->rect().center());
        // Hit-testing at the control's centre catches an overlay: the point must hit the control
        // itself or one of its children.
        const QWidget* under = window()->childAt(point);
        EXPECT_TRUE(under == control || control->isAncestorOf(under))
            << "another widget lies over the control: "
            << (under ? under->metaObject()->className() : "nothing");
        return point;
    }
    void tap(const QWidget* control)
    {
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, pointOf(control));
    }
    void key(Qt::Key pressed) { QTest::keyClick(window()->windowHandle(), pressed); }
    void openPrepTab()
    {
        tap(m_home->prepBtn());
        // Pages are 320 px wide, so the third page rests at offset 640.
        ASSERT_EQ(m_home->scrollView()->contentOffset(), QPoint(640, 0));
        waitForCounts();
    }
    // The 备考 page reads its review and mastered counts on a worker.
    void waitForCounts()
    {
        PrepPage* page = m_home->prepPage();
        // Polls for up to 10000 ms for the worker's counts before the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isCounting(); }, 10000))
            << "the 备考 page's counts are shown";
    }
    // Taps the option row with the given letter on the timed paper's question on show.
    void choose(TimedExamViewController* exam, const QString& letter)
    {
        // Null rows are skipped and the first row whose valueStr equals the letter is tapped; with
        // no match the failure is recorded and the test goes on.
        for (SelectView* row :
             exam->questionViews()->choices()->choiceView()->selectCtrl()->selectArray) {
            if (row && row->valueStr == letter) {
                tap(row);
                return;
            }
        }
        ADD_FAILURE() << "no option " << letter.toStdString();
    }
    QuestionPtr shown(TimedExamViewController* exam) const
    {
        return exam->questionView()->myQuestion();
    }
    void screenshot(const QString& name) const { Screenshot::save(window(), name); }

    // A trigger that refuses a change ("insert", "update", "delete") of a
    // table of the bank or of the user's store, as a damaged page or a full
    // disk would; condition narrows it to some rows.
    static QString refusal(const QString& table, const QString& change, const QString& condition)
    {
        static int made = 0;
        // The counter gives each trigger its own name, so a second refusal on the same database
        // does not clash; an empty condition leaves out the WHEN clause.
        return QStringLiteral("create trigger refuse%1 before %2 on %3 %4 begin select "
                              "raise(abort, 'refused'); end")
            .arg(QString::number(++made), change, table,
                 condition.isEmpty() ? QString() : QStringLiteral("when ") + condition);
    }
    void refuseInBank(const QString& table, const QString& change, const QString& condition = {})
    {
        // Opening the bank first makes sure the app's queue has a bank connection for the trigger.
        ASSERT_TRUE(DAO(session().databaseManager()).openBank());
        bool made = false;
        session().databaseManager().databaseQueue()->runWithConnection(
            [&](SqlConnection& db) { made = db.executeUpdate(refusal(table, change, condition)); });
        ASSERT_TRUE(made);
    }
    void refuseInStore(const QString& table, const QString& change)
    {
        // A separate connection to the store file, with an empty second argument, adds the
        // trigger.
        std::unique_ptr<SqlConnection> db = SqlConnection::open(
            UserStore::filePath(AppFolders::documents(), session().userName()), {});
        ASSERT_TRUE(db && db->executeUpdate(refusal(table, change, {})));
    }

    AppDelegate m_app;
    std::unique_ptr<TestSignIn> m_signIn;
    MainViewController* m_home = nullptr;
    std::shared_ptr<UserStore> m_store;
};
