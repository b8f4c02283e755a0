#pragma once

#include "records/Question.h"

#include <QLabel>
#include <QPointer>

// The practice screen's header text, left of the note and favourite buttons:
// the display group and type on the first line, "第k题 / 共N题", the place in
// the run, on the second. It grows with the font so that neither line is cut.
class PracticeHeader {
public:
    explicit PracticeHeader(QWidget* parent);

    QLabel* numberLab() const { return m_numberLab; }
    QLabel* positionLab() const { return m_positionLab; }

    // The header's height at the current font: at least the buttons' 40.
    static int height();
    // Shows the question, the position-th (1-based) of count.
    void show(const Question& question, int position, int count);
    void setTextColour(const QColor& colour);

private:
    QPointer<QLabel> m_numberLab;
    QPointer<QLabel> m_positionLab;
};
