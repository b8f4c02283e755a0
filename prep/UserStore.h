#pragma once

#include "bank/SqlValue.h"
#include "platform/core/Result.h"
#include "prep/PaperRecord.h"
#include "prep/ReviewRecords.h"
#include "prep/StudyTallies.h"
#include "prep/SyncRecords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SqlConnection;

// A 全真模考 under way, kept so that leaving the screen or closing the
// application loses neither the paper nor its answers. Answers are by
// position; no answer is nothing.
struct OpenPaper {
    QString subject;
    QDateTime started;
    int timeLimit = 0; // seconds
    int passPercent = 60;
    QStringList questionIds;
    QList<std::optional<QString>> answers;
    QList<bool> flagged;
    int position = 0; // the question on show when the candidate left
    QString unitId;   // the unit (科目) drawn from; empty: the whole bank
    QString unitName;
    // A fixed paper of the bank (历年真题, 模拟卷) is kept by its id and name,
    // with its own pass line in points; a drawn paper has none (-1: passPercent).
    QString paperId;
    QString paperName;
    int passScore = -1;

    bool operator==(const OpenPaper&) const = default;
};

// The time limit and pass line of a subject's 全真模考.
struct ExamRoomSettings {
    // The ranges the start screen offers; the store hands back nothing outside them.
    static constexpr int kLeastMinutes = 10;
    static constexpr int kMostMinutes = 300;
    static constexpr int kLeastPassPercent = 5;
    static constexpr int kMostPassPercent = 100;

    int minutes = 150;
    int passPercent = 60;

    bool operator==(const ExamRoomSettings&) const = default;
};

// The user's own store: one plain SQLite file per user beside the settings
// file, holding what must outlive a bank upgrade (exam dates, 全真模考
// settings, the paper under way, handed-in papers, the answer log and the
// review schedule). The schema carries a version and is brought up
// to date by ordered migrations when opened; every write is one transaction, so a kill at any
// moment loses at most the write under way. Foreign keys are enforced.
// Every write says, in words a screen can show, what it did not save. Numbers
// read back are kept within the ranges the screens work with, whatever a
// damaged or edited file holds.
// Safe to use from any thread: calls are serialised.
class UserStore {
public:
    // "<documents>/<safe user name>.store.sqlite", beside "<safe user name>.plist".
    static QString filePath(const QString& documentsFolder, const QString& userName);

    // Opens (creating when missing) and migrates the store. Nothing when the
    // file cannot be opened, is no database, a migration fails, or it was
    // written by a newer version of the application (it is left untouched).
    static std::unique_ptr<UserStore> open(const QString& path);

    struct Recovered {
        // Nothing only when even a fresh store could not be made, or the file
        // is sound but cannot be used now (another process holds it, a newer
        // version of the application wrote it): then it is left as it is.
        std::unique_ptr<UserStore> store;
        // Where a damaged store was moved before a fresh one was made: empty
        // when none was.
        QString keptAside;
    };
    // Opens the store as open() does. A file that is damaged (junk, cut
    // short, unreadable, a folder) is never deleted: it is kept aside as
    // "<name>.store.unreadable-<date and time>.sqlite", with its journal, and
    // a fresh store is made in its place.
    static Recovered openOrRecover(const QString& path);
    // What the user is told after that, with where the old file now is.
    static QString keptAsideNotice(const QString& keptAside);

    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // No count, score or time of a paper read from the store lies beyond ±this:
    // the screens' sums and percentages of them stay well inside an int.
    static constexpr int kMostStoredNumber = 10'000'000;

    // The schema version this build writes.
    static int currentVersion();
    int version();

    std::optional<QDate> examDate(const QString& subject);
    // An invalid date clears the subject's date.
    Result<> setExamDate(const QString& subject, const QDate& day);

    // The subject's settings; the defaults while none are saved.
    ExamRoomSettings examRoomSettings(const QString& subject);
    Result<> setExamRoomSettings(const QString& subject, const ExamRoomSettings& settings);

    // The subject's paper under way (one at most); starting one replaces any other.
    std::optional<OpenPaper> openPaper(const QString& subject);
    Result<> startPaper(const OpenPaper& paper);
    // Answers by position on the subject's open paper.
    Result<> saveAnswers(const QString& subject,
                         const QList<std::pair<int, std::optional<QString>>>& answers);
    // The flag (标记) of one question, and the question on show, on the open paper.
    Result<> saveFlag(const QString& subject, int position, bool flagged);
    Result<> savePosition(const QString& subject, int position);

    // Stores the paper with its chapter and type tallies, its questions and
    // answers, and closes the
    // subject's open paper, in one transaction: a paper is handed in once.
    // Its new id, or the failure when the write failed (then nothing changed).
    Result<qint64> addPaper(const PaperRecord& paper);
    // The subject's papers, newest first, at most limit of them.
    QList<PaperRecord> papers(const QString& subject, int limit = -1);
    // One paper with its questions and answers.
    std::optional<PaperRecord> paper(qint64 id);

    // Given a question's review card (nothing while it has none) and an answer
    // to it, the card to keep (nothing: none).
    using ReviewStep = std::function<std::optional<ReviewCard>(const std::optional<ReviewCard>&,
                                                               const AnswerRecord&)>;
    // Appends the answers to the log and moves each question's review card by
    // step, in order, in one transaction.
    Result<> recordAnswers(const QList<AnswerRecord>& answers, const ReviewStep& step);
    // The subject's logged answers, oldest first.
    QList<AnswerRecord> answerLog(const QString& subject);
    // The subject's answers per calendar day they were given on, oldest first.
    QList<DayTally> answersByDay(const QString& subject);
    // The subject's answers per question, each told against day.
    QList<QuestionTally> answersByQuestion(const QString& subject, const QDate& day);
    std::optional<ReviewCard> reviewCard(const QString& subject, const QString& questionId);
    // The subject's cards in the schedule (not mastered) due on or before day, earliest first.
    QList<ReviewCard> dueCards(const QString& subject, const QDate& day);
    // The questions of those cards, in the same order, without reading the
    // cards. With now, a card on a short-term step (due the same day) is
    // left out until its moment has come.
    QStringList dueQuestionIds(const QString& subject, const QDate& day, const QDateTime& now = {});
    // The subject's mastered questions (已掌握), and those answered wrong whose
    // last mistake was made in source (mastered ones only with withMastered).
    QStringList masteredQuestionIds(const QString& subject);
    QStringList mistakesFrom(const QString& subject, AnswerRecord::Source source,
                             bool withMastered);
    // Takes the questions out of this device's schedule (its bank no longer
    // holds them); the other devices keep their cards.
    Result<> removeReviewCards(const QString& subject, const QStringList& questionIds);

    // --- Sync journal (UserStoreSync.cpp) ------------------------------------
    // Every change made here is stamped and queued for the service in the
    // transaction that records it; the exam date journals itself.

    // This device's name in the changes it makes; made on first use.
    QString syncDevice();
    // Stamps the changes (each later than the value it replaces, whatever
    // the clock says) and queues them, in one transaction.
    Result<> journal(const QString& subject, const QList<LocalChange>& changes);
    // Queues what the subject held before sync began (the bank's progress,
    // given, and the store's own fields and records), stamped older than any
    // change, and marks the subject seeded, in one transaction.
    Result<> seed(const QString& subject, const QList<LocalChange>& bankProgress);
    SyncState syncState(const QString& subject);
    // The subject's queued changes, oldest first, at most limit of them.
    QList<SyncChange> outbox(const QString& subject, int limit);
    // The service has these: they leave the queue.
    Result<> markSent(const QStringList& ids);
    // Of changes from the service, those that beat the value held here, the
    // latest one per field, and the answers and papers not held here, in the
    // order given.
    QList<SyncChange> laterThanHeld(const QString& subject, const QList<SyncChange>& changes);
    // The stamps of the values these fields hold; a field without one is not among them.
    QHash<QString, SyncStamp> heldStamps(const QString& subject, const QString& kind,
                                         const QStringList& keys);
    // After the bank took the question fields among applied: keeps their
    // stamps (never over a later one), sets the subject's own fields and
    // review cards among them and adds their answers and papers; a change of
    // this device's own in page whose time the service brought back to its
    // clock gives the field the service's stamp, as every other device has
    // it; keeps the note texts set aside in the history; and moves the
    // cursor. One transaction.
    Result<> settle(const QString& subject, const QList<SyncChange>& applied,
                    const QList<SyncChange>& page, qint64 cursor, const QDateTime& now,
                    const QList<NoteVersion>& setAside = {});
    // The subject's bank was made afresh without its progress: forgets what
    // fields of these kinds were set to and reads the service's changes from
    // the start again, so that each field takes its latest value anew.
    Result<> readAgainFromStart(const QString& subject, const QStringList& kinds);
    // The texts sync set aside from a question's note, the latest first.
    std::optional<QList<NoteVersion>> noteHistory(const QString& subject,
                                                  const QString& questionId);

private:
    // What kept open() from handing a store back.
    enum class Refusal { None, Damaged, Busy, Other };
    static std::unique_ptr<UserStore> open(const QString& path, Refusal& refusal);
    // Whether the file is as long as its header says: a store cut short is not.
    bool holdsAllItsPages();

    explicit UserStore(std::unique_ptr<SqlConnection> db);
    // Runs work in one transaction: committed when it returns true, else rolled back.
    bool inTransaction(const std::function<bool()>& work);
    // A write's result: nothing, or notSaved as the failure's words.
    static Result<> saved(bool written, const QString& notSaved);
    bool migrate();
    QList<PaperPart> parts(const QString& table, qint64 paperId);
    QList<PaperAnswer> paperAnswers(qint64 paperId);
    QList<PaperRecord> readPapers(const QString& condition, const SqlArguments& arguments);
    std::optional<ReviewCard> readReviewCard(const QString& subject, const QString& questionId);
    bool writeReviewCard(const ReviewCard& card);
    // The first column of every row.
    QStringList ids(const QString& sql, const SqlArguments& arguments);
    QList<ReviewCard> readReviewCards(const QString& condition, const SqlArguments& arguments);

    // Appends one answer to the log under syncKey (none: not yet queued); its row.
    std::optional<qint64> logAnswer(const AnswerRecord& answer, const QString& syncKey);
    // The subject's logged answers with their rows, in the order they were given.
    QList<std::pair<qint64, AnswerRecord>> readAnswers(const QString& condition,
                                                       const SqlArguments& arguments);
    // Writes the paper with its tallies and answers under syncKey; its new id.
    std::optional<qint64> writePaper(const PaperRecord& paper, const QString& syncKey);
    // Writes the question's card, or takes it out of the schedule.
    bool setReviewCard(const QString& subject, const QString& questionId,
                       const std::optional<ReviewCard>& card);

    // With the lock held, inside a transaction.
    bool journalChanges(const QString& subject, const QList<LocalChange>& changes,
                        bool asSeed = false);
    std::optional<SyncStamp> heldStamp(const QString& subject, const QString& kind,
                                       const QString& key);
    // Whether the subject's answers and papers are queued as they are made:
    // once it is seeded (seed() queues those made before). Nothing when the
    // store cannot be read.
    std::optional<bool> syncing(const QString& subject);
    // Queues a new answer or paper (its table and row) under a key of its
    // own, when the subject is syncing.
    bool queueRecord(const QString& subject, const QString& kind, const QString& table, qint64 row,
                     const QJsonValue& value);
    // Appends to held the subject's review cards, and its answers and papers
    // not yet queued, giving those their keys.
    bool queueOwnRecords(const QString& subject, QList<LocalChange>& held);
    bool holdsRecord(const QString& subject, const QString& kind, const QString& key);
    // Adds an answer or paper from another device, once.
    bool addRecord(const QString& subject, const SyncChange& change);
    // Takes a change from the service that beat what is held here.
    bool keepChange(const QString& subject, const SyncChange& change);

    QMutex m_mutex;
    std::unique_ptr<SqlConnection> m_db;
};
