#include "screens/ChapterCounts.h"

#include "bank/DAO.h"

namespace ChapterCounts {

QList<CategoryDTOPtr> read(DatabaseManager& bank, const QList<CategoryDTOPtr>& chapters,
                           PracticeMode mode, const ErrorBookSelection* errorBook)
{
    QList<CategoryDTOPtr> counted;
    counted.reserve(chapters.size());
    for (const CategoryDTOPtr& chapter : chapters) {
        auto copy = std::make_shared<CategoryDTO>();
        copy->categoryId = chapter->categoryId;
        copy->categoryName = chapter->categoryName;
        counted.append(copy);
    }
    DAO dao(bank);
    switch (mode) {
    case PracticeMode::ChapterPractice:
    case PracticeMode::LearningRecord: dao.getNumber(counted, mode); break;
    case PracticeMode::Favourites: dao.collectNumber(counted); break;
    case PracticeMode::WrongQuestions:
        if (!errorBook || errorBook->isBankList()) {
            dao.errorNumber(counted);
            break;
        }
        for (const CategoryDTOPtr& chapter : std::as_const(counted))
            chapter->qAmount = errorBook->count(dao.chapterVerdicts(chapter->categoryId));
        break;
    case PracticeMode::Statistics:
        dao.getRecord(counted);
        dao.getNumber(counted, mode);
        break;
    case PracticeMode::Notes: dao.noteNumber(counted); break;
    default: break;
    }
    if (mode != PracticeMode::Statistics) {
        for (const CategoryDTOPtr& chapter : std::as_const(counted)) {
            if (!chapter->qAmount)
                chapter->qAmount =
                    int(DAO(bank).getQWithCategoryId(chapter->categoryId, mode).size());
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
