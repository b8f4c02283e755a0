#include "prep/ErrorBookFilter.h"

#include "bank/DAO.h"

namespace {

QSet<QString> setOf(const QStringList& ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

ErrorBookSelection ErrorBookSelection::read(UserStore& store, const QString& subject,
                                            const ErrorBookFilter& filter)
{
    ErrorBookSelection selection(filter);
    selection.m_mastered = setOf(store.masteredQuestionIds(subject));
    // Mastered questions are among the source's too; shows() decides on them.
    if (filter.source)
        selection.m_fromSource = setOf(store.mistakesFrom(subject, *filter.source, true));
    return selection;
}

bool ErrorBookSelection::isBankList() const
{
    return !m_filter.source && m_mastered.isEmpty();
}

bool ErrorBookSelection::shows(const QString& questionId, bool wrongInBank) const
{
    // A mastered question follows the toggle, whatever the bank holds of it.
    const bool inBook = m_mastered.contains(questionId) ? m_filter.withMastered : wrongInBank;
    return inBook && (!m_filter.source || m_fromSource.contains(questionId));
}

int ErrorBookSelection::count(const QList<std::pair<QString, bool>>& chapterVerdicts) const
{
    int shown = 0;
    for (const auto& [id, wrong] : chapterVerdicts)
        shown += shows(id, wrong) ? 1 : 0;
    return shown;
}

QList<QuestionPtr> ErrorBookSelection::load(DatabaseManager& bank, const QString& chapterId) const
{
    QList<QuestionPtr> questions = DAO(bank).getErrorQuestion(chapterId);
    if (isBankList())
        return questions;
    questions.removeIf([this](const QuestionPtr& q) { return !shows(q->medicalId, true); });
    if (!m_filter.withMastered)
        return questions;
    QStringList added;
    for (const auto& [id, wrong] : DAO(bank).chapterVerdicts(chapterId)) {
        if (!wrong && shows(id, false))
            added.append(id);
    }
    return questions + DAO(bank).getQuestionBySearchResult(added);
}
