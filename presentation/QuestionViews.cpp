/*
 * Makes the three answer views on demand under one parent and keeps at most one of them visible.
 * Each accessor creates its view hidden on the first call and passes it once to the made callback.
 * viewFor picks a view from the question type's traits, shows only that view and remembers it as
 * current.
 */
#include "presentation/QuestionViews.h"

#include "presentation/NormalSelectView.h"
#include "presentation/TiankongQView.h"
#include "presentation/WenDaView.h"
#include "records/QuestionType.h"

QuestionViews::QuestionViews(QWidget* parent, std::function<void(QuestionBaseView*)> made)
    : m_parent(parent), m_made(std::move(made))
{
}

// A view stays hidden until it has a question to show.
template <typename View> View* QuestionViews::make(QPointer<View>& slot)
{
    if (!slot) {
        slot = new View(m_parent);
        slot->hide();
        // An empty callback is allowed; the view is then only created.
        if (m_made)
            m_made(slot);
    }
    return slot;
}

NormalSelectView* QuestionViews::choices()
{
    return make(m_choices);
}

TiankongQView* QuestionViews::blanks()
{
    return make(m_blanks);
}

WenDaView* QuestionViews::written()
{
    return make(m_written);
}

QList<QuestionBaseView*> QuestionViews::all()
{
    // Creates any of the three views not yet made.
    return {choices(), blanks(), written()};
}

QuestionBaseView* QuestionViews::viewFor(const Question& question)
{
    const AnswerView kind = questionTypeTraits(question.categoryTypeId).view;
    QuestionBaseView* chosen = nullptr;
    switch (kind) {
    case AnswerView::SingleChoice:
    case AnswerView::MultipleChoice:
        // A multiple-choice question sets the shared choice control to type 2, and a single-choice
        // question sets it to 1.
        choices()->choiceView()->selectCtrl()->selectType =
            kind == AnswerView::MultipleChoice ? 2 : 1;
        chosen = choices();
        break;
    case AnswerView::Blanks: chosen = blanks(); break;
    case AnswerView::Written: chosen = written(); break;
    // The view shown before stays shown and current; before any question, this returns null.
    case AnswerView::None: return m_current;
    }
    for (QuestionBaseView* each : all())
        each->setVisible(each == chosen);
    m_current = chosen;
    return chosen;
}

QuestionBaseView* QuestionViews::current() const
{
    return m_current;
}

bool QuestionViews::showsChoices() const
{
    return m_current && m_current == m_choices && m_current->isVisible();
}
