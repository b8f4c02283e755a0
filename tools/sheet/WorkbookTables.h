#pragma once

#include "tools/BankContent.h"
#include "tools/sheet/ChapterPaths.h"
#include "tools/sheet/ImportReport.h"
#include "tools/sheet/SheetGrid.h"
#include "tools/sheet/TypeNames.h"

#include <optional>
#include <vector>

// The sheets a workbook may have beside its questions, each headed by its
// first row with content: "题型" (编号, 名称), "章节" (编号, 章节) and "考试指南"
// (标题, 内容). Each reader passes over other sheets; rows it cannot take are
// refused in the report.
namespace WorkbookTables {

bool isTableSheet(const SheetGrid& sheet);

std::optional<TypeNames> readTypes(const SheetGrid& sheet, ImportReport& report);
void readChapters(const SheetGrid& sheet, ChapterPaths& chapters, ImportReport& report);
void readGuide(const SheetGrid& sheet, std::vector<GuideRow>& guide, ImportReport& report);

} // namespace WorkbookTables
