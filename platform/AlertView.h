#pragma once

#include "platform/FocusRing.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A modal message inside the application window: title, message and buttons.
// The handlers are told the index of the pressed button (0 for the first).
// The alert holds the keyboard while it is up: the focus ring stands on the
// chosen button, first the default one; Tab, Shift+Tab, ← and → choose
// another, Enter presses the chosen one and Escape the cancel one. No other
// key does anything, Space included, and none reaches the screen beneath.
class AlertView : public QWidget, public FocusRingTarget {
    Q_OBJECT

public:
    AlertView(const QString& title, const QString& message, const QStringList& buttons);

    // Handlers on click and once the alert has gone; the default does nothing.
    void onClicked(std::function<void(int)> handler) { m_clicked = std::move(handler); }
    void onDismissed(std::function<void(int)> handler) { m_dismissed = std::move(handler); }

    // Shows the alert over the active window (or the given one) and blocks
    // touches to everything beneath it.
    void show(QWidget* window = nullptr);

    QString title() const;
    QString message() const;
    QPushButton* button(int index) const;

    // The button chosen when the alert opens: the last one unless set.
    void setDefaultButton(int index);
    // The button Escape presses: the first one unless set.
    void setCancelButton(int index) { m_cancel = index; }
    int chosenButton() const { return m_chosen; }

    QWidget* focusRingWidget() const override;

    // Alerts on screen in a window, oldest first.
    static QList<AlertView*> visibleAlerts(QWidget* window);
    // The conventional message: title "提示", one button "确定".
    static AlertView* showNotice(const QString& message, QWidget* window = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void press(int index);
    void choose(int index);

    QWidget* m_box;
    QLabel* m_title;
    QLabel* m_message;
    QList<QPushButton*> m_buttons;
    std::function<void(int)> m_clicked;
    std::function<void(int)> m_dismissed;
    QPointer<QWidget> m_focusBefore;
    int m_chosen;
    int m_cancel = 0;
};
