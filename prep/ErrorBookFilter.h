#pragma once

#include "bank/DatabaseManager.h"
#include "prep/ReviewRecords.h"
#include "prep/UserStore.h"
#include "records/Question.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Which mistakes the error book (错题) shows: those made in one place
// (practice, a mock paper, a review) or anywhere, and whether questions
// already mastered (已掌握) are shown beside the ones still wrong.
struct ErrorBookFilter {
    std::optional<AnswerRecord::Source> source; // nothing: every source
    bool withMastered = false;

    bool operator==(const ErrorBookFilter&) const = default;
};

// A filter with what it needs from the user's store, read once, so that the
// bank's chapters can be sorted through it on any thread.
class ErrorBookSelection {
public:
    ErrorBookSelection() = default;
    // The filter with nothing read: no question is mastered or from any source.
    explicit ErrorBookSelection(const ErrorBookFilter& filter) : m_filter(filter) {}
    // Reads the subject's mastered questions and, for a filter by source, the
    // questions whose last mistake was made there.
    static ErrorBookSelection read(UserStore& store, const QString& subject,
                                   const ErrorBookFilter& filter);

    const ErrorBookFilter& filter() const { return m_filter; }
    // True while the book shows exactly the bank's wrong questions: every
    // source and nothing mastered to hide or add.
    bool isBankList() const;
    // Whether the book shows a question the bank holds as wrong (or not).
    bool shows(const QString& questionId, bool wrongInBank) const;

    // How many questions of a chapter the book shows, from the chapter's
    // verdicts (DAO::chapterVerdicts).
    int count(const QList<std::pair<QString, bool>>& chapterVerdicts) const;
    // The chapter's questions the book shows: the bank's wrong ones in the
    // loader's order, then the mastered ones it adds.
    QList<QuestionPtr> load(DatabaseManager& bank, const QString& chapterId) const;

private:
    ErrorBookFilter m_filter;
    QSet<QString> m_mastered;
    QSet<QString> m_fromSource;
};
