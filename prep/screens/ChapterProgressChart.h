#pragma once

#include "prep/StudyReport.h"
#include "shell/Theme.h"

#include <QList>
#include <QWidget>

class QPushButton;

// Per chapter, two bars in percent: the questions practised of the chapter's
// questions, and the accuracy of the marked answers to them; 0 % is drawn
// as a sliver with its "0%". Chapters are grouped under a heading per unit
// (科目) in the bank's order and labelled by their own names. A bank of more
// than kFoldAbove chapters shows each unit folded to its kWeakest weakest
// chapters until 显示全部章节 is pressed. The numbers are also the view's
// accessible description, one chapter a line.
class ChapterProgressChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 26;
    static constexpr int kHeadingHeight = 26;
    static constexpr int kFoldAbove = 40;
    static constexpr int kWeakest = 3;

    explicit ChapterProgressChart(QWidget* parent);

    void setChapters(const QList<ChapterProgress>& chapters);
    // The height that shows the rows on show.
    int heightFor(qsizetype chapters) const;
    void applyColours(const Palette& colours);
    // Folded: each unit's weakest chapters only.
    bool folded() const { return m_folded; }
    QPushButton* showAllButton() const { return m_showAll; }

    // Values of the chapter rows on show, top first.
    QList<qreal> practisedPercents() const;
    QList<qreal> accuracyPercents() const;
    // The unit headings on show, and the chapter names, top first.
    QStringList headings() const;
    QStringList rowNames() const;

signals:
    // The rows on show changed (unfolded): the height with them.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        bool heading = false;
        QString name;
        qreal practised = 0;
        qreal accuracy = 0;
        bool marked = false; // any marked answer: the accuracy is a number
    };
    void buildRows();

    QList<ChapterProgress> m_chapters;
    QList<Row> m_rows;
    bool m_folded = false;
    Palette m_colours;
    QPushButton* m_showAll;
};
