#include "platform/ViewController.h"

#include "platform/Window.h"

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController()
{
    delete m_view; // a view still shown belongs to its screen, not to the stack
}

QWidget* ViewController::view()
{
    if (!m_view) {
        m_view = loadView();
        viewDidLoad();
    }
    return m_view;
}

QWidget* ViewController::loadView()
{
    return new QWidget;
}

void ViewController::setTitle(const QString& title)
{
    m_title = title;
    emit titleChanged(title);
}

void ViewController::setLeftBarItem(QWidget* item)
{
    m_leftBarItem = item;
    m_leftBarItemPosition = item ? item->pos() : QPoint();
}

void ViewController::presentViewController(NavigationController* stack)
{
    if (auto* window = qobject_cast<Window*>(view()->window()))
        window->presentModal(stack);
}

void ViewController::dismissViewController()
{
    if (auto* window = qobject_cast<Window*>(view()->window()))
        window->dismissModal();
}
