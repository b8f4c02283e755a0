/*
 * Writes a bank to an xlsx workbook through libxlsxwriter. Workbook owns the lxw handle. It turns
 * each value into a number cell or a text cell and keeps only the first write error. Exporter
 * walks the chapter tree depth-first from each root and writes every question of every group under
 * a chapter as one row of 试题. It then fills 章节, 题型 and 考试指南, and checks paper order against the
 * rows it recorded. write() builds the workbook in a side file and renames it only when no error
 * was met, so a failed export leaves nothing at the target path.
 */
#include "tools/sheet/SpreadsheetExport.h"

#include "records/AnswerFormat.h"
#include "records/QuestionType.h"
#include "tools/BankIndex.h"
#include "tools/sheet/PointCells.h"
#include "tools/sheet/SheetPapers.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace SpreadsheetExport {
namespace {

// The floor for option columns: a bank whose widest question has 3 options still gets 选项A to 选项E.
constexpr int kMinimumOptionColumns = 5;

class Workbook {
public:
    // The bold header format exists only when the workbook opened; otherwise header() stays null
    // and isOpen() reports false.
    explicit Workbook(const QString& path)
        : m_book(workbook_new(QFile::encodeName(path).constData()))
    {
        if (m_book) {
            m_header = workbook_add_format(m_book);
            format_set_bold(m_header);
        }
    }
    // close() clears m_book, so a closed workbook is not closed twice; one never closed explicitly
    // is closed here, and its error is not seen.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    bool isOpen() const { return m_book; }

    // Writes the header row with the given widths and freezes it; with an empty column list, as 试题
    // uses, only the sheet and its frozen first row are set up.
    lxw_worksheet* sheet(const char16_t* name,
                         std::initializer_list<std::pair<const char16_t*, double>> columns)
    {
        lxw_worksheet* sheet =
            workbook_add_worksheet(m_book, QString::fromUtf16(name).toUtf8().constData());
        lxw_col_t column = 0;
        for (const auto& [header, width] : columns) {
            worksheet_set_column(sheet, column, column, width, nullptr);
            text(sheet, 0, column++, QString::fromUtf16(header), m_header);
        }
        worksheet_freeze_panes(sheet, 1, 0);
        return sheet;
    }

    void text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& value,
              lxw_format* format = nullptr)
    {
        // Whole numbers of one to fifteen digits with no leading zero become number cells, e.g.
        // "1024"; "0123" or a 16-digit id stays text, and a double holds every fifteen-digit
        // integer exactly.
        static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,14}$"));
        // An empty value leaves the cell blank instead of writing an empty string.
        if (value.isEmpty())
            return;
        const lxw_error result =
            number.match(value).hasMatch()
                ? worksheet_write_number(sheet, row, column, value.toDouble(), format)
                : worksheet_write_string(sheet, row, column, value.toUtf8().constData(), format);
        // Only the first failure is kept, with 1-based row and column, so row index 0 and column 2
        // read "row 1, column 3"; later writes still run.
        if (result != LXW_NO_ERROR && m_error.isEmpty())
            m_error = QStringLiteral("row %1, column %2: %3")
                          .arg(row + 1)
                          .arg(column + 1)
                          .arg(QString::fromUtf8(lxw_strerror(result)));
    }

    // Closes the file; an error text, empty on success.
    QString close()
    {
        // An error from a cell write is kept over one from closing.
        const lxw_error result = workbook_close(std::exchange(m_book, nullptr));
        if (m_error.isEmpty() && result != LXW_NO_ERROR)
            m_error = QString::fromUtf8(lxw_strerror(result));
        return m_error;
    }

    lxw_format* header() const { return m_header; }

private:
    lxw_workbook* m_book;
    lxw_format* m_header = nullptr;
    QString m_error;
};

class Exporter {
public:
    Exporter(const BankContent& content, QStringList& warnings)
        : m_content(content), m_warnings(warnings), m_index(content),
          m_paperCells(SheetPapers::cellsFor(content, warnings))
    {
        // The widest option list in the bank decides how many option columns 试题 gets.
        for (const auto& options : std::as_const(m_index.options))
            m_optionColumns = std::max(m_optionColumns, int(options.size()));
    }

    QString write(Workbook& book)
    {
        std::vector<std::pair<const char16_t*, double>> columns{
            {u"编号", 8}, {u"题型", 10}, {u"章节", 24}, {u"病例", 30}, {u"题干", 50}};
        static const char16_t* const optionHeaders[] = {
            u"选项A", u"选项B", u"选项C", u"选项D", u"选项E", u"选项F",
            u"选项G", u"选项H", u"选项I", u"选项J", u"选项K", u"选项L",
            u"选项M", u"选项N", u"选项O", u"选项P", u"选项Q"};
        const int optionColumns =
            std::clamp(m_optionColumns, kMinimumOptionColumns, kMaxOptionLetters);
        lxw_worksheet* questions = book.sheet(u"试题", {});
        lxw_col_t column = 0;
        // Each call sets the width and header of the next column through one shared counter, so
        // the order of the calls below is the column order.
        const auto header = [&](const char16_t* name, double width) {
            worksheet_set_column(questions, column, column, width, nullptr);
            book.text(questions, 0, column++, QString::fromUtf16(name), book.header());
        };
        for (const auto& [name, width] : columns)
            header(name, width);
        for (int o = 0; o < optionColumns; ++o)
            header(optionHeaders[o], 16);
        header(u"答案", 8);
        header(u"解析", 40);
        header(u"考点", 24);
        if (!m_content.papers.empty()) {
            header(u"试卷", 20);
            header(u"年份", 8);
        }
        // Five fixed columns (0–4) come first, so with 5 option columns 答案 is column 10, 解析 11, 考点
        // 12, and, when papers exist, 试卷 13 and 年份 14.
        m_answerColumn = lxw_col_t(5 + optionColumns);

        lxw_worksheet* chapters = book.sheet(u"章节", {{u"编号", 8}, {u"章节", 40}});
        // Roots are chapters whose parent is "0" or is not a chapter of the bank, so an orphaned
        // subtree is still written from its own top.
        for (const ChapterRow& chapter : m_content.chapters) {
            if (chapter.faid == u"0" || !m_index.chapterIds.contains(chapter.faid))
                writeChapter(book, questions, chapters, chapter, {});
        }
        lxw_worksheet* types = book.sheet(u"题型", {{u"编号", 8}, {u"名称", 16}});
        lxw_row_t row = 0;
        for (const TypeRow& type : m_content.types) {
            book.text(types, ++row, 0, type.queTypeId);
            book.text(types, row, 1, type.queTypeName);
        }
        lxw_worksheet* guide = book.sheet(u"考试指南", {{u"标题", 16}, {u"内容", 80}});
        row = 0;
        for (const GuideRow& section : m_content.guide) {
            book.text(guide, ++row, 0, section.title);
            book.text(guide, row, 1, section.content);
        }
        // Runs only after every question row is written, since m_rowOf is filled while writing
        // them.
        SheetPapers::checkOrder(m_content, m_rowOf, m_warnings);
        // Questions not reached through a written chapter's groups have no row; their count is
        // reported as a warning and the export still succeeds.
        if (m_written < m_content.questions.size())
            m_warnings.append(QStringLiteral("%1 questions belong to no chapter and were left out")
                                  .arg(m_content.questions.size() - m_written));
        return book.close();
    }

private:
    void writeChapter(Workbook& book, lxw_worksheet* questions, lxw_worksheet* chapters,
                      const ChapterRow& chapter, QStringList path)
    {
        // Marking before descending keeps a chapter from being written twice, even when parent
        // links loop or one chapter is listed under two parents.
        m_placed.insert(chapter.cateId);
        if (chapter.cateName.contains(u'>') || chapter.cateName.contains(u'＞'))
            m_warnings.append(QStringLiteral("chapter \"%1\" has \">\" in its name, which the "
                                             "import reads as a level")
                                  .arg(chapter.cateName));
        // path is a copy, so a child's name never reaches its siblings' paths; 内科 then 心血管 gives
        // "内科>心血管" on both sheets.
        path.append(chapter.cateName);
        const QString pathText = path.join(u'>');
        book.text(chapters, ++m_chapterRow, 0, chapter.cateId);
        book.text(chapters, m_chapterRow, 1, pathText);
        for (const GroupRow* group : m_index.groups.value(chapter.cateId)) {
            // Only shared-stem types put the group's common text in 病例; for other types that
            // column stays blank.
            const bool shared = questionTypeTraits(group->queTypeId).sharedStem;
            const QString typeName = m_index.typeNames.value(group->queTypeId, group->queTypeId);
            for (const QuestionRow* question : m_index.questions.value(group->cateListId)) {
                const lxw_row_t row = ++m_questionRow;
                book.text(questions, row, 0, question->queId);
                // Falls back to the type id both when the type has no name in the index and when
                // its name is empty.
                book.text(questions, row, 1, typeName.isEmpty() ? group->queTypeId : typeName);
                book.text(questions, row, 2, pathText);
                if (shared)
                    book.text(questions, row, 3, group->publicQueText);
                book.text(questions, row, 4, question->queText);
                const QList<const OptionRow*> options = m_index.options.value(question->queId);
                // Options start right after 题干, and any past the letter limit are dropped.
                for (qsizetype o = 0; o < options.size() && o < kMaxOptionLetters; ++o)
                    book.text(questions, row, lxw_col_t(5 + o), options.at(o)->optText);
                book.text(questions, row, m_answerColumn, question->answer);
                book.text(questions, row, m_answerColumn + 1, question->prompt);
                book.text(questions, row, m_answerColumn + 2, pointsCell(*question));
                // Only questions that cellsFor placed on a paper get 试卷 and 年份.
                if (const auto paper = m_paperCells.constFind(question->queId);
                    paper != m_paperCells.cend()) {
                    book.text(questions, row, m_answerColumn + 3, paper->paper);
                    book.text(questions, row, m_answerColumn + 4, paper->year);
                }
                m_rowOf.insert(question->queId, int(row));
                ++m_written;
            }
        }
        for (const ChapterRow* child : m_index.children.value(chapter.cateId)) {
            if (!m_placed.contains(child->cateId))
                writeChapter(book, questions, chapters, *child, path);
        }
    }

    // The question's 考点 tags as one cell; a tag the cell cannot carry whole is named.
    QString pointsCell(const QuestionRow& question)
    {
        QStringList points;
        // A tag holding a separator is still written as it is; the warning is the only thing that
        // marks it.
        for (const PointRow* point : m_index.points.value(question.queId)) {
            if (PointCells::holdsSeparator(point->point))
                m_warnings.append(QStringLiteral("考点 \"%1\" of question %2 holds a separator, "
                                                 "which the import reads as two tags")
                                      .arg(point->point, question.queId));
            points.append(point->point);
        }
        return PointCells::join(points);
    }

    const BankContent& m_content;
    QStringList& m_warnings;
    BankIndex m_index;
    QHash<QString, SheetPapers::Cells> m_paperCells; // by question id
    QHash<QString, int> m_rowOf;                     // a question's row on 试题
    QSet<QString> m_placed;
    int m_optionColumns = 0;
    lxw_col_t m_answerColumn = 0;
    lxw_row_t m_questionRow = 0;
    lxw_row_t m_chapterRow = 0;
    size_t m_written = 0;
};

} // namespace

QString write(const BankContent& content, const QString& path, QStringList* warnings)
{
    // Building beside the target and renaming afterwards leaves the target untouched until the
    // workbook is complete.
    const QString partial = path + QStringLiteral(".partial");
    QStringList collected;
    QString error;
    {
        Workbook book(partial);
        // When the workbook cannot be created, no partial file exists to remove.
        if (!book.isOpen())
            return QStringLiteral("cannot write %1").arg(partial);
        error = Exporter(content, collected).write(book);
    }
    if (error.isEmpty() && std::rename(QFile::encodeName(partial).constData(),
                                       QFile::encodeName(path).constData()) != 0)
        error = QStringLiteral("cannot move %1 to %2").arg(partial, path);
    // On any failure the partial file is removed, and the error is prefixed with the target path.
    if (!error.isEmpty()) {
        QFile::remove(partial);
        return QStringLiteral("%1: %2").arg(path, error);
    }
    // Warnings reach the caller only on success; on failure the caller's list is left as it was.
    if (warnings)
        *warnings = collected;
    return QString();
}

} // namespace SpreadsheetExport
