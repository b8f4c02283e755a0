/*
 * Gives the app's own controls accessibility interfaces. install() registers a factory once, and
 * the factory maps class names to interfaces whose role a screen can override per widget through a
 * property that setRole() writes. Buttons, table rows, tables and text labels report names, states
 * and actions. A button or row with no name of its own is named by the visible text shownText()
 * gathers from the row's non-button descendants.
 */
#include "platform/AccessibleControls.h"

#include "platform/ImageButton.h"
#include "platform/TableView.h"
#include "platform/TextMeasure.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>

namespace {

// setRole() writes this property as an int, and role() reads it back on every query.
constexpr char kRoleProperty[] = "orvaneAccessibleRole";

// An unset property gives an invalid QVariant, so the class default stands; a Switch with no role
// set reports CheckBox.
QAccessible::Role assignedRole(const QObject* control, QAccessible::Role fallback)
{
    const QVariant role = control->property(kRoleProperty);
    return role.isValid() ? QAccessible::Role(role.toInt()) : fallback;
}

// HTML and auto-detected rich text is reduced to plain text so that tags are not read out.
QString plainText(const QLabel* label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

// Goes through direct children depth first. A child with an accessible name or label text
// contributes that text and its subtree is skipped; any other widget is recursed into and adds
// nothing itself.
void collectShownText(const QWidget* widget, QStringList& texts)
{
    for (const QObject* child : widget->children()) {
        const auto* shown = qobject_cast<const QWidget*>(child);
        // Hidden parts say nothing, and controls have names of their own.
        if (!shown || shown->isHidden() || qobject_cast<const QAbstractButton*>(shown))
            continue;
        QString text = shown->accessibleName();
        if (text.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(shown))
                text = plainText(label);
            else if (const auto* label = qobject_cast<const TextLabel*>(shown))
                text = label->text();
            else
                collectShownText(shown, texts);
        }
        // Collapses newlines and runs of spaces; a part that is only whitespace is dropped.
        text = text.simplified();
        if (!text.isEmpty())
            texts.append(text);
    }
}

// The nearest enclosing row, or null when the widget sits in none.
const TableViewCell* rowOf(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (const auto* row = qobject_cast<const TableViewCell*>(up))
            return row;
    }
    return nullptr;
}

// A widget whose role may be set apart from its class's.
class RoleInterface : public QAccessibleWidget {
public:
    // fallback is the role reported while no role property is set.
    RoleInterface(QWidget* widget, QAccessible::Role fallback)
        : QAccessibleWidget(widget, fallback), m_fallback(fallback)
    {
    }
    // Read each time: a reused control may take another role.
    QAccessible::Role role() const override { return assignedRole(object(), m_fallback); }

private:
    QAccessible::Role m_fallback;
};

// Buttons: image buttons, switches, and buttons a screen gives a role. An
// image button's "selected" is a tab's selection, and elsewhere a toggle's
// checked state (a favourite mark).
class ButtonInterface : public RoleInterface {
public:
    ButtonInterface(QAbstractButton* button, QAccessible::Role fallback)
        : RoleInterface(button, fallback)
    {
    }
    // The factory builds this only over QAbstractButton objects, so the static cast holds.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return RoleInterface::text(kind);
        // Every '&' is removed from the button text, so "&Next" reads "Next".
        QString name = button()->accessibleName();
        if (name.isEmpty())
            name = QString(button()->text()).remove(u'&');
        // A control with neither, in a table row, is named by the row's text.
        if (name.isEmpty()) {
            if (const TableViewCell* row = rowOf(button()))
                name = AccessibleControls::shownText(row);
        }
        return name.simplified();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = RoleInterface::state();
        const auto* image = qobject_cast<const ImageButton*>(button());
        // on counts a checked button or a selected image button.
        const bool on = button()->isChecked() || (image && image->isSelected());
        const QAccessible::Role kind = role();
        // Tabs and list items report selection. Other buttons report checked when they are
        // checkable, have a check role, or are already on, so a selected image button that is not
        // checkable still reads as checked.
        if (kind == QAccessible::PageTab || kind == QAccessible::ListItem) {
            state.selectable = true;
            state.selected = on;
        } else if (button()->isCheckable() || kind == QAccessible::CheckBox ||
                   kind == QAccessible::RadioButton || on) {
            state.checkable = true;
            state.checked = on;
        }
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        // Press is always offered; toggle is offered only when state() marks the button checkable.
        QStringList names{pressAction()};
        if (state().checkable)
            names.append(toggleAction());
        return names + RoleInterface::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Both actions go through click(), so the button's own toggling and signals run. A
        // disabled button takes neither, and the action is not passed on to the base.
        if (action == pressAction() || action == toggleAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        RoleInterface::doAction(action);
    }
};

class RowInterface : public RoleInterface {
public:
    explicit RowInterface(TableViewCell* row) : RoleInterface(row, QAccessible::ListItem) {}
    TableViewCell* row() const { return static_cast<TableViewCell*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return RoleInterface::text(kind);
        const QString own = row()->accessibleName();
        return own.isEmpty() ? AccessibleControls::shownText(row()) : own;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = RoleInterface::state();
        // Every row is selectable, whether or not it is selected now.
        state.selectable = true;
        // The row the arrow keys stand on is the list's selection, and its
        // focus while the list has the keyboard.
        state.selected = row()->isSelected() || row()->isCurrent();
        // Focus is taken from the first TableView up the parent chain; the loop stops there.
        if (row()->isCurrent()) {
            for (const QWidget* up = row()->parentWidget(); up; up = up->parentWidget()) {
                if (qobject_cast<const TableView*>(up)) {
                    state.focused = up->hasFocus();
                    break;
                }
            }
        }
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + RoleInterface::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Press emits the row's tapped signal directly.
        if (action == pressAction())
            emit row()->tapped();
        else
            RoleInterface::doAction(action);
    }
};

class TableInterface : public RoleInterface {
public:
    explicit TableInterface(TableView* table) : RoleInterface(table, QAccessible::List) {}

    QAccessibleInterface* focusChild() const override
    {
        const auto* table = static_cast<TableView*>(widget());
        const QPair<int, int> current = table->currentRow();
        // When no cell is at the current position, the base class picks the focus child.
        if (TableViewCell* row = table->cellAt(current.first, current.second))
            return QAccessible::queryAccessibleInterface(row);
        return RoleInterface::focusChild();
    }
};

class TextLabelInterface : public RoleInterface {
public:
    explicit TextLabelInterface(TextLabel* label) : RoleInterface(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        // A set accessible name wins, because the base returns it; otherwise the label's own text
        // is the name.
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return RoleInterface::text(kind);
        return static_cast<TextLabel*>(widget())->text();
    }
};

// Qt calls this with each class name up the object's hierarchy until one returns an interface.
// That lets the QAbstractButton and QWidget cases catch subclasses, and null leaves the choice to
// Qt.
QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("ImageButton"))
        return new ButtonInterface(static_cast<QAbstractButton*>(widget), QAccessible::PushButton);
    if (className == QLatin1String("Switch"))
        return new ButtonInterface(static_cast<QAbstractButton*>(widget), QAccessible::CheckBox);
    if (className == QLatin1String("TableViewCell"))
        return new RowInterface(static_cast<TableViewCell*>(widget));
    if (className == QLatin1String("TableView"))
        return new TableInterface(static_cast<TableView*>(widget));
    if (className == QLatin1String("TextLabel"))
        return new TextLabelInterface(static_cast<TextLabel*>(widget));
    if (className == QLatin1String("SegmentBar"))
        return new RoleInterface(widget, QAccessible::PageTabList);
    // Buttons and plain widgets of classes Qt has no interface of its own
    // for; a role set later still counts, as interfaces are kept once made.
    if (className == QLatin1String("QAbstractButton"))
        return new ButtonInterface(static_cast<QAbstractButton*>(widget), QAccessible::PushButton);
    // Windows and Qt's own parts (a scroll area's viewport) stay Qt's.
    if (className == QLatin1String("QWidget") && !widget->isWindow() &&
        !widget->objectName().startsWith(QLatin1String("qt_")))
        return new RoleInterface(widget, QAccessible::Client);
    return nullptr;
}

} // namespace

void AccessibleControls::install()
{
    // The static initialiser runs the factory registration only once, however often install() is
    // called.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibleControls::setRole(QWidget* control, QAccessible::Role role)
{
    // Installing first means the role counts even when setRole() is the first call made.
    install();
    control->setProperty(kRoleProperty, int(role));
}

QString AccessibleControls::shownText(const QWidget* widget)
{
    // Parts are joined with single spaces, in child order.
    QStringList texts;
    collectShownText(widget, texts);
    return texts.join(u' ');
}
