/*
 * Keeps a stack of screens, shows the top one under a shared bar and owns every screen on it.
 * Pushing reparents a screen, shows it and slides it in from the right; popping shows the screen
 * beneath and slides the leaving view off to the right before deleting it. While any slide runs, a
 * counted application-wide event filter swallows input aimed at the stack. updateBar rebuilds the
 * bar from the top screen whenever the top or its title or items change, and settleFocus then
 * decides where the keys go.
 */
#include "platform/NavigationController.h"

#include "platform/Animations.h"
#include "platform/Appearance.h"
#include "platform/Geometry.h"
#include "platform/ImageButton.h"
#include "platform/ScrollView.h"
#include "platform/TextStyle.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>

NavigationController::NavigationController(ViewController* root, QWidget* parent)
    : QWidget(parent), m_bar(new QWidget(this)), m_titleLabel(new QLabel(m_bar)),
      m_backButton(new ImageButton(m_bar))
{
    // Starts at the screen size; resizeEvent then lays out the bar and the title label.
    resize(Geometry::kScreenWidth, Geometry::kScreenHeight);
    m_bar->setAutoFillBackground(true);
    m_bar->setObjectName(QStringLiteral("navigationBar"));
    setBarTintColor(Appearance::current().barTint);
    connect(&AppearanceNotifier::instance(), &AppearanceNotifier::changed, this,
            [this] { setBarTintColor(Appearance::current().barTint); });
    m_titleLabel->setAlignment(Qt::AlignCenter);
    TextStyles::apply(m_titleLabel, TextStyle::Title, TextWeight::Bold);
    // Palettes rather than style sheets: see FormWidgets.
    QPalette titleColours = m_titleLabel->palette();
    titleColours.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(titleColours);
    m_backButton->setText(QStringLiteral("返回"));
    m_backButton->setTitleColour(Qt::white);
    m_backButton->setTitleStyle(TextStyle::Callout);
    // Bar coordinates: 20 + 7 puts the 30-point button at y 27, ending at 57, inside the 64-point
    // bar.
    m_backButton->setGeometry(8, Geometry::kStatusBarHeight + 7, 60, 30);
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { popViewController(true); });
    // With nothing below, the push returns before any slide, so the root simply appears.
    pushViewController(root);
}

NavigationController::~NavigationController()
{
    // Top first, as popping would: a screen never outlives the one below it.
    while (!m_stack.isEmpty())
        delete m_stack.takeLast();
}

void NavigationController::setBarTintColor(const QColor& colour)
{
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, colour);
    m_bar->setPalette(palette);
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_bar->setHidden(hidden);
}

bool NavigationController::isNavigationBarHidden() const
{
    return m_bar->isHidden();
}

ViewController* NavigationController::topViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    // A null screen is ignored.
    if (!controller)
        return;
    ViewController* previous = topViewController();
    // The stack owns its screens, whoever made them: a screen on the stack
    // never goes with another parent.
    controller->setParent(this);
    controller->m_navigationController = this;
    // Any screen on the stack can trigger a bar update, but updateBar always reads the top.
    connect(controller, &ViewController::titleChanged, this, &NavigationController::updateBar);
    connect(controller, &ViewController::barItemsChanged, this, &NavigationController::updateBar);
    m_stack.append(controller);
    if (previous)
        previous->viewWillDisappear();
    showOnTop(controller);
    if (!previous)
        return;
    QWidget* previousView = previous->view();
    if (!animated) {
        previousView->hide();
        return;
    }
    QWidget* entering = controller->view();
    // Slide in from one width to the right: with width 320 and target x 0, it starts at x 320.
    const QRect target = entering->geometry();
    entering->setGeometry(target.translated(width(), 0));
    Animations::animateGeometry(
        entering, target, kSlideMs,
        [previousView = QPointer<QWidget>(previousView), this, transition = beginTransition()] {
            // The screen below may have come back on top in the meantime.
            if (previousView && topViewController() && topViewController()->view() != previousView)
                previousView->hide();
        });
}

void NavigationController::popViewController(bool animated)
{
    // The root is never popped; a stack of fewer than two does nothing.
    if (m_stack.size() < 2)
        return;
    ViewController* leaving = m_stack.takeLast();
    // Once off the stack, the screen's title and item changes no longer reach the bar.
    disconnect(leaving, nullptr, this, nullptr);
    leaving->viewWillDisappear();
    QWidget* leavingView = leaving->view();
    // The screen beneath is shown and the bar updated first, so the leaving view slides off over
    // it.
    showOnTop(m_stack.last());
    if (!animated) {
        leavingView->hide();
        leaving->deleteLater();
        return;
    }
    // The leaving view goes above the newly shown one and the bar above both, for the length of
    // the slide.
    leavingView->raise();
    m_bar->raise();
    Animations::animateGeometry(
        leavingView, leavingView->geometry().translated(width(), 0), kSlideMs,
        [leaving, transition = beginTransition()] { leaving->deleteLater(); });
}

// The token is held by the slide's completion, which is dropped whether the
// slide finishes, is replaced or goes with its widget; so every transition ends.
std::shared_ptr<void> NavigationController::beginTransition()
{
    // Only the first of overlapping transitions installs the filter: a pop started during a push's
    // slide brings the count to 2, and input stays blocked until both tokens are dropped.
    if (m_transitions++ == 0)
        qApp->installEventFilter(this);
    // The deleter runs when the last copy of the token goes, even though the pointer is null; the
    // QPointer keeps it from touching a destroyed stack.
    return std::shared_ptr<void>(nullptr, [self = QPointer<NavigationController>(this)](void*) {
        if (self)
            self->endTransition();
    });
}

void NavigationController::endTransition()
{
    if (--m_transitions == 0)
        qApp->removeEventFilter(this);
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only input aimed at the stack or its descendants is swallowed; the rest of the
        // application still gets its events.
        if (widget && (widget == this || isAncestorOf(widget)))
            return true;
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QRect NavigationController::frameFor(ViewController* controller) const
{
    // Full size when the screen extends under the bars or the bar is hidden; otherwise for 320×568
    // the frame starts at y 64 and is 504 high.
    if (controller->extendsUnderBars() || m_bar->isHidden())
        return rect();
    return rect().adjusted(0, Geometry::kTopBarsHeight, 0, 0);
}

// The first scroll view of a screen that extends under the bars starts its
// content below them.
void NavigationController::adjustInsets(ViewController* controller)
{
    if (!controller->extendsUnderBars() || !controller->automaticallyAdjustsScrollViewInsets())
        return;
    auto* scrollView =
        controller->view()->findChild<ScrollView*>(QString(), Qt::FindDirectChildrenOnly);
    // Only a scroll view at the top of the screen gets the inset.
    if (!scrollView || scrollView->y() != 0)
        return;
    QMargins inset = scrollView->contentInset();
    // The top inset is 64, or 0 with the bar hidden; the other sides are kept.
    inset.setTop(m_bar->isHidden() ? 0 : Geometry::kTopBarsHeight);
    scrollView->setContentInset(inset);
}

void NavigationController::showOnTop(ViewController* controller)
{
    QWidget* view = controller->view();
    view->setParent(this);
    Animations::finishGeometry(view);
    // The frame is set before viewWillAppear, so the screen sees its final size.
    view->setGeometry(frameFor(controller));
    controller->viewWillAppear();
    adjustInsets(controller);
    view->show();
    // The view goes above the screens beneath, and the bar above the view.
    view->raise();
    m_bar->raise();
    updateBar();
    // While the stack is hidden, didBecomeVisible makes these calls later.
    if (isVisible()) {
        controller->viewDidAppear();
        settleFocus();
    }
}

void NavigationController::didBecomeVisible()
{
    if (ViewController* top = topViewController())
        top->viewDidAppear();
    settleFocus();
}

// A screen that appears without taking the keys itself gets back the control
// it last had focused, or else the stack holds them, from where Escape and
// Tab work: the keys never stay with a screen beneath, nor fall on whatever
// comes next in the window when that screen hides.
void NavigationController::settleFocus()
{
    ViewController* top = topViewController();
    // No focus is taken while something else covers the stack.
    if (!top || !isVisible() || !isTopLayer())
        return;
    QWidget* view = top->view();
    const QWidget* focused = QApplication::focusWidget();
    // Focus already in the top screen or in the bar is left alone.
    if (focused && (focused == view || view->isAncestorOf(focused) || m_bar->isAncestorOf(focused)))
        return;
    // The last child of the view that had focus.
    QWidget* remembered = view->focusWidget();
    if (remembered && remembered->isVisible() && remembered->isEnabled())
        remembered->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

bool NavigationController::isTopLayer() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return true;
    const QObjectList& siblings = parent->children();
    // raise moves a widget to the end of its parent's children, so only later siblings can lie
    // above. One of them covers the stack when it is visible, takes the mouse and its geometry
    // contains the stack's, as a full-window modal stack does over the root.
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
        if (sibling && sibling->isVisible() &&
            !sibling->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            sibling->geometry().contains(geometry()))
            return false;
    }
    return true;
}

bool NavigationController::goBack()
{
    const ViewController* top = topViewController();
    // No back step during a slide.
    if (!top || isInTransition())
        return false;
    // The screen's own back control is preferred; the bar's button stands in only while it is
    // showing.
    QAbstractButton* control = top->backControl();
    if (!control && m_backButton->isVisible())
        control = m_backButton;
    // A hidden or disabled control gives false, so the caller can treat the key some other way.
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    control->click();
    return true;
}

void NavigationController::showInBar(QWidget* item, const QPoint& position)
{
    // Recorded so that the next updateBar hides it again.
    item->setParent(m_bar);
    item->move(position);
    item->show();
    m_shownItems.append(item);
}

void NavigationController::updateBar()
{
    ViewController* top = topViewController();
    if (!top)
        return;
    // The previous top's items are hidden, not deleted.
    for (const QPointer<QWidget>& item : std::as_const(m_shownItems)) {
        if (item)
            item->hide();
    }
    m_shownItems.clear();

    QWidget* titleView = top->titleView();
    m_titleLabel->setVisible(!titleView);
    showTitle();
    if (titleView) {
        // Centred: a 200×30 title view in a 320 bar sits at x 60, y 20 + 7 = 27.
        const int x = (width() - titleView->width()) / 2;
        const int y =
            Geometry::kStatusBarHeight + (Geometry::kNavigationBarHeight - titleView->height()) / 2;
        showInBar(titleView, QPoint(x, y));
    }
    QWidget* left = top->leftBarItem();
    if (left)
        showInBar(left, top->leftBarItemPosition() + QPoint(0, Geometry::kStatusBarHeight));
    QWidget* right = top->rightBarItem();
    // 15 points from the right edge: a 60-wide item sits at x 245, y 25.
    if (right)
        showInBar(right, QPoint(width() - 15 - right->width(), Geometry::kStatusBarHeight + 5));
    // The back button shows only when the screen has no left item, something lies below it and the
    // screen does not hide it.
    m_backButton->setVisible(!left && m_stack.size() > 1 && !top->hidesBackButton());
    // A title view as wide as the bar lies under the items: they stay on top.
    (left ? left : m_backButton)->raise();
    if (right)
        right->raise();
    emit topChanged();
}

// A title wider than its room loses its middle, never its ends.
void NavigationController::showTitle()
{
    const ViewController* top = topViewController();
    const QString title = top ? top->title() : QString();
    m_titleLabel->setText(
        m_titleLabel->fontMetrics().elidedText(title, Qt::ElideMiddle, m_titleLabel->width()));
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar spans the width and both the status bar and the navigation bar: 64 points.
    m_bar->setGeometry(0, 0, width(), Geometry::kTopBarsHeight);
    // The title keeps 70 points clear at each side, leaving 180 for a 320-wide stack.
    m_titleLabel->setGeometry(70, Geometry::kStatusBarHeight, width() - 140,
                              Geometry::kNavigationBarHeight);
    // The title is elided again for the new width.
    showTitle();
    if (ViewController* top = topViewController())
        top->view()->setGeometry(frameFor(top));
}
