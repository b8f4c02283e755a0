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
// chapter. Made right after the hand-in it also holds the questions:
// 查看错题 opens the wrong and unanswered ones with their verdicts and
// explanations, 查看全部 the whole paper. A paper from the history has only
// its record, so those two stay away.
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
    // "name　right/questions" per type, then per chapter.
    QStringList tableLines() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    qreal addTable(const QString& title, const QList<PaperPart>& parts, qreal top);
    void openQuestions(bool wrongOnly);

    std::shared_ptr<Session> m_session;
    PaperRecord m_record;
    QList<QuestionPtr> m_paper;
    QList<QPointer<QLabel>> m_tableLines;
    QPointer<QLabel> m_score;
    QPointer<QLabel> m_verdict;
    QPointer<QLabel> m_counts;
    QPointer<QPushButton> m_wrong;
    QPointer<QPushButton> m_all;
};
