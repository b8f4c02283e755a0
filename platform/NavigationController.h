#pragma once

#include "platform/ViewController.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

// A stack of screens under a navigation bar. The top screen's view fills the
// whole controller; the bar (status bar included) lies over its top 64 points.
class NavigationController : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the root screen.
    explicit NavigationController(ViewController* root, QWidget* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* controller);
    // Pops the top screen (never the root) and deletes it later.
    void popViewController();
    ViewController* topViewController() const;
    QList<ViewController*> viewControllers() const { return m_stack; }

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const;
    void setBarTintColor(const QColor& colour);

    // Calls the appearance callbacks of the top screen; the window does this
    // when the controller becomes its root.
    void didBecomeVisible();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showOnTop(ViewController* controller);
    void updateBar();

    QList<ViewController*> m_stack;
    QWidget* m_bar;
    QLabel* m_titleLabel;
    QPushButton* m_backButton;
    QWidget* m_leftItem = nullptr;
    QWidget* m_rightItem = nullptr;
};
