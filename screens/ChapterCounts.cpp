#include "screens/ChapterCounts.h"

#include "bank/DAO.h"
#include "engine/ExamModel.h"

namespace ChapterCounts {

QList<CategoryDTOPtr> read(const QList<CategoryDTOPtr>& chapters, int mode)
{
    QList<CategoryDTOPtr> counted;
    counted.reserve(chapters.size());
    for (const CategoryDTOPtr& chapter : chapters) {
        auto copy = std::make_shared<CategoryDTO>();
        copy->categoryId = chapter->categoryId;
        copy->categoryName = chapter->categoryName;
        counted.append(copy);
    }
    DAO dao;
    switch (mode) {
    case ChapterPractice: dao.getNumber(counted, ChapterPractice); break;
    case Favourites: dao.collectNumber(counted); break;
    case WrongQuestions: dao.errorNumber(counted); break;
    case LearningRecord: dao.getNumber(counted, LearningRecord); break;
    case Statistics:
        dao.getRecord(counted);
        dao.getNumber(counted, Statistics);
        break;
    case Notes: dao.noteNumber(counted); break;
    default: break;
    }
    if (mode != Statistics) {
        for (const CategoryDTOPtr& chapter : std::as_const(counted)) {
            if (chapter->qAmount.isEmpty())
                chapter->qAmount =
                    QString::number(DAO().getQWithCategoryId(chapter->categoryId, mode).size());
        }
    }
    return counted;
}

void apply(const QList<CategoryDTOPtr>& counted, const QList<CategoryDTOPtr>& chapters)
{
    for (qsizetype i = 0; i < counted.size() && i < chapters.size(); ++i) {
        CategoryDTO& chapter = *chapters.at(i);
        const CategoryDTO& fresh = *counted.at(i);
        chapter.qAmount = fresh.qAmount;
        chapter.currentAmount = fresh.currentAmount;
        chapter.ydNumber = fresh.ydNumber;
        chapter.cdNumber = fresh.cdNumber;
    }
}

} // namespace ChapterCounts
