/*
 * Shows one root navigation stack, with at most one presented stack over it, and routes the
 * keyboard for every screen. Both stacks fill the window, and topStack() picks the presented one
 * while it exists. Each stack is followed through topChanged, so the title tracks the screen on
 * top. Tab order comes from FocusChain. Keys no control took reach keyPressEvent, which tries
 * going back first, then Enter on a button, F1 and scrolling.
 */
#include "platform/Window.h"

#include "platform/FocusChain.h"
#include "platform/FocusRing.h"
#include "platform/Geometry.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Backspace deletes there, so it never goes back.
bool takesText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    // A spin box counts as taking text whether or not it is read-only.
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The view of the screen on top that the reading keys scroll: its largest
// scroll view with more content than room (a list moves its rows instead).
ScrollView* readingArea(const NavigationController* stack)
{
    // With no stack or an unloaded top view, no area is returned and reading keys fall through to
    // QWidget.
    ViewController* top = stack ? stack->topViewController() : nullptr;
    if (!top || !top->isViewLoaded())
        return nullptr;
    ScrollView* largest = nullptr;
    for (ScrollView* area : top->view()->findChildren<ScrollView*>()) {
        // Paging views, views that do not scroll vertically and tables are skipped.
        if (!area->isVisible() || area->isPagingEnabled() || !area->scrollsVertically() ||
            qobject_cast<TableView*>(area))
            continue;
        // The comparison is strict, so on equal areas the first view found stays. For example,
        // 300×400 (120000) beats 320×200 (64000).
        if (!largest || area->height() * area->width() > largest->height() * largest->width())
            largest = area;
    }
    return largest;
}

// How far a reading key scrolls, in points; none for another key.
std::optional<int> readingStep(const QKeyEvent* event, const ScrollView* area)
{
    constexpr int kLine = 40;
    // One line short of the visible height, and never below one line. Height 568 with inset 64
    // gives 464; height 60 with inset 0 gives max(40, 20) = 40.
    const int page = std::max(kLine, area->height() - area->contentInset().top() - kLine);
    switch (event->key()) {
    case Qt::Key_Up: return -kLine;
    case Qt::Key_Down: return kLine;
    case Qt::Key_PageUp: return -page;
    case Qt::Key_PageDown: return page;
    // Half the int limits, far beyond any content, so Home and End reach the top and bottom.
    case Qt::Key_Home: return std::numeric_limits<int>::min() / 2;
    case Qt::Key_End: return std::numeric_limits<int>::max() / 2;
    default: return std::nullopt;
    }
}

bool isBackKey(const QKeyEvent* event, const QWidget* focused)
{
    // The keypad modifier is dropped, so keypad keys count as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape: return modifiers == Qt::NoModifier;
    case Qt::Key_Backspace: return modifiers == Qt::NoModifier && !takesText(focused);
    case Qt::Key_Left: return modifiers == Qt::AltModifier;
    default: return false;
    }
}

} // namespace

const QString Window::kName = QStringLiteral("Orvane");

Window::Window(QWidget* parent) : QWidget(parent)
{
    setFixedSize(Geometry::kScreenWidth, Geometry::kScreenHeight);
    setWindowTitle(kName);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The ring is parented to the window, which owns it.
    new FocusRing(this);
    // Wherever the keys are, alerts included; on every platform, not only
    // where the desktop's key scheme names it.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

NavigationController* Window::rootViewController() const
{
    return m_root;
}

NavigationController* Window::topStack() const
{
    return m_presented ? m_presented : m_root;
}

void Window::setRootViewController(NavigationController* root)
{
    // Setting the current root again must not delete the stack on screen.
    if (m_root == root)
        return;
    // A stack presented over the old root goes with it (sign-out presents the
    // login screen over the home screen; signing in then replaces the root).
    closeModal();
    // The new root is shown and raised before the old one is hidden. Deletion is deferred because
    // this may run inside a call from the old stack.
    NavigationController* previous = m_root;
    m_root = root;
    if (root) {
        root->setParent(this);
        root->setGeometry(rect());
        follow(root);
        root->show();
        root->raise();
        root->didBecomeVisible();
    }
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    showTitle();
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the root is resized; a presented stack keeps the geometry it got when presented.
    if (m_root)
        m_root->setGeometry(rect());
}

void Window::presentModal(NavigationController* stack)
{
    // Any earlier presented stack is closed and deleted first. The stack passed in must not be
    // null.
    closeModal();
    m_presented = stack;
    stack->setParent(this);
    stack->setGeometry(rect());
    follow(stack);
    stack->show();
    stack->raise();
    stack->didBecomeVisible();
    showTitle();
}

bool Window::closeModal()
{
    if (!m_presented)
        return false;
    // The top screen is told before its stack is hidden.
    if (ViewController* top = m_presented->topViewController())
        top->viewWillDisappear();
    NavigationController* closing = m_presented;
    m_presented = nullptr;
    // Cut before deletion, so a late topChanged from the closing stack cannot retitle the window.
    disconnect(closing, nullptr, this, nullptr);
    closing->hide();
    closing->deleteLater();
    return true;
}

void Window::dismissModal()
{
    // With nothing presented, the root's screens get no appear calls.
    if (!closeModal())
        return;
    if (m_root) {
        if (ViewController* top = m_root->topViewController())
            top->viewWillAppear();
        m_root->didBecomeVisible();
    }
    showTitle();
}

NavigationController* Window::presentedViewController() const
{
    return m_presented;
}

void Window::follow(NavigationController* stack)
{
    connect(stack, &NavigationController::topChanged, this, &Window::showTitle);
}

// "Orvane — 练习": the screen on top, as a task bar or a window list names it.
void Window::showTitle()
{
    const NavigationController* stack = topStack();
    const ViewController* top = stack ? stack->topViewController() : nullptr;
    const QString screen = top ? top->title() : QString();
    // With m_name "X", a screen titled "Settings" gives "X — Settings". An empty title, or one
    // equal to kName, gives "X" alone.
    setWindowTitle(screen.isEmpty() || screen == kName ? m_name
                                                       : m_name + QStringLiteral(" — ") + screen);
}

void Window::setName(const QString& name)
{
    m_name = name;
    showTitle();
}

bool Window::focusNextPrevChild(bool next)
{
    // When FocusChain finds no target, focus stays put. Returning true always keeps Qt's own tab
    // order out.
    if (QWidget* to = FocusChain::next(this, QApplication::focusWidget(), next)) {
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        FocusChain::bringIntoView(to);
    }
    return true;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    QWidget* focused = QApplication::focusWidget();
    if (isBackKey(event, focused)) {
        // The key is consumed only when the stack actually went back; otherwise Escape or
        // Backspace continues to the cases below.
        if (NavigationController* stack = topStack(); stack && stack->goBack())
            return;
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Buttons take Space themselves; Enter presses them too.
        if (auto* button = qobject_cast<QAbstractButton*>(focused);
            plain && button && button->window() == this && button->isEnabled()) {
            button->click();
            return;
        }
        break;
    case Qt::Key_F1:
        if (plain && m_help) {
            m_help();
            return;
        }
        break;
    default:
        // Reading keys no control took scroll the screen on top.
        if (ScrollView* area = plain ? readingArea(topStack()) : nullptr) {
            if (const std::optional<int> step = readingStep(event, area)) {
                area->scrollBy(*step);
                return;
            }
        }
        break;
    }
    // Keys nothing handled go to QWidget, which can pass them on to the parent.
    QWidget::keyPressEvent(event);
}
