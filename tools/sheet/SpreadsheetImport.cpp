/*
 * Turns spreadsheet grids into a BankContent together with a report of notes, refusals and
 * failures. Importer first indexes the picture files. It then reads the type, chapter and guide
 * tables, finds the question sheets by their header, and reserves every id those sheets give
 * before it reads any row, so a generated id never equals one written on a later row. Each row is
 * checked in full and is either refused or added as a group, a question, its options, its 考点 tags
 * and a paper entry. Groups hold chapter keys until finish() gives chapters their ids and adds the
 * papers.
 */
#include "tools/sheet/SpreadsheetImport.h"

#include "records/AnswerFormat.h"
#include "records/QuestionType.h"
#include "tools/AnswerKey.h"
#include "tools/PictureMarkers.h"
#include "tools/sheet/ChapterPaths.h"
#include "tools/sheet/PointCells.h"
#include "tools/sheet/QuestionColumns.h"
#include "tools/sheet/SheetPapers.h"
#include "tools/sheet/SpreadsheetReader.h"
#include "tools/sheet/TypeNames.h"
#include "tools/sheet/WorkbookTables.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace SpreadsheetImport {
namespace {

// At most fifteen digits, so toLongLong cannot overflow; leading zeros pass here and are dropped
// when an id is stored.
const QRegularExpression kWholeNumber(QStringLiteral("^[0-9]{1,15}$"));
// Separators in the picture column: ASCII or full-width semicolons and commas, 、, or whitespace,
// where any run of them counts as one.
const QRegularExpression kListSeparator(QStringLiteral("[;；,，、\\s]+"));

class Importer {
public:
    Importer(const std::vector<SheetGrid>& sheets, const QString& picturesFolder)
        : m_sheets(sheets), m_picturesFolder(picturesFolder)
    {
        // With no folder, no picture is known, so every picture a row names is refused.
        if (picturesFolder.isEmpty())
            return;
        const QDir root(picturesFolder);
        QDirIterator it(picturesFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Names are relative to the folder, so a file in its subfolder ct is listed as
            // "ct/a.png", and a marker must name it that way.
            const QString name = root.relativeFilePath(path);
            if (PictureMarkers::isPictureName(name)) {
                m_pictures.insert(name);
                m_content.images.push_back({name, path});
            }
        }
        // Sorting by name makes the image list independent of the order the directory is walked
        // in.
        std::sort(m_content.images.begin(), m_content.images.end(),
                  [](const ImageFile& a, const ImageFile& b) { return a.name < b.name; });
    }

    Result run()
    {
        // When several sheets hold a type table, the last one read wins.
        for (const SheetGrid& sheet : m_sheets) {
            if (auto types = WorkbookTables::readTypes(sheet, m_report))
                m_types = std::move(*types);
        }
        for (const SheetGrid& sheet : m_sheets) {
            // Each sheet is offered to both readers, so chapters and guide sections may come from
            // any sheet.
            WorkbookTables::readChapters(sheet, m_chapters, m_report);
            WorkbookTables::readGuide(sheet, m_content.guide, m_report);
        }
        std::vector<std::pair<const SheetGrid*, QuestionColumns>> questionSheets;
        for (const SheetGrid& sheet : m_sheets) {
            if (WorkbookTables::isTableSheet(sheet))
                continue;
            if (auto columns = QuestionColumns::find(sheet)) {
                const QStringList missing = columns->missing();
                if (!missing.isEmpty()) {
                    // A question header that lacks required columns fails the whole import instead
                    // of skipping that sheet; the header row is given 1-based.
                    m_report.fail(QStringLiteral("工作表“%1”第%2行的表头缺少这些列：%3")
                                      .arg(sheet.name)
                                      .arg(columns->headerRow + 1)
                                      .arg(missing.join(QStringLiteral("；"))));
                    return {std::nullopt, std::move(m_report)};
                }
                questionSheets.emplace_back(&sheet, std::move(*columns));
            } else if (!isBlank(sheet)) {
                m_report.note(QStringLiteral("工作表“%1”前十行里没有“题干”列的表头，整张表没有导入")
                                  .arg(sheet.name));
            }
        }
        if (questionSheets.empty()) {
            m_report.fail(QStringLiteral("没有找到题目：表头要有“题干”（或“题目”）列"));
            return {std::nullopt, std::move(m_report)};
        }
        // Ids from all sheets are reserved before any row is read, so a fresh id given to an early
        // unnumbered row cannot clash with an id written further on.
        for (const auto& [sheet, columns] : questionSheets)
            reserveIds(*sheet, columns);
        for (const auto& [sheet, columns] : questionSheets) {
            noteColumns(*sheet, columns);
            // Carrying a case over from the row above starts afresh on each sheet.
            m_previous = {};
            for (int row = columns.headerRow + 1; row < int(sheet->rows.size()); ++row) {
                // Blank rows are skipped without touching m_previous, so a blank line inside a run
                // of one case does not break the run.
                if (!sheet->isBlankRow(row))
                    readRow(*sheet, columns, row);
            }
        }
        finish();
        return {std::move(m_content), std::move(m_report)};
    }

private:
    static bool isBlank(const SheetGrid& sheet)
    {
        for (int row = 0; row < int(sheet.rows.size()); ++row) {
            if (!sheet.isBlankRow(row))
                return false;
        }
        return true;
    }

    // Ids a sheet gives are kept, so fresh ones must not take them.
    void reserveIds(const SheetGrid& sheet, const QuestionColumns& columns)
    {
        if (columns.id < 0)
            return;
        for (int row = columns.headerRow + 1; row < int(sheet.rows.size()); ++row) {
            const QString id = sheet.cell(row, columns.id).trimmed();
            // Only well-formed numbers are reserved; a malformed id is refused later by readRow.
            if (kWholeNumber.match(id).hasMatch())
                m_reservedIds.insert(id.toLongLong());
        }
    }

    void noteColumns(const SheetGrid& sheet, const QuestionColumns& columns)
    {
        for (const int column : columns.notCarried)
            m_report.note(
                QStringLiteral("工作表“%1”的“%2”列：题库还没有存放它的地方，这一列没有导入")
                    .arg(sheet.name, columns.header(column)));
        if (columns.year >= 0 && columns.paper < 0)
            m_report.note(
                QStringLiteral("工作表“%1”的“%2”列：年份只随“试卷”列记入试卷，这一列没有导入")
                    .arg(sheet.name, columns.header(columns.year)));
        for (const int column : columns.unknown)
            m_report.note(QStringLiteral("工作表“%1”的“%2”列不是认得的列名，这一列没有导入")
                              .arg(sheet.name, columns.header(column)));
    }

    // Every marker in a cell must name a picture of the pictures folder.
    void checkMarkers(const QString& text, int column,
                      const std::function<void(int, QString)>& refuse)
    {
        for (const QString& name : PictureMarkers::names(text))
            checkPicture(name, column, refuse);
    }

    void checkPicture(const QString& name, int column,
                      const std::function<void(int, QString)>& refuse)
    {
        // Checks run in order: the outside reason, then the extension, then whether the cleaned
        // name is among the files found, so each picture gets at most one refusal.
        const QString outside = PictureMarkers::outsideReason(name);
        if (!outside.isEmpty())
            refuse(column, outside);
        else if (!PictureMarkers::isPictureName(name))
            refuse(column, QStringLiteral("“%1”不是 png、jpg、gif 或 bmp 图片").arg(name));
        else if (!m_pictures.contains(QDir::cleanPath(name)))
            refuse(column,
                   m_picturesFolder.isEmpty()
                       ? QStringLiteral("图片“%1”找不到：表格旁边没有 images 文件夹").arg(name)
                       : QStringLiteral("图片“%1”不在图片文件夹 %2 里")
                             .arg(name, QFileInfo(m_picturesFolder).fileName()));
    }

    void readRow(const SheetGrid& sheet, const QuestionColumns& columns, int row);
    void finish();

    struct Previous {
        const SheetGrid* sheet = nullptr;
        int chapter = -1;
        QString type;
        QString caseText;
        qsizetype group = -1;
    };

    const std::vector<SheetGrid>& m_sheets;
    QString m_picturesFolder;
    QSet<QString> m_pictures;
    TypeNames m_types;
    ChapterPaths m_chapters;
    QSet<qint64> m_reservedIds;
    QHash<qint64, int> m_idRows; // given id -> the row that took it
    qint64 m_nextId = 1;
    std::vector<int> m_groupChapters; // the chapter key of each group
    QHash<int, int> m_questionsInChapter;
    QSet<QString> m_usedTypes;
    Previous m_previous;
    SheetPapers m_papers;
    BankContent m_content;
    ImportReport m_report;
};

void Importer::readRow(const SheetGrid& sheet, const QuestionColumns& columns, int row)
{
    // A refusal does not stop the checks, so one row reports every fault it has; only at the end
    // does a refused row add nothing.
    bool ok = true;
    const auto refuse = [&](int column, const QString& reason) {
        m_report.refuse(sheet.name, row + 1, columns.header(column), reason);
        ok = false;
    };
    const auto text = [&](int column) {
        return column < 0 ? QString() : sheet.cell(row, column).trimmed();
    };

    const QString givenId = text(columns.id);
    if (!givenId.isEmpty()) {
        // "0" and "000" are refused, while "007" passes.
        if (!kWholeNumber.match(givenId).hasMatch() || givenId.toLongLong() == 0)
            refuse(columns.id, QStringLiteral("编号“%1”不是正整数").arg(givenId));
        else if (m_idRows.contains(givenId.toLongLong()))
            refuse(columns.id, QStringLiteral("编号%1与第%2行重复")
                                   .arg(givenId)
                                   .arg(m_idRows.value(givenId.toLongLong())));
    }

    const QString typeCell = text(columns.type);
    // A null id marks an unknown type; an empty cell is tested first so that it gets its own
    // message.
    const QString type = m_types.idOf(typeCell);
    if (typeCell.isEmpty())
        refuse(columns.type, QStringLiteral("题型是空的"));
    else if (type.isNull())
        refuse(
            columns.type,
            QStringLiteral("不认识题型“%1”，可以写：%2").arg(typeCell, TypeNames::suggestions()));

    QStringList chapterNames;
    // A single 章节 cell is split into levels; otherwise the level columns are read left to right
    // with empty ones skipped, so 内科, an empty cell and 心血管 give two levels.
    if (columns.chapter >= 0) {
        chapterNames = ChapterPaths::split(text(columns.chapter));
    } else {
        for (const int column : columns.chapterLevels) {
            const QString name = text(column);
            if (!name.isEmpty())
                chapterNames.append(name);
        }
    }
    const int chapterColumn =
        columns.chapter >= 0 ? columns.chapter : columns.chapterLevels.front();
    if (chapterNames.isEmpty())
        refuse(chapterColumn, QStringLiteral("章节是空的"));

    QString stem = text(columns.stem);
    // The stem is checked before picture markers are added, so a row whose stem holds only
    // pictures from the picture column is still refused.
    if (stem.isEmpty())
        refuse(columns.stem, QStringLiteral("题干是空的"));
    checkMarkers(stem, columns.stem, refuse);

    QStringList options;
    for (const int column : columns.options)
        options.append(text(column));
    // Trailing empty options are dropped, so A and B filled with C to E empty gives two options;
    // an empty option before a filled one is refused.
    while (!options.isEmpty() && options.last().isEmpty())
        options.removeLast();
    for (qsizetype o = 0; o < options.size(); ++o) {
        if (options.at(o).isEmpty())
            refuse(columns.options[size_t(o)],
                   QStringLiteral("选项%1是空的，后面却还有选项").arg(optionLetter(int(o))));
        checkMarkers(options.at(o), columns.options[size_t(o)], refuse);
    }

    const QString pictures = text(columns.picture);
    // Each listed picture is checked and then added to the end of the stem as a marker, in the
    // listed order.
    for (const QString& name : pictures.split(kListSeparator, Qt::SkipEmptyParts)) {
        checkPicture(name, columns.picture, refuse);
        stem += PictureMarkers::marker(name);
    }
    const QString explanation = text(columns.explanation);
    checkMarkers(explanation, columns.explanation, refuse);

    QString key = text(columns.answer);
    if (!type.isNull()) {
        const QString typeName = m_types.nameOf(type);
        if (questionTypeTraits(type).objective) {
            QString fault;
            // The cell is turned into choice letters first, then checked against the option count
            // and whether the type takes one choice; a no-options fault is pinned to the first
            // option column, or to 题干 when the sheet has none.
            key = AnswerKey::choicesFromCell(key, &fault);
            if (fault.isEmpty())
                fault = AnswerKey::choiceFault(key, int(options.size()),
                                               AnswerKey::isSingleChoice(type), typeName);
            if (!fault.isEmpty())
                refuse(fault == QStringLiteral("选择题没有选项")
                           ? columns.options.empty() ? columns.stem : columns.options.front()
                           : columns.answer,
                       fault);
        } else if (key.isEmpty()) {
            refuse(columns.answer, QStringLiteral("答案是空的"));
        } else if (type == u"10") {
            key = AnswerKey::blanksFromCell(key);
            const QString fault = AnswerKey::blankFault(stem, key);
            if (!fault.isEmpty())
                refuse(columns.answer, fault);
        }
    }

    // Which group the question joins.
    const bool shared = !type.isNull() && questionTypeTraits(type).sharedStem;
    QString caseText = text(columns.caseText);
    checkMarkers(caseText, columns.caseText, refuse);
    const int chapter = chapterNames.isEmpty() ? -1 : m_chapters.chapterAt(chapterNames);
    // A row follows the previous accepted row when sheet, chapter key and type all match; a
    // refused row never becomes the previous row.
    const bool followsCase =
        m_previous.sheet == &sheet && m_previous.chapter == chapter && m_previous.type == type;
    if (!type.isNull() && !shared && !caseText.isEmpty()) {
        refuse(columns.caseText, QStringLiteral("病例只用于A3、A4、B1型题；%1请把病例写进题干")
                                     .arg(m_types.nameOf(type)));
    } else if (shared && caseText.isEmpty()) {
        // An empty case on a following row takes the case above, as merged cells leave the rows
        // below the first blank.
        if (followsCase) {
            caseText = m_previous.caseText;
        } else if (type == u"7" && !options.isEmpty()) {
            QStringList listed;
            for (qsizetype o = 0; o < options.size(); ++o)
                listed.append(optionLetter(int(o)) + u'.' + options.at(o));
            caseText = listed.join(QStringLiteral("  "));
        } else {
            refuse(columns.caseText >= 0 ? columns.caseText : columns.stem,
                   QStringLiteral("%1要有病例（共用题干），同一病例的各题写同样的内容或合并单元格")
                       .arg(m_types.nameOf(type)));
        }
    }
    const QString paper = text(columns.paper);
    const QString year = text(columns.year);
    // A year is checked only when a paper is given, because a year is only stored with a paper.
    if (!paper.isEmpty() && !year.isEmpty() && !SheetPapers::isYear(year))
        refuse(columns.year, QStringLiteral("年份“%1”不是四位数的年份").arg(year));
    if (!ok)
        return;

    // A new group starts unless a shared-stem row follows the previous one with the same case
    // text, so each non-shared question gets its own group. Group ids count from 1, and the
    // chapter id is filled in by finish().
    if (!(shared && followsCase && m_previous.caseText == caseText)) {
        m_content.groups.push_back({QString::number(m_content.groups.size() + 1), QString(), type,
                                    shared ? caseText : QString()});
        m_groupChapters.push_back(chapter);
    }
    m_previous = {&sheet, chapter, type, caseText, qsizetype(m_content.groups.size()) - 1};
    m_usedTypes.insert(type);

    QString id;
    if (!givenId.isEmpty()) {
        // Passing through toLongLong normalises the id, so "007" is stored as "7"; the 1-based row
        // is kept for duplicate messages.
        id = QString::number(givenId.toLongLong());
        m_idRows.insert(givenId.toLongLong(), row + 1);
    } else {
        // Fresh ids skip reserved ones: with 1, 2 and 5 reserved, unnumbered rows get 3, 4 and 6.
        while (m_reservedIds.contains(m_nextId))
            ++m_nextId;
        id = QString::number(m_nextId++);
    }
    // The per-chapter counter numbers questions 1, 2, … within each chapter key, across all
    // sheets.
    m_content.questions.push_back({id, m_content.groups.back().cateListId, stem, key,
                                   explanation.isEmpty() ? QString() : explanation,
                                   QString::number(++m_questionsInChapter[chapter]), QString(),
                                   QString(), QString(), QString()});
    for (qsizetype o = 0; o < options.size(); ++o)
        m_content.options.push_back({id, optionLetter(int(o)), options.at(o)});
    // 考点 tags are numbered from 1 in the order the cell lists them.
    const QStringList points = PointCells::split(text(columns.points));
    for (qsizetype p = 0; p < points.size(); ++p)
        m_content.points.push_back({id, points.at(p), QString::number(p + 1)});
    // Only rows with a paper join one; the chapter key lets addTo work out the paper's unit.
    if (!paper.isEmpty())
        m_papers.add(paper, year, id, chapter);
}

void Importer::finish()
{
    // Chapter ids exist only after every row has named its chapter, so each group gets its cateId
    // here.
    m_chapters.assignIds();
    for (size_t g = 0; g < m_content.groups.size(); ++g)
        m_content.groups[g].cateId = m_chapters.idOf(m_groupChapters[g]);
    m_content.chapters = m_chapters.rows();
    // Only types used by some accepted row are kept.
    m_content.types = m_types.rows(m_usedTypes);
    m_papers.addTo(m_content, [this](int chapter) { return m_chapters.idOf(chapter); });
}

} // namespace

Result importSheets(const std::vector<SheetGrid>& sheets, const QString& picturesFolder)
{
    return Importer(sheets, picturesFolder).run();
}

QString picturesFolderBeside(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    // images is preferred over 图片 when both exist; when neither exists the empty path means no
    // pictures folder.
    for (const QString& name : {QStringLiteral("images"), QStringLiteral("图片")}) {
        if (QFileInfo(folder.filePath(name)).isDir())
            return folder.filePath(name);
    }
    return QString();
}

Result importFile(const QString& path)
{
    const SpreadsheetReader::Result read = SpreadsheetReader::read(path);
    // A read error fails the result with no content imported.
    if (!read.error.isEmpty()) {
        Result result;
        result.report.fail(read.error);
        return result;
    }
    Result result = importSheets(read.sheets, picturesFolderBeside(path));
    // The encoding note is added after the import, so it comes after the import's own messages.
    if (read.encoding == u"GB18030")
        result.report.note(QStringLiteral("“%1”不是 UTF-8 文本，按 GB18030 编码读取")
                               .arg(QFileInfo(path).fileName()));
    return result;
}

} // namespace SpreadsheetImport
