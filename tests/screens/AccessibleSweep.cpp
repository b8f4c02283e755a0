/*
 * Checks each visible control of a window the way a screen reader meets it. A control fails if its
 * accessible name is empty or blank, or if its role differs from the one its widget kind calls
 * for. roleOfKind picks that expected role, or none when the widget is not a control, and it uses
 * showsNothing to pass over table rows with no content. faults walks the window's descendants anew
 * on every call, asks Qt's accessibility layer about each one, and writes one line per problem,
 * naming the widget with describe.
 */
#include "tests/screens/AccessibleSweep.h"

#include "platform/SegmentBar.h"
#include "platform/Switch.h"
#include "platform/TableView.h"
#include "platform/TextMeasure.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <optional>

namespace {

// A row that shows nothing at all (an empty text, say) has nothing to name:
// no picture, no text, no control, only bare containers.
bool showsNothing(const TableViewCell* row)
{
    // findChildren searches recursively, so parts nested inside a row's containers are counted
    // too; a row with no children shows nothing.
    for (const QWidget* part : row->findChildren<QWidget*>()) {
        // isVisible is also false when an ancestor is hidden, so a row whose only label sits in a
        // hidden container counts as showing nothing.
        if (!part->isVisible())
            continue;
        // An empty QLabel with no pixmap is not content, and the loop moves on to the next part.
        if (const auto* label = qobject_cast<const QLabel*>(part)) {
            if (!label->text().isEmpty() || !label->pixmap().isNull())
                return false;
        } else if (const auto* label = qobject_cast<const TextLabel*>(part)) {
            if (!label->text().isEmpty())
                return false;
        } else if (qstrcmp(part->metaObject()->className(), "QWidget") != 0) {
            return false;
        }
    }
    return true;
}

// The role a control's kind calls for; none for what is not a control.
std::optional<QAccessible::Role> roleOfKind(const QWidget* widget)
{
    // Empty rows get no role, so faults skips them instead of reporting a row with no name.
    if (const auto* row = qobject_cast<const TableViewCell*>(widget))
        return showsNothing(row) ? std::nullopt : std::optional(QAccessible::ListItem);
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget))
        return QAccessible::EditableText;
    // Switch, QCheckBox and QRadioButton are matched before the generic QAbstractButton branch, so
    // a check box inside a SegmentBar still expects CheckBox, not PageTab.
    if (qobject_cast<const Switch*>(widget) || qobject_cast<const QCheckBox*>(widget))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton*>(widget))
        return QAccessible::RadioButton;
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button)
        return std::nullopt;
    // Only the button's direct parent is tested, so a button nested deeper under a SegmentBar is
    // not treated as a tab.
    if (qobject_cast<const SegmentBar*>(button->parentWidget()))
        return QAccessible::PageTab;
    // Options: one of a group (a single choice) or each on its own (several).
    if (button->isCheckable() && button->group())
        return button->group()->exclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    // This also covers a checkable button that has no group.
    return QAccessible::PushButton;
}

// Builds a label from the class name, then the object name if set, then the button text in quotes.
// A QPushButton named "submit" with text "Send" gives QPushButton submit "Send".
QString describe(const QWidget* control)
{
    QString what = QString::fromLatin1(control->metaObject()->className());
    if (!control->objectName().isEmpty())
        what += u' ' + control->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control);
        button && !button->text().isEmpty())
        what += QStringLiteral(" \"%1\"").arg(button->text());
    return what;
}

} // namespace

// The window itself is not checked, since findChildren returns only descendants. An empty list
// means no faults.
QStringList AccessibleSweep::faults(QWidget* window)
{
    QStringList found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const std::optional<QAccessible::Role> role = roleOfKind(widget);
        if (!role)
            continue;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        if (!reader) {
            found.append(describe(widget) + QStringLiteral(": no accessible interface"));
            continue;
        }
        if (reader->text(QAccessible::Name).trimmed().isEmpty())
            found.append(describe(widget) + QStringLiteral(": no name"));
        // This check is independent of the name check, so one widget can give two lines. Roles are
        // written in hex: a push button found where a radio button is expected reads "role 2b, not
        // 2d".
        if (reader->role() != *role)
            found.append(describe(widget) + QStringLiteral(": role %1, not %2")
                                                .arg(int(reader->role()), 0, 16)
                                                .arg(int(*role), 0, 16));
    }
    return found;
}
