#include "shell/BaseViewController.h"

#include "platform/AlertView.h"
#include "platform/Background.h"
#include "platform/FocusChain.h"
#include "platform/ImageCache.h"
#include "platform/NavigationController.h"
#include "shell/IndicatorView.h"
#include "shell/Theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

BaseViewController::BaseViewController(QObject* parent) : ViewController(parent) {}

QWidget* BaseViewController::loadView()
{
    auto* view = new QWidget;
    view->resize(320, 568);
    Background::fill(view, Theme::current().groupedBackground);
    Theme::follow(this, [this] { themeChanged(); });
    if (m_showBackBtn) {
        QPushButton* back =
            makeBarButton(QStringLiteral("back.png"), QStringLiteral("backButton"), view);
        back->setAccessibleName(QStringLiteral("返回"));
        connect(back, &QPushButton::clicked, this, &BaseViewController::backAction);
        setLeftBarItem(back);
        setHidesBackButton(true);
    }
    return view;
}

QPushButton* BaseViewController::makeBarButton(const QString& imageName, const QString& objectName,
                                               QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFocusPolicy(Qt::TabFocus);
    button->setObjectName(objectName);
    button->setGeometry(15, 5, 38, 38);
    button->setFlat(true);
    button->setIcon(QIcon(ImageCache::named(imageName)));
    button->setIconSize(QSize(38, 38));
    button->setStyleSheet(QStringLiteral("border: none;"));
    return button;
}

ScrollView* BaseViewController::scrollView()
{
    if (!m_scrollView) {
        m_scrollView = new ScrollView(view());
        m_scrollView->setBackgroundColour(Theme::current().groupedBackground);
        m_scrollView->show();
    }
    return m_scrollView;
}

TableView* BaseViewController::tableView()
{
    if (!m_tableView) {
        m_tableView = new TableView(TableView::Style::Grouped, view());
        m_tableView->setGeometry(0, 0, 0, 0);
        m_tableView->show();
    }
    return m_tableView;
}

QWidget* BaseViewController::contentView()
{
    return m_userTable ? static_cast<QWidget*>(tableView()) : static_cast<QWidget*>(scrollView());
}

void BaseViewController::viewWillAppear()
{
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    // The navigation stack keeps the content clear of the bars with an inset.
    contentView()->setGeometry(view()->rect());
    if (m_userTable)
        tableView()->reloadData();
    indicatorView()->setGeometry(135, 200, 30, 30);
}

void BaseViewController::viewDidAppear()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !focused->isVisible() || !view()->isAncestorOf(focused))
        handKeys();
}

// Only the screen on top takes the keys, and never from under an alert. A
// keyboard user stays where they pressed when that control is still there.
void BaseViewController::handKeys(QWidget* preferred)
{
    NavigationController* navigation = navigationController();
    if (!view()->isVisible() || (navigation && navigation->topViewController() != this) ||
        qobject_cast<AlertView*>(QApplication::focusWidget()))
        return;
    if (m_backView && m_backView->isVisible())
        m_backView->setFocus(Qt::OtherFocusReason); // it holds them until it goes
    else if (preferred && preferred->isVisible() && preferred->isEnabled())
        preferred->setFocus(Qt::OtherFocusReason);
    else
        takeKeys();
}

void BaseViewController::takeKeys()
{
    if (auto* field = view()->findChild<QLineEdit*>(); field && FocusChain::isStop(field)) {
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_userTable && (tableView()->focusPolicy() & Qt::TabFocus)) {
        tableView()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (NavigationController* navigation = navigationController())
        navigation->setFocus(Qt::OtherFocusReason);
}

void BaseViewController::themeChanged()
{
    const Palette& colours = Theme::current();
    Background::fill(view(), colours.groupedBackground);
    if (m_scrollView)
        m_scrollView->setBackgroundColour(colours.groupedBackground);
    if (m_userTable)
        tableView()->reloadData();
}

QWidget* BaseViewController::backView()
{
    if (!m_backView) {
        m_backView = new QWidget(view());
        m_backView->hide();
        m_backView->setObjectName(QStringLiteral("busyOverlay"));
        // While it is up the overlay takes the keyboard too, but never by Tab.
        m_backView->setFocusPolicy(Qt::ClickFocus);
        Background::fill(m_backView, Theme::current().busyOverlay);
    }
    return m_backView;
}

IndicatorView* BaseViewController::indicatorView()
{
    if (!m_indicatorView)
        m_indicatorView = new IndicatorView(backView());
    return m_indicatorView;
}

void BaseViewController::showProgress()
{
    indicatorView()->startAnimating();
    QWidget* overlay = backView();
    if (QWidget* focused = QApplication::focusWidget();
        focused && focused != overlay && view()->isAncestorOf(focused))
        m_keysBeforeProgress = focused;
    overlay->setGeometry(view()->rect());
    overlay->show();
    overlay->raise();
    overlay->setFocus(Qt::OtherFocusReason);
}

void BaseViewController::hideProgress()
{
    if (!m_backView)
        return;
    indicatorView()->stopAnimating();
    const bool held = m_backView->hasFocus();
    m_backView->clearFocus(); // hiding a focused widget would hand the focus to another
    m_backView->hide();
    const QPointer<QWidget> before = std::exchange(m_keysBeforeProgress, nullptr);
    if (held)
        handKeys(before);
}

void BaseViewController::backAction()
{
    if (NavigationController* navigation = navigationController())
        navigation->popViewController();
}
