#pragma once

#include <QObject>

class QuestionViews;
class ViewController;

// A screen that shows one question at a time in its question views, as its keys see it.
class QuestionPage {
public:
    virtual QuestionViews* questionViews() = 0;
    // Taps reach the page: nothing slides over it and nothing covers it.
    virtual bool takesInput() = 0;
    virtual void leavePage() = 0;
    virtual void turnPage(bool forward) = 0;
    // A page without favourites or notes lets S and N pass without effect.
    virtual void toggleFavourite() {}
    virtual void openNote() {}
    virtual void openAnswerCard() = 0;

protected:
    ~QuestionPage() = default;
};

// The keys of a question page, for a desk with a keyboard: ←/→ and PageUp/
// PageDown turn pages as a swipe does, A–E and 1–5 tap an option row, Enter
// presses "确    认" (or the button Tab has put the focus on), S the
// favourite, N the note, C opens the answer card
// (on a choice question C is option C) and Escape leaves. Filtering the screen's view, it sees
// the keys the focused widget inside leaves (a text field keeps its typing), and only while the
// screen is on top; an alert above holds the keyboard itself.
class PracticeKeys : public QObject {
    Q_OBJECT

public:
    PracticeKeys(ViewController* screen, QuestionPage* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the key meant something here; it acts only when the page takes input.
    bool press(int key);
    // Taps the option row at index (0 for A) of a choice question.
    void choose(int index);
    void confirm();

    ViewController* m_screen;
    QuestionPage* m_page;
};
