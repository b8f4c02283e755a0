#pragma once

#include "presentation/SelectView.h"

#include <QButtonGroup>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// The selection rules of one question's option rows and the answer they
// make: a single choice keeps one row ticked (an exclusive button group), a
// multiple choice toggles each row on its own.
class SelectCtrl : public QObject {
    Q_OBJECT

public:
    explicit SelectCtrl(QObject* parent);

    int selectType = 1;
    QList<QPointer<SelectView>> selectArray;

    // Takes the rows of a new question, in order, in place of the old ones.
    void setRows(const QList<SelectView*>& rows);
    // The answer after a tap on a row: the ticked letters in row order, joined by ",".
    QString touchView(SelectView* row) const;

signals:
    void rowTapped(SelectView* row);

private:
    QButtonGroup* m_group;
};
