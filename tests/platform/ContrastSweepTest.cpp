// The contrast sweep the night screen tests rely on: it reads the pixels a
// window shows, so a surface or a mark nobody named in the palette is still
// measured, and it tells text, graphics and edges apart.
#include "tests/support/ContrastSweep.h"
#include "platform/AlertView.h"
#include "platform/Appearance.h"
#include "platform/ImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

QPalette filled(const QColor& colour)
{
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    return palette;
}

QLabel* label(QWidget* page, const QColor& text, const QColor& background)
{
    auto* made = new QLabel(QStringLiteral("阴阳学说 Yin"), page);
    made->setObjectName(QStringLiteral("probe"));
    made->setGeometry(20, 20, 160, 30);
    made->setAutoFillBackground(true);
    QPalette palette = filled(background);
    palette.setColor(QPalette::WindowText, text);
    made->setPalette(palette);
    return made;
}

// A ring like a choice's unticked mark.
QPixmap ring(const QColor& colour)
{
    QPixmap image(23, 23);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6));
    painter.drawEllipse(QPointF(11.5, 11.5), 9.5, 9.5);
    return image;
}

// A rounded tile with a white title drawn into it, as the home grid's.
QPixmap tile(const QColor& colour)
{
    QPixmap image(90, 90);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, 2, 86, 86), 16, 16);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(QRectF(0, 55, 90, 30), Qt::AlignCenter, QStringLiteral("收藏"));
    return image;
}

struct Case {
    const char* what;
    std::function<void(QWidget* page)> make;
    bool faults;
};

const QColor kPage(0x08, 0x0C, 0x10);
const QColor kCard(0x26, 0x2C, 0x32);
const QColor kQuestion(0x55, 0x55, 0x55);

TEST(ContrastSweepTest, MeasuresWhatTheWindowShows)
{
    const Case cases[] = {
        {"white text on a card", [](QWidget* page) { label(page, Qt::white, kCard); }, false},
        {"grey text on the grey question view",
         [](QWidget* page) { label(page, QColor(0x92, 0x92, 0x92), kQuestion); }, true},
        {"black text on a white field left from the day",
         [](QWidget* page) { label(page, Qt::black, Qt::white); }, true},
        {"a grey ring on the grey question view",
         [](QWidget* page) {
             page->setPalette(filled(kQuestion));
             auto* mark = new QLabel(page);
             mark->setObjectName(QStringLiteral("probe"));
             mark->setGeometry(20, 20, 23, 23);
             mark->setPixmap(ring(QColor(0x80, 0x80, 0x80)));
         },
         true},
        {"a light ring on the grey question view",
         [](QWidget* page) {
             page->setPalette(filled(kQuestion));
             auto* mark = new QLabel(page);
             mark->setGeometry(20, 20, 23, 23);
             mark->setPixmap(ring(QColor(0xB8, 0xBE, 0xC4)));
         },
         false},
        {"a white title on a yellow tile",
         [](QWidget* page) {
             auto* button = new ImageButton(page);
             button->setObjectName(QStringLiteral("probe"));
             button->setGeometry(20, 5, 90, 90);
             button->setBackgroundImage(tile(QColor(0xF2, 0xA9, 0x00)));
         },
         true},
        {"a white title on a darkened tile",
         [](QWidget* page) {
             auto* button = new ImageButton(page);
             button->setGeometry(20, 5, 90, 90);
             button->setBackgroundImage(tile(QColor(0x79, 0x54, 0x00)));
         },
         false},
        {"a tick box whose box vanishes on the dark page",
         [](QWidget* page) {
             auto* box = new QCheckBox(QStringLiteral("在本机保存密码"), page);
             box->setObjectName(QStringLiteral("probe"));
             box->setGeometry(20, 20, 160, 30);
             QPalette palette = box->palette();
             palette.setColor(QPalette::WindowText, Qt::white);
             palette.setColor(QPalette::Base, QColor(0x1E, 0x23, 0x28));
             palette.setColor(QPalette::Window, kPage);
             box->setPalette(palette);
         },
         true},
        {"a tick box drawn light on the dark page",
         [](QWidget* page) {
             auto* box = new QCheckBox(QStringLiteral("在本机保存密码"), page);
             box->setGeometry(20, 20, 160, 30);
             box->setStyleSheet(QStringLiteral(
                 "QCheckBox { color: white; } QCheckBox::indicator { width: 20px; height: 20px; "
                 "image: url(:/images/check_night.png); }"));
         },
         false},
        {"a field whose frame vanishes on the question view",
         [](QWidget* page) {
             page->setPalette(filled(kQuestion));
             auto* field = new QLineEdit(QStringLiteral("舌"), page);
             field->setObjectName(QStringLiteral("probe"));
             field->setGeometry(20, 20, 160, 30);
             field->setStyleSheet(QStringLiteral(
                 "QLineEdit { border: 1px solid #5e5e5e; background: #1e2328; color: white; }"));
         },
         true},
        {"a field in a light frame on the question view",
         [](QWidget* page) {
             page->setPalette(filled(kQuestion));
             auto* field = new QLineEdit(QStringLiteral("舌"), page);
             field->setGeometry(20, 20, 160, 30);
             field->setStyleSheet(QStringLiteral(
                 "QLineEdit { border: 1px solid #a8b0b8; background: #1e2328; color: white; }"));
         },
         false},
    };
    for (const Case& row : cases) {
        QWidget window;
        window.resize(200, 100);
        window.setAutoFillBackground(true);
        window.setPalette(filled(kPage));
        auto* page = new QWidget(&window);
        page->setGeometry(window.rect());
        page->setAutoFillBackground(true);
        page->setPalette(filled(kPage));
        row.make(page);
        window.show();
        const QList<ContrastSweep::Fault> found = ContrastSweep::faults(&window, true);
        const QStringList lines = ContrastSweep::describe(found);
        EXPECT_EQ(!found.isEmpty(), row.faults) << row.what << "\n"
                                                << qPrintable(lines.join(u'\n'));
        for (const ContrastSweep::Fault& fault : found)
            EXPECT_TRUE(fault.what.contains(u"'probe'"))
                << row.what << ": " << qPrintable(fault.why);
    }
}

// A dark alert box stands out from the dimmed dark window by its frame:
// dimming what is already near black hardly shows.
TEST(ContrastSweepTest, ADarkAlertNeedsAFrameAgainstTheDimmedWindow)
{
    for (const bool framed : {false, true}) {
        Appearance look = Appearance::standard();
        look.alertBox = QColor(0x2E, 0x35, 0x3C);
        look.alertText = Qt::white;
        look.alertButton = QColor(0x5A, 0xA9, 0xFF);
        look.alertEdge = framed ? QColor(0x7A, 0x83, 0x8C) : look.alertBox;
        Appearance::set(look);
        QWidget window;
        window.resize(320, 300);
        window.setAutoFillBackground(true);
        window.setPalette(filled(kPage));
        window.show();
        auto* alert =
            new AlertView(QStringLiteral("提示"), QStringLiteral("离线"), {QStringLiteral("确定")});
        alert->show(&window);
        const QList<ContrastSweep::Fault> found = ContrastSweep::faults(&window, true);
        const bool edgeFault = std::any_of(found.cbegin(), found.cend(), [](const auto& fault) {
            return fault.what.contains(u"alertBox") && fault.why.contains(u"the alert's edge");
        });
        EXPECT_EQ(edgeFault, !framed) << qPrintable(ContrastSweep::describe(found).join(u'\n'));
    }
    Appearance::set(Appearance::standard());
}

TEST(ContrastSweepTest, TheMeasureIsWcags)
{
    EXPECT_NEAR(ContrastSweep::contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastSweep::contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

} // namespace
