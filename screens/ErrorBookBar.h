#pragma once

#include "prep/ErrorBookFilter.h"

#include <QWidget>

class QLabel;
class SegmentBar;
class Switch;

// The error book's filter above its chapters: where the mistakes were made
// (全部, 练习, 模考, 复习) and the "显示已掌握" switch, off at first.
class ErrorBookBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 80;

    ErrorBookBar(const ErrorBookFilter& filter, QWidget* parent);

    const ErrorBookFilter& filter() const { return m_filter; }
    SegmentBar* sources() const { return m_sources; }
    Switch* masteredSwitch() const { return m_mastered; }

    // Takes the theme's colours (night mode).
    void applyLook();

signals:
    void filterChanged(const ErrorBookFilter& filter);

private:
    void chooseSource(int index);

    ErrorBookFilter m_filter;
    SegmentBar* m_sources = nullptr;
    QLabel* m_masteredTitle = nullptr;
    Switch* m_mastered = nullptr;
};
