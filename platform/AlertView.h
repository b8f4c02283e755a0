#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A modal message inside the application window: title, message and buttons.
// The handlers are told the index of the pressed button (0 for the first).
class AlertView : public QWidget {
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

    // Alerts on screen in a window, oldest first.
    static QList<AlertView*> visibleAlerts(QWidget* window);
    // The conventional message: title "提示", one button "确定".
    static AlertView* showNotice(const QString& message, QWidget* window = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The alert has the keyboard while it is up: Enter presses the last
    // button (the default), Escape the first (the cancel, or the only one);
    // no other key reaches the screen beneath.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void press(int index);

    QWidget* m_box;
    QLabel* m_title;
    QLabel* m_message;
    QList<QPushButton*> m_buttons;
    std::function<void(int)> m_clicked;
    std::function<void(int)> m_dismissed;
    QPointer<QWidget> m_focusBefore;
};
