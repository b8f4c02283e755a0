#pragma once

#include "presentation/DSURLView.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

// One option row: the tick mark, the option text and a separator under it.
// A checkable button, so that a press on any part of it ticks it and a drag
// that scrolls cancels the press like any other button's.
class SelectView : public QAbstractButton {
    Q_OBJECT

public:
    explicit SelectView(QWidget* parent);

    QString valueStr;   // the option's letter
    int selectType = 1; // 1 single choice, 2 multiple choice

    // How a marked question shows the row: the right option, a wrong pick.
    enum class Mark { None, Right, Wrong };
    void setMark(Mark mark);
    Mark mark() const { return m_mark; }

    bool isSelect() const { return isChecked(); }
    // Ticks or clears the row, its mark drawn for its selectType.
    void setIsSelect(bool selected);
    // While this holds, a click leaves the tick as it is.
    void setLocked(std::function<bool()> locked) { m_locked = std::move(locked); }
    // Lays out the option text at the row's width and sizes the row for it.
    void initContentText(const QString& text);
    void reSetUIFrame(qreal textHeight);
    DSURLView* contentLab() const { return m_contentLab; }
    qreal rowHeight() const { return m_rowHeight; }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override;

private:
    void showTick(bool ticked);

    std::function<bool()> m_locked;
    QPointer<DSURLView> m_contentLab;
    QLabel* m_imgView;
    QWidget* m_lineView;
    qreal m_rowHeight = 0;
    Mark m_mark = Mark::None;
};
