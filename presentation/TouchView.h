#pragma once

#include <QLabel>
#include <QString>

// A picture set into a question text; a tap, or Enter or Space once Tab has
// reached it, shows it full screen.
class TouchView : public QLabel {
    Q_OBJECT

public:
    explicit TouchView(QWidget* parent);
    QString imgStr; // the picture file's full path; empty when the marker was refused

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFullScreen();
};
