#pragma once

#include "records/Question.h"

#include <QList>
#include <QPointer>

#include <functional>

class NormalSelectView;
class QuestionBaseView;
class QWidget;
class TiankongQView;
class WenDaView;

// The question views of one screen, one of each kind, made on first use under
// one parent, and the choice of the view that shows a question: the one its
// type's entry in the type table (records/QuestionType) names.
class QuestionViews {
public:
    // made runs once on each view as it is made: the screen's own settings and connections.
    QuestionViews(QWidget* parent, std::function<void(QuestionBaseView*)> made = {});

    NormalSelectView* choices();
    TiankongQView* blanks();
    WenDaView* written();
    // Every kind, made where not yet.
    QList<QuestionBaseView*> all();

    // The view of the question's type becomes the current one, with the type's
    // choice rule, and the others are hidden. A type without a view of its own
    // is shown in the current view; nothing when there is none yet.
    QuestionBaseView* viewFor(const Question& question);
    QuestionBaseView* current() const;
    // The current view is the choice view, on show.
    bool showsChoices() const;

private:
    template <typename View> View* make(QPointer<View>& slot);

    QPointer<QWidget> m_parent;
    std::function<void(QuestionBaseView*)> m_made;
    QPointer<NormalSelectView> m_choices;
    QPointer<TiankongQView> m_blanks;
    QPointer<WenDaView> m_written;
    QPointer<QuestionBaseView> m_current;
};
