#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QPushButton;

// A sheet over its parent for choosing an exam date: a month calendar from
// today on, 确定 (or Enter on a day) to take the chosen day, 清除 to remove
// the date, 取消 (or Escape). It deletes itself when closed either way.
class ExamDatePicker : public QWidget {
    Q_OBJECT

public:
    // Covers parent; starts on current, or on today when no date is set.
    ExamDatePicker(QWidget* parent, const QDate& current, const QDate& today);
    // The keys go back to where they were before the sheet opened.
    ~ExamDatePicker() override;

    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // An invalid date when the date was cleared.
    void chosen(const QDate& day);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCalendarWidget* m_calendar;
    QPushButton* m_confirm;
    QPushButton* m_clear;
    QPushButton* m_cancel;
    QPointer<QWidget> m_focusBefore;
};
