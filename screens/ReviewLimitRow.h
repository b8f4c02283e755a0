#pragma once

#include "platform/ImageButton.h"
#include "workspace/DBPathModel.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

// The 每次复习题数 row's controls: a stepper of how many due questions one
// review takes (ReviewLimit: 50 to 1000 in steps of 50), written to the
// user's settings file as it changes. Covers the whole row; the row's title
// shows through.
class ReviewLimitRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 60;

    ReviewLimitRow(DBPathModel& settings, QWidget* parent);

    ImageButton* fewerBtn() const { return m_fewerBtn; }
    ImageButton* moreBtn() const { return m_moreBtn; }
    QLabel* limitLbl() const { return m_limitLbl; }

    void more();
    void fewer();
    // Takes the current day or night colours.
    void applyLook();

private:
    void showLimit(int limit);

    DBPathModel& m_settings;
    QPointer<ImageButton> m_fewerBtn;
    QPointer<QLabel> m_limitLbl;
    QPointer<ImageButton> m_moreBtn;
};
