#include "accounts/screens/LoginViewController.h"

#include "accounts/screens/FormWidgets.h"
#include "accounts/screens/RegisterViewController.h"
#include "accounts/screens/SignIn.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"

LoginViewController::LoginViewController(SignIn& signIn, QObject* parent)
    : BaseViewController(parent), m_signIn(signIn)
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
    table->setFocusPolicy(Qt::NoFocus); // a form: Tab goes to its fields and buttons
    FormWidgets::chain({nameTF(), passwordTF()}, this, [this] { loginBtnAction(); });
    // The secret store answers later; what the user typed meanwhile stays.
    m_signIn.client().credentials().load(this, [this](const StoredCredentials& stored) {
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
        FormWidgets::fillRow(cell, QStringLiteral("Login_uers.png"), nameTF(), kRowHeight);
    else
        FormWidgets::fillRow(cell, QStringLiteral("Login_Password.png"), passwordTF(), kRowHeight);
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

void LoginViewController::takeKeys()
{
    QLineEdit* field = nameTF()->text().isEmpty() ? nameTF() : passwordTF();
    field->setFocus(Qt::OtherFocusReason);
}

void LoginViewController::endEditing()
{
    nameTF()->clearFocus();
    passwordTF()->clearFocus();
}

void LoginViewController::loginBtnAction()
{
    const Result<> sent = m_signIn.client().login(nameTF()->text(), passwordTF()->text(), this,
                                                  [this](const Result<SignedIn>& signedIn) {
                                                      hideProgress();
                                                      if (!signedIn) {
                                                          AlertView::showNotice(signedIn.message());
                                                          return;
                                                      }
                                                      m_signIn.complete(signedIn.value());
                                                  });
    if (!sent) {
        AlertView::showNotice(sent.message());
        return;
    }
    endEditing();
    showProgress();
}

void LoginViewController::registerAction()
{
    endEditing();
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(new RegisterViewController(m_signIn));
}
