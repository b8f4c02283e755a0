#include "catalogue/CategoryViewController.h"

#include "catalogue/SubjectRow.h"
#include "catalogue/ThirdCategoryViewController.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "workspace/Configuration.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcCatalogue, "orvane.catalogue")

CategoryViewController::CategoryViewController(QObject* parent) : BaseViewController(parent)
{
    setTitle(QStringLiteral("科目选择"));
    setUserTable(true);
}

CategoryViewController* CategoryViewController::present(ViewController* from,
                                                        bool fromSelectDownload)
{
    auto* root = new CategoryViewController;
    root->setShowBackBtn(false);
    root->setIsFromSelectDownload(fromSelectDownload);
    from->presentViewController(new NavigationController(root));
    return root;
}

void CategoryViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
    QPushButton* close = SubjectRow::makeCloseButton(view());
    connect(close, &QPushButton::clicked, this, &ViewController::dismissViewController);
    setRightBarItem(close);
    m_versionRequest = makeRequest(QStringLiteral("/mobi/verProgram.php?type=iphone"));
}

std::unique_ptr<HttpRequest> CategoryViewController::makeRequest(const QString& path)
{
    auto request = std::make_unique<HttpRequest>(QUrl(Configuration::catalogueServiceUrl() + path));
    request->setTimeout(Configuration::requestTimeoutMs());
    connect(request.get(), &HttpRequest::finished, this, &CategoryViewController::requestFinished);
    connect(request.get(), &HttpRequest::failed, this, &CategoryViewController::requestFailed);
    showProgress();
    request->startAsynchronous();
    return request;
}

void CategoryViewController::requestFinished(HttpRequest* request)
{
    const QString text = replyText(request->responseData(), request->responseContentType());
    qCInfo(lcCatalogue) << "科目下载完毕";
    qCInfo(lcCatalogue, "---%s--", qUtf8Printable(text));
    hideProgress();
    if (request == m_versionRequest.get()) {
        m_categoryRequest = makeRequest(QStringLiteral("/mobi/verData.php?type=iphone"));
        return;
    }
    ExamModel::shareModel().dbModel().savejson(text);
    AllDto all;
    all.encodeWith(QJsonDocument::fromJson(text.toUtf8()).array());
    m_subjectList.append(all.subject);
    tableView()->reloadData();
}

// Without the catalogue the list would stay empty with nothing said: say
// why, and offer to ask again.
void CategoryViewController::requestFailed(HttpRequest*)
{
    hideProgress();
    auto* alert =
        new AlertView(QStringLiteral("提示"), QStringLiteral("无法连接科目服务，请检查网络后重试"),
                      {QStringLiteral("取消"), QStringLiteral("重试")});
    alert->onClicked([screen = QPointer<CategoryViewController>(this)](int index) {
        if (index == 1 && screen)
            screen->m_versionRequest =
                screen->makeRequest(QStringLiteral("/mobi/verProgram.php?type=iphone"));
    });
    alert->show(view()->window());
}

TableViewCell* CategoryViewController::cellForRow(TableView* table, int, int row)
{
    const Doctor& profession = *m_subjectList.at(row);
    return SubjectRow::fill(table, profession.imgType, profession.doctoeName, 16, true);
}

void CategoryViewController::didSelectRow(TableView*, int, int row)
{
    const Doctor& profession = *m_subjectList.at(row);
    QList<KeMuDTOPtr> subjects;
    if (!profession.addressArray.isEmpty())
        subjects = profession.addressArray.first()->keMuArray;
    for (const KeMuDTOPtr& subject : subjects)
        subject->imgType = profession.imgType;
    auto* list = new ThirdCategoryViewController(subjects);
    list->setTitle(profession.doctoeName);
    navigationController()->pushViewController(list);
}
