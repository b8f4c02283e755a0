#pragma once

#include <QObject>

class QuestionViewController;

// The practice screen's keys, for a desk with a keyboard: ←/→ and PageUp/
// PageDown turn pages as a swipe does, A–E and 1–5 tap an option row, Enter
// presses "确    认", S the favourite, N the note, C opens the answer card
// (on a choice question C is option C) and Escape goes back. Filtering the screen's view, it sees
// the keys the focused widget inside leaves (a text field keeps its typing), and only while the
// screen is on top; an alert above holds the keyboard itself.
class PracticeKeys : public QObject {
    Q_OBJECT

public:
    explicit PracticeKeys(QuestionViewController* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the key meant something here; it acts only when the page takes input.
    bool press(int key);
    // A choice question is on show.
    bool showsChoices() const;
    // Taps the option row at index (0 for A) of a choice question.
    void choose(int index);
    void confirm();

    QuestionViewController* m_screen;
};
