#pragma once

#include <QString>

#include <vector>

// The rows of a question bank, table by table, in table order.
// A null QString is a NULL column.
struct ChapterRow {
    QString cateId, cateName, faid, ord;
};
struct GroupRow {
    QString cateListId, cateId, queTypeId, publicQueText;
};
struct QuestionRow {
    QString queId, cateListId, queText, answer, prompt, ord;
    QString userStatus, userAnswer, userFav, userNote;
};
struct OptionRow {
    QString queId, optName, optText;
};
struct TypeRow {
    QString queTypeId, queTypeName;
};
struct GuideRow {
    QString title, content;
};
// A fixed paper (历年真题, 模拟卷) taken whole, beside the practice tables:
// its questions in order, its time in minutes and its pass score in points.
// unitId names a top-level chapter (科目), or is empty for the whole bank.
struct PaperRow {
    QString paperId, name, year, unitId, minutes, passScore, ord;
};
struct PaperQuestionRow {
    QString paperId, queId, ord;
};
// A question's 考点 tags, in order.
struct PointRow {
    QString queId, point, ord;
};
// A picture packed into the image archive as "images/<name>".
struct ImageFile {
    QString name; // relative to the images folder, "/"-separated
    QString path; // where the file is now
};

struct BankContent {
    std::vector<ChapterRow> chapters;
    std::vector<GroupRow> groups;
    std::vector<QuestionRow> questions;
    std::vector<OptionRow> options;
    std::vector<TypeRow> types;
    std::vector<GuideRow> guide;
    std::vector<PaperRow> papers;
    std::vector<PaperQuestionRow> paperQuestions;
    std::vector<PointRow> points;
    std::vector<ImageFile> images;
};
