// Question texts as a candidate sees them at every font size: nothing of
// the stem hidden, text after a picture on its baseline, no line begun with
// closing punctuation, rare ideographs kept on their line, and answer-card
// rows without picture markers. Everything is reached by pressing at points
// of the window.
#include "presentation/DSURLView.h"
#include "presentation/QuestionBaseView.h"
#include "presentation/QuestionCardCell.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/QCategoryViewController.h"
#include "tests/screens/SweptHome.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>

namespace {

// An empty line is false; otherwise only the first QChar is tested against full-width and ASCII
// closing marks.
bool beginsWithClosingMark(const QString& line)
{
    return !line.isEmpty() &&
           QStringLiteral("，。、！？：；）」』】》,.!?:;)").contains(line.front());
}

// Pages are reached through the home grid; texts lists what is on show, and the temporary folder
// holds the picture the stems name.
class QuestionTextTest : public SweptHome {
protected:
    // A bank of one chapter holding one question with this stem, own text and options.
    void installQuestion(const QString& stem, const QString& text, const QStringList& options = {})
    {
        TestBank::Builder bank;
        bank.chapter(1, QStringLiteral("药学专业知识（一）"))
            .chapter(2, QStringLiteral("第1章"), 1, 1);
        // Group 20 carries the stem; its single question has id 1 and key B.
        bank.group(20, 2, 1, stem).question(1, 20, text, QStringLiteral("B"));
        // Given options replace the builder's own and are lettered from A by index, so the third
        // option becomes C.
        if (!options.isEmpty()) {
            bank.content.options.clear();
            for (qsizetype i = 0; i < options.size(); ++i)
                bank.content.options.push_back(
                    {QStringLiteral("1"), QString(QChar(char16_t(u'A' + i))), options.at(i)});
        }
        // A solid 240×240 picture saved as taiji.png lets the "[taiji.png]" markers in stems
        // resolve to a real image.
        QImage picture(240, 240, QImage::Format_RGB32);
        picture.fill(QColor(0xE8, 0xC0, 0x60));
        const QString file = m_images.filePath(QStringLiteral("taiji.png"));
        picture.save(file);
        bank.content.images.push_back({QStringLiteral("taiji.png"), file});
        installSubject(bank.content);
    }
    // Opens random practice at the font size; the screen showing the question.
    QuestionViewController* practiseAt(int fontSize)
    {
        // The size is set before the screen opens, so the question is laid out at that size.
        m_app.setCommonFontSize(float(fontSize));
        EXPECT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::RandomPractice)));
        auto* practice = qobject_cast<QuestionViewController*>(top());
        // Only waits when a practice screen is on top; otherwise null goes back and the caller's
        // assertion fails.
        if (practice)
            waitUntilLoaded();
        return practice;
    }
    // The question texts on show: stem, sub-question line and options.
    static QList<DSURLView*> texts(QuestionViewController* practice)
    {
        QList<DSURLView*> shown;
        // Views for other kinds of question stay hidden and are skipped.
        for (DSURLView* text : practice->currentQView()->findChildren<DSURLView*>()) {
            if (text->isVisible())
                shown.append(text);
        }
        return shown;
    }

    // Declared before m_images, so the folder exists when m_images is built from its path.
    QTemporaryDir m_imagesDir;
    QDir m_images{m_imagesDir.path()};
};

struct StemCase {
    const char* name;
    QString stem;
    QString text;
};

// A picture mid-stem, plain text, dense punctuation that tempts bad line breaks, and a picture at
// the very start.
const StemCase kStems[] = {
    {"picture_in_stem", QStringLiteral("舌象示意图[taiji.png]所示黄厚腻苔，主病多为"),
     QStringLiteral("下列哪项正确")},
    {"plain_stem",
     QStringLiteral("患者，男，45岁。舌质淡白而胖嫩、边有齿痕，多主何证？（2019年真题）"),
     QStringLiteral("其病机是")},
    {"punctuation",
     QStringLiteral("阴，阳。气、血！津，液。精、神！心，肝。脾、肺！肾，胆。胃、肠！（表）「里」"),
     QStringLiteral("寒，热。虚、实！阴，阳。表、里！")},
    {"picture_first", QStringLiteral("[taiji.png]图中阴阳鱼的黑白两部分，说明了阴阳的哪种关系？"),
     QStringLiteral("选出最佳答案。")},
};

// Four stems at eleven sizes each, with the question installed once per stem.
TEST_F(QuestionTextTest, NothingOfTheStemIsHiddenAndNoLineBeginsWithClosingPunctuation)
{
    for (const StemCase& c : kStems) {
        installQuestion(c.stem, c.text);
        for (int size = 10; size <= 20; ++size) {
            const std::string where = std::string(c.name) + " at font " + std::to_string(size);
            QuestionViewController* practice = practiseAt(size);
            ASSERT_TRUE(practice) << where;
            QLabel* header = practice->numberLab();
            // The header's bottom edge in window coordinates; no piece may start above it.
            const int headerBottom = header->mapTo(window(), QPoint(0, header->height())).y();
            EXPECT_TRUE(WindowPoints::everyControlReachable(window())) << where;
            const QList<DSURLView*> shown = texts(practice);
            ASSERT_GE(shown.size(), 3) << where;
            for (DSURLView* text : shown) {
                qreal baseline = -1;
                qreal lineTop = -1;
                for (const DSURLView::Piece& piece : text->pieces()) {
                    const int top = piece.widget->mapTo(window(), QPoint(0, 0)).y();
                    EXPECT_GE(top, headerBottom) << where << ": " << piece.text.toStdString();
                    // Only pieces of the stem label are also checked for not being covered.
                    if (text == practice->currentQView()->questionLab()) {
                        EXPECT_TRUE(WindowPoints::isTopmost(piece.widget)) << where;
                    }
                    // Pictures take no part in the punctuation or baseline checks.
                    if (piece.picture)
                        continue;
                    // x of 0 marks a piece that starts a line.
                    EXPECT_FALSE(piece.frame.x() == 0 && beginsWithClosingMark(piece.text))
                        << where << ": a line begins \"" << piece.text.toStdString() << '"';
                    // Pieces of one line share its top, so text after a picture keeps the baseline.
                    if (piece.frame.x() > 0 && lineTop >= 0 && piece.frame.y() < lineTop + 1) {
                        // A piece counts as on the previous line when its y is under the last y
                        // plus 1; at 20 then 20.5 it must equal 20 exactly, so it fails.
                        EXPECT_DOUBLE_EQ(piece.frame.y(), baseline) << where;
                    }
                    baseline = piece.frame.y();
                    lineTop = piece.frame.y();
                }
            }
            // Answering with nothing picked shows the key, B, and the wrong-answer message.
            ASSERT_TRUE(WindowPoints::click(practice->currentQView()->okBtn())) << where;
            const QStringList verdict = practice->currentQView()->answerLab()->lines();
            ASSERT_FALSE(verdict.isEmpty()) << where;
            EXPECT_EQ(verdict.join(QString()), QStringLiteral("正确答案：B 答题错误，继续努力！"));
            for (const QString& line : verdict)
                EXPECT_FALSE(beginsWithClosingMark(line))
                    << where << ": the verdict has a line \"" << line.toStdString() << '"';
            // Back home before the next size reopens practice.
            stack()->popViewController();
        }
    }
}

TEST_F(QuestionTextTest, RareIdeographsStayOnTheirLine)
{
    // Needs a face covering U+44EC, the character the options use; without one the layout could
    // fall back and the one-line check would mean nothing.
    QRawFont fallback = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    ASSERT_TRUE(fallback.supportsCharacter(QChar(0x44EC)))
        << "a face covering CJK Extension A is installed (scripts/install-deps.sh)";
    const QStringList options = {QStringLiteral("地尔硫䓬"), QStringLiteral("苯二氮䓬类"),
                                 QStringLiteral("䓬类药物")};
    // No stem, so only the question line and the options are checked.
    installQuestion(QString(), QStringLiteral("属于苯二氮䓬类的是"), options);
    for (int size = 10; size <= 20; ++size) {
        QuestionViewController* practice = practiseAt(size);
        ASSERT_TRUE(practice) << "font " << size;
        if (size == 14 || size == 20)
            screenshot(QStringLiteral("practice-rare-ideographs-day-%1.png").arg(size));
        for (DSURLView* text : texts(practice)) {
            const auto& pieces = text->pieces();
            ASSERT_FALSE(pieces.isEmpty());
            // Texts without U+44EC are skipped.
            const QString whole = DSURLView::plainText(text->sourceText).trimmed();
            if (!whole.contains(QChar(0x44EC)))
                continue;
            // One piece means the whole text was laid out on one line.
            EXPECT_EQ(pieces.size(), 1)
                << "font " << size << ": \"" << whole.toStdString() << "\" fits one line";
        }
        stack()->popViewController();
    }
}

TEST_F(QuestionTextTest, AnswerCardRowsShowTextWithoutMarkersElidedBeforeTheArrow)
{
    // A long text with a picture marker, to test both marker removal and elision on the card row.
    installQuestion(QString(),
                    QStringLiteral("如图[taiji.png]所示，太极图中阴阳鱼的黑白两部分说明了阴阳之间的"
                                   "哪一种关系，请结合阴阳学说的基本内容作答"));
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::ChapterPractice)));
    auto* parents = qobject_cast<QCategoryViewController*>(top());
    ASSERT_TRUE(parents);
    // The first chapter list holds parent chapters; its first row leads to the chapter rows.
    ASSERT_TRUE(WindowPoints::click(parents->tableView()->cellAt(0, 0)));
    auto* chapters = qobject_cast<QCategoryViewController*>(top());
    ASSERT_TRUE(chapters);
    auto* chapter = static_cast<CategoryTipCell*>(chapters->tableView()->cellAt(0, 0));
    // The tip button opens the answer card, not practice.
    ASSERT_TRUE(WindowPoints::click(chapter->tipBtn()));
    auto* card = qobject_cast<QuestionCardViewController*>(top());
    ASSERT_TRUE(card);
    screenshot(QStringLiteral("answer-card-long-row.png"));
    auto* row = static_cast<QuestionCardCell*>(card->tableView()->cellAt(0, 0));
    QLabel* name = row->questionNameLbl();
    ASSERT_TRUE(WindowPoints::isTopmost(name));
    const QString text = name->text();
    EXPECT_FALSE(text.contains(u'[') || text.contains(QStringLiteral("png"))) << text.toStdString();
    // The row starts with the number and a comma, and the text follows with the marker taken out.
    EXPECT_TRUE(text.startsWith(QStringLiteral("1,如图所示"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u'…')) << text.toStdString();
    // The right edge of the drawn text, measured by its advance, in row coordinates.
    const int textRight =
        name->mapTo(row, QPoint(name->fontMetrics().horizontalAdvance(text), 0)).x();
    QWidget* arrow = row->childAt(QPoint(303, 27));
    ASSERT_TRUE(arrow) << "the arrow";
    // Elision must stop the text left of the arrow's left edge.
    EXPECT_LT(textRight, arrow->mapTo(row, QPoint(0, 0)).x()) << "the text ends before the arrow";
}

} // namespace
