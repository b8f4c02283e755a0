#include "accounts/LoginViewController.h"

#include "accounts/AccountRequests.h"
#include "accounts/FormWidgets.h"
#include "accounts/RegisterViewController.h"
#include "accounts/SignIn.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"
#include "workspace/Configuration.h"
#include "workspace/Digest.h"

LoginViewController::LoginViewController(std::shared_ptr<CredentialStore> credentials,
                                         QObject* parent)
    : BaseViewController(parent), m_credentials(std::move(credentials))
{
    setUserTable(true);
    setTitle(QStringLiteral("登录"));
    setShowBackBtn(false);
}

QLineEdit* LoginViewController::nameTF()
{
    if (!m_nameTF)
        m_nameTF = FormWidgets::makeField(QStringLiteral("请输入您的账号"), false, view());
    return m_nameTF;
}

QLineEdit* LoginViewController::passwordTF()
{
    if (!m_passwordTF)
        m_passwordTF = FormWidgets::makeField(QStringLiteral("请输入您的密码"), true, view());
    return m_passwordTF;
}

void LoginViewController::viewDidLoad()
{
    TableView* table = tableView();
    table->setDataSource(this);
    table->setScrollEnabled(false);
    // The secret store answers later; what the user typed meanwhile stays.
    m_credentials->load(this, [this](const StoredCredentials& stored) {
        if (nameTF()->text().isEmpty() && passwordTF()->text().isEmpty()) {
            nameTF()->setText(stored.userName);
            passwordTF()->setText(stored.password);
        }
    });
}

TableViewCell* LoginViewController::cellForRow(TableView* table, int, int row)
{
    const QString identifier = QStringLiteral("loginIdentifier");
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    if (row == 0)
        FormWidgets::fillRow(cell, QStringLiteral("Login_uers.png"), nameTF());
    else
        FormWidgets::fillRow(cell, QStringLiteral("Login_Password.png"), passwordTF());
    return cell;
}

QWidget* LoginViewController::viewForFooter(TableView*, int)
{
    auto* footer = new QWidget;
    footer->resize(320, 200);
    m_loginBtn =
        FormWidgets::makeOrangeButton(QStringLiteral("登陆"), QRect(15, 15, 290, 40), footer);
    connect(m_loginBtn, &QAbstractButton::clicked, this, &LoginViewController::loginBtnAction);

    m_regiestBtn = new ImageButton(footer);
    m_regiestBtn->setText(QStringLiteral("免费注册"));
    m_regiestBtn->setGeometry(220, 60, 100, 40);
    m_regiestBtn->setTitleColour(Theme::current().linkText);
    m_regiestBtn->setTitleStyle(TextStyle::Body);
    connect(m_regiestBtn, &QAbstractButton::clicked, this, &LoginViewController::registerAction);
    return footer;
}

void LoginViewController::endEditing()
{
    nameTF()->clearFocus();
    passwordTF()->clearFocus();
}

void LoginViewController::loginBtnAction()
{
    const QString account = nameTF()->text();
    if (!AccountRequests::isAsciiWord(account)) {
        AlertView::showNotice(QStringLiteral("用户名只能是数字字母下划线！"));
        return;
    }
    if (passwordTF()->text().isEmpty()) {
        AlertView::showNotice(QStringLiteral("密码不能为空！"));
        return;
    }
    endEditing();
    showProgress();
    m_loginRequest = std::make_unique<HttpRequest>(AccountRequests::loginUrl(
        Configuration::accountServiceUrl(), account, md5HexDigest(passwordTF()->text())));
    m_loginRequest->setTimeout(Configuration::requestTimeoutMs());
    connect(m_loginRequest.get(), &HttpRequest::finished, this,
            &LoginViewController::requestFinished);
    connect(m_loginRequest.get(), &HttpRequest::failed, this, &LoginViewController::requestFailed);
    m_loginRequest->startAsynchronous();
}

void LoginViewController::requestFinished(HttpRequest* request)
{
    hideProgress();
    const QString account = nameTF()->text();
    const QString password = passwordTF()->text();
    const int status = request->responseStatusCode();
    const QString refusal = AccountRequests::loginRefusal(status, request->responseData());
    if (!refusal.isEmpty()) {
        AlertView::showNotice(refusal);
        return;
    }
    if (!AccountRequests::loginReplyMatches(request->responseData(), account,
                                            md5HexDigest(password))) {
        // The service itself said no (a proxy's error page says nothing of
        // the password): a verifier here that takes it has gone stale.
        if (status == 200)
            m_credentials->offlineVerifiers().forgetIfMatches(account, password);
        AlertView::showNotice(QStringLiteral("登录失败"));
        return;
    }
    SignIn::complete(account, password, *m_credentials);
}

// No answer at all (refused, timed out, no such host): an account that
// signed in here before may go on offline.
void LoginViewController::requestFailed(HttpRequest*)
{
    const QString account = nameTF()->text();
    const QString password = passwordTF()->text();
    m_credentials->offlineVerifiers().check(
        account, password, this, [this, account, password](const Result<void>& checked) {
            hideProgress();
            if (!checked) {
                AlertView::showNotice(checked.message());
                return;
            }
            SignIn::completeOffline(account, password, *m_credentials);
        });
}

void LoginViewController::registerAction()
{
    endEditing();
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(new RegisterViewController(m_credentials));
}
