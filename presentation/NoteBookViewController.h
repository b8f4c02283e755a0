#pragma once

#include "engine/ExamModel.h"
#include "platform/TableView.h"
#include "platform/TextMeasure.h"
#include "prep/SyncRecords.h"
#include "records/Question.h"
#include "shell/BaseViewController.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <optional>

// The note editor for one question: the question text above, the note
// below, "提交" to save it on that question.
class NoteBookViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    static constexpr int kNoteLimit = 200;

    // Notes are saved through run, the practice model whose question is annotated.
    explicit NoteBookViewController(ExamModel& run, QObject* parent = nullptr);

    // The question the note belongs to; set before the screen is shown.
    void setQuestion(const QuestionPtr& question) { m_question = question; }
    void setNoteStr(const QString& text) { m_noteStr = text; }
    // The texts sync set aside from this note, offered under 笔记历史; nothing
    // when they could not be read. Set before the screen is shown.
    void setHistory(std::optional<QList<NoteVersion>> history) { m_history = std::move(history); }
    QString noteStr() const { return m_noteStr; }
    TextLabel* noteLabel();
    QPlainTextEdit* noteTextView();
    QPushButton* submitBtn() const { return m_submitBtn; }
    QPushButton* historyBtn() const { return m_historyBtn; }

    void submit();
    void textViewDidChange();
    void openHistory();

protected:
    void viewDidLoad() override;
    // The note takes the typing as the editor opens.
    void takeKeys() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ExamModel> m_run;
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int row) override;
    qreal heightForHeader(TableView*, int) override { return 20; }
    qreal heightForFooter(TableView*, int) override;
    bool offersHistory() const { return !m_history || !m_history->isEmpty(); }
    QWidget* viewForFooter(TableView* table, int) override;
    int noteLabelHeight();

    QuestionPtr m_question;
    QString m_noteStr;
    bool m_overLimit = false;
    QPointer<TextLabel> m_noteLabel;
    QPointer<QPlainTextEdit> m_noteTextView;
    QPointer<QPushButton> m_submitBtn;
    QPointer<QPushButton> m_historyBtn;
    std::optional<QList<NoteVersion>> m_history = QList<NoteVersion>();
};
