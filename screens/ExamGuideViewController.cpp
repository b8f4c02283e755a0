#include "screens/ExamGuideViewController.h"

#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "screens/PlainRows.h"

#include <cmath>

namespace {

constexpr int kTextWidth = 290;

} // namespace

ExamGuideViewController::ExamGuideViewController(QObject* parent) : BaseViewController(parent)
{
    setUserTable(true);
}

void ExamGuideViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

// The notice is for a bank without guide entries only: shown on every
// appearance, it would leave the guide unreachable.
void ExamGuideViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    if (!m_guide.isEmpty() || m_noticeShown)
        return;
    m_noticeShown = true;
    AlertView* notice =
        AlertView::showNotice(QStringLiteral("暂时没有考试指南信息！"), view()->window());
    notice->onDismissed([screen = QPointer<ExamGuideViewController>(this)](int) {
        if (screen && screen->navigationController())
            screen->navigationController()->popViewController(true);
    });
}

TableViewCell* ExamGuideViewController::cellForRow(TableView* table, int, int row)
{
    return PlainRows::titleRow(table, QStringLiteral("ExamGuideIdentifier"), m_guide.at(row).title,
                               40, 15);
}

void ExamGuideViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    auto* page = new ExamGuideContentViewController(m_guide.at(row).content);
    page->setTitle(m_guide.at(row).title);
    navigationController()->pushViewController(page, true);
}

ExamGuideContentViewController::ExamGuideContentViewController(QString content, QObject* parent)
    : BaseViewController(parent), m_contentStr(std::move(content))
{
}

// Measured by the label that draws it, so its last line is never lost.
void ExamGuideContentViewController::viewDidLoad()
{
    QFont font;
    font.setPixelSize(15);
    m_contentLabel = new TextLabel(m_contentStr, scrollView()->contentView());
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setFont(font);
    const int height = int(std::ceil(m_contentLabel->sizeThatFits(kTextWidth).height()));
    m_contentLabel->setGeometry(15, 15, kTextWidth, height);
    scrollView()->setContentSize(QSize(320, 15 + height + 15));
}
