/*
 * Drives the signed-in application by key scripts. walk feeds each Step's script to press, which
 * splits it into tab: targets, quoted input-method commits and keys parsed by keyOf, and settles
 * after every token. Then walk runs the step's Check and the focus-ring checks. The Check
 * factories return lambdas that are called only after the keys, so they read the window as it
 * stands then.
 */
#include "tests/screens/KeyboardWalk.h"

#include "platform/FocusRing.h"
#include "platform/Window.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/QuestionViewController.h"
#include "screens/ExamHelperViewController.h"
#include "screens/QCategoryViewController.h"
#include "tests/screens/FocusSweep.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WindowPoints.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QInputMethodEvent>

void KeyboardWalk::SetUp()
{
    SignedInHome::SetUp();
    // As the application registers it: F1 opens 使用帮助.
    m_app.setHelpScreenFactory(&ExamHelperViewController::usageHelp);
    // QApplication::focusWidget, which nameOf and every focus check read, only reports a widget
    // inside the active window.
    QApplication::setActiveWindow(window());
}

void KeyboardWalk::walk(const Step* steps, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Step& step = steps[i];
        // Attaches the 1-based step number, screen, keys and expected outcome to any failure
        // raised in this iteration.
        SCOPED_TRACE(::testing::Message() << "step " << i + 1 << " on " << step.screen << ": "
                                          << step.keys << " → " << step.then);
        // ASSERT stops the whole walk at the first failing step, since later steps start from the
        // screen this one should have reached.
        ASSERT_TRUE(press(QString::fromUtf8(step.keys)));
        ASSERT_TRUE(step.holds());
        // The ring check runs only when the focused widget is a part FocusRing rings. The full Tab
        // sweep runs only for steps that ask for it.
        if (FocusRing::ringedPart(QApplication::focusWidget())) {
            const QString fault = FocusSweep::ringFault(window());
            EXPECT_TRUE(fault.isEmpty()) << qPrintable(fault);
        }
        if (step.sweep) {
            const QStringList faults = FocusSweep::faults(window());
            EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
        }
    }
}

::testing::AssertionResult KeyboardWalk::press(const QString& script)
{
    // Splitting happens before quotes are read, so a commit cannot hold a space. For example, "'a
    // b'" becomes "'a" and "b'", and "'a" then fails in keyOf as "no key".
    for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u"tab:")) {
            if (::testing::AssertionResult reached = tabTo(token.mid(4)); !reached)
                return reached;
        } else if (token.startsWith(u'\'') && token.endsWith(u'\'')) {
            // Sent as a committed input-method string to the focused widget rather than as key
            // presses, with the surrounding quotes stripped.
            QInputMethodEvent commit;
            commit.setCommitString(token.mid(1, token.size() - 2));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        } else if (const std::optional<std::pair<int, Qt::KeyboardModifiers>> key = keyOf(token)) {
            WindowPoints::pressKey(window(), key->first, key->second);
        } else {
            return ::testing::AssertionFailure() << "no key " << token.toStdString();
        }
        // Each token waits for the screen to settle, so the next one acts on the finished result
        // of this one.
        settle();
    }
    return ::testing::AssertionSuccess();
}

std::optional<std::pair<int, Qt::KeyboardModifiers>> KeyboardWalk::keyOf(const QString& token)
{
    static const QHash<QString, int> named{
        {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Enter"), Qt::Key_Enter},
        {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("PageDown"), Qt::Key_PageDown},
        {QStringLiteral("PageUp"), Qt::Key_PageUp},
        {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("F1"), Qt::Key_F1},
    };
    Qt::KeyboardModifiers modifiers;
    QString key = token;
    const std::pair<const char*, Qt::KeyboardModifier> prefixes[] = {
        {"S-", Qt::ShiftModifier}, {"A-", Qt::AltModifier}, {"C-", Qt::ControlModifier}};
    // Prefixes are tried once each, in the order S-, A-, C-. "S-C-Tab" yields Shift+Control+Tab,
    // but "C-S-Tab" strips only C-, leaves "S-Tab", and returns nullopt. The size check keeps a
    // bare "S-" from being stripped to nothing.
    for (const auto& [prefix, modifier] : prefixes) {
        if (key.size() > 2 && key.startsWith(QLatin1String(prefix))) {
            modifiers |= modifier;
            key = key.mid(2);
        }
    }
    if (named.contains(key))
        return std::pair{named.value(key), modifiers};
    // Qt key codes for A–Z and 0–9 equal their Unicode values, so 'B' maps straight to Qt::Key_B.
    // Lowercase letters are rejected.
    if (key.size() == 1 && (key.at(0).isUpper() || key.at(0).isDigit()))
        return std::pair{int(key.at(0).unicode()), modifiers};
    return std::nullopt;
}

::testing::AssertionResult KeyboardWalk::tabTo(const QString& name)
{
    QStringList passed;
    // Capped at 60 presses. The failure lists only the first 20 stops.
    for (int press = 0; press < 60; ++press) {
        // Checked before pressing, so a control that already has the focus succeeds with no Tab.
        if (nameOf(QApplication::focusWidget()) == name)
            return ::testing::AssertionSuccess();
        WindowPoints::pressKey(window(), Qt::Key_Tab);
        settle();
        passed.append(nameOf(QApplication::focusWidget()));
    }
    return ::testing::AssertionFailure()
           << "Tab never reached " << name.toStdString() << "; it went to "
           << passed.mid(0, 20).join(QStringLiteral(", ")).toStdString();
}

void KeyboardWalk::settle()
{
    // Delivers the events the key posted before the wait inspects the overlay and the list.
    QCoreApplication::processEvents();
    // The screen counts as settled when its view has no visible busyOverlay child and, if it is a
    // category list, its counts are no longer loading. The second processEvents delivers what that
    // completion posted.
    waitUntil([this] {
        const QWidget* overlay =
            shown()->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
        const auto* list = qobject_cast<QCategoryViewController*>(shown());
        return (!overlay || !overlay->isVisible()) && (!list || !list->countsLoading());
    });
    QCoreApplication::processEvents();
}

QString KeyboardWalk::nameOf(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    // Every TableView is named "list", whatever its accessible name, which is what "tab:list" and
    // focusOn("list") match.
    if (qobject_cast<const TableView*>(widget))
        return QStringLiteral("list");
    if (QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget)) {
        if (const QString name = reader->text(QAccessible::Name); !name.isEmpty())
            return name;
    }
    // Falls back to the class name when the widget has no accessible name.
    return QString::fromLatin1(widget->metaObject()->className());
}

QuestionViewController* KeyboardWalk::practice() const
{
    return qobject_cast<QuestionViewController*>(shown());
}

TimedExamViewController* KeyboardWalk::exam() const
{
    return qobject_cast<TimedExamViewController*>(shown());
}

QString KeyboardWalk::shownId() const
{
    return practice() && practice()->shownQuestion() ? practice()->shownQuestion()->medicalId
                                                     : QString();
}

int KeyboardWalk::currentRows() const
{
    auto* screen = qobject_cast<BaseViewController*>(shown());
    TableView* list = screen ? screen->tableView() : nullptr;
    int current = 0;
    // Only prepared cells are counted. A top screen that is not a BaseViewController, or has no
    // table, gives 0.
    for (const TableViewCell* row : list ? list->preparedCells() : QList<TableViewCell*>())
        current += row->isCurrent() ? 1 : 0;
    return current;
}

KeyboardWalk::Check KeyboardWalk::alertSays(const QString& text)
{
    return [this, text] {
        if (alertText() == text)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "alert: \"" << alertText().toStdString() << "\"";
    };
}

KeyboardWalk::Check KeyboardWalk::focusOn(const QString& name)
{
    return [name] {
        const QString focused = nameOf(QApplication::focusWidget());
        if (focused == name)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the focus is on " << focused.toStdString();
    };
}

KeyboardWalk::Check KeyboardWalk::that(std::function<bool()> holds, const char* otherwise)
{
    return [holds = std::move(holds), otherwise] {
        // otherwise is kept as a pointer, so it must outlive the check, as a string literal does.
        return holds() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << otherwise;
    };
}

KeyboardWalk::Check KeyboardWalk::both(Check one, Check other)
{
    return [one = std::move(one), other = std::move(other)] {
        ::testing::AssertionResult first = one();
        // other runs only when one passes. Otherwise one's failure message is returned unchanged.
        return first ? other() : first;
    };
}
