#include "tests/support/WindowPoints.h"

#include "platform/GestureRecognizer.h"
#include "platform/TableView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" '%1'").arg(widget->objectName());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

// A point of the control that its own ancestors do not clip away: one that a
// scroll view shows rather than one scrolled out of sight.
bool onScreen(const QWidget* control, QPoint local)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (!w->rect().contains(control->mapTo(w, local)))
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

// Buttons, rows (table rows and views a tap recogniser makes tappable, such
// as option rows) and fields.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) ||
           widget->findChild<TapGestureRecognizer*>(QString(), Qt::FindDirectChildrenOnly) ||
           qobject_cast<const TableViewCell*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

} // namespace

namespace WindowPoints {

QWidget* shownLayer(QWidget* window)
{
    const QObjectList& children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (child && child->isVisible() && child->geometry() == window->rect())
            return child;
    }
    return window;
}

QPoint inWindow(const QWidget* control, QPoint local)
{
    return control->mapTo(control->window(), local);
}

QPoint inWindow(const QWidget* control)
{
    return inWindow(control, control->rect().center());
}

::testing::AssertionResult isTopmostAt(const QWidget* control, QPoint local)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    if (!control->isVisible())
        return ::testing::AssertionFailure() << describe(control).toStdString() << " is hidden";
    QWidget* window = control->window();
    const QPoint point = inWindow(control, local);
    if (!window->rect().contains(point))
        return ::testing::AssertionFailure()
               << describe(control).toStdString() << " lies outside the window at (" << point.x()
               << ", " << point.y() << ")";
    QWidget* under = window->childAt(point);
    if (under && (under == control || control->isAncestorOf(under)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << describe(control).toStdString() << " at (" << point.x() << ", " << point.y()
           << ") is covered by " << describe(under).toStdString();
}

::testing::AssertionResult isTopmost(const QWidget* control)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    return isTopmostAt(control, control->rect().center());
}

::testing::AssertionResult click(QWidget* control, QPoint local)
{
    ::testing::AssertionResult reachable = isTopmostAt(control, local);
    if (!reachable)
        return reachable;
    QWindow* handle = control->window()->windowHandle();
    if (!handle)
        return ::testing::AssertionFailure()
               << "the window of " << describe(control).toStdString() << " has not been shown";
    // Through the window system: the press goes to the widget under the point.
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, inWindow(control, local));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult click(QWidget* control)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    return click(control, control->rect().center());
}

::testing::AssertionResult press(QWidget* control)
{
    ::testing::AssertionResult reachable = isTopmost(control);
    if (!reachable)
        return reachable;
    if (!control->window()->windowHandle())
        return ::testing::AssertionFailure() << "the window has not been shown";
    QTest::mousePress(control->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      inWindow(control));
    return ::testing::AssertionSuccess();
}

void release(QWidget* control)
{
    QTest::mouseRelease(control->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        inWindow(control));
}

::testing::AssertionResult type(QWidget* field, const QString& text)
{
    ::testing::AssertionResult clicked = click(field);
    if (!clicked)
        return clicked;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != field && !field->isAncestorOf(focus)))
        return ::testing::AssertionFailure()
               << "clicking " << describe(field).toStdString() << " gave the focus to "
               << describe(focus).toStdString();
    const bool keys = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c < u'\x80'; });
    if (keys) {
        QTest::keyClicks(focus, text);
    } else {
        // Chinese is typed through an input method, which commits whole words.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(focus, &commit);
    }
    return ::testing::AssertionSuccess();
}

void pressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
}

QStringList coveredControls(QWidget* window)
{
    QStringList covered;
    for (QWidget* widget : shownLayer(window)->findChildren<QWidget*>()) {
        if (!isControl(widget) || !widget->isVisible() || !widget->isEnabled())
            continue;
        const QPoint centre = widget->rect().center();
        if (!onScreen(widget, centre))
            continue;
        if (const ::testing::AssertionResult topmost = isTopmostAt(widget, centre); !topmost)
            covered.append(QString::fromUtf8(topmost.message()));
    }
    return covered;
}

::testing::AssertionResult everyControlReachable(QWidget* window)
{
    const QStringList covered = coveredControls(window);
    if (covered.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << covered.join(u'\n').toStdString();
}

} // namespace WindowPoints
