#pragma once

#include "records/Question.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QScrollArea;

// The answer card of a paper under way, over its parent: one numbered cell a
// question under a heading per question type, filled when answered, empty
// when not, never right or wrong; the question on show is ringed and a
// flagged (标记) one carries a mark. 全部 / 已标记 / 未作答 narrow the cells.
// A tap on a cell goes to that question. It deletes itself when closed.
class ExamAnswerCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 6;
    enum class Filter { All, Flagged, Unanswered };

    ExamAnswerCard(QWidget* parent, const QRect& frame, const QList<QuestionPtr>& paper,
                   int current, const QList<bool>& flagged);

    // The cells shown, in paper order, and the paper position of each.
    const QList<QPushButton*>& cells() const { return m_cells; }
    const QList<int>& positions() const { return m_positions; }
    // The type headings shown, in paper order.
    QStringList sectionTitles() const;
    QLabel* tallyLabel() const { return m_tally; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* filterButton(Filter filter) const { return m_filters.at(int(filter)); }
    void setFilter(Filter filter);

signals:
    void chosen(int index);

private:
    void layOutCells();

    QList<QuestionPtr> m_paper;
    int m_current;
    QList<bool> m_flagged;
    Filter m_filter = Filter::All;
    QList<QPushButton*> m_cells;
    QList<int> m_positions;
    QList<QPointer<QLabel>> m_sections;
    QList<QPushButton*> m_filters;
    QScrollArea* m_area;
    QLabel* m_tally;
    QPushButton* m_close;
};
