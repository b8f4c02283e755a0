#pragma once

#include <QString>

// Small bank sources written for a test: what an editor would preview.
namespace PreviewSources {

// A source folder at folder: bank.json with a guide section, a chapter with
// two sub-chapters and three single-choice questions, one of them showing
// the picture images/leaf.png.
void writeFolder(const QString& folder);
inline constexpr int kFolderQuestions = 3;
inline constexpr int kFolderChapters = 3;

// A source folder whose one question's answer names no option: the check
// refuses it.
void writeFaultyFolder(const QString& folder);

// A CSV spreadsheet of rows under the import's header (题型, 章节, 题干,
// 选项A..E, 答案, 解析), one row a line.
void writeCsv(const QString& path, const QStringList& rows);

} // namespace PreviewSources
