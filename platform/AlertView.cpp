#include "platform/AlertView.h"

#include "platform/Appearance.h"
#include "platform/TextStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBoxWidth = 270;

QWidget* defaultWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && !qobject_cast<AlertView*>(window))
            return window;
    }
    return nullptr;
}

} // namespace

AlertView::AlertView(const QString& title, const QString& message, const QStringList& buttons)
    : m_box(new QWidget(this)), m_title(new QLabel(title, m_box)),
      m_message(new QLabel(message, m_box)), m_chosen(int(buttons.size()) - 1)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_box->setObjectName(QStringLiteral("alertBox"));
    const Appearance& look = Appearance::current();
    m_box->setStyleSheet(
        QStringLiteral("#alertBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(look.alertBox.name().toUpper(), look.alertEdge.name().toUpper()));
    for (QLabel* label : {m_title, m_message}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, look.alertText);
        label->setPalette(colours);
    }
    TextStyles::apply(m_title, TextStyle::Title, TextWeight::Bold);
    m_title->setAlignment(Qt::AlignCenter);
    TextStyles::apply(m_message, TextStyle::Body);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);

    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(16, 18, 16, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 12, 0, 0);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons.at(i), m_box);
        button->setFlat(true);
        button->setMinimumHeight(44);
        button->setFocusPolicy(Qt::NoFocus);
        TextStyles::apply(button, TextStyle::Title);
        button->setStyleSheet(
            QStringLiteral("color: %1; border: none; border-top: 1px solid %2;")
                .arg(look.alertButton.name().toUpper(), look.alertDivider.name().toUpper()));
        connect(button, &QPushButton::clicked, this, [this, i] { press(int(i)); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    layout->addLayout(row);
}

QString AlertView::title() const
{
    return m_title->text();
}

QString AlertView::message() const
{
    return m_message->text();
}

QPushButton* AlertView::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

QWidget* AlertView::focusRingWidget() const
{
    return button(m_chosen);
}

void AlertView::setDefaultButton(int index)
{
    if (index >= 0 && index < m_buttons.size())
        choose(index);
}

void AlertView::choose(int index)
{
    m_chosen = index;
    FocusRing::refresh(this);
}

void AlertView::show(QWidget* window)
{
    QWidget* host = window ? window : defaultWindow();
    m_focusBefore = host ? host->focusWidget() : nullptr;
    setParent(host);
    if (host)
        setGeometry(host->rect());
    raise();
    QWidget::show();
    setFocus(Qt::OtherFocusReason);
}

void AlertView::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_buttons.size());
    if (count == 0) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press(m_chosen); break;
    case Qt::Key_Escape: press(m_cancel); break;
    case Qt::Key_Tab:
        if (event->modifiers() & Qt::ShiftModifier)
            choose((m_chosen + count - 1) % count);
        else
            choose((m_chosen + 1) % count);
        break;
    case Qt::Key_Right: choose((m_chosen + 1) % count); break;
    case Qt::Key_Backtab:
    case Qt::Key_Left: choose((m_chosen + count - 1) % count); break;
    default: break;
    }
    event->accept();
}

AlertView* AlertView::showNotice(const QString& message, QWidget* window)
{
    auto* alert = new AlertView(QStringLiteral("提示"), message, {QStringLiteral("确定")});
    alert->show(window);
    return alert;
}

QList<AlertView*> AlertView::visibleAlerts(QWidget* window)
{
    QList<AlertView*> visible;
    if (!window)
        return visible;
    for (AlertView* alert : window->findChildren<AlertView*>()) {
        if (alert->isVisible())
            visible.append(alert);
    }
    return visible;
}

void AlertView::press(int index)
{
    if (m_clicked)
        m_clicked(index);
    hide();
    // Typing goes on where it was; a newer alert keeps the keyboard itself.
    const QWidget* focused = window()->focusWidget();
    if (m_focusBefore && (focused == this || !qobject_cast<const AlertView*>(focused)))
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    if (m_dismissed)
        m_dismissed(index);
    close();
}

void AlertView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Appearance::current().alertBackdrop);
}

void AlertView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Its height for its width: adjustSize would take the word-wrapped
    // message's height at its narrower preferred width and cut a long one.
    m_box->setFixedSize(kBoxWidth, m_box->heightForWidth(kBoxWidth));
    m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
}
