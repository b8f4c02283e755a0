// Guide texts, the notes list and the note editor show every line of mixed
// Chinese and Latin text: each label is as high as the layout it draws.
#include "platform/TextMeasure.h"
#include "presentation/LearningRecordListCell.h"
#include "presentation/NoteBookListViewController.h"
#include "presentation/NoteBookViewController.h"
#include "screens/ExamGuideContentViewController.h"
#include "screens/ExamGuideViewController.h"
#include "screens/QCategoryViewController.h"
#include "tests/screens/SweptHome.h"

#include <QLabel>

#include <random>

namespace {

// Texts as banks hold them: Chinese runs, Latin words and numbers with units,
// punctuation of both scripts, drug names drawn by the fallback face. The
// same texts on every run.
QStringList mixedTexts(int count)
{
    const QStringList pieces = {
        QStringLiteral("阴阳学说认为"),
        QStringLiteral("Yin-yang"),
        QStringLiteral("，"),
        QStringLiteral("WBC 12.5×10^9/L"),
        QStringLiteral("气血津液"),
        QStringLiteral("。"),
        QStringLiteral(" the Huangdi Neijing "),
        QStringLiteral("（2019年）"),
        QStringLiteral("麻黄汤(Mahuang Decoction)"),
        QStringLiteral("主治"),
        QStringLiteral("BP 130/85mmHg"),
        QStringLiteral("、"),
        QStringLiteral("Pneumonia"),
        QStringLiteral("「经络」"),
        QStringLiteral("五行相生相克"),
        QStringLiteral("! "),
        QStringLiteral("T 38.5℃"),
        QStringLiteral("脾主运化"),
        QStringLiteral("ok"),
        QStringLiteral("地尔硫䓬"),
        QStringLiteral("苯二氮䓬类"),
    };
    // A fixed seed gives the same texts on every run, so a failing text can be reproduced from its
    // message.
    std::mt19937 random(19);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    // Each text joins between 3 and 24 pieces drawn at random, some short and some running over
    // several lines.
    std::uniform_int_distribution<int> length(3, 24);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += pieces.at(pick(random));
        texts.append(text);
    }
    return texts;
}

// The height of the layout a label draws at its width.
qreal drawnHeight(QWidget* label)
{
    // A TextLabel is measured with TextMeasure at its own width plus half a pixel; a plain QLabel
    // answers with heightForWidth at its width.
    if (auto* text = qobject_cast<TextLabel*>(label))
        return TextMeasure::measure(text->text(), text->font(), text->width() + 0.5).size.height();
    if (auto* plain = qobject_cast<QLabel*>(label))
        return plain->heightForWidth(plain->width());
    // Any other widget fails the test and returns 0, which keeps the comparison from reporting
    // twice.
    ADD_FAILURE() << "not a label: " << label->metaObject()->className();
    return 0;
}

// The label shown at a point of the window: the label a person reads there.
QWidget* labelAt(QWidget* window, QWidget* label)
{
    // childAt returns the topmost widget at the label's corner point, so a widget covering the
    // label is returned instead and the ASSERT_EQ beside each call fails.
    return window->childAt(WindowPoints::inWindow(label, QPoint(4, 4)));
}

class MeasuredTextTest : public SweptHome {};

TEST_F(MeasuredTextTest, GuideTextsAndTheNoteEditorDrawEveryMeasuredLine)
{
    int shown = 0;
    for (const QString& text : mixedTexts(120)) {
        auto* guide = new ExamGuideContentViewController(text);
        guide->setTitle(QStringLiteral("考试简介"));
        stack()->pushViewController(guide);
        QWidget* label = labelAt(window(), guide->contentLabel());
        ASSERT_EQ(label, guide->contentLabel()) << "the text lies on top";
        EXPECT_GE(label->height(), drawnHeight(label)) << "guide: " << text.toStdString();
        stack()->popViewController();

        // The run lives until the end of the iteration, after the editor that holds it has been
        // popped.
        const std::unique_ptr<ExamModel> run = session().makeRun();
        auto* editor = new NoteBookViewController(*run);
        editor->setNoteStr(text);
        stack()->pushViewController(editor);
        QWidget* note = labelAt(window(), editor->noteLabel());
        ASSERT_EQ(note, editor->noteLabel());
        EXPECT_GE(note->height(), drawnHeight(note)) << "editor: " << text.toStdString();
        stack()->popViewController();
        ++shown;
    }
    // Counts the texts that got through both screens; each of the 120 must have been shown.
    EXPECT_EQ(shown, 120);
}

TEST_F(MeasuredTextTest, NotesListRowsDrawEveryMeasuredLine)
{
    const QStringList texts = mixedTexts(40);
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论")).chapter(2, QStringLiteral("阴阳学说"), 1, 1);
    bank.group(20, 2, 1);
    for (int id = 1; id <= texts.size(); ++id)
        bank.question(id, 20, texts.at(id - 1));
    for (int i = 0; i < texts.size(); ++i)
        bank.content.questions[size_t(i)].userNote = texts.at(texts.size() - 1 - i);
    installSubject(bank.content);
    ASSERT_TRUE(WindowPoints::click(m_home->gridButton(HomeFunction::Notes)));
    // Two levels are opened by their first row: the parent chapter, then 阴阳学说, whose group holds
    // the 40 questions.
    for (int level = 0; level < 2; ++level) {
        auto* chapters = qobject_cast<QCategoryViewController*>(top());
        ASSERT_TRUE(chapters);
        ASSERT_TRUE(WindowPoints::click(chapters->tableView()->cellAt(0, 0)));
    }
    auto* list = qobject_cast<NoteBookListViewController*>(top());
    ASSERT_TRUE(list);
    waitUntilLoaded();
    auto* first = static_cast<LearningRecordListCell*>(list->tableView()->cellAt(0, 0));
    ASSERT_TRUE(first);
    // The first row's title must not be covered before any row is measured.
    ASSERT_EQ(labelAt(window(), first->titleLbl()), first->titleLbl());
    for (int row = 0; row < texts.size(); ++row) {
        list->tableView()->scrollToRow(0, row); // rows out of sight have no cells
        auto* cell = static_cast<LearningRecordListCell*>(list->tableView()->cellAt(0, row));
        ASSERT_TRUE(cell) << "row " << row;
        for (QWidget* label :
             {static_cast<QWidget*>(cell->titleLbl()), static_cast<QWidget*>(cell->noteLbl())})
            EXPECT_GE(label->height(), drawnHeight(label)) << "row " << row;
        // The note label's bottom edge is mapped into the cell; QWidget::height() is called
        // explicitly to get the cell's widget height, so the note must end inside its row.
        const int noteBottom =
            cell->noteLbl()->mapTo(cell, QPoint(0, cell->noteLbl()->height())).y();
        EXPECT_LE(noteBottom, cell->QWidget::height()) << "the note lies within row " << row;
    }
}

} // namespace
