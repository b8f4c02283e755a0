#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class DSURLView;
class QLabel;

// One option row: the tick mark, the option text and a separator under it.
class SelectView : public QWidget {
    Q_OBJECT

public:
    explicit SelectView(QWidget* parent);

    QString valueStr;   // the option's letter
    int selectType = 1; // 1 single choice, 2 multiple choice

    bool isSelect() const { return m_isSelect; }
    void setIsSelect(bool selected);
    // Lays out the option text at the row's width and sizes the row for it.
    void initContentText(const QString& text);
    void reSetUIFrame(qreal textHeight);
    DSURLView* contentLab() const { return m_contentLab; }
    qreal rowHeight() const { return m_rowHeight; }

private:
    bool m_isSelect = false;
    QPointer<DSURLView> m_contentLab;
    QLabel* m_imgView;
    QWidget* m_lineView;
    qreal m_rowHeight = 0;
};

// The selection rules of one question's option rows and the answer they make.
class SelectCtrl : public QObject {
    Q_OBJECT

public:
    explicit SelectCtrl(QObject* parent) : QObject(parent) {}

    int selectType = 1;
    QList<QPointer<SelectView>> selectArray;

    // Applies a tap on a row; the new answer: the ticked letters in row order, joined by ",".
    QString touchView(SelectView* row);
};
