/*
 * Declares the registration screen, a view controller that is also its own table data source. Its
 * public accessors make the six line edits on demand, and submit sends the form through the SignIn
 * it holds by reference, so that SignIn must outlive the screen.
 */
#pragma once

#include "platform/ImageButton.h"
#include "platform/TableView.h"
#include "shell/BaseViewController.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

class SignIn;

// The registration form: account, password twice, QQ, mobile and name; a new
// account is signed in at once.
class RegisterViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit RegisterViewController(SignIn& signIn, QObject* parent = nullptr);

    QLineEdit* userTextFld();
    QLineEdit* passwdTextFld();
    QLineEdit* againpswdTextFld();
    QLineEdit* emalTextFld();
    QLineEdit* telTextFld();
    QLineEdit* nameTF();
    ImageButton* reginstBtn() const { return m_reginstBtn; }

    void submit();
    void keyboardHide();

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int numberOfSections(TableView*) override { return 2; }
    int numberOfRows(TableView*, int) override { return 3; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    // 58 rather than 64 points: the button below the form then lies whole
    // within the 568-point window.
    static constexpr int kRowHeight = 58;
    int heightForRow(TableView*, int, int) override { return kRowHeight; }
    // Section 1's 50 points match the 320×50 header widget that viewForHeader makes for it.
    qreal heightForHeader(TableView*, int section) override { return section == 0 ? 20 : 50; }
    // Section 1's 100 points match the footer widget holding the register button.
    qreal heightForFooter(TableView*, int section) override { return section == 0 ? 0.1 : 100; }
    QWidget* viewForHeader(TableView*, int section) override;
    QWidget* viewForFooter(TableView*, int section) override;

    // The lazy creator shared by all six field accessors.
    QLineEdit* field(QPointer<QLineEdit>& slot, const QString& placeholder, bool secure);

    SignIn& m_signIn;
    QPointer<QLineEdit> m_userTextFld, m_passwdTextFld, m_againpswdTextFld, m_emalTextFld,
        m_telTextFld, m_nameTF;
    QPointer<ImageButton> m_reginstBtn;
};
