#include "screens/ReviewLimitRow.h"

#include "screens/PlainRows.h"

#include <algorithm>

ReviewLimitRow::ReviewLimitRow(DBPathModel& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("reviewLimitRow"));
    resize(320, kHeight);
    const PlainRows::Stepper stepper = PlainRows::addStepper(
        this, QStringLiteral("reviewFewerBtn"), QStringLiteral("每次复习减少"),
        QStringLiteral("reviewMoreBtn"), QStringLiteral("每次复习增加"));
    m_fewerBtn = stepper.smaller;
    m_limitLbl = stepper.value;
    m_moreBtn = stepper.larger;
    connect(m_fewerBtn, &ImageButton::clicked, this, &ReviewLimitRow::fewer);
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
