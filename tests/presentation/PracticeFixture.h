#pragma once

#include "engine/ExamModel.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"
#include "tools/BankContent.h"

#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

class QWidget;

// A signed-in session on a bank written for the test, and a window
// whose navigation stack the practice screens are pushed onto. Presses go to
// points of the window, where the widget under the point takes them.
class PracticeScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void install(const BankContent& content);
    void exec(const QString& sql);
    QString value(const QString& sql);

    // Starts a run in a mode and pushes the practice screen; waits for its list.
    class QuestionViewController* practise(PracticeMode mode,
                                           const QString& chapter = QStringLiteral("2"));

    // The run of the topmost practice screen.
    ExamModel& run();

    QString alertMessage();
    int alertCount();
    // Presses the only button of the newest alert where it is on screen.
    void dismissAlert();

    // The centre of a control in window points; fails the test when another
    // widget lies over it there.
    QPoint pointOf(const QWidget* control);
    // A tap (press and release) on the control's centre, as the window system
    // delivers it: to whatever widget is under that point.
    void tap(const QWidget* control);
    void tapAt(QPoint windowPoint);
    // Two quick taps, the second reported as a double click.
    void doubleTap(const QWidget* control);
    // The navigation bar's back button.
    void tapBack();
    void pressKey(Qt::Key key);

    AppDelegate m_app;
    std::shared_ptr<Session> m_session;
    Window m_window;
    NavigationController* m_stack = nullptr;
};

// Chapter 2 ("阴阳", under chapter 1) with one group of typeId holding two
// questions, each with options A, B, C… up to the given number.
BankContent choiceChapter(int typeId, int options);

// Chapter 2 "阴阳" (under chapter 1) with questions 1 to count, chapter 3 "五行"
// with questions 11 to 13.
BankContent twoChapters(int count = 4);
