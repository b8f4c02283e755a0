#pragma once

#include "bank/DAO.h"
#include "prep/MockPaper.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>

// The bank's fixed papers (历年真题, 模拟卷) on the 全真模考 start screen: a
// button for the drawn paper (默认试卷), then the fixed papers under their
// unit's name (the whole bank's last), newest year first. One of them is
// chosen; the drawn paper at first. Its widgets live on the page given.
class FixedPaperList : public QObject {
    Q_OBJECT

public:
    static constexpr int kDrawn = -1;

    FixedPaperList(QWidget* page, QObject* parent);

    // Shows the papers, grouped by the units; nothing when there are none.
    void show(const QList<FixedPaper>& papers, const QList<MockPaper::Unit>& units);
    bool isEmpty() const { return m_shown.isEmpty(); }
    // Places the list from top down; the top of what follows it.
    int layOut(int top);
    void restyle();

    // kDrawn, or the position of the chosen paper among paperButtons().
    int chosen() const { return m_chosen; }
    void choose(int index);
    const FixedPaper* chosenPaper() const;
    // The name of a paper's unit; empty for the whole bank.
    QString unitName(const FixedPaper& paper) const;

    QPushButton* drawnButton() const { return m_drawn; }
    // The papers' buttons in the order shown.
    QList<QPushButton*> paperButtons() const;

signals:
    // A press chose another paper.
    void chosenChanged();

private:
    QPushButton* button(const QString& title);

    QWidget* m_page;
    QList<FixedPaper> m_shown; // in the order shown
    QList<MockPaper::Unit> m_units;
    int m_chosen = kDrawn;
    QPointer<QLabel> m_title;
    QPointer<QPushButton> m_drawn;
    // Each unit's heading with the buttons below it.
    QList<std::pair<QPointer<QLabel>, QList<QPointer<QPushButton>>>> m_groups;
};
