#include "bank/QuestionSearch.h"

#include "bank/DAO.h"
#include "bank/SearchIndex.h"

namespace QuestionSearch {

QStringList firstMatches(DatabaseManager& account, const QString& installedBankPath,
                         const QString& keyword)
{
    constexpr qsizetype kBatch = 100;
    DAO dao(account);
    if (installedBankPath.isEmpty())
        return dao.getQuestionBy(0, keyword);
    const qsizetype wanted = DAO::kSearchLimit;
    const QString indexPath = SearchIndex::pathFor(installedBankPath);
    QStringList found;
    for (qsizetype first = 0; found.size() < wanted; first += kBatch) {
        const std::optional<QStringList> candidates =
            SearchIndex::candidates(installedBankPath, indexPath, keyword, first, kBatch);
        if (!candidates)
            return first == 0 ? dao.getQuestionBy(0, keyword) : found;
        // The account's copy has the installed bank's texts; it decides.
        found += dao.questionsHolding(*candidates, keyword).mid(0, wanted - found.size());
        if (candidates->size() < kBatch)
            break;
    }
    return found;
}

} // namespace QuestionSearch
