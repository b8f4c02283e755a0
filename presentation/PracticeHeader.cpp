/*
 * Two header labels are made as children of the parent widget and tracked through QPointers. Their
 * height comes from the question font's line height. show sets both lines and centres the pair
 * within height(), and setTextColour restyles both labels together.
 */
#include "presentation/PracticeHeader.h"

#include "shell/Theme.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int kButtonsHeight = 40;
constexpr int kTextWidth = 205; // up to the note button at x = 220

// Read from the theme on each call, so a font change shows at the next layout.
int lineHeight()
{
    return QFontMetrics(Theme::questionFont()).height();
}

} // namespace

PracticeHeader::PracticeHeader(QWidget* parent)
    : m_numberLab(new QLabel(parent)), m_positionLab(new QLabel(parent))
{
    m_numberLab->setObjectName(QStringLiteral("numberLab"));
    m_positionLab->setObjectName(QStringLiteral("positionLab"));
    for (QLabel* label : {m_numberLab.get(), m_positionLab.get()})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int PracticeHeader::height()
{
    // A 17-point line gives 38 and so the minimum 40; a 22-point line gives 48.
    return std::max(kButtonsHeight, 2 * lineHeight() + 4);
}

void PracticeHeader::show(const Question& question, int position, int count)
{
    const QFont font = Theme::questionFont();
    const int line = lineHeight();
    const int top = (height() - 2 * line) / 2;
    m_numberLab->setFont(font);
    m_numberLab->setText(
        QStringLiteral("第%1题  题型:[%2]").arg(question.bigIndex).arg(question.queTypeName));
    m_numberLab->setGeometry(10, top, kTextWidth, line);
    m_numberLab->show();
    m_positionLab->setFont(font);
    m_positionLab->setText(QStringLiteral("第%1题 / 共%2题").arg(position).arg(count));
    m_positionLab->setGeometry(10, top + line, kTextWidth, line);
    m_positionLab->show();
}

// Each label's style sheet is replaced whole, so only the colour set here remains.
void PracticeHeader::setTextColour(const QColor& colour)
{
    for (QLabel* label : {m_numberLab.get(), m_positionLab.get()})
        label->setStyleSheet(Theme::textStyle(colour));
}
