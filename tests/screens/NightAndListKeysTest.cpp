// Night mode on every screen, turned on in 软件设置 while the home screen
// stays open beneath, and the keys of a list: ↑/↓ move, Enter opens. All
// through points and keys of the window.
#include "accounts/screens/LoginViewController.h"
#include "accounts/screens/RegisterViewController.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "platform/Window.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/QCategoryViewController.h"
#include "screens/SettingView.h"
#include "shell/Theme.h"
#include "tests/screens/SignedInHome.h"
#include "tests/support/ContrastSweep.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"
#include "workspace/AppFolders.h"
#include "workspace/CredentialStore.h"

#include <QDir>
#include <QImage>
#include <QLabel>

namespace {

// Two parent chapters of one chapter each.
BankContent twoParents()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论"))
        .chapter(2, QStringLiteral("阴阳学说"), 1, 1)
        .chapter(3, QStringLiteral("中医诊断学"))
        .chapter(4, QStringLiteral("望诊"), 3, 1);
    bank.group(20, 2, 1).group(40, 4, 1);
    bank.question(1, 20, QStringLiteral("阴阳题"));
    bank.question(2, 40, QStringLiteral("望诊题"));
    return bank.content;
}

class NightAndListKeysTest : public SignedInHome {
protected:
    // The colour the window shows at a point of the widget, as drawn now.
    QColor shownAt(QWidget* widget, QPoint local) const
    {
        QCoreApplication::processEvents();
        const QImage image = window()->grab().toImage();
        return image.pixelColor(widget->mapTo(window(), local));
    }
    ApplicationSettingViewController* openSettings()
    {
        pressMenuRow(2);
        return qobject_cast<ApplicationSettingViewController*>(top());
    }
    void key(int key) { WindowPoints::pressKey(window(), key); }
};

TEST_F(NightAndListKeysTest, NightModeTurnsTheOpenHomeScreenDarkAndBackAgain)
{
    MainViewController* homeScreen = home();
    QWidget* page = homeScreen->view();
    // Beside the tabs' line, under the bar: the home page's own colour.
    const QPoint onPage(5, 200);
    QWidget* bar = page->window()->findChild<QWidget*>(QStringLiteral("navigationBar"));
    ASSERT_TRUE(bar);
    const QColor dayPage = shownAt(page, onPage);
    const QColor dayBar = shownAt(bar, QPoint(5, 5));
    EXPECT_EQ(dayBar, Theme::day().barTint);

    ApplicationSettingViewController* settings = openSettings();
    ASSERT_TRUE(settings);
    press(settings->modeSwitch());
    ASSERT_TRUE(m_app.isNightOn());
    EXPECT_EQ(shownAt(settings->view(), QPoint(5, 450)), Theme::night().groupedBackground)
        << "the settings page itself";
    EXPECT_EQ(shownAt(settings->tableView()->cellAt(0, 0), QPoint(5, 5)), Theme::night().background)
        << "its rows";
    // The steppers' −/+ are drawn in the night accent, not the day's dark blue.
    const QColor plus =
        shownAt(settings->addBtn(), settings->addBtn()->rect().center() + QPoint(5, 0));
    EXPECT_EQ(plus, Theme::night().accent) << plus.name().toStdString();
    screenshot(QStringLiteral("night-app-settings.png"));

    backHome();
    ASSERT_EQ(top(), homeScreen) << "the same home screen, never built again";
    const QColor nightPage = shownAt(page, onPage);
    EXPECT_NE(nightPage, dayPage);
    EXPECT_LT(nightPage.lightness(), 60) << nightPage.name().toStdString();
    EXPECT_EQ(shownAt(bar, QPoint(5, 5)), Theme::night().barTint);
    screenshot(QStringLiteral("night-home.png"));
    press(homeScreen->settingBtn());
    QWidget* menuRow = homeScreen->settingView()->settingTableView()->cellAt(0, 0);
    EXPECT_EQ(shownAt(menuRow, QPoint(5, 5)), Theme::night().background) << "the menu's rows";
    const auto* title = menuRow->findChild<QLabel*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), Theme::night().primaryText);
    screenshot(QStringLiteral("night-home-menu.png"));

    press(homeScreen->settingView()->settingTableView()->cellAt(0, 2));
    settings = qobject_cast<ApplicationSettingViewController*>(top());
    ASSERT_TRUE(settings);
    press(settings->modeSwitch());
    backHome();
    press(homeScreen->zhinanBtn());
    EXPECT_EQ(shownAt(page, onPage), dayPage) << "day again, exactly";
    EXPECT_EQ(shownAt(bar, QPoint(5, 5)), dayBar);
}

TEST_F(NightAndListKeysTest, ArrowsMoveTheCurrentRowAndEnterOpensIt)
{
    installSubject(twoParents(), QStringLiteral("keys_bank"));
    const struct {
        const char* how;
        int key;
    } opens[] = {{"Enter", Qt::Key_Enter}, {"Return", Qt::Key_Return}};
    for (const auto& open : opens) {
        pressGrid(HomeFunction::ChapterPractice);
        auto* parents = qobject_cast<QCategoryViewController*>(top());
        ASSERT_TRUE(parents) << open.how;
        TableView* list = parents->tableView();
        ASSERT_TRUE(list->cellAt(0, 1));
        key(Qt::Key_Down);
        EXPECT_TRUE(list->cellAt(0, 0)->isCurrent()) << "the first key stands on the first row";
        key(Qt::Key_Down);
        key(Qt::Key_Down); // past the end it stays on the last row
        key(Qt::Key_Up);
        key(Qt::Key_Down);
        TableViewCell* chosen = list->cellAt(0, 1);
        ASSERT_TRUE(chosen->isCurrent());
        EXPECT_FALSE(list->cellAt(0, 0)->isCurrent());
        // Inside the focus ring that lies along its edges.
        EXPECT_EQ(shownAt(chosen, QPoint(8, 8)), Theme::day().rowHeld) << "the row shows it";

        key(open.key);
        auto* chapters = qobject_cast<QCategoryViewController*>(top());
        ASSERT_TRUE(chapters && chapters != parents) << open.how << " opened nothing";
        ASSERT_TRUE(waitUntil([chapters] { return !chapters->countsLoading(); }));
        auto* row = static_cast<CategoryTipCell*>(chapters->tableView()->cellAt(0, 0));
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->titleLab()->text().startsWith(u"望诊"))
            << open.how << " opened the second parent";
        backHome();
    }
}

// An alert holds the keyboard: Enter presses the default (last) button,
// Escape the cancel (first) one, or the only one; the list beneath moves not.
TEST_F(NightAndListKeysTest, AlertsTakeEnterAndEscape)
{
    installSubject(twoParents(), QStringLiteral("alert_keys_bank"));
    pressGrid(HomeFunction::ChapterPractice);
    auto* list = qobject_cast<QCategoryViewController*>(top());
    ASSERT_TRUE(list);
    const struct {
        QStringList buttons;
        int key;
        int pressed;
    } cases[] = {
        {{QStringLiteral("取消"), QStringLiteral("重试")}, Qt::Key_Enter, 1},
        {{QStringLiteral("取消"), QStringLiteral("重试")}, Qt::Key_Return, 1},
        {{QStringLiteral("取消"), QStringLiteral("重试")}, Qt::Key_Escape, 0},
        {{QStringLiteral("确定")}, Qt::Key_Enter, 0},
        {{QStringLiteral("确定")}, Qt::Key_Escape, 0},
    };
    for (const auto& row : cases) {
        auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("键"), row.buttons);
        int pressed = -1;
        alert->onClicked([&pressed](int index) { pressed = index; });
        alert->show(window());
        key(Qt::Key_Down); // held by the alert
        key(row.key);
        EXPECT_EQ(pressed, row.pressed) << row.buttons.join(u'/').toStdString() << " " << row.key;
        EXPECT_TRUE(AlertView::visibleAlerts(window()).isEmpty());
        EXPECT_EQ(top(), list) << "the key stayed with the alert";
        EXPECT_FALSE(list->tableView()->cellAt(0, 0)->isCurrent());
    }
    key(Qt::Key_Down);
    EXPECT_TRUE(list->tableView()->cellAt(0, 0)->isCurrent()) << "the list has the keys back";
}

// A click leaves the keyboard where it was: Space never presses the control again.
TEST_F(NightAndListKeysTest, SpaceAfterAClickPressesNothing)
{
    ApplicationSettingViewController* settings = openSettings();
    ASSERT_TRUE(settings);
    press(settings->modeSwitch());
    ASSERT_TRUE(settings->modeSwitch()->isOn());
    key(Qt::Key_Space);
    EXPECT_TRUE(settings->modeSwitch()->isOn()) << "Space flipped the switch back";
    EXPECT_TRUE(m_app.isNightOn());

    press(settings->addBtn());
    ASSERT_EQ(m_app.commonFontSize(), 15.0f);
    key(Qt::Key_Space);
    EXPECT_EQ(m_app.commonFontSize(), 15.0f) << "Space pressed 放大 again";
    press(settings->modeSwitch());
}

} // namespace

namespace {

// The share of the window still in the day's page or row colours.
double dayShare(const QImage& image)
{
    const QRgb white = Theme::day().background.rgb();
    const QRgb page = Theme::day().groupedBackground.rgb();
    qsizetype day = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            day += pixel == white || pixel == page ? 1 : 0;
        }
    }
    return double(day) / double(image.width() * image.height());
}

class NightScreensTest : public NightAndListKeysTest {
protected:
    // Saves the screen as night-<name>.png and checks no day patch is left.
    void check(const char* name, double allowed = 0.01)
    {
        QCoreApplication::processEvents();
        screenshot(QStringLiteral("night-%1.png").arg(QLatin1String(name)));
        const double share = dayShare(window()->grab().toImage());
        EXPECT_LE(share, allowed) << name << " still shows day colours on " << share * 100
                                  << " % of the window";
        EXPECT_TRUE(ContrastSweep::readsAtNight(window())) << name;
    }
};

TEST_F(NightScreensTest, EveryScreenDrawsAtNight)
{
    installSubject(twoParents(), QStringLiteral("night_bank"));
    ApplicationSettingViewController* settings = openSettings();
    ASSERT_TRUE(settings);
    press(settings->modeSwitch());
    check("app-settings");
    backHome();

    press(home()->zhinanBtn());
    check("home-grid", 0.05); // the grid's pictures keep their own white
    press(home()->settingBtn());
    check("home-menu");
    press(home()->prepBtn());
    check("home-prep");

    pressGrid(HomeFunction::ChapterPractice);
    check("chapter-parents");
    pressRow(qobject_cast<QCategoryViewController*>(top())->tableView(), 0, 0);
    auto* chapters = qobject_cast<QCategoryViewController*>(top());
    ASSERT_TRUE(chapters);
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->countsLoading(); }));
    check("chapters");
    pressRow(chapters->tableView(), 0, 0);
    ASSERT_TRUE(waitUntil([this] {
        const auto* overlay = top()->view()->findChild<QWidget*>(QStringLiteral("busyOverlay"));
        return !overlay || !overlay->isVisible();
    }));
    check("practice"); // the question view is grey by night, its fields dark
    backHome();
    pressGrid(HomeFunction::LearningRecord);
    check("learning-record");
    backHome();
    pressMenuRow(1);
    check("exam-settings");
    backHome();
    pressMenuRow(5);
    check("downloads");
    backHome();
    press(home()->rightBarItem());
    check("search");
    backHome();

    auto credentials = std::make_shared<CredentialStore>(
        QDir(AppFolders::documents()).filePath(QStringLiteral("night.ini")),
        std::make_shared<MemorySecretStore>());
    stack()->pushViewController(new LoginViewController(m_signIn->signIn()));
    check("login"); // the white title on the orange button is the only white
    stack()->pushViewController(new RegisterViewController(m_signIn->signIn()));
    check("register");
    backHome();

    // Without the service the catalogue says so in an alert, drawn at night too.
    pressMenuRow(0);
    ASSERT_TRUE(waitUntil([this] { return !alertText().isEmpty(); }));
    check("subjects-offline-alert");
}

} // namespace
