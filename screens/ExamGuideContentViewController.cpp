#include "screens/ExamGuideContentViewController.h"

#include "platform/TextStyle.h"

#include <cmath>

namespace {

constexpr int kTextWidth = 290;

} // namespace

ExamGuideContentViewController::ExamGuideContentViewController(QString content, QObject* parent)
    : BaseViewController(parent), m_contentStr(std::move(content))
{
}

// Measured by the label that draws it, so its last line is never lost.
void ExamGuideContentViewController::viewDidLoad()
{
    m_contentLabel = new TextLabel(m_contentStr, scrollView()->contentView());
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setFont(TextStyles::font(TextStyle::Row));
    const int height = int(std::ceil(m_contentLabel->sizeThatFits(kTextWidth).height()));
    m_contentLabel->setGeometry(15, 15, kTextWidth, height);
    scrollView()->setContentSize(QSize(320, 15 + height + 15));
}
