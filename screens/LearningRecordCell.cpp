#include "screens/LearningRecordCell.h"

#include "platform/ImageCache.h"
#include "platform/TextStyle.h"

LearningRecordCell::LearningRecordCell(QWidget* parent)
    : TableViewCell(QStringLiteral("recordCell"), parent)
{
    setSelectionHighlight(false);
    m_nameLbl = setLabelsPropetry(QRect(15, 10, 290, 20));
    m_nameLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* line = new QLabel(contentView());
    line->setGeometry(0, 34, 320, 1);
    line->setScaledContents(true);
    line->setPixmap(ImageCache::named(QStringLiteral("line.png")));
    setLabelsPropetry(QRect(10, 45, 58, 20), QStringLiteral("总题数"));
    m_totalStrLbl = setLabelsPropetry(QRect(10, 65, 58, 20));
    setLabelsPropetry(QRect(68, 45, 58, 20), QStringLiteral("练习量"));
    m_practiceStrLbl = setLabelsPropetry(QRect(68, 65, 58, 20));
    setLabelsPropetry(QRect(126, 45, 62, 20), QStringLiteral("练习比例"));
    m_practisePercStrLbl = setLabelsPropetry(QRect(126, 65, 62, 20));
    setLabelsPropetry(QRect(188, 45, 58, 20), QStringLiteral("正确量"));
    m_trueCountStrLbl = setLabelsPropetry(QRect(188, 65, 58, 20));
    setLabelsPropetry(QRect(246, 45, 62, 20), QStringLiteral("正确比例"));
    m_trueCoPercStrLbl = setLabelsPropetry(QRect(246, 65, 62, 20));
}

QLabel* LearningRecordCell::setLabelsPropetry(const QRect& frame, const QString& text)
{
    auto* label = new QLabel(text, contentView());
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    TextStyles::apply(label, TextStyle::Row); // in the palette's text colour
    return label;
}

void LearningRecordCell::setItem(const CategoryDTO& chapter)
{
    const int practised = chapter.ydNumber;
    const int correct = practised - chapter.cdNumber;
    // A chapter not counted yet shows no total.
    const QString total = chapter.qAmount ? QString::number(*chapter.qAmount) : QString();
    m_nameLbl->setText(chapter.categoryName);
    m_totalStrLbl->setText(total);
    m_practiceStrLbl->setText(QString::number(practised));
    m_practisePercStrLbl->setText(QStringLiteral("%1/%2").arg(practised).arg(total));
    m_trueCountStrLbl->setText(QString::number(correct));
    m_trueCoPercStrLbl->setText(QStringLiteral("%1/%2").arg(correct).arg(practised));
}
