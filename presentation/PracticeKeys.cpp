#include "presentation/PracticeKeys.h"

#include "platform/NavigationController.h"
#include "platform/ViewController.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

// Ctrl, Alt and Meta combinations belong to the window; Shift and the keypad do not matter.
bool plainKey(const QKeyEvent* event)
{
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The option row a key stands for, 0 for A or 1; -1 for none.
int optionOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_E)
        return key - Qt::Key_A;
    if (key >= Qt::Key_1 && key <= Qt::Key_5)
        return key - Qt::Key_1;
    return -1;
}

} // namespace

PracticeKeys::PracticeKeys(ViewController* screen, QuestionPage* page)
    : QObject(screen), m_screen(screen), m_page(page)
{
}

bool PracticeKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const NavigationController* navigation = m_screen->navigationController();
    if (!plainKey(key) || !navigation || navigation->topViewController() != m_screen)
        return false;
    // Enter on a button Tab has reached presses that button (the window does).
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
        return false;
    return press(key->key());
}

bool PracticeKeys::press(int key)
{
    // Back stays at hand while a page slides or the overlay is up, as the bar's button does.
    if (key == Qt::Key_Escape) {
        m_page->leavePage();
        return true;
    }
    const bool acts = m_page->takesInput();
    // On a choice question C is the option's letter; elsewhere it opens the answer card.
    if (const int option = optionOf(key);
        option >= 0 && (key != Qt::Key_C || m_page->questionViews()->showsChoices())) {
        if (acts)
            choose(option);
        return true;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        if (acts)
            m_page->turnPage(false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        if (acts)
            m_page->turnPage(true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (acts)
            confirm();
        return true;
    case Qt::Key_S:
        if (acts)
            m_page->toggleFavourite();
        return true;
    case Qt::Key_N:
        if (acts)
            m_page->openNote();
        return true;
    case Qt::Key_C:
        if (acts)
            m_page->openAnswerCard();
        return true;
    default: return false;
    }
}

// The row is clicked as a tap clicks it: its lock, the group's rules and the
// answer it makes are the row's own.
void PracticeKeys::choose(int index)
{
    QuestionViews* views = m_page->questionViews();
    if (!views->showsChoices())
        return;
    const QList<QPointer<SelectView>>& rows =
        views->choices()->choiceView()->selectCtrl()->selectArray;
    if (index >= rows.size())
        return;
    if (SelectView* row = rows.at(index); row && row->isVisible())
        row->click();
}

void PracticeKeys::confirm()
{
    QuestionBaseView* shown = m_page->questionViews()->current();
    if (!shown || !shown->isVisible())
        return;
    QPushButton* ok = shown->okBtn();
    if (ok->isVisible() && ok->isEnabled())
        ok->click();
}
