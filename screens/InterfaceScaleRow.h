#pragma once

#include "platform/ImageButton.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

// The 界面缩放 row's controls: a stepper of the interface scale (100 % to
// 300 % in steps of 25 %) kept app-wide in the preferences file, and the
// notice "重新启动后生效" while the kept scale differs from the one this run
// was started with. Covers the whole row; the row's title shows through.
class InterfaceScaleRow : public QWidget {
    Q_OBJECT

public:
    InterfaceScaleRow(const QString& preferencesFile, QWidget* parent);

    ImageButton* smallerBtn() const { return m_smallerBtn; }
    ImageButton* largerBtn() const { return m_largerBtn; }
    QLabel* percentLbl() const { return m_percentLbl; }
    QLabel* noticeLbl() const { return m_noticeLbl; }
    int percent() const { return m_percent; }

    void larger();
    void smaller();
    // Takes the current day or night colours.
    void applyLook();

private:
    void showPercent(int percent);

    QString m_preferencesFile;
    int m_percent;
    QPointer<ImageButton> m_smallerBtn;
    QPointer<QLabel> m_percentLbl;
    QPointer<ImageButton> m_largerBtn;
    QPointer<QLabel> m_noticeLbl;
};
