#pragma once

#include "bank/DatabaseManager.h"
#include "platform/core/Result.h"
#include "records/CategoryDTO.h"
#include "records/CategoryType.h"
#include "records/PracticeMode.h"
#include "records/Question.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

#include <functional>
#include <memory>
#include <optional>

// One section of the examination guide.
struct GuideSection {
    QString title;
    QString content;
};

// One question type of a bank: how many questions and question groups it has.
struct TypeCount {
    QString typeId;
    int questions = 0;
    int groups = 0;

    bool operator==(const TypeCount&) const = default;
};

// A chapter in the chapter tree.
struct ChapterNode {
    QString id;
    QString name;
    QString parentId;

    bool operator==(const ChapterNode&) const = default;
};

// The chapter a question group belongs to.
struct GroupChapter {
    QString id;
    QString name;
};

// A fixed paper (历年真题, 模拟卷) as the bank publishes it. unitId names the
// top-level chapter (科目) it belongs to, empty for the whole bank; minutes
// and passScore are 0 and -1 when the bank gives none (or nothing usable).
struct FixedPaper {
    QString id;
    QString name;
    QString year;
    QString unitId;
    int minutes = 0;
    int passScore = -1;
    int questions = 0;

    bool operator==(const FixedPaper&) const = default;
};

// The query object: made for one bank call, used once and dropped. Every
// operation runs in one unit of work on the bank's queue; a bank that cannot
// be opened or read gives empty lists and leaves records as they were.
class DAO {
public:
    explicit DAO(DatabaseManager& manager);

    // Reopens a closed bank (on the manager's own thread) and waits until its
    // connection takes work; the failure says in words that it cannot be opened.
    Result<> openBank();
    // Starts opening a closed bank (on the manager's own thread) and returns
    // at once; later work waits for the connection.
    void startOpening();
    // Whether the bank opens with the passphrase and holds its questions: a
    // damaged or foreign file at the bank's path does not. A bank another
    // process keeps busy is not taken for a damaged one.
    bool bankReadable();

    // The practice mode a question loader works for; the learning record and
    // the statistics restore stored answers.
    PracticeMode ExamModelType = PracticeMode::None;

    // --- Question loaders -------------------------------------------------
    // Each question comes with its 考点 tags (Question::points).
    QList<QuestionPtr> getQWithCategoryId(const QString& chapterId, PracticeMode mode);
    QList<QuestionPtr> getCollectQWithCategoryId(const QString& chapterId);
    QList<QuestionPtr> getErrorQuestion(const QString& chapterId);
    QList<QuestionPtr> getNote(const QString& chapterId);
    // Twenty questions drawn at random from the whole bank.
    QList<QuestionPtr> randomQuestion();

    // --- Progress written back --------------------------------------------
    // Every write says what the bank did not take, in words a screen can show.

    // Refreshes favourite flag and note of the question (or of its children).
    void getHistoryInfo(const QuestionPtr& question);
    Result<> resultUpdateQ(const QuestionPtr& question, bool right);

    // One verdict of the practice engine, copied out of its record so that it
    // can be stored from any thread.
    struct Verdict {
        QString questionId;
        std::optional<QString> answer;
        bool right = false;
    };
    // What a verdict without an answer does: marks a row that holds no verdict
    // yet as wrong, or leaves the row as it is (the user counts answers only).
    enum class Unanswered { Mark, Leave };
    // Stores verdicts and answers in one transaction. The favourite flag is
    // left as the bank holds it, and a verdict without an answer never
    // replaces one the bank already holds: a glance at a question must not
    // undo the candidate's earlier answer. A row the bank refuses does not
    // cost the others their place; the failure counts the rows not stored.
    Result<> storeVerdicts(const QList<Verdict>& verdicts,
                           Unanswered unanswered = Unanswered::Mark);
    // A question being shown: refreshes its favourite flag and note now, and
    // stores its verdict as storeVerdicts does on the bank's writer thread,
    // so that a page turn never waits for the disk. Any later work on the
    // bank waits for that verdict. stored, when given, runs on the writer
    // thread with the verdict's result; a failure returned here means the
    // verdict was not even queued.
    using StoredCallback = std::function<void(const Result<>&)>;
    Result<> markAndRefresh(const QuestionPtr& question, bool right,
                            Unanswered unanswered = Unanswered::Mark, StoredCallback stored = {});
    // The question's favourite flag (or its children's), all or none.
    Result<> collect(const QuestionPtr& question);
    // The question's note (or its children's), all or none.
    Result<> note(const QuestionPtr& question);

    // --- Progress kept in step with other devices (SyncedProgress.cpp) ----
    // Every progress field the bank holds set, as changes (nothing for a
    // question the candidate never touched); nothing when the open bank is
    // not the one at bankPath (the subject changed) or cannot be read. Reads
    // the whole bank.
    std::optional<QList<QuestionFieldChange>> heldProgress(const QString& bankPath);
    // Writes the changes decide returns to the bank at bankPath, and then runs
    // settle, both while the bank is held: no change of the candidate's falls
    // between the decision, the write and what settle records of it. decide
    // is told the notes the bank holds on the questions of noteIds. The
    // changes are not told as this device's own. A question the bank does
    // not have is skipped. The bank's writes are all or none; the failure
    // says which part was not kept.
    using FieldDecision =
        std::function<QList<QuestionFieldChange>(const QHash<QString, QString>& notesHeld)>;
    using AfterWrite = std::function<Result<>()>;
    Result<> applyFromElsewhere(const QString& bankPath, const QStringList& noteIds,
                                const FieldDecision& decide, const AfterWrite& settle);

    // --- Chapters, counts, guide ------------------------------------------
    QList<CategoryDTOPtr> getCategoryWithID(const QString& parentId);
    void getNumber(const QList<CategoryDTOPtr>& chapters, PracticeMode mode);
    void collectNumber(const QList<CategoryDTOPtr>& chapters);
    void errorNumber(const QList<CategoryDTOPtr>& chapters);
    void noteNumber(const QList<CategoryDTOPtr>& chapters);
    void getRecord(const QList<CategoryDTOPtr>& chapters);
    QList<QuestionPtr> getCategoryTip(const QString& chapterId);
    QList<CategoryTypePtr> categoryType();
    QList<CategoryDTOPtr> getAllCategory();
    // Every question's id with the id of its chapter, as getAllCategory counts them.
    QList<std::pair<QString, QString>> questionChapters();
    // Every question id of the chapter with whether the bank holds its last
    // answer as wrong.
    QList<std::pair<QString, bool>> chapterVerdicts(const QString& chapterId);
    // Every question's id with one of its 考点 tags, a pair a tag; none on a
    // bank without tags.
    QList<std::pair<QString, QString>> questionPoints();
    // Every chapter's id, name and parent (no counts), siblings in the order of
    // the chapter tree's rows; a root chapter's parent is "0" or no chapter.
    QList<ChapterNode> chapterOutline();
    // Title to text, in table order; a later section with an equal title replaces the earlier one.
    QList<GuideSection> getGuideArr();

    // --- Search -------------------------------------------------------------
    QList<CategoryDTOPtr> getTotalCategory(const QString& likePattern);
    // The first 50 question ids, in table order from page firstPage of 200
    // rows on, whose text holds the keyword (case-sensitive).
    QStringList getQuestionBy(int firstPage, const QString& keyword);
    static constexpr int kSearchLimit = 50;
    // Those of questionIds, in their order, whose text holds the keyword.
    QStringList questionsHolding(const QStringList& questionIds, const QString& keyword);
    QList<QuestionPtr> getQuestionBySearchResult(const QStringList& questionIds);

    // --- Mock papers ----------------------------------------------------------
    // Draws a paper: for each type id (key order) its count of questions, or of
    // whole groups for shared-stem types, from the chapters whose setting is
    // not "0".
    QList<QuestionPtr> getTestQ(const QMap<QString, QString>& chapterSettings,
                                const QMap<QString, QString>& typeSettings);
    // Every question type with its questions and question groups, by type id,
    // in the chapters whose setting is not "0" (all of them by default).
    QList<TypeCount> typeCounts(const QMap<QString, QString>& chapterSettings = {});
    // Every chapter id that holds a question group.
    QStringList groupChapterIds();
    // The chapter (id and name) of each question group asked for, by group
    // id; a group the bank does not hold is left out.
    QHash<QString, GroupChapter> chaptersOfGroups(const QSet<QString>& groupIds);

    // --- Fixed papers ---------------------------------------------------------
    // The bank's fixed papers in its order; none for a bank without them.
    QList<FixedPaper> fixedPapers();
    // A fixed paper's question ids in the paper's order.
    QStringList fixedPaperQuestionIds(const QString& paperId);

private:
    // The queue to run on. A closed manager is reopened first, and a
    // successful reopen makes sure the application's own tables exist. Only
    // on the manager's own thread: on a background thread (a run loading, a
    // paper being stored) a closed bank stays closed and the work does nothing.
    std::shared_ptr<DatabaseQueue> databaseQueue();
    static void createTablesNeeded(DatabaseManager& manager);

    // Type names already read in the current unit of work, by type id.
    using TypeNames = QHash<QString, QString>;

    // A question loader's unit of work, with the type names it has read so far.
    void withQuestionConnection(const std::function<void(SqlConnection&, TypeNames&)>& work);
    // One statement in its own unit of work, each row handed to readRow.
    void forEachRow(const QString& sql, const SqlArguments& arguments,
                    const std::function<void(const ResultSet&)>& readRow);
    // The records a write or refresh applies to (a group record's children, or
    // the record itself), in one transaction; stops and rolls back when work
    // returns false. True when every record's work was committed.
    bool forEachTarget(const QuestionPtr& question,
                       const std::function<bool(SqlConnection&, Question&)>& work);

    enum class ListKind { Favourites, Wrong, Notes };
    QList<QuestionPtr> loadList(ListKind kind, const QString& sql, const SqlArguments& arguments);

    // Nested steps, run with the connection of the unit of work they are in.
    static void expandGroup(Question& group, SqlConnection& db, bool sharedStem,
                            bool restoreAnswers, TypeNames& typeNames);
    static void parse(Question& question, SqlConnection& db, TypeNames& typeNames);
    static void getqueTypeNameByqueTypeId(Question& question, SqlConnection& db,
                                          TypeNames& typeNames);
    void countEach(const QList<CategoryDTOPtr>& chapters, const QString& sql, int parameters,
                   void (*fill)(CategoryDTO&, const ResultSet&));

    DatabaseManager& m_manager;
    std::shared_ptr<DatabaseQueue> m_databaseQueue;
};
