#pragma once

#include "tools/BankContent.h"
#include "tools/sheet/ImportReport.h"
#include "tools/sheet/SheetGrid.h"

#include <QString>

#include <optional>
#include <vector>

// A bank from the spreadsheet a school keeps: one row a question on a
// question sheet, and, when present, the sheets "章节" (编号, 章节: the
// chapters with their ids and order), "题型" (编号, 名称: the type table) and
// "考试指南" (标题, 内容). Rows of an A3, A4 or B1 case that follow one
// another with the same 病例 text form one group (a 病例 cell left empty
// under the first continues the case; a B1 row without one shares its
// options as the stem). Pictures named in the 图片 column or in "[x.png]"
// markers come from the folder "images" (or "图片") beside the file. A 考点
// (or 知识点) cell gives the question's tags, several separated by 、，;| or
// line breaks. A 试卷 column puts each row's question on that fixed paper, in
// row order, with the 年份 column as the paper's year (see SheetPapers).
// A row that cannot be taken is refused and said in the report; the rest is
// imported.
namespace SpreadsheetImport {

struct Result {
    std::optional<BankContent> content; // absent when nothing could be read
    ImportReport report;
};

Result importFile(const QString& path);

Result importSheets(const std::vector<SheetGrid>& sheets, const QString& picturesFolder);

// The pictures folder beside a spreadsheet, empty when there is none.
QString picturesFolderBeside(const QString& path);

} // namespace SpreadsheetImport
