/*
 * view() makes a screen's view lazily, calling loadView() and then viewDidLoad(), and does so
 * again if the widget was deleted, since the QPointer then reads null. Bar widgets go through
 * replaceBarWidget, which deletes the one replaced, hides the new one and emits barItemsChanged.
 * Presenting and dismissing go to the window when it is a ModalPresenter.
 */
#include "platform/ViewController.h"

#include "platform/ModalPresenter.h"

#include <QAbstractButton>

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController()
{
    // The bar only borrowed these; a view still shown belongs to its screen.
    delete m_titleView;
    delete m_leftBarItem;
    delete m_rightBarItem;
    delete m_view;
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

void ViewController::replaceBarWidget(QPointer<QWidget>& slot, QWidget* item)
{
    // Setting the same widget again returns early; without this the delete below would destroy the
    // widget being set.
    if (slot == item)
        return;
    delete slot;
    slot = item;
    if (item)
        item->hide(); // shown by the bar while this screen is on top
    emit barItemsChanged();
}

void ViewController::setTitleView(QWidget* view)
{
    replaceBarWidget(m_titleView, view);
}

void ViewController::setLeftBarItem(QWidget* item)
{
    // Read before the replacement, from where the item sits now; no item gives the origin.
    m_leftBarItemPosition = item ? item->pos() : QPoint();
    replaceBarWidget(m_leftBarItem, item);
}

void ViewController::setRightBarItem(QWidget* item)
{
    replaceBarWidget(m_rightBarItem, item);
}

QAbstractButton* ViewController::backControl() const
{
    // A control named by setBackControl comes first, then the left bar item when it is a button,
    // else none.
    return m_backControl ? m_backControl.data() : qobject_cast<QAbstractButton*>(m_leftBarItem);
}

void ViewController::presentViewController(NavigationController* stack)
{
    if (auto* window = dynamic_cast<ModalPresenter*>(view()->window()))
        window->presentModal(stack);
}

void ViewController::dismissViewController()
{
    if (auto* window = dynamic_cast<ModalPresenter*>(view()->window()))
        window->dismissModal();
}
