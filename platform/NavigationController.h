#pragma once

#include "platform/ViewController.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class ImageButton;

// A stack of screens under a navigation bar. The top screen's view fills the
// whole controller, the bar (status bar included) lying over its top 64
// points, unless the screen asks to start below the bars. The bar shows the
// top screen's title (or title view) and bar items, which the screen owns.
class NavigationController : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSlideMs = 300;

    // Takes ownership of the root screen.
    explicit NavigationController(ViewController* root, QWidget* parent = nullptr);
    ~NavigationController() override;

    // An animated push slides the new screen in from the right; the stack
    // itself changes at once either way.
    void pushViewController(ViewController* controller, bool animated = false);
    // Pops the top screen (never the root) and deletes it once it is off screen.
    void popViewController(bool animated = false);
    ViewController* topViewController() const;
    QList<ViewController*> viewControllers() const { return m_stack; }

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const;
    void setBarTintColor(const QColor& colour);
    QWidget* navigationBar() const { return m_bar; }

    // Calls the appearance callbacks of the top screen; the window does this
    // when the controller becomes its root, is presented or is uncovered.
    void didBecomeVisible();

    // What the back keys do: press the top screen's way back (its back
    // control, or the bar's back button) as a tap would. False when there
    // is none, or while screens slide.
    bool goBack();

    // True while screens slide. Presses and keys meant for the stack are
    // ignored meanwhile, as a touch screen ignores touches during a
    // transition: a double tap on a row opens one screen.
    bool isInTransition() const { return m_transitions > 0; }

signals:
    // Another screen came on top, or the top screen's title changed.
    void topChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Begins a transition; it ends when the last copy of the token goes.
    std::shared_ptr<void> beginTransition();
    void endTransition();

    void showOnTop(ViewController* controller);
    // Keeps the keys on the screen on top (see the definition).
    void settleFocus();
    // Nothing visible lies over the whole stack (a presented stack, an alert).
    bool isTopLayer() const;
    QRect frameFor(ViewController* controller) const;
    void adjustInsets(ViewController* controller);
    void updateBar();
    void showTitle();
    void showInBar(QWidget* item, const QPoint& position);

    QList<ViewController*> m_stack;
    QWidget* m_bar;
    QLabel* m_titleLabel;
    ImageButton* m_backButton;
    QList<QPointer<QWidget>> m_shownItems;
    int m_transitions = 0;
};
