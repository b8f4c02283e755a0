#pragma once

#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/TestSession.h"
#include "tools/BankContent.h"

#include <QString>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

class NavigationController;
class QCategoryViewController;
class ViewController;
class Window;

// A parent chapter holding one chapter of `questions` single-choice
// questions; ids start at `first` so that two banks share none.
BankContent bankOf(const QString& prefix, int first, int questions);

// The application window with a signed-in user's home screen, driven at
// points of the window.
class SignedInHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs a fresh user in; the home screen becomes the window's root.
    void signInFreshUser();

    Window* window() const;
    NavigationController* stack() const;
    ViewController* top() const;
    MainViewController* home() const;
    // Pops every screen above the home screen.
    void backHome();

    // Makes folder the current subject of the signed-in user, with its bank built from content.
    void installSubject(const BankContent& content, const QString& folder,
                        const QString& name = QStringLiteral("中医执业医师"));
    void exec(const QString& sql);
    // The chapter level of a chapter-list function, its counts read.
    QCategoryViewController* openChapters(HomeFunction tag);
    static QString rowTitle(QCategoryViewController* list, int row);

    // Presses the control's centre, after checking that nothing else lies over it there.
    void press(QWidget* control);
    void pressGrid(HomeFunction function);
    void pressMenuRow(int row);
    void pressRow(TableView* table, int section, int row);
    // "title|message" of the newest alert, empty when none is shown.
    QString alertText() const;
    void pressAlertButton(int index);
    void screenshot(const QString& name) const;

    // The signed-in user's session.
    Session& session() const { return m_signIn->session(); }

    AppDelegate m_app;
    std::unique_ptr<TestSignIn> m_signIn;
};
