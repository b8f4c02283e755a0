#pragma once

// The home screen of a signed-in user on a small bank, with the exam room's
// clock fixed; presses go to points of the window.
#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "prep/CurrentUserStore.h"
#include "prep/PrepClock.h"
#include "prep/screens/PrepPage.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestBank.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

inline const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 30));

class PrepScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Animations::setInstant(true);
        PrepClock::setSource([] { return kNow; });
        static int user = 0;
        ExamModel& model = ExamModel::shareModel();
        const QString userName = QStringLiteral("prep%1").arg(++user);
        beforeSignIn(userName);
        model.setUserName(userName);
        model.dbModel().saveCurrentDBPath(QStringLiteral("prep_bank%1").arg(user));
        model.dbModel().saveDBName(QStringLiteral("中医执业医师"));
        QDir().mkpath(QFileInfo(model.DBPath()).absolutePath());
        TestBank::write(bank(), model.DBPath());
        DatabaseManager::currentManager().closeDataBase();
        DatabaseManager::currentManager().openDataBase();
        m_app.setLoginScreenFactory([] { return new ViewController; });
        m_app.setHomeScreenFactory([] { return new MainViewController; });
        m_app.didFinishLaunching();
        m_app.showHomeScreen();
        m_home =
            qobject_cast<MainViewController*>(window()->rootViewController()->topViewController());
        ASSERT_TRUE(m_home);
        m_store = CurrentUserStore::get();
        ASSERT_TRUE(m_store);
    }
    void TearDown() override
    {
        PrepClock::setSource({});
        Animations::setInstant(false);
    }

    // What a test finds on disk before the user signs in (their files damaged, say).
    virtual void beforeSignIn(const QString& userName) { Q_UNUSED(userName); }

    // The bank the subject holds: one question, unless a test says otherwise.
    virtual BankContent bank() const
    {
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
        return alerts.isEmpty() ? QString() : alerts.last()->message();
    }
    void pressAlertButton(int index)
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
        ASSERT_FALSE(alerts.isEmpty());
        tap(alerts.last()->button(index));
        QCoreApplication::processEvents();
    }
    QString subject() const { return CurrentUserStore::subject(); }
    QString titleSubjectLine() const
    {
        return m_home->titleLabels()->findChildren<QLabel*>().last()->text();
    }

    QPoint pointOf(const QWidget* control)
    {
        EXPECT_TRUE(control && control->isVisible()) << "the control is on screen";
        if (!control)
            return {};
        const QPoint point = control->mapTo(window(), control->rect().center());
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
        ASSERT_EQ(m_home->scrollView()->contentOffset(), QPoint(640, 0));
    }
    void screenshot(const QString& name) const { Screenshot::save(window(), name); }

    AppDelegate m_app;
    MainViewController* m_home = nullptr;
    std::shared_ptr<UserStore> m_store;
};
