#pragma once

#include "platform/ModalPresenter.h"

#include <QPointer>
#include <QWidget>

class NavigationController;

// The application's single window, 320 × 568 points, showing one navigation
// stack at a time.
class Window : public QWidget, public ModalPresenter {
    Q_OBJECT

public:
    explicit Window(QWidget* parent = nullptr);

    // Shows the stack and deletes the one shown before.
    void setRootViewController(NavigationController* root);
    NavigationController* rootViewController() const;

    void presentModal(NavigationController* stack) override;
    void dismissModal() override;
    NavigationController* presentedViewController() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes the presented stack away; false when there was none.
    bool closeModal();

    QPointer<NavigationController> m_root;
    QPointer<NavigationController> m_presented;
};
