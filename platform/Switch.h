#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a sliding knob. A click flips it
// and emits toggled(); setOn() changes it without a click.
class Switch : public QAbstractButton {
    Q_OBJECT

public:
    explicit Switch(QWidget* parent);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    QSize sizeHint() const override { return QSize(51, 31); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
