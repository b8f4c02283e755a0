/*
 * Lays out one row of the notes list: the question text joined with its sub-question text, and the
 * note below it, both at a 290-point width in the row font. setItem places the two labels and the
 * static height returns the total those placements need, so a table that sizes rows by height fits
 * what setItem draws. Each text is measured on its own and capped, so the row height never depends
 * on the cell's current contents.
 */
#include "presentation/LearningRecordListCell.h"

#include "platform/TextStyle.h"
#include "records/AnswerFormat.h"
#include "shell/Theme.h"

#include <cmath>

namespace {

constexpr int kTextWidth = 290;
constexpr int kMaxTextHeight = 300;

QFont listFont()
{
    return TextStyles::font(TextStyle::Row);
}

// The two texts are each passed through deCode and joined with nothing between them.
QString titleOf(const QuestionPtr& question)
{
    return deCode(question->questionText) + deCode(question->subQuestionText);
}

// Measured with the layout the labels draw, up to 300 points.
int textHeight(const QString& text)
{
    const qreal height = TextMeasure::measure(text, listFont(), kTextWidth).size.height();
    // The height is rounded up and then capped, so a 41.2-point text gets 42 and a 450-point one
    // gets 300.
    return std::min(kMaxTextHeight, int(std::ceil(height)));
}

} // namespace

LearningRecordListCell::LearningRecordListCell(QWidget* parent)
    : TableViewCell(QStringLiteral("LearningRecordListCellIdentifier"), parent),
      m_titleLbl(new TextLabel(contentView())), m_noteLbl(new TextLabel(contentView()))
{
    setSelectionHighlight(false);
    setLabelsPropetry(m_titleLbl);
    setLabelsPropetry(m_noteLbl);
}

void LearningRecordListCell::setLabelsPropetry(TextLabel* label)
{
    label->setFont(listFont());
    label->setTextColour(Theme::current().primaryText);
}

void LearningRecordListCell::setItem(const QuestionPtr& question)
{
    const QString title = titleOf(question);
    const int h1 = textHeight(title);
    m_titleLbl->setText(title);
    // Title at 15 from the top; the note sits 5 below it.
    m_titleLbl->setGeometry(15, 15, kTextWidth, h1);
    m_noteLbl->setText(question->noteStr);
    m_noteLbl->setGeometry(15, 15 + h1 + 5, kTextWidth, textHeight(question->noteStr));
}

int LearningRecordListCell::height(const QuestionPtr& question)
{
    // Must match setItem: 15 above the title, 5 between the labels and 10 below the note make the
    // 30.
    return textHeight(titleOf(question)) + textHeight(question->noteStr) + 30;
}
