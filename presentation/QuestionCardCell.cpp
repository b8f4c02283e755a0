#include "presentation/QuestionCardCell.h"

#include "platform/Background.h"
#include "platform/Geometry.h"
#include "platform/ImageCache.h"
#include "platform/TextStyle.h"
#include "presentation/DSURLView.h"
#include "shell/Theme.h"

QuestionCardCell::QuestionCardCell(QWidget* parent)
    : TableViewCell(QStringLiteral("cellIdentifier"), parent),
      m_backImgView(new QWidget(contentView())), m_questionNameLbl(new QLabel(contentView())),
      m_rightImgView(new QLabel(contentView()))
{
    Geometry::place(m_backImgView, QRectF(0.5, 0, 6, 59));
    // The label runs from 16 to 296, so its text stops before the arrow at 300.
    m_questionNameLbl->setGeometry(16, 20, 280, 20);
    TextStyles::apply(m_questionNameLbl, TextStyle::Callout);
    m_rightImgView->setGeometry(300, 22, 6, 11);
    m_rightImgView->setScaledContents(true);
    m_rightImgView->setPixmap(ImageCache::named(QStringLiteral("arrow_right_gray.png")));
}

void QuestionCardCell::setQuestionDto(const QuestionPtr& question)
{
    // One line before the arrow: the words without their picture markers,
    // cut with "…" where they run out of room.
    QString name = QStringLiteral("%1,%2").arg(question->medicalId,
                                               DSURLView::plainText(question->subQuestionText));
    // Line breaks are removed so the name stays on one line before eliding.
    name.remove(u'\r').remove(u'\n');
    // Elided to the label's width as set in the constructor, 280.
    m_questionNameLbl->setText(m_questionNameLbl->fontMetrics().elidedText(
        name, Qt::ElideRight, m_questionNameLbl->width()));
    const Palette& colours = Theme::current();
    QColor text;
    QColor bar;
    QString state; // what the colours say, for a screen reader
    // Each of the three states sets the text colour, the bar colour and the word a screen reader
    // hears.
    switch (question->iStatus) {
    case AnswerCardState::Wrong:
        text = colours.wrongAnswerText;
        bar = colours.wrongAnswer;
        state = QStringLiteral("答错");
        break;
    case AnswerCardState::Right:
        text = colours.rightAnswerText;
        bar = colours.rightAnswer;
        state = QStringLiteral("答对");
        break;
    case AnswerCardState::NotDone:
        text = colours.unansweredText;
        bar = colours.unanswered;
        state = QStringLiteral("未答");
        break;
    }
    // The name and the state are joined by a full-width comma, so the colour's meaning is also
    // spoken.
    setAccessibleName(name + u'，' + state);
    m_questionNameLbl->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(Theme::css(text)));
    Background::fill(m_backImgView, bar);
}

QColor QuestionCardCell::barColour() const
{
    // Reads the Window role of the bar's palette, the role its fill colour is read from here.
    return m_backImgView->palette().color(QPalette::Window);
}
