#pragma once

#include "prep/PaperRecord.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

// The report of a handed-in paper: score against the pass line, right /
// wrong / unanswered, time used, and the tallies per question type and per
// chapter, and the paper's questions with the answers given: 查看错题 opens
// the wrong and unanswered ones with their verdicts and explanations, 未作答
// the unanswered ones, 查看全部 the whole paper, and 重做错题 starts a practice
// run on the ones not answered right. A paper from the history reads its
// questions again from the bank; one handed in before papers kept their
// questions has only its record, and those buttons stay away.
class PaperReportViewController : public BaseViewController {
    Q_OBJECT

public:
    PaperReportViewController(std::shared_ptr<Session> session, PaperRecord record,
                              QList<QuestionPtr> paper = {}, QObject* parent = nullptr);

    const PaperRecord& record() const { return m_record; }
    QLabel* scoreLabel() const { return m_score; }
    QLabel* verdictLabel() const { return m_verdict; }
    QLabel* countsLabel() const { return m_counts; }
    QPushButton* wrongButton() const { return m_wrong; }
    QPushButton* allButton() const { return m_all; }
    QPushButton* unansweredButton() const { return m_unanswered; }
    QPushButton* redoButton() const { return m_redo; }
    // "name　right/questions" per type, then per chapter.
    QStringList tableLines() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    qreal addTable(const QString& title, const QList<PaperPart>& parts, qreal top);
    enum class Shown { All, NotRight, Unanswered };
    void openQuestions(Shown shown);
    void redoMistakes();
    // The paper's questions from the bank, with the answers given and their verdicts.
    void readQuestions();

    std::shared_ptr<Session> m_session;
    PaperRecord m_record;
    QList<QuestionPtr> m_paper;
    QList<QPointer<QLabel>> m_tableLines;
    QPointer<QLabel> m_score;
    QPointer<QLabel> m_verdict;
    QPointer<QLabel> m_counts;
    QPointer<QPushButton> m_wrong;
    QPointer<QPushButton> m_all;
    QPointer<QPushButton> m_unanswered;
    QPointer<QPushButton> m_redo;
};
