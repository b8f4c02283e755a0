#include "screens/ReviewLimitRow.h"

#include "screens/PlainRows.h"

#include <algorithm>

ReviewLimitRow::ReviewLimitRow(DBPathModel& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("reviewLimitRow"));
    resize(320, kHeight);
    m_fewerBtn = new ImageButton(this);
    m_fewerBtn->setObjectName(QStringLiteral("reviewFewerBtn"));
    m_fewerBtn->setAccessibleName(QStringLiteral("每次复习减少"));
    m_fewerBtn->setGeometry(186, 10, 40, 40);
    connect(m_fewerBtn, &ImageButton::clicked, this, &ReviewLimitRow::fewer);
    m_limitLbl = new QLabel(this);
    m_limitLbl->setGeometry(226, 19, 42, 22);
    m_limitLbl->setAlignment(Qt::AlignCenter);
    m_moreBtn = new ImageButton(this);
    m_moreBtn->setObjectName(QStringLiteral("reviewMoreBtn"));
    m_moreBtn->setAccessibleName(QStringLiteral("每次复习增加"));
    m_moreBtn->setGeometry(267, 10, 40, 40);
    connect(m_moreBtn, &ImageButton::clicked, this, &ReviewLimitRow::more);
    applyLook();
    showLimit(m_settings.reviewLimit());
}

void ReviewLimitRow::applyLook()
{
    PlainRows::paintStepper(m_fewerBtn, m_limitLbl, m_moreBtn);
}

void ReviewLimitRow::more()
{
    const int limit = std::min(m_settings.reviewLimit() + ReviewLimit::kStep, ReviewLimit::kMost);
    m_settings.saveReviewLimit(limit);
    showLimit(limit);
}

void ReviewLimitRow::fewer()
{
    const int limit = std::max(m_settings.reviewLimit() - ReviewLimit::kStep, ReviewLimit::kLeast);
    m_settings.saveReviewLimit(limit);
    showLimit(limit);
}

// At either end its button is off, as the scale row's is.
void ReviewLimitRow::showLimit(int limit)
{
    m_limitLbl->setText(QString::number(limit));
    m_limitLbl->setAccessibleName(QStringLiteral("每次复习%1题").arg(limit));
    m_fewerBtn->setEnabled(limit > ReviewLimit::kLeast);
    m_moreBtn->setEnabled(limit < ReviewLimit::kMost);
}
