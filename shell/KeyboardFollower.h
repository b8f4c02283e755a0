#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Keeps a scrolling view clear of an on-screen keyboard: on the keyboard's
// will-show notification the view is shortened by the keyboard's height (less
// the 44-point bar), on will-hide its frame is restored. One remembered frame
// serves the whole process.
class KeyboardFollower : public QObject {
    Q_OBJECT

public:
    static constexpr char kWillShow[] = "UIKeyboardWillShowNotification";
    static constexpr char kWillHide[] = "UIKeyboardWillHideNotification";
    // userInfo key of the keyboard's end height, in points.
    static constexpr char kKeyboardHeight[] = "keyboardHeight";

    // Starts following the keyboard for the view; stops when the view goes.
    static void setup(QWidget* scrollView);

private:
    explicit KeyboardFollower(QWidget* scrollView);
    void keyboardWillShow(int keyboardHeight);
    void keyboardWillHide();

    QPointer<QWidget> m_view;
};
