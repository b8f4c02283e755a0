#include "platform/Animations.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A screen whose two-line title view is as wide as the bar, as the home
// screen's is, with an item on each side.
class WideTitleScreen : public ViewController {
public:
    WideTitleScreen()
    {
        left = new QPushButton(QStringLiteral("左"), view());
        left->resize(38, 38);
        setLeftBarItem(left);
        right = new QPushButton(QStringLiteral("右"), view());
        right->resize(38, 38);
        setRightBarItem(right);
        field = new QPushButton(QStringLiteral("内容"), view());
        field->setGeometry(100, 200, 120, 40);
    }
    // A new title view each time, as the home screen makes one on every appearance.
    void viewWillAppear() override
    {
        auto* title = new QWidget(view());
        title->resize(300, 38);
        new QLabel(QStringLiteral("Orvane"), title);
        setTitleView(title);
    }
    QPushButton* left;
    QPushButton* right;
    QPushButton* field;
};

struct BarWindow {
    BarWindow()
    {
        Animations::setInstant(true);
        window.setRootViewController(new NavigationController(new ViewController));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~BarWindow() { Animations::setInstant(false); }
    NavigationController* stack() const { return window.rootViewController(); }
    Window window;
};

TEST(NavigationBarTest, ItemsStayAboveAWideTitleViewForPointerAndKeyboard)
{
    BarWindow w;
    auto* screen = new WideTitleScreen;
    w.stack()->pushViewController(screen);
    // Shown again, with a new title view: the items still lie on top.
    w.stack()->pushViewController(new ViewController);
    w.stack()->popViewController();

    int lefts = 0;
    int rights = 0;
    QObject::connect(screen->left, &QPushButton::clicked, screen, [&] { ++lefts; });
    QObject::connect(screen->right, &QPushButton::clicked, screen, [&] { ++rights; });
    ASSERT_TRUE(WindowPoints::click(screen->right));
    ASSERT_TRUE(WindowPoints::click(screen->left));
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(lefts, 1);
    EXPECT_TRUE(WindowPoints::everyControlReachable(&w.window));

    // Tab walks every control of the window, the bar items included.
    screen->field->setFocus();
    QSet<QWidget*> reached;
    for (int i = 0; i < 12; ++i) {
        WindowPoints::pressKey(&w.window, Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    EXPECT_TRUE(reached.contains(screen->right)) << "Tab reaches the right item";
    EXPECT_TRUE(reached.contains(screen->left)) << "Tab reaches the left item";
}

// The label the bar shows its title in, found at the bar's centre.
QLabel* titleAtBarCentre(Window& window)
{
    return qobject_cast<QLabel*>(window.childAt(QPoint(160, 42)));
}

TEST(NavigationBarTest, ALongTitleLosesItsMiddleNeverItsEnds)
{
    BarWindow w;
    const QString titles[] = {
        QStringLiteral("药学专业知识（一）·第1章"),
        QStringLiteral("中医内科学·第十二章 气血津液病证·第三节 消渴"),
        QStringLiteral("Pharmacology and therapeutics of the heart, chapter 1")};
    for (const QString& title : titles) {
        auto* screen = new ViewController;
        screen->setTitle(title);
        w.stack()->pushViewController(screen);
        QLabel* shown = titleAtBarCentre(w.window);
        ASSERT_TRUE(shown) << title.toStdString();
        const QString text = shown->text();
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(text), shown->contentsRect().width())
            << "fits its room: " << text.toStdString();
        if (shown->fontMetrics().horizontalAdvance(title) > shown->contentsRect().width()) {
            EXPECT_TRUE(text.contains(u'…')) << text.toStdString();
            EXPECT_EQ(text.front(), title.front()) << text.toStdString();
            EXPECT_EQ(text.back(), title.back()) << text.toStdString();
        } else {
            EXPECT_EQ(text, title);
        }
        w.stack()->popViewController();
    }
    auto* plain = new ViewController;
    plain->setTitle(QStringLiteral("题卡"));
    w.stack()->pushViewController(plain);
    ASSERT_TRUE(titleAtBarCentre(w.window));
    EXPECT_EQ(titleAtBarCentre(w.window)->text(), QStringLiteral("题卡")) << "a short title whole";
}

} // namespace
