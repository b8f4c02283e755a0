#pragma once

#include "platform/NavigationController.h"
#include "tests/screens/SignedInHome.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QuestionViewController;
class TimedExamViewController;

// The signed-in home screen driven by keys alone, for tables of steps: the
// screen a step starts on, the keys pressed at the window, and what must
// hold afterwards. Keys are written as on the keyboard ("Tab", "S-Tab",
// "A-Left", "C-Q", "Enter", "B"); "tab:名字" presses Tab until the control
// a screen reader names so has the focus ("list" for a list), and 'text' is
// typed into the focused field as an input method commits it.
class KeyboardWalk : public SignedInHome {
protected:
    using Check = std::function<::testing::AssertionResult()>;

    struct Step {
        const char* screen; // where the keys are pressed
        const char* keys;
        const char* then; // what must happen
        Check holds;
        bool sweep = false; // Tab round the screen afterwards, the ring at every stop
    };

    void SetUp() override;

    // Each step's keys, then its check; wherever the focus stands on a
    // control, its ring must stand out.
    void walk(const Step* steps, std::size_t count);
    ::testing::AssertionResult press(const QString& script);

    // A control as a screen reader names it; "list" for a list.
    static QString nameOf(QWidget* widget);

    NavigationController* shownStack() const { return window()->topStack(); }
    ViewController* shown() const { return shownStack()->topViewController(); }
    QuestionViewController* practice() const;
    TimedExamViewController* exam() const;
    // The id of the question the practice screen on top shows.
    QString shownId() const;
    // The rows of the list on top that stand current.
    int currentRows() const;

    template <typename Screen> Check onTop(const QString& title = {})
    {
        return [this, title] {
            auto* screen = qobject_cast<Screen*>(shown());
            if (!screen)
                return ::testing::AssertionFailure()
                       << "on top: " << shown()->metaObject()->className() << " \""
                       << shown()->title().toStdString() << "\"";
            if (!title.isEmpty() && screen->title() != title)
                return ::testing::AssertionFailure() << "titled " << screen->title().toStdString();
            return ::testing::AssertionSuccess();
        };
    }
    // "title|message" of the newest alert; empty for none.
    Check alertSays(const QString& text);
    Check focusOn(const QString& name);
    static Check that(std::function<bool()> holds, const char* otherwise);
    static Check both(Check one, Check other);

private:
    static std::optional<std::pair<int, Qt::KeyboardModifiers>> keyOf(const QString& token);
    // Tab until the named control has the focus, within one round.
    ::testing::AssertionResult tabTo(const QString& name);
    // Slides are instant; lists and runs load on the pool: waits for both.
    void settle();
};
