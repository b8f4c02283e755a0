#include "platform/Animations.h"
#include "platform/Geometry.h"
#include "platform/GestureRecognizer.h"
#include "platform/ImageButton.h"
#include "platform/ImageCache.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/Snapshot.h"
#include "platform/Switch.h"
#include "platform/TableView.h"
#include "platform/TextMeasure.h"
#include "platform/Window.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 320-point window holding a paging scroll view of two pages, each with a
// button, as the home screen's pager has.
struct Pager {
    Pager()
    {
        window.resize(320, 568);
        pager = new ScrollView(&window);
        pager->setGeometry(0, 100, 320, 300);
        pager->setPagingEnabled(true);
        pager->setContentSize(QSize(640, 300));
        for (int page = 0; page < 2; ++page) {
            auto* button = new QPushButton(QStringLiteral("页%1").arg(page), pager->contentView());
            button->setGeometry(page * 320, 0, 320, 300);
            QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        }
        QObject::connect(pager, &ScrollView::didScroll,
                         [this](QPoint offset) { offsets.append(offset.x()); });
        window.show();
    }
    QWidget window;
    ScrollView* pager;
    QList<int> offsets;
    int clicks = 0;
};

TEST(ScrollViewTest, ADragReleasedPartWaySettlesOnAPageWithoutClicking)
{
    Animations::setInstant(true);
    Pager p;
    PointerDriver pointer(&p.window);
    pointer.drag(QPoint(300, 200), QPoint(100, 205)); // 200 points to the left: past half a page
    EXPECT_EQ(p.pager->contentOffset(), QPoint(320, 0));
    EXPECT_EQ(p.offsets.last(), 320) << "the last offset reported is exactly the page";
    EXPECT_EQ(p.clicks, 0) << "a drag that starts on a button does not click it";

    pointer.drag(QPoint(100, 200), QPoint(200, 200)); // 100 points back: less than half a page
    EXPECT_EQ(p.pager->contentOffset(), QPoint(320, 0));
    pointer.drag(QPoint(10, 200), QPoint(310, 200));
    EXPECT_EQ(p.pager->contentOffset(), QPoint(0, 0));
    EXPECT_EQ(p.offsets.last(), 0);

    pointer.drag(QPoint(150, 200), QPoint(152, 201)); // a tap, not a drag
    EXPECT_EQ(p.clicks, 1);
}

TEST(ScrollViewTest, AnimatedOffsetLandsExactlyAndInsetWidensTheRange)
{
    Animations::setInstant(false);
    Pager p;
    bool rested = false;
    QObject::connect(p.pager, &ScrollView::didEndDecelerating, [&] { rested = true; });
    p.pager->setContentOffset(QPoint(320, 0), true);
    EXPECT_EQ(p.pager->contentOffset(), QPoint(0, 0)) << "an animated offset moves over time";
    ASSERT_TRUE(waitUntil([&] { return rested; }, 3000));
    EXPECT_EQ(p.pager->contentOffset(), QPoint(320, 0));
    EXPECT_GT(p.offsets.size(), 2) << "steps are reported on the way";
    Animations::setInstant(true);

    ScrollView list(&p.window);
    list.resize(320, 200);
    list.setContentSize(QSize(320, 500));
    list.setContentInset(QMargins(0, 64, 0, 0));
    EXPECT_EQ(list.contentOffset(), QPoint(0, -64)) << "at rest the content starts below the inset";
    EXPECT_EQ(list.contentView()->pos(), QPoint(0, 64));
    list.setContentOffset(QPoint(0, 10000));
    list.setContentOffset(list.maximumOffset());
    EXPECT_EQ(list.contentOffset(), QPoint(0, 300));
}

// Five rows of plain cells, counting what it made.
class FiveRows : public TableViewDataSource {
public:
    int numberOfRows(TableView*, int) override { return 5; }
    TableViewCell* cellForRow(TableView* table, int, int row) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell)
            cell = new TableViewCell(QStringLiteral("row"), table);
        cell->clearContent();
        new QLabel(QStringLiteral("第%1行").arg(row), cell->contentView());
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    int heightForRow(TableView*, int, int) override { return 100; }
    QWidget* viewForHeader(TableView* table, int) override
    {
        return new QLabel(QStringLiteral("头"), table);
    }
    qreal heightForHeader(TableView*, int) override { return 20; }
    void didSelectRow(TableView* table, int section, int row) override
    {
        selected = row;
        wasSelected = table->cellAt(section, row)->isSelected();
        table->deselectRow(section, row, true);
    }
    int selected = -1;
    bool wasSelected = false;
};

TEST(TableViewTest, ReloadsKeepTheWidgetCountFlatAndRowsCanBeDraggedAndSelected)
{
    Animations::setInstant(true);
    QWidget window;
    window.resize(320, 568);
    FiveRows rows;
    auto* table = new TableView(TableView::Style::Plain, &window);
    table->setGeometry(0, 0, 320, 300);
    table->setDataSource(&rows);
    window.show();
    table->reloadData();
    const qsizetype before = QApplication::allWidgets().size();
    for (int i = 0; i < 100; ++i)
        table->reloadData();
    EXPECT_EQ(QApplication::allWidgets().size(), before) << "100 reloads of a 5-row table";

    auto* arrow = table->cellAt(0, 2)->findChild<QLabel*>(QStringLiteral("disclosureIndicator"));
    ASSERT_TRUE(arrow);
    // Drawn at its own 6 × 11 points, not stretched over its 15-point box.
    const QImage drawn = arrow->grab().toImage();
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 230)
                ink |= QRect(x, y, 1, 1);
    EXPECT_LE(ink.width(), 6);
    EXPECT_LE(ink.height(), 11);
    EXPECT_GE(ink.height(), 9);
    PointerDriver pointer(&window);
    pointer.drag(QPoint(160, 280), QPoint(160, 80));
    EXPECT_EQ(table->contentOffset(), QPoint(0, 200)) << "the table follows the drag";
    EXPECT_EQ(rows.selected, -1) << "a drag selects nothing";
    ASSERT_TRUE(WindowPoints::click(table->cellAt(0, 3)));
    EXPECT_EQ(rows.selected, 3);
    EXPECT_TRUE(rows.wasSelected) << "the row is selected while the screen hears of it";
    EXPECT_FALSE(table->cellAt(0, 3)->isSelected());
}

// A screen with a title view and both bar items, as the home screen has.
class BarScreen : public ViewController {
public:
    void viewDidLoad() override
    {
        auto* title = new QLabel(QStringLiteral("标题"), view());
        title->resize(120, 40);
        setTitleView(title);
        setLeftBarItem(new QPushButton(QStringLiteral("左"), view()));
        setRightBarItem(new QPushButton(QStringLiteral("右"), view()));
    }
};

TEST(NavigationControllerTest, TitleViewsShowAndBarItemsGoWithTheirScreens)
{
    Animations::setInstant(true);
    NavigationController stack(new ViewController);
    stack.show();
    auto* first = new BarScreen;
    stack.pushViewController(first, true);
    QWidget* title = first->titleView();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->parentWidget(), stack.navigationBar());
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->geometry(), QRect(100, 22, 120, 40)) << "centred in the 44-point bar";
    stack.popViewController(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const qsizetype before = QApplication::allWidgets().size();
    for (int i = 0; i < 20; ++i) {
        stack.pushViewController(new BarScreen, true);
        stack.popViewController(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(QApplication::allWidgets().size(), before) << "20 push and pop cycles";
}

TEST(NavigationControllerTest, TheStackOwnsItsScreensWhoeverMadeThem)
{
    auto maker = std::make_unique<QObject>();
    auto* root = new ViewController(maker.get());
    NavigationController stack(root);
    QPointer<ViewController> pushed = new ViewController(maker.get());
    stack.pushViewController(pushed);
    EXPECT_EQ(root->parent(), &stack);
    EXPECT_EQ(pushed->parent(), &stack);
    maker.reset();
    ASSERT_TRUE(pushed) << "a screen on the stack does not go with the object that made it";
    EXPECT_EQ(stack.topViewController(), pushed.data());
    stack.popViewController();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pushed) << "a popped screen goes";
}

TEST(NavigationControllerTest, ScreensBelowTheBarsAndAutomaticInsets)
{
    NavigationController stack(new ViewController);
    auto* below = new ViewController;
    below->setExtendsUnderBars(false);
    stack.pushViewController(below);
    EXPECT_EQ(below->view()->geometry(), QRect(0, 64, 320, 504));

    auto* extended = new ViewController;
    auto* list = new ScrollView(extended->view());
    list->resize(320, 568);
    stack.pushViewController(extended);
    EXPECT_EQ(extended->view()->geometry(), QRect(0, 0, 320, 568));
    EXPECT_EQ(list->contentInset().top(), 64);

    auto* manual = new ViewController;
    manual->setAutomaticallyAdjustsScrollViewInsets(false);
    auto* own = new ScrollView(manual->view());
    stack.pushViewController(manual);
    EXPECT_EQ(own->contentInset().top(), 0);
}

TEST(WindowTest, ReplacingTheRootClosesAPresentedStack)
{
    Window window;
    window.setRootViewController(new NavigationController(new ViewController));
    window.show();
    window.presentModal(
        new NavigationController(new ViewController)); // sign-out shows the login screen
    ASSERT_TRUE(window.presentedViewController());
    auto* home = new NavigationController(new ViewController);
    window.setRootViewController(home); // signing in again
    EXPECT_FALSE(window.presentedViewController());
    EXPECT_EQ(window.rootViewController(), home);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<NavigationController*> stacks = window.findChildren<NavigationController*>();
    EXPECT_EQ(stacks, QList<NavigationController*>{home}) << "only the new root is left";
}

struct GestureCase {
    const char* name;
    QPoint from;
    QPoint to;
    int lefts;
    int rights;
};

void PrintTo(const GestureCase& c, std::ostream* out)
{
    *out << c.name;
}

class SwipeTest : public ::testing::TestWithParam<GestureCase> {};

TEST_P(SwipeTest, FiresOnceInItsDirection)
{
    const GestureCase& c = GetParam();
    QWidget view;
    view.resize(320, 568);
    auto* button = new QPushButton(QStringLiteral("选项"), &view);
    button->setGeometry(0, 200, 320, 100);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto* left = new SwipeGestureRecognizer(&view, SwipeGestureRecognizer::Direction::Left);
    auto* right = new SwipeGestureRecognizer(&view, SwipeGestureRecognizer::Direction::Right);
    int lefts = 0;
    int rights = 0;
    QObject::connect(left, &GestureRecognizer::recognized, [&](GestureRecognizer* g) {
        EXPECT_EQ(g->state(), GestureRecognizer::State::Ended);
        ++lefts;
    });
    QObject::connect(right, &GestureRecognizer::recognized, [&] { ++rights; });
    view.show();
    PointerDriver(&view).drag(c.from, c.to, 20);
    EXPECT_EQ(lefts, c.lefts);
    EXPECT_EQ(rights, c.rights);
    EXPECT_EQ(clicks, c.lefts + c.rights == 0 && (c.to - c.from).manhattanLength() < 5 ? 1 : 0)
        << "a swipe cancels the press on the button under it";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwipeTest,
    ::testing::Values(GestureCase{"left_over_a_button", {300, 250}, {20, 250}, 1, 0},
                      GestureCase{"right_on_empty_space", {20, 100}, {300, 110}, 0, 1},
                      GestureCase{"too_short", {150, 100}, {120, 100}, 0, 0},
                      GestureCase{"too_steep", {300, 100}, {100, 300}, 0, 0},
                      GestureCase{"tap_clicks_the_button", {150, 250}, {152, 251}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapGestureTest, CancelsTouchesOnlyWhenAskedTo)
{
    for (const bool cancels : {true, false}) {
        QWidget view;
        view.resize(320, 568);
        auto* button = new QPushButton(QStringLiteral("确定"), &view);
        button->setGeometry(10, 10, 100, 40);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        auto* tap = new TapGestureRecognizer(&view);
        tap->setCancelsTouchesInView(cancels);
        int taps = 0;
        QObject::connect(tap, &GestureRecognizer::recognized, [&] { ++taps; });
        view.show();
        PointerDriver pointer(&view);
        pointer.drag(QPoint(50, 30), QPoint(51, 30), 1);
        EXPECT_EQ(taps, 1) << "cancels " << cancels;
        EXPECT_EQ(clicks, cancels ? 0 : 1) << "cancels " << cancels;
        EXPECT_FALSE(button->isDown()) << "cancels " << cancels;
        pointer.drag(QPoint(200, 300), QPoint(200, 380), 4);
        EXPECT_EQ(taps, 1) << "a drag is not a tap; cancels " << cancels;
    }
}

TEST(TapGestureTest, AWidgetThatLeavesTheViewIsNoLongerWatched)
{
    QWidget view;
    view.resize(320, 568);
    QWidget elsewhere;
    elsewhere.resize(320, 568);
    auto* panel = new QWidget(&view);
    panel->setGeometry(0, 0, 320, 200);
    auto* inner = new QWidget(panel);
    inner->setGeometry(0, 0, 320, 200);
    auto* tap = new TapGestureRecognizer(&view);
    int taps = 0;
    QObject::connect(tap, &GestureRecognizer::recognized, [&] { ++taps; });
    view.show();
    PointerDriver(&view).drag(QPoint(50, 50), QPoint(51, 50), 1);
    ASSERT_EQ(taps, 1) << "a tap on a descendant is seen";

    panel->setParent(&elsewhere); // a borrowed view goes back where it came from
    panel->setGeometry(0, 0, 320, 200);
    elsewhere.show();
    PointerDriver(&elsewhere).drag(QPoint(50, 50), QPoint(51, 50), 1);
    EXPECT_EQ(taps, 1) << "taps in another view are not this view's";

    panel->setParent(&view); // and comes back: watched again
    panel->show();
    PointerDriver(&view).drag(QPoint(50, 50), QPoint(51, 50), 1);
    EXPECT_EQ(taps, 2);
}

TEST(SnapshotTest, SlidesOffToItsEndInFourTenthsOfASecond)
{
    Animations::setInstant(false);
    QWidget window;
    window.resize(320, 568);
    auto* page = new QLabel(QStringLiteral("第一题"), &window);
    page->setGeometry(0, 64, 320, 504);
    window.show();
    QLabel* snapshot = makeSnapshotView(page, &window);
    EXPECT_EQ(snapshot->geometry(), page->geometry());
    EXPECT_FALSE(snapshot->pixmap().isNull());
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    Animations::animateGeometry(snapshot, snapshot->geometry().translated(-320, 0), 400,
                                [&] { ended = true; });
    EXPECT_NE(snapshot->x(), -320);
    ASSERT_TRUE(waitUntil([&] { return ended; }, 3000));
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_EQ(snapshot->geometry(), QRect(-320, 64, 320, 504));
    Animations::setInstant(true);
}

TEST(TextMeasureTest, ALabelDrawsWithinWhatWasMeasured)
{
    QFont font;
    font.setPixelSize(14);
    const QString text = QStringLiteral(
        "阴阳学说认为，事物的阴阳属性是相对的，而不是绝对的 Yin and yang are relative.");
    const TextMeasure::Measurement m = TextMeasure::measure(text, font, 150);
    ASSERT_GT(m.lineCount, 2);
    const qreal line = TextMeasure::lineHeight(font);
    EXPECT_DOUBLE_EQ(m.size.height(), line * m.lineCount);
    EXPECT_LE(m.size.width(), 150.0);
    EXPECT_GT(m.lastLineStart, 0);
    EXPECT_LT(m.lastLineStart, text.size());
    EXPECT_EQ(TextMeasure::measure(QString(), font, 150).size, QSizeF(0, 0));

    QWidget canvas;
    canvas.resize(400, 400);
    canvas.setAutoFillBackground(true);
    canvas.setPalette(QPalette(Qt::white));
    auto* label = new TextLabel(text, &canvas);
    label->setFont(font);
    Geometry::place(label, QRectF(QPointF(10, 10), m.size));
    EXPECT_EQ(label->sizeThatFits(150), m.size);
    QImage image(canvas.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    canvas.render(&image);
    // Ink lies only inside the label's frame, and reaches its last line.
    const QRect frame = label->geometry();
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            ASSERT_TRUE(frame.contains(x, y)) << "ink at " << x << "," << y;
            lowestInk = std::max(lowestInk, y);
        }
    }
    EXPECT_GT(lowestInk, frame.bottom() - int(line)) << "the last measured line is drawn";
}

TEST(GeometryTest, HalfPointFramesRoundTheirEdges)
{
    EXPECT_EQ(Geometry::rounded(QRectF(10.5, 20.25, 100.0, 30.5)), QRect(11, 20, 100, 31));
    // Two frames that touch keep touching.
    const QRect left = Geometry::rounded(QRectF(0, 0, 106.5, 10));
    const QRect right = Geometry::rounded(QRectF(106.5, 0, 106.5, 10));
    EXPECT_EQ(left.right() + 1, right.left());
}

TEST(ImageButtonTest, SelectedIsAFlagWithItsOwnImageAndColour)
{
    QWidget window;
    auto* button = new ImageButton(&window);
    button->resize(60, 30);
    button->setText(QStringLiteral("答错"));
    QPixmap normal(10, 10), selected(10, 10), pressed(10, 10);
    normal.fill(Qt::gray);
    selected.fill(Qt::blue);
    pressed.fill(Qt::red);
    button->setImage(normal);
    button->setImage(selected, ImageButton::State::Selected);
    button->setImage(pressed, ImageButton::State::Pressed);
    button->setTitleColour(Qt::black);
    button->setTitleColour(Qt::white, ImageButton::State::Selected);
    window.show();

    ASSERT_TRUE(WindowPoints::click(button));
    EXPECT_FALSE(button->isSelected()) << "a click never toggles the selection";
    button->setSelected(true);
    EXPECT_EQ(button->currentImage().toImage().pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(button->currentTitleColour(), QColor(Qt::white));
    ASSERT_TRUE(WindowPoints::press(button));
    EXPECT_EQ(button->currentImage().toImage().pixel(0, 0), QColor(Qt::red).rgb());
    WindowPoints::release(button);
    button->setSelected(false);
    EXPECT_EQ(button->currentTitleColour(), QColor(Qt::black));

    const QPixmap back = ImageCache::named(QStringLiteral("back.png"));
    EXPECT_FALSE(back.isNull());
    EXPECT_EQ(ImageCache::named(QStringLiteral("back.png")).cacheKey(), back.cacheKey())
        << "read once";
    EXPECT_TRUE(ImageCache::named(QStringLiteral("no-such.png")).isNull());
}

TEST(SwitchTest, AClickFlipsItAndReports)
{
    QWidget window;
    auto* night = new Switch(&window);
    window.show();
    QList<bool> heard;
    QObject::connect(night, &Switch::toggled, [&](bool on) { heard.append(on); });
    ASSERT_TRUE(WindowPoints::click(night));
    ASSERT_TRUE(WindowPoints::click(night));
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    night->setOn(true);
    EXPECT_TRUE(night->isOn());
}

} // namespace
