#include "platform/Window.h"

#include "platform/Geometry.h"
#include "platform/NavigationController.h"

Window::Window(QWidget* parent) : QWidget(parent)
{
    setFixedSize(Geometry::kScreenWidth, Geometry::kScreenHeight);
    setWindowTitle(QStringLiteral("Orvane"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

NavigationController* Window::rootViewController() const
{
    return m_root;
}

void Window::setRootViewController(NavigationController* root)
{
    if (m_root == root)
        return;
    // A stack presented over the old root goes with it (sign-out presents the
    // login screen over the home screen; signing in then replaces the root).
    closeModal();
    NavigationController* previous = m_root;
    m_root = root;
    if (root) {
        root->setParent(this);
        root->setGeometry(rect());
        root->show();
        root->raise();
        root->didBecomeVisible();
    }
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

void Window::presentModal(NavigationController* stack)
{
    closeModal();
    m_presented = stack;
    stack->setParent(this);
    stack->setGeometry(rect());
    stack->show();
    stack->raise();
    stack->didBecomeVisible();
}

bool Window::closeModal()
{
    if (!m_presented)
        return false;
    if (ViewController* top = m_presented->topViewController())
        top->viewWillDisappear();
    m_presented->hide();
    m_presented->deleteLater();
    m_presented = nullptr;
    return true;
}

void Window::dismissModal()
{
    if (!closeModal())
        return;
    if (m_root) {
        if (ViewController* top = m_root->topViewController()) {
            top->viewWillAppear();
            top->viewDidAppear();
        }
    }
}

NavigationController* Window::presentedViewController() const
{
    return m_presented;
}
