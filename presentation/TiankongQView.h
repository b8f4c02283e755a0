/*
 * Declares the fill-in question view, which keeps one TianKView made on first use and overrides
 * the base view's layout, answer display and verdict text.
 */
#pragma once

#include "presentation/QuestionBaseView.h"
#include "presentation/TianKView.h"

#include <QPointer>

// Fill-in-the-blank questions, marked blank by blank.
class TiankongQView : public QuestionBaseView {
    Q_OBJECT

public:
    explicit TiankongQView(QWidget* parent) : QuestionBaseView(parent) {}

    void resetUIFrame(const QuestionPtr& question) override;
    TianKView* tkView();

protected:
    void showAnswer(const QuestionPtr& question) override;
    QString verdictText(const Question& question) const override;

private:
    QPointer<TianKView> m_tkView;
};
