#pragma once

#include "platform/TableView.h"
#include "shell/BaseViewController.h"

#include "platform/ImageButton.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <memory>

class SignIn;

// The first screen: account and password, "登陆" to sign in against the
// account service, "免费注册" to open the registration form. On a desktop
// without a secret store, where every start would ask for the password
// again, it offers to keep the password in a file only this computer's
// account can read, saying so plainly; the box is unticked until the user
// ticks it.
class LoginViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit LoginViewController(SignIn& signIn, QObject* parent = nullptr);

    QLineEdit* nameTF();
    QLineEdit* passwordTF();
    ImageButton* loginBtn() const { return m_loginBtn; }
    ImageButton* regiestBtn() const { return m_regiestBtn; }
    // The offer to keep the password in a file; hidden where a secret store keeps it.
    QCheckBox* keepInFileBox() const { return m_keepInFileBox; }
    QLabel* keepInFileNote() const { return m_keepInFileNote; }

    void loginBtnAction();
    void registerAction();

protected:
    void viewDidLoad() override;
    // The account field, or the password once an account is filled in.
    void takeKeys() override;

private:
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    static constexpr int kRowHeight = 64;
    int heightForRow(TableView*, int, int) override { return kRowHeight; }
    qreal heightForHeader(TableView*, int) override { return 20; }
    qreal heightForFooter(TableView*, int) override { return 200; }
    QWidget* viewForFooter(TableView*, int) override;

    void endEditing();
    void addKeepInFileOffer(QWidget* footer);

    SignIn& m_signIn;
    QPointer<QLineEdit> m_nameTF;
    QPointer<QLineEdit> m_passwordTF;
    QPointer<ImageButton> m_loginBtn;
    QPointer<ImageButton> m_regiestBtn;
    QPointer<QCheckBox> m_keepInFileBox;
    QPointer<QLabel> m_keepInFileNote;
    bool m_offersFile = false; // no secret store answered here
};
