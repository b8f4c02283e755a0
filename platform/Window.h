#pragma once

#include "platform/ModalPresenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationController;

// The application's single window, 320 × 568 points, showing one navigation
// stack at a time, and a presented one over it. It keeps the keyboard's
// rules for every screen: Tab goes only to controls a person sees on the top
// layer (FocusChain), one ring shows where the keys are (FocusRing), and
// keys no control took come to it: Escape, Backspace outside a text field
// and Alt+← go back on the top stack, Enter presses the focused button, the
// arrows, Page Up, Page Down, Home and End scroll the screen on top, F1 asks
// for help and Ctrl+Q closes the window. Its title names the screen on top.
class Window : public QWidget, public ModalPresenter {
    Q_OBJECT

public:
    static const QString kName;

    explicit Window(QWidget* parent = nullptr);

    // Shows the stack and deletes the one shown before.
    void setRootViewController(NavigationController* root);
    NavigationController* rootViewController() const;

    void presentModal(NavigationController* stack) override;
    void dismissModal() override;
    NavigationController* presentedViewController() const;
    // The presented stack while there is one, else the root.
    NavigationController* topStack() const;

    // What F1 does.
    void setHelpAction(std::function<void()> action) { m_help = std::move(action); }
    // What the title names the application as, before the screen on top
    // (kName unless set; a preview names its source).
    void setName(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes the presented stack away; false when there was none.
    bool closeModal();
    void follow(NavigationController* stack);
    void showTitle();

    QPointer<NavigationController> m_root;
    QPointer<NavigationController> m_presented;
    std::function<void()> m_help;
    QString m_name = kName;
};
