/*
 * Builds the registration form as a table of two sections with three rows each, whose six line
 * edits are made on first use and kept in QPointer slots, so each accessor returns the same field
 * on every call. viewDidLoad makes the table its own data source, links the fields in form order
 * with submit as the chain's last action, and watches for mouse presses that end editing. submit
 * gathers the fields into a Registration and asks the SignIn's account client to register it. On
 * acceptance it hands the signed-in result to SignIn::complete, which opens the new user's
 * session.
 */
#include "accounts/screens/RegisterViewController.h"

#include "accounts/screens/FormWidgets.h"
#include "accounts/screens/SignIn.h"
#include "platform/AlertView.h"
#include "platform/TextStyle.h"
#include "shell/KeyboardFollower.h"
#include "shell/Theme.h"

#include <QEvent>
#include <QLabel>

RegisterViewController::RegisterViewController(SignIn& signIn, QObject* parent)
    : BaseViewController(parent), m_signIn(signIn)
{
    setUserTable(true);
}

// A QPointer becomes null when its widget is destroyed, so the field is made, with view() as
// parent, on the first call and again after such a loss; otherwise the widget already in slot is
// returned.
QLineEdit* RegisterViewController::field(QPointer<QLineEdit>& slot, const QString& placeholder,
                                         bool secure)
{
    if (!slot)
        slot = FormWidgets::makeField(placeholder, secure, view());
    return slot;
}

QLineEdit* RegisterViewController::userTextFld()
{
    return field(m_userTextFld, QStringLiteral("请输入用户名"), false);
}
QLineEdit* RegisterViewController::passwdTextFld()
{
    return field(m_passwdTextFld, QStringLiteral("请输入6位以上密码"), true);
}
QLineEdit* RegisterViewController::againpswdTextFld()
{
    return field(m_againpswdTextFld, QStringLiteral("请再输入一次密码"), true);
}
QLineEdit* RegisterViewController::emalTextFld()
{
    return field(m_emalTextFld, QStringLiteral("请输入常用QQ"), false);
}
QLineEdit* RegisterViewController::telTextFld()
{
    return field(m_telTextFld, QStringLiteral("请输入本人手机号码"), false);
}
QLineEdit* RegisterViewController::nameTF()
{
    return field(m_nameTF, QStringLiteral("请输入姓名"), false);
}

void RegisterViewController::viewDidLoad()
{
    TableView* table = tableView();
    KeyboardFollower::setup(table);
    setTitle(QStringLiteral("免费注册"));
    table->setDataSource(this);
    table->setScrollEnabled(true);
    table->setFocusPolicy(Qt::NoFocus); // a form: Tab goes to its fields and the button
    // The fields go in the same order cellForRow shows them: user, password, repeat, QQ, phone,
    // name.
    FormWidgets::chain(
        {userTextFld(), passwdTextFld(), againpswdTextFld(), emalTextFld(), telTextFld(), nameTF()},
        this, [this] { submit(); });
    // A tap anywhere ends editing; the tapped control still gets its tap.
    view()->installEventFilter(this);
    // The same filter goes on all three objects, so a press delivered to any of them ends editing.
    table->installEventFilter(this);
    table->contentView()->installEventFilter(this);
}

bool RegisterViewController::eventFilter(QObject* watched, QEvent* event)
{
    // keyboardHide runs before the base filter, and the base's answer is returned unchanged, so
    // the press is not consumed here.
    if (event->type() == QEvent::MouseButtonPress)
        keyboardHide();
    return BaseViewController::eventFilter(watched, event);
}

void RegisterViewController::keyboardHide()
{
    // Calling the accessors makes any field that does not exist yet before its focus is cleared.
    for (QLineEdit* edit : {userTextFld(), passwdTextFld(), againpswdTextFld(), emalTextFld(),
                            telTextFld(), nameTF()})
        edit->clearFocus();
}

TableViewCell* RegisterViewController::cellForRow(TableView* table, int section, int row)
{
    // Both sections share one reuse identifier: each call refills the cell with its own row's icon
    // and field.
    const QString identifier = QStringLiteral("evalutionListIdentifier");
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    struct Row {
        const char* image;
        QLineEdit* field;
    };
    const Row rows[2][3] = {
        {{"Login_uers.png", userTextFld()},
         {"Login_Password.png", passwdTextFld()},
         {"", againpswdTextFld()}},
        {{"Register_qq.png", emalTextFld()},
         {"Register_telePhone.png", telTextFld()},
         {"", nameTF()}},
    };
    // numberOfSections (2) and numberOfRows (3) keep both indexes inside the table; for example,
    // section 1, row 1 gives Register_telePhone.png with telTextFld().
    const Row& entry = rows[section][row];
    FormWidgets::fillRow(cell, QString::fromLatin1(entry.image), entry.field, kRowHeight);
    return cell;
}

QWidget* RegisterViewController::viewForHeader(TableView*, int section)
{
    // Only section 1 gets this header; section 0's 20-point header stays empty.
    if (section != 1)
        return nullptr;
    auto* header = new QWidget;
    header->resize(320, 50);
    auto* label = new QLabel(QStringLiteral("请输入个人信息，用于新用户注册"), header);
    label->setGeometry(15, 15, 290, 20);
    TextStyles::apply(label, TextStyle::Body);
    label->setStyleSheet(QStringLiteral("background: transparent; color: %1;")
                             .arg(Theme::css(Theme::current().formText)));
    return header;
}

QWidget* RegisterViewController::viewForFooter(TableView*, int section)
{
    // Each call makes a new button and replaces m_reginstBtn with it.
    if (section != 1)
        return nullptr;
    auto* footer = new QWidget;
    footer->resize(320, 100);
    m_reginstBtn =
        FormWidgets::makeOrangeButton(QStringLiteral("立即注册"), QRect(15, 15, 290, 50), footer);
    connect(m_reginstBtn, &QAbstractButton::clicked, this, &RegisterViewController::submit);
    return footer;
}

void RegisterViewController::submit()
{
    // Registration takes name, phone and QQ in that order, which is not the order they appear on
    // screen.
    const Registration form{userTextFld()->text(),      passwdTextFld()->text(),
                            againpswdTextFld()->text(), nameTF()->text(),
                            telTextFld()->text(),       emalTextFld()->text()};
    // A failed Result here means the request was not sent; the callback answers only for a request
    // that was.
    const Result<> sent =
        m_signIn.client().registerAccount(form, this, [this](const Result<SignedIn>& signedIn) {
            // Progress is hidden first, so it ends on both failure and success.
            hideProgress();
            if (!signedIn) {
                AlertView::showNotice(signedIn.message());
                return;
            }
            // complete ends any previous session and shows the home screen.
            m_signIn.complete(signedIn.value());
        });
    if (!sent) {
        AlertView::showNotice(sent.message());
        return;
    }
    // The keyboard and progress are touched only once the request is on its way; a refused send
    // leaves the form as it was.
    keyboardHide();
    showProgress();
}
