/*
 * Writes the small bank sources the preview tests build from: a JSON bank folder, a variant of it
 * that the check refuses, and a CSV spreadsheet. Both folder writers fill the same JSON template
 * and add the same generated picture. Every write goes through gtest assertions, so any failing
 * step records a fatal failure and returns from the helper.
 */
#include "tests/app/PreviewSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

namespace PreviewSources {
namespace {

// Creates any missing parent folders first, then checks that every byte was written.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The third question's answer is the one slot filled in: "A" names its first option, while a
// letter such as "G" matches none of the five options.
QByteArray document(const char* thirdAnswer)
{
    return QStringLiteral(
               R"({"types": [{"id": 1, "name": "A1型题"}],
 "guide": [{"title": "考试介绍", "content": "每题一个最佳答案。"}],
 "chapters": [{"name": "中医基础理论", "children": [
   {"name": "阴阳", "groups": [{"type": 1, "questions": [
     {"text": "“阴平阳秘”出自", "options": ["素问", "灵枢", "难经", "伤寒论", "金匮要略"],
      "answer": "A", "prompt": "出自《素问·生气通天论》"},
     {"text": "阴阳的基本属性是", "options": ["对立", "互根", "消长", "转化", "以上都是"],
      "answer": "E", "prompt": "四者皆是"}]}]},
   {"name": "五行", "groups": [{"type": 1, "questions": [
     {"text": "图中叶子对应的五行是[leaf.png]", "options": ["木", "火", "土", "金", "水"],
      "answer": "%1", "prompt": "木曰曲直"}]}]}]}]})")
        .arg(QString::fromLatin1(thirdAnswer))
        .toUtf8();
}

// A 24×24 solid picture saved as images/leaf.png, the name the third question's stem gives in
// brackets.
void writePicture(const QString& folder)
{
    QImage leaf(24, 24, QImage::Format_RGB32);
    leaf.fill(Qt::darkGreen);
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("images"))));
    ASSERT_TRUE(leaf.save(QDir(folder).filePath(QStringLiteral("images/leaf.png"))));
}

} // namespace

void writeFolder(const QString& folder)
{
    writeFile(QDir(folder).filePath(QStringLiteral("bank.json")), document("A"));
    writePicture(folder);
}

void writeFaultyFolder(const QString& folder)
{
    writeFile(QDir(folder).filePath(QStringLiteral("bank.json")), document("G"));
    writePicture(folder);
}

// The header has twelve columns, so each row needs eleven commas. Rows are joined by newlines and
// the text ends with one.
void writeCsv(const QString& path, const QStringList& rows)
{
    const QString header =
        QStringLiteral("题型,章节,病例,题干,选项A,选项B,选项C,选项D,选项E,答案,解析,图片\n");
    writeFile(path, (header + rows.join(u'\n') + u'\n').toUtf8());
}

} // namespace PreviewSources
