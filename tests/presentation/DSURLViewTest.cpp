/*
 * Checks how DSURLView breaks and places text. Its fast line breaking must cut at the same places
 * as literalBreak, with fewer text measurements. splitStringByUrl must separate bracketed picture
 * markers from text runs. Laid-out pieces must land where a line of text and 20 by 20 pictures
 * should sit. Each test builds a Text holder, which owns a parent widget and a view with a
 * 14-pixel font and a frame width, then calls layOut to set the images folder and lay out the runs
 * split from the source text.
 */
#include "presentation/DSURLView.h"
#include "presentation/TouchView.h"
#include "tests/support/LiteralBreaking.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A view at a width with the question font of size 14, nothing laid out yet.
struct Text {
    // The view is made a child of parent, so Qt deletes it with the holder. The font is set before
    // frameWidth and sourceText, so every later measurement in a split or layout uses the 14-pixel
    // size unless a test sets another font.
    explicit Text(qreal width, const QString& text = {})
    {
        view = new DSURLView(&parent);
        QFont font;
        font.setPixelSize(14);
        view->setTextFont(font);
        view->frameWidth = width;
        view->sourceText = text;
    }
    // An empty folder is passed on as is. Tests that only need a picture's place call layOut()
    // with no folder, and the picture piece still gets its 20-point frame.
    void layOut(const QString& imagesFolder = {})
    {
        view->setImagesFolder(imagesFolder);
        view->layoutURLViewWithElements(DSURLView::splitStringByUrl(view->sourceText));
    }
    QWidget parent;
    DSURLView* view;
};

// One row of the breaking table: name labels the instantiated test and its printed parameter, and
// text is broken at every width of the loop.
struct BreakCase {
    const char* name;
    QString text;
};

// gtest finds this printer for the parameter, so a failure message shows the case name instead of
// the contents of the QString.
void PrintTo(const BreakCase& c, std::ostream* out)
{
    *out << c.name;
}

class FastBreakingTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(FastBreakingTest, CutsWhereTheLiteralRuleCutsWithFewerMeasurements)
{
    const QString text = GetParam().text;
    // Widths run from very narrow to wide, so cases where a line holds one or two characters are
    // compared as well as cases where it holds many.
    for (const int width : {20, 37, 60, 100, 150, 213, 250, 300, 320}) {
        // firstRoom is the space left on the first line: the whole width, half of it, or a fixed
        // 7. This checks the cuts when the text starts part way along a line.
        for (const qreal firstRoom : {qreal(width), qreal(width) / 2, qreal(7)}) {
            // Each side gets its own view because measurementCount is read per view; sharing one
            // view would add the two counts together.
            Text fast(width);
            Text literal(width);
            const QStringList got =
                fast.view->splitStringBylimitWidth(firstRoom, text, DSStyleString::kText);
            const QStringList expected = literalBreak(*literal.view, firstRoom, text);
            EXPECT_EQ(got, expected) << "width " << width << ", first line room " << firstRoom;
            // One or two characters a line leave nothing to save; longer lines must cost less.
            if (width >= 100 && text.size() > 60) {
                // With lines at least 100 wide and text over 60 characters, the fast path must
                // measure strictly fewer times. For example, latin_words at width 150 qualifies,
                // but the 16-character spaces case never does.
                EXPECT_LT(fast.view->measurementCount(), literal.view->measurementCount())
                    << "width " << width << ", first line room " << firstRoom;
            } else {
                // Elsewhere the fast path may cost up to half as many again, with integer
                // division: a literal count of 40 allows 60, and 41 allows 41 * 3 / 2 = 61.
                EXPECT_LE(fast.view->measurementCount(), literal.view->measurementCount() * 3 / 2)
                    << "width " << width << ", first line room " << firstRoom;
            }
        }
    }
}

// The lambda turns each case's name into the parameter suffix of the test name, so names must stay
// valid identifiers, hence the underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FastBreakingTest,
    ::testing::Values(
        BreakCase{"chinese", QStringLiteral("阴阳学说认为世界是物质性的整体，阴阳二气的对立统一运动"
                                            "推动事物的发生发展和变化。")},
        BreakCase{"latin_words",
                  QStringLiteral(
                      "Yin and yang describe how opposite forces are interconnected in nature")},
        BreakCase{"word_longer_than_a_line",
                  QStringLiteral("see Pneumonoultramicroscopicsilicovolcanoconiosis now")},
        BreakCase{
            "digits_and_punctuation",
            QStringLiteral("患者，男，45岁。T 38.5℃，P 96次/分，BP 130/85mmHg；WBC 12.5×10^9/L。")},
        BreakCase{"mixed", QStringLiteral("麻黄汤(Mahuang Decoction)主治外感风寒表实证, with fever "
                                          "and no sweating, 脉浮紧。")},
        BreakCase{"spaces", QStringLiteral("  a  b    c d   ")},
        BreakCase{"closing_and_opening_marks",
                  QStringLiteral(
                      "继续努力！阴，阳。气、血！（表）「里」《内经》云：“阴平阳秘，精神乃治。”"
                      "see (Yin) and [Yang], ok?")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DSURLViewTest, SplitsTextIntoTextAndPictureRuns)
{
    using Runs = QList<DSStyleString>;
    // An opening bracket with no closing one is not a marker, so the whole string stays one text
    // run.
    const DSStyleString a{QStringLiteral("abc [def"), DSStyleString::kText};
    EXPECT_EQ(DSURLView::splitStringByUrl(QStringLiteral("abc [def")), Runs{a});
    // A marker at the start becomes its own picture run with its brackets kept, and the text after
    // it keeps its leading space.
    EXPECT_EQ(DSURLView::splitStringByUrl(QStringLiteral("[x.png] abc [def")),
              (Runs{{QStringLiteral("[x.png]"), DSStyleString::kPicture},
                    {QStringLiteral(" abc [def"), DSStyleString::kText}}));
    // A marker runs from the first [ to the following ], so a second [ inside it stays part of the
    // one picture run.
    EXPECT_EQ(DSURLView::splitStringByUrl(QStringLiteral("[a[b]")),
              (Runs{{QStringLiteral("[a[b]"), DSStyleString::kPicture}}));
    // Even an empty pair of brackets is a picture run, split from the text before it.
    EXPECT_EQ(DSURLView::splitStringByUrl(QStringLiteral("x[]")),
              (Runs{{QStringLiteral("x"), DSStyleString::kText},
                    {QStringLiteral("[]"), DSStyleString::kPicture}}));
    // Empty input gives no runs at all, not one empty text run.
    EXPECT_TRUE(DSURLView::splitStringByUrl(QString()).isEmpty());
}

// Text after a picture keeps the baseline of the text before it, and the
// picture is centred on the line, at every font size (lines are at least a
// picture high where a text holds pictures).
TEST(DSURLViewTest, APictureSitsInTheLineBetweenItsTexts)
{
    // A real 20 by 20 image in a temporary folder lets the layout load a pixmap, which is checked
    // on the picture's TouchView.
    QTemporaryDir images;
    QImage(20, 20, QImage::Format_RGB32)
        .save(QDir(images.path()).filePath(QStringLiteral("p.png")));
    for (const int size : {10, 14, 20}) {
        // The font set next replaces the 14-pixel one from the holder before anything is laid out.
        Text t(300, QStringLiteral("A [p.png] B"));
        QFont font;
        font.setPixelSize(size);
        t.view->setTextFont(font);
        t.layOut(images.path());
        const auto& pieces = t.view->pieces();
        ASSERT_EQ(pieces.size(), 3) << "font " << size;
        // pitch is the line height once a picture shares the line: the text line's height, but
        // never less than the picture's 20.
        const qreal line = t.view->getHeightWithFontSize(0);
        const qreal pitch = std::max(line, qreal(20));
        EXPECT_EQ(pieces[0].text, u"A ");
        // The text is centred in the pitch. For instance, a 16-high line in a 20 pitch starts at y
        // = (20 - 16) / 2 = 2, and a line taller than 20 starts at 0.
        EXPECT_EQ(pieces[0].frame, QRectF(0, (pitch - line) / 2, pieces[0].frame.width(), line))
            << "font " << size;
        EXPECT_TRUE(pieces[1].picture);
        // The picture starts where the first text ends and is centred in the same pitch, so a 20
        // pitch puts it at y 0.
        EXPECT_EQ(pieces[1].frame, QRectF(pieces[0].frame.right(), (pitch - 20) / 2, 20, 20))
            << "centred on the line, font " << size;
        EXPECT_FALSE(static_cast<TouchView*>(pieces[1].widget)->pixmap().isNull());
        EXPECT_EQ(pieces[2].text, u" B");
        EXPECT_DOUBLE_EQ(pieces[2].frame.x(), pieces[1].frame.right());
        EXPECT_DOUBLE_EQ(pieces[2].frame.y(), pieces[0].frame.y())
            << "the baseline before the picture, font " << size;
        // Everything fits on one line, so the view's bottom is exactly one pitch.
        EXPECT_DOUBLE_EQ(t.view->bottom(), pitch);
    }
}

TEST(DSURLViewTest, APictureWithoutRoomStartsTheNextLine)
{
    // A separate probe view measures the filler, so t's layout starts with nothing laid out.
    Text probe(300);
    // Fill the line so that fewer than 20 points are left.
    QString filler;
    // Characters are added until the string is wider than 281, leaving less than 19 of the 300
    // points, too little for a 20-point picture.
    while (probe.view->sizeForString(filler).width() <= 281)
        filler += u'阴';
    // No images folder is given; the picture piece still takes its 20-point place.
    Text t(300, filler + QStringLiteral("[p.png]"));
    t.layOut();
    const auto& pieces = t.view->pieces();
    ASSERT_EQ(pieces.size(), 2);
    const qreal pitch = std::max(t.view->getHeightWithFontSize(0), qreal(20));
    // The picture moves to the second line: its top is one pitch down plus its centring offset,
    // and its x is back at 0.
    EXPECT_EQ(pieces[1].frame.topLeft(), QPointF(0, pitch + (pitch - 20) / 2))
        << "on the next line, at x 0";
}

TEST(DSURLViewTest, OnlyAPictureIsTwentyPointsHigh)
{
    // With no text at all, the line is just the picture's 20 points high, and the view's frame
    // matches.
    Text t(300, QStringLiteral("[p.png]"));
    t.layOut();
    ASSERT_EQ(t.view->pieces().size(), 1);
    EXPECT_EQ(t.view->pieces()[0].frame, QRectF(0, 0, 20, 20));
    EXPECT_EQ(t.view->frameF().height(), 20);
}

TEST(DSURLViewTest, LatinWordsMoveWholeAndChineseFillsTheLine)
{
    Text words(100, QStringLiteral("alpha beta gamma delta epsilon"));
    words.layOut();
    // Every word left in a piece must be a whole word of the source; a word split across lines
    // would show up as a fragment missing from that list.
    for (const DSURLView::Piece& piece : words.view->pieces()) {
        const QString text = piece.text.trimmed();
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(QStringLiteral("alpha beta gamma delta epsilon").split(u' ').contains(word))
                << word.toStdString();
    }
    // Forty identical characters, with no spaces to break at.
    Text chinese(100, QString(40, u'阴'));
    chinese.layOut();
    const auto& lines = chinese.view->pieces();
    ASSERT_GT(lines.size(), 2);
    // One more character on the first line must overflow, either wider than 100 or wrapped taller
    // than a line, so the break left no usable room.
    const QSizeF longer = chinese.view->sizeForString(lines[0].text + u'阴');
    EXPECT_TRUE(longer.width() > 100 || longer.height() > chinese.view->getHeightWithFontSize(0))
        << "not one more character fits";
}

TEST(DSURLViewTest, NarrowerThanACharacterGivesOneCharacterALine)
{
    // A 5-point width is narrower than any character, so each of the four characters gets its own
    // line and none is dropped.
    Text t(5, QStringLiteral("阴阳五行"));
    t.layOut();
    ASSERT_EQ(t.view->pieces().size(), 4);
    EXPECT_EQ(t.view->pieces()[3].text, QStringLiteral("行"));
}

TEST(DSURLViewTest, EmptyTextLaysOutNothingAndMarkersCannotLeaveTheImagesFolder)
{
    Text empty(300);
    // setFrame is called with origin y 33 before layout, and the empty layout keeps that origin
    // with the 300 width and zero height.
    empty.view->frameOriginY = 33;
    empty.view->setFrame();
    empty.layOut();
    EXPECT_TRUE(empty.view->pieces().isEmpty());
    EXPECT_EQ(empty.view->frameF(), QRectF(0, 33, 300, 0));

    QTemporaryDir root;
    // The picture is saved in the root, beside the images folder, not inside it.
    QDir(root.path()).mkpath(QStringLiteral("images"));
    QImage(20, 20, QImage::Format_RGB32)
        .save(QDir(root.path()).filePath(QStringLiteral("secret.png")));
    for (const char* marker :
         {"[../secret.png]", "[/etc/passwd]", "[C:\\\\secret.png]", "[..\\\\secret.png]"}) {
        Text t(300, QString::fromLatin1(marker));
        t.layOut(QDir(root.path()).filePath(QStringLiteral("images")));
        ASSERT_EQ(t.view->pieces().size(), 1) << marker;
        auto* picture = static_cast<TouchView*>(t.view->pieces()[0].widget);
        // Neither a pixmap nor an image string is set for any of these markers.
        EXPECT_TRUE(picture->pixmap().isNull()) << marker;
        EXPECT_TRUE(picture->imgStr.isEmpty()) << marker;
        EXPECT_EQ(t.view->pieces()[0].frame.size(), QSizeF(20, 20))
            << "an empty piece keeps its place";
    }
}

} // namespace
