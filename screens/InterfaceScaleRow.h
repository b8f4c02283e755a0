#pragma once

#include "platform/ImageButton.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

// The 界面缩放 row's controls: a stepper of the interface scale (100 % to
// 300 % in steps of 25 %) kept app-wide in the preferences file. It offers
// only the steps whose window fits the screen the window is on: past them
// the larger button is off, and a line names the steps the screen has no
// room for. "重新启动后生效" shows while the kept scale, one that fits,
// differs from the one this run was started with. Covers the whole row; the
// row's title shows through.
class InterfaceScaleRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 76;

    InterfaceScaleRow(const QString& preferencesFile, QWidget* parent);

    ImageButton* smallerBtn() const { return m_smallerBtn; }
    ImageButton* largerBtn() const { return m_largerBtn; }
    QLabel* percentLbl() const { return m_percentLbl; }
    QLabel* noticeLbl() const { return m_noticeLbl; }
    // "150%–300%：窗口高于屏幕，不可选", hidden while every step fits.
    QLabel* limitLbl() const { return m_limitLbl; }
    int percent() const { return m_percent; }

    void larger();
    void smaller();
    // Takes the current day or night colours.
    void applyLook();
    // Measures the window's screen again: what fits there is offered.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPercent(int percent);
    bool fits(int percent) const;

    QString m_preferencesFile;
    int m_percent;
    QPointer<ImageButton> m_smallerBtn;
    QPointer<QLabel> m_percentLbl;
    QPointer<ImageButton> m_largerBtn;
    QPointer<QLabel> m_noticeLbl;
    QPointer<QLabel> m_limitLbl;
};
