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
    m_signIn.client().credentials().checkSecretStore(this, [this](bool available) {
        m_offersFile = !available;
        if (m_offersFile)
            tableView()->reloadData();
    });
}

void LoginViewController::addKeepInFileOffer(QWidget* footer)
{
    CredentialStore& credentials = m_signIn.client().credentials();
    m_keepInFileBox = new QCheckBox(QStringLiteral("在本机保存密码"), footer);
    m_keepInFileBox->setGeometry(15, 60, 200, 40);
    m_keepInFileBox->setFocusPolicy(Qt::TabFocus);
    TextStyles::apply(m_keepInFileBox, TextStyle::Body);
    // The application's own tick boxes, drawn for the day and the night look.
    m_keepInFileBox->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 20px; height: 20px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/images/%1); }"
                       "QCheckBox::indicator:checked { image: url(:/images/%2); }")
            .arg(Theme::imageName(QStringLiteral("check.png")),
                 Theme::imageName(QStringLiteral("checkN.png"))));
    m_keepInFileBox->setChecked(credentials.keepsPasswordInFile());
    connect(m_keepInFileBox, &QCheckBox::toggled, this, [this](bool keep) {
        const Result<> chosen = m_signIn.client().credentials().setKeepsPasswordInFile(keep);
        if (!chosen)
            AlertView::showNotice(chosen.message(), view()->window());
    });
    m_keepInFileNote = new QLabel(
        QStringLiteral("这台电脑没有密码保管服务，每次启动都要重新输入密码。勾选后，登录成功时"
                       "密码会以明文存进一个只有你的系统账户能读取的文件（权限0600）；"
                       "取消勾选会删除这个文件。"),
        footer);
    m_keepInFileNote->setGeometry(15, 100, 290, 90);
    m_keepInFileNote->setWordWrap(true);
    m_keepInFileNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TextStyles::apply(m_keepInFileNote, TextStyle::Footnote);
    Theme::setTextColour(m_keepInFileNote, Theme::current().formText);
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
    if (m_offersFile)
        addKeepInFileOffer(footer);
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
