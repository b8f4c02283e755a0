#include "catalogue/screens/CategoryViewController.h"

#include "catalogue/screens/SubjectRow.h"
#include "catalogue/screens/ThirdCategoryViewController.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"
#include "workspace/Configuration.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcCatalogue, "orvane.catalogue")

CategoryViewController::CategoryViewController(std::shared_ptr<Session> session, QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setTitle(QStringLiteral("科目选择"));
    setUserTable(true);
}

CategoryViewController* CategoryViewController::present(ViewController* from,
                                                        const std::shared_ptr<Session>& session,
                                                        bool fromSelectDownload)
{
    auto* root = new CategoryViewController(session);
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
    // At the root of the presented stack, the back keys close it.
    if (!showBackBtn())
        setBackControl(close);
    load();
}

void CategoryViewController::load()
{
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
    m_session->dbModel().savejson(text);
    m_showsSaved = false;
    showProfessions(professionsIn(text));
}

QList<DoctorPtr> CategoryViewController::professionsIn(const QString& catalogueDocument)
{
    AllDto all;
    all.encodeWith(QJsonDocument::fromJson(catalogueDocument.toUtf8()).array());
    return all.subject;
}

// The list is replaced, not added to: a retry may follow the saved copy.
void CategoryViewController::showProfessions(QList<DoctorPtr> professions)
{
    m_subjectList = std::move(professions);
    tableView()->reloadData();
}

// The catalogue of an earlier opening, when there is one with professions
// in it; false when there is nothing to show.
bool CategoryViewController::showSavedCatalogue()
{
    QList<DoctorPtr> saved = professionsIn(m_session->dbModel().savedJson());
    if (saved.isEmpty())
        return false;
    m_showsSaved = true;
    showProfessions(std::move(saved));
    return true;
}

// Without the service, the catalogue received last is better than nothing:
// shown with a line that says so. Without one, an empty list would say
// nothing at all: an alert says why, and offers to ask again.
void CategoryViewController::requestFailed(HttpRequest*)
{
    hideProgress();
    if (m_showsSaved || showSavedCatalogue())
        return;
    auto* alert =
        new AlertView(QStringLiteral("提示"), QStringLiteral("无法连接科目服务，请检查网络后重试"),
                      {QStringLiteral("取消"), QStringLiteral("重试")});
    alert->onClicked([screen = QPointer<CategoryViewController>(this)](int index) {
        if (index == 1 && screen)
            screen->load();
    });
    alert->show(view()->window());
}

QWidget* CategoryViewController::viewForHeader(TableView* table, int)
{
    if (!m_showsSaved)
        return nullptr;
    const Palette& colours = Theme::current();
    auto* notice = new QWidget(table);
    notice->resize(320, 44);
    notice->setStyleSheet(
        QStringLiteral("background: %1;").arg(Theme::css(colours.noticeBackground)));
    auto* line = new QLabel(QStringLiteral("无法连接服务器，显示的是上次获取的科目列表"), notice);
    line->setGeometry(10, 0, 245, 44);
    TextStyles::apply(line, TextStyle::Caption);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colours.noticeText)));
    m_retryBtn = new QPushButton(QStringLiteral("重试"), notice);
    m_retryBtn->setObjectName(QStringLiteral("retryButton"));
    m_retryBtn->setGeometry(258, 7, 54, 30);
    m_retryBtn->setFocusPolicy(Qt::TabFocus);
    TextStyles::apply(m_retryBtn, TextStyle::Body);
    m_retryBtn->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: %2; border: none; border-radius: 4px; }")
            .arg(Theme::css(colours.buttonTitle), Theme::css(colours.formButton)));
    connect(m_retryBtn, &QPushButton::clicked, this, &CategoryViewController::load);
    return notice;
}

TableViewCell* CategoryViewController::cellForRow(TableView* table, int, int row)
{
    const Doctor& profession = *m_subjectList.at(row);
    return SubjectRow::fill(table, profession.imgType, profession.doctoeName, TextStyle::Callout,
                            true);
}

void CategoryViewController::didSelectRow(TableView*, int, int row)
{
    const Doctor& profession = *m_subjectList.at(row);
    QList<KeMuDTOPtr> subjects;
    if (!profession.addressArray.isEmpty())
        subjects = profession.addressArray.first()->keMuArray;
    for (const KeMuDTOPtr& subject : subjects)
        subject->imgType = profession.imgType;
    auto* list = new ThirdCategoryViewController(m_session, subjects);
    list->setTitle(profession.doctoeName);
    list->setFromSavedCatalogue(m_showsSaved);
    navigationController()->pushViewController(list);
}
