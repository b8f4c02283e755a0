#include "platform/NavigationController.h"

#include "platform/Geometry.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

NavigationController::NavigationController(ViewController* root, QWidget* parent)
    : QWidget(parent), m_bar(new QWidget(this)), m_titleLabel(new QLabel(m_bar)),
      m_backButton(new QPushButton(QStringLiteral("返回"), m_bar))
{
    resize(Geometry::kScreenWidth, Geometry::kScreenHeight);
    m_bar->setAutoFillBackground(true);
    m_bar->setObjectName(QStringLiteral("navigationBar"));
    setBarTintColor(QColor(0x0F, 0x47, 0xAC));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_backButton->setFlat(true);
    m_backButton->setStyleSheet(QStringLiteral("color: white; border: none; font-size: 16px;"));
    m_backButton->setGeometry(8, Geometry::kStatusBarHeight + 7, 60, 30);
    connect(m_backButton, &QPushButton::clicked, this, &NavigationController::popViewController);
    pushViewController(root);
}

NavigationController::~NavigationController()
{
    qDeleteAll(m_stack);
}

void NavigationController::setBarTintColor(const QColor& colour)
{
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, colour);
    m_bar->setPalette(palette);
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_bar->setHidden(hidden);
}

bool NavigationController::isNavigationBarHidden() const
{
    return m_bar->isHidden();
}

ViewController* NavigationController::topViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

void NavigationController::pushViewController(ViewController* controller)
{
    if (!controller)
        return;
    if (ViewController* previous = topViewController()) {
        previous->viewWillDisappear();
        previous->view()->hide();
    }
    controller->setParent(nullptr);
    controller->m_navigationController = this;
    connect(controller, &ViewController::titleChanged, this, &NavigationController::updateBar);
    m_stack.append(controller);
    showOnTop(controller);
}

void NavigationController::popViewController()
{
    if (m_stack.size() < 2)
        return;
    ViewController* leaving = m_stack.takeLast();
    leaving->viewWillDisappear();
    leaving->view()->hide();
    leaving->deleteLater();
    showOnTop(m_stack.last());
}

void NavigationController::showOnTop(ViewController* controller)
{
    QWidget* view = controller->view();
    view->setParent(this);
    view->setGeometry(rect());
    controller->viewWillAppear();
    view->show();
    m_bar->raise();
    updateBar();
    if (isVisible())
        controller->viewDidAppear();
}

void NavigationController::didBecomeVisible()
{
    if (ViewController* top = topViewController())
        top->viewDidAppear();
}

void NavigationController::updateBar()
{
    ViewController* top = topViewController();
    if (!top)
        return;
    m_titleLabel->setText(top->title());
    if (m_leftItem && m_leftItem != top->leftBarItem())
        m_leftItem->hide();
    m_leftItem = top->leftBarItem();
    if (m_leftItem) {
        m_leftItem->setParent(m_bar);
        m_leftItem->move(top->leftBarItemPosition() + QPoint(0, Geometry::kStatusBarHeight));
        m_leftItem->show();
    }
    if (m_rightItem && m_rightItem != top->rightBarItem())
        m_rightItem->hide();
    m_rightItem = top->rightBarItem();
    if (m_rightItem) {
        m_rightItem->setParent(m_bar);
        m_rightItem->move(width() - 15 - m_rightItem->width(), Geometry::kStatusBarHeight + 5);
        m_rightItem->show();
    }
    m_backButton->setVisible(!m_leftItem && m_stack.size() > 1 && !top->hidesBackButton());
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), Geometry::kTopBarsHeight);
    m_titleLabel->setGeometry(70, Geometry::kStatusBarHeight, width() - 140, Geometry::kNavigationBarHeight);
    if (ViewController* top = topViewController())
        top->view()->setGeometry(rect());
}
