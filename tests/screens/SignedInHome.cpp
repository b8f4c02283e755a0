#include "tests/screens/SignedInHome.h"

#include "bank/AccountCopy.h"

#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "screens/CategoryTipCell.h"
#include "screens/QCategoryViewController.h"
#include "screens/SettingView.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QWindow>

void SignedInHome::SetUp()
{
    Animations::setInstant(true);
    m_signIn = std::make_unique<TestSignIn>(m_app, [this](const std::shared_ptr<Session>& session) {
        return new MainViewController(session, m_app);
    });
    m_app.setLoginScreenFactory([] {
        auto* login = new ViewController;
        login->setTitle(QStringLiteral("登录"));
        return login;
    });
    m_app.didFinishLaunching();
    signInFreshUser();
}

void SignedInHome::TearDown()
{
    // The screens go before the session and the downloads they show.
    m_app.closeWindow();
    Animations::setInstant(false);
}

void SignedInHome::signInFreshUser()
{
    static int user = 0;
    m_signIn->as(QStringLiteral("screens%1").arg(++user));
    ASSERT_TRUE(home());
}

Window* SignedInHome::window() const
{
    return m_app.window();
}

NavigationController* SignedInHome::stack() const
{
    return m_app.window()->rootViewController();
}

ViewController* SignedInHome::top() const
{
    return stack()->topViewController();
}

MainViewController* SignedInHome::home() const
{
    return qobject_cast<MainViewController*>(stack()->viewControllers().value(0));
}

void SignedInHome::backHome()
{
    while (top() != home())
        stack()->popViewController();
}

// A parent chapter holding one chapter of `questions` single-choice
// questions; ids start at `first` so that two banks share none.
BankContent bankOf(const QString& prefix, int first, int questions)
{
    TestBank::Builder bank;
    bank.chapter(first, prefix + QStringLiteral("基础"))
        .chapter(first + 1, prefix + QStringLiteral("第一章"), first, 1)
        .group(first * 10, first + 1, 1);
    for (int i = 0; i < questions; ++i)
        bank.question(first * 100 + i, first * 10, prefix + QStringLiteral("题%1").arg(i));
    return bank.content;
}

QCategoryViewController* SignedInHome::openChapters(HomeFunction tag)
{
    pressGrid(tag);
    auto* parents = qobject_cast<QCategoryViewController*>(top());
    if (!parents)
        return nullptr;
    pressRow(parents->tableView(), 0, 0);
    auto* chapters = qobject_cast<QCategoryViewController*>(top());
    if (chapters) {
        EXPECT_TRUE(waitUntil([chapters] { return !chapters->countsLoading(); }));
    }
    return chapters;
}

QString SignedInHome::rowTitle(QCategoryViewController* list, int row)
{
    auto* cell = static_cast<CategoryTipCell*>(list->tableView()->cellAt(0, row));
    return cell ? cell->titleLab()->text() : QString();
}

void SignedInHome::installSubject(const BankContent& content, const QString& folder,
                                  const QString& name)
{
    DBPathModel& settings = session().dbModel();
    settings.saveCurrentDBPath(folder);
    settings.saveDBName(name);
    // The device's installed bank, and the user's own copy as a user who
    // answered in it would have it (the content may hold progress).
    session().databaseManager().closeDataBase();
    const QString installed = session().installedDBPath();
    QDir().mkpath(QFileInfo(installed).absolutePath());
    TestBank::write(content, installed);
    QFile::remove(session().DBPath());
    ASSERT_TRUE(AccountCopy::adopt(installed, session().DBPath(), TestBank::passphrase()).ok());
    // The home screen names the subject each time it comes into view.
    if (top() == home()) {
        stack()->pushViewController(new ViewController);
        stack()->popViewController();
    }
}

void SignedInHome::exec(const QString& sql)
{
    DAO(session().databaseManager()).openBank();
    session().databaseManager().databaseQueue()->runWithConnection(
        [&](SqlConnection& db) { db.executeUpdate(sql); });
}

void SignedInHome::press(QWidget* control)
{
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->isVisible()) << control->metaObject()->className();
    const QPoint point = control->mapTo(window(), control->rect().center());
    QWidget* hit = window()->childAt(point);
    ASSERT_TRUE(hit == control || control->isAncestorOf(hit))
        << "at " << point.x() << "," << point.y() << " lies "
        << (hit ? hit->metaObject()->className() : "nothing") << ", not the "
        << control->metaObject()->className();
    // Through the window system, which hands the press to whatever lies
    // under the point, as a pointer's (QTest's widget overload would give it
    // to the widget named).
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, point);
}

void SignedInHome::pressGrid(HomeFunction function)
{
    if (!home()->zhinanBtn()->isSelected())
        press(home()->zhinanBtn());
    press(home()->gridButton(function));
    // A bank still opening is waited for under the busy overlay.
    const auto* overlay = home()->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
    ASSERT_TRUE(QTest::qWaitFor([overlay] { return !overlay || !overlay->isVisible(); }, 10000))
        << "the bank opened";
}

void SignedInHome::pressMenuRow(int row)
{
    if (!home()->settingBtn()->isSelected())
        press(home()->settingBtn());
    // The menu's last rows are below the window's edge until it is scrolled, as the wheel would.
    TableView* menu = home()->settingView()->settingTableView();
    menu->scrollToRow(0, row);
    press(menu->cellAt(0, row));
}

void SignedInHome::pressRow(TableView* table, int section, int row)
{
    ASSERT_TRUE(table);
    press(table->cellAt(section, row));
}

QString SignedInHome::alertText() const
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
    return alerts.isEmpty() ? QString() : alerts.last()->title() + u'|' + alerts.last()->message();
}

void SignedInHome::pressAlertButton(int index)
{
    const QList<AlertView*> alerts = AlertView::visibleAlerts(window());
    ASSERT_FALSE(alerts.isEmpty());
    press(alerts.last()->button(index));
}

void SignedInHome::screenshot(const QString& name) const
{
    Screenshot::save(window(), name);
}
