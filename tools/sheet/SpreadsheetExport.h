#pragma once

#include "tools/BankContent.h"

#include <QString>
#include <QStringList>

// Writes a bank as the workbook the import reads: the sheet "试题" (编号, 题型,
// 章节, 病例, 题干, 选项A…, 答案, 解析, 考点, and 试卷, 年份 when the bank has
// fixed papers; one row a question, chapters in tree
// order), "章节" (编号, 章节: every chapter with its id), "题型" (编号, 名称)
// and "考试指南" (标题, 内容). The candidates' columns are not written.
namespace SpreadsheetExport {

// An error text, empty on success; the file appears whole or not at all.
// Rows the workbook cannot carry as they are are named in warnings.
QString write(const BankContent& content, const QString& path, QStringList* warnings = nullptr);

} // namespace SpreadsheetExport
