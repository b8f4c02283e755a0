#include "screens/MainViewController.h"

#include "catalogue/CategoryViewController.h"
#include "catalogue/DownLoadManagerViewController.h"
#include "platform/NavigationController.h"

#include <QPushButton>

MainViewController::MainViewController(QObject* parent) : BaseViewController(parent)
{
    setTitle(QStringLiteral("Orvane"));
    setShowBackBtn(false);
}

// Until the home screen's grid and menu exist, two plain entries lead to
// subject selection and to the downloads list.
void MainViewController::viewDidLoad()
{
    scrollView()->setContentSize(QSize(320, 200));
    QWidget* page = scrollView()->contentView();
    const auto entry = [page](const QString& title, int y) {
        auto* button = new QPushButton(title, page);
        button->setGeometry(15, y, 290, 44);
        button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #D0D0D0; "
                                             "border-radius: 4px; font-size: 16px; color: #0F47AC; }"));
        return button;
    };
    m_subjectEntry = entry(QStringLiteral("科目选择"), 20);
    m_downloadsEntry = entry(QStringLiteral("正在下载"), 80);
    connect(m_subjectEntry, &QPushButton::clicked, this, [this] { CategoryViewController::present(this); });
    connect(m_downloadsEntry, &QPushButton::clicked, this, [this] {
        auto* downloads = new DownLoadManagerViewController(DownLoadModel::shareModel());
        downloads->setTitle(QStringLiteral("正在下载"));
        navigationController()->pushViewController(downloads);
    });
}
