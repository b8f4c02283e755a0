/*
 * Covers its parent with a date sheet and reports the result through chosen. The constructor
 * remembers which widget had focus, builds the three header buttons and a calendar themed from the
 * current palette, and wires each way out to deleteLater. The destructor then hands focus back.
 * Confirm and clear emit before deleting; cancel and Escape only delete.
 */
#include "prep/screens/ExamDatePicker.h"

#include "platform/Background.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextCharFormat>

namespace {

// Flat text buttons in the accent colour, reachable by Tab but not by click focus.
QPushButton* sheetButton(const QString& title, const QRect& frame, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(frame);
    button->setFlat(true);
    TextStyles::apply(button, TextStyle::Callout);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                              .arg(Theme::css(Theme::current().accent)));
    return button;
}

} // namespace

ExamDatePicker::ExamDatePicker(QWidget* parent, const QDate& current, const QDate& today)
    : QWidget(parent), m_focusBefore(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("examDatePicker"));
    setGeometry(parent->rect());
    // The overlay uses the day palette's sheetOverlay whatever the current theme.
    Background::fill(this, Theme::day().sheetOverlay);
    auto* sheet = new QWidget(this);
    sheet->setGeometry(10, 20, 300, 290);
    Background::fill(sheet, Theme::current().background);

    m_cancel = sheetButton(QStringLiteral("取消"), QRect(0, 0, 70, 40), sheet);
    m_clear = sheetButton(QStringLiteral("清除"), QRect(115, 0, 70, 40), sheet);
    m_confirm = sheetButton(QStringLiteral("确定"), QRect(230, 0, 70, 40), sheet);
    m_calendar = new QCalendarWidget(sheet);
    m_calendar->setGeometry(0, 40, 300, 250);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Days before today are disabled; they draw in secondaryText through the Disabled colour set
    // below.
    m_calendar->setMinimumDate(today);
    m_calendar->setSelectedDate(current.isValid() ? current : today);
    // The calendar draws with its palette: by night it is dark like the sheet.
    const Palette& colours = Theme::current();
    QPalette calendar = m_calendar->palette();
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::Window, QPalette::Button})
        calendar.setColor(role, colours.background);
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        calendar.setColor(role, colours.bodyText);
    calendar.setColor(QPalette::Disabled, QPalette::Text, colours.secondaryText);
    calendar.setColor(QPalette::Highlight, colours.action);
    calendar.setColor(QPalette::HighlightedText, colours.buttonTitle);
    m_calendar->setPalette(calendar);
    // Weekday names and the header have their own text formats, which the palette does not reach,
    // so each is set to the theme's colours; all seven days share one format.
    QTextCharFormat weekday = m_calendar->weekdayTextFormat(Qt::Monday);
    weekday.setForeground(colours.bodyText);
    weekday.setBackground(colours.background);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    QTextCharFormat heading = m_calendar->headerTextFormat();
    heading.setForeground(colours.secondaryText);
    heading.setBackground(colours.background);
    m_calendar->setHeaderTextFormat(heading);
    m_calendar->setFocus();

    connect(m_cancel, &QPushButton::clicked, this, &QObject::deleteLater);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // An invalid QDate tells the receiver the date was removed.
        emit chosen(QDate());
        deleteLater();
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        emit chosen(m_calendar->selectedDate());
        deleteLater();
    });
    // Enter or a double-click on a day goes through the confirm button, so both end the same way.
    connect(m_calendar, &QCalendarWidget::activated, m_confirm, &QPushButton::click);
    raise();
    show();
}

ExamDatePicker::~ExamDatePicker()
{
    // QPointer is null if that widget was deleted meanwhile; a hidden one is left alone.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void ExamDatePicker::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the cancel path; other keys go on to QWidget.
    if (event->key() == Qt::Key_Escape)
        m_cancel->click();
    else
        QWidget::keyPressEvent(event);
}
