#pragma once

#include "presentation/QuestionBaseView.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>

// One field per blank of a fill-in question; what is typed is a scratch pad.
class TianKView : public QWidget {
    Q_OBJECT

public:
    explicit TianKView(QWidget* parent) : QWidget(parent) {}

    // Rebuilds the fields: one per part of the answer split at "‖".
    void initQuestion(const QuestionPtr& question);
    const QList<QLineEdit*>& fields() const { return m_fields; }

private:
    QList<QLineEdit*> m_fields;
};

// Fill-in-the-blank questions.
class TiankongQView : public QuestionBaseView {
    Q_OBJECT

public:
    explicit TiankongQView(QWidget* parent) : QuestionBaseView(parent) {}

    void resetUIFrame(const QuestionPtr& question) override;
    TianKView* tkView();

private:
    QPointer<TianKView> m_tkView;
};
