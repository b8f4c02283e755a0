/*
 * Checks the JSON form of synced records: answers, review cards and handed-in papers. answerValue,
 * reviewValue and paperValue write a record, and answerFrom, reviewFrom and paperFrom read it back
 * for a given subject. The tests require a round trip to give an equal record, a large paper to
 * stay under a size bound, broken values to be refused, and out-of-range numbers to be clamped.
 * The helpers build fixtures, and with/without make one-field changes to copies of a valid
 * encoding.
 */
#include "prep/SyncedRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString kSubject = QStringLiteral("中医执业医师");

// Gives a UTC time with nonzero seconds and milliseconds, so the equality checks after a round
// trip fail if either is lost.
QDateTime at(int day, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(8, minute, 30, 250), Qt::UTC);
}

// Every memory field is set and only mastered varies, so the round trip compares all of them.
ReviewCard card(bool mastered)
{
    ReviewCard card;
    card.subject = kSubject;
    card.questionId = QStringLiteral("4711");
    card.memory.stability = 3.1725;
    card.memory.difficulty = 6.25;
    card.memory.due = at(14, 10);
    card.memory.lastReview = at(11, 5);
    card.memory.scheduledDays = 3;
    card.memory.reps = 4;
    card.memory.lapses = 1;
    card.memory.state = Fsrs::State::Review;
    card.rightStreak = 2;
    card.mastered = mastered;
    return card;
}

// All counts come from the arguments. paper(100, 12) gives 50 right, 25 wrong, 25 unanswered and a
// pass line of 60. paper(3, 1) gives 1 right, 0 wrong, 2 unanswered and a pass line of 1 (18 / 10
// in integer division).
PaperRecord paper(int questions, int chapters)
{
    PaperRecord paper;
    paper.subject = kSubject;
    paper.unitId = QStringLiteral("u2");
    paper.unitName = QStringLiteral("第二单元");
    paper.paperId = QStringLiteral("2024-1");
    paper.paperName = QStringLiteral("2024年真题（一）");
    paper.handedIn = at(12, 40);
    paper.questions = questions;
    paper.right = questions / 2;
    paper.wrong = questions / 4;
    paper.unanswered = questions - paper.right - paper.wrong;
    paper.score = paper.right;
    paper.fullScore = questions;
    paper.passLine = questions * 6 / 10;
    paper.timeLimit = 9000;
    paper.timeUsed = 8123;
    for (int i = 0; i < chapters; ++i)
        paper.chapters.append({QString::number(100 + i),
                               QStringLiteral("第%1章 中医基础理论与辨证论治").arg(i + 1), 10, 5, 3,
                               2});
    paper.types.append({QStringLiteral("A1"), QStringLiteral("A1型题"), questions, 1, 2, 3});
    // Cycles through no answer (i % 7 == 0), an empty answer (i % 7 == 1) and a prefix of "ABCDE"
    // of length 1 + i % 5. For example, i = 9 gives "ABCDE". Every eleventh question is flagged,
    // so nullopt and "" must stay distinct after a round trip.
    for (int i = 0; i < questions; ++i) {
        const std::optional<QString> answer =
            i % 7 == 0   ? std::nullopt
            : i % 7 == 1 ? std::optional<QString>(QStringLiteral(""))
                         : std::optional<QString>(QStringLiteral("ABCDE").left(1 + i % 5));
        paper.answers.append({QString::number(200000 + i), answer, i % 11 == 0});
    }
    return paper;
}

// Takes the object by value and returns the changed copy, so each refusal case starts from the
// same valid encoding.
QJsonObject with(QJsonObject object, const QString& field, const QJsonValue& value)
{
    object.insert(field, value);
    return object;
}

QJsonObject without(QJsonObject object, const QString& field)
{
    object.remove(field);
    return object;
}

TEST(SyncedRecordsTest, RecordsComeBackAsTheyWentOut)
{
    // Covers a given answer, none, an empty one, and text with a quote and a backslash that the
    // JSON must escape and restore.
    const AnswerRecord answers[] = {
        {at(13, 1), kSubject, QStringLiteral("12"), QStringLiteral("B"),
         AnswerRecord::Verdict::Right, AnswerRecord::Source::Practice},
        {at(13, 2), kSubject, QStringLiteral("13"), std::nullopt, AnswerRecord::Verdict::Wrong,
         AnswerRecord::Source::Mock},
        {at(13, 3), kSubject, QStringLiteral("14"), QStringLiteral(""),
         AnswerRecord::Verdict::NotMarked, AnswerRecord::Source::Review},
        {at(13, 4), kSubject, QStringLiteral("15"), QStringLiteral("气血\"双\"亏\\"),
         AnswerRecord::Verdict::Wrong, AnswerRecord::Source::Practice},
    };
    for (const AnswerRecord& answer : answers)
        EXPECT_EQ(SyncedRecords::answerFrom(SyncedRecords::answerValue(answer), kSubject), answer);

    for (const bool mastered : {false, true})
        EXPECT_EQ(SyncedRecords::reviewFrom(SyncedRecords::reviewValue(card(mastered)), kSubject,
                                            QStringLiteral("4711")),
                  std::optional<ReviewCard>(card(mastered)));
    // Out of the schedule.
    EXPECT_EQ(SyncedRecords::reviewFrom(SyncedRecords::reviewValue(std::nullopt), kSubject,
                                        QStringLiteral("4711")),
              std::optional<std::optional<ReviewCard>>(std::optional<ReviewCard>()));

    // Includes an empty paper with no chapters, types-free answers or questions, as well as a full
    // one.
    for (const PaperRecord& sent : {paper(100, 12), paper(0, 0)})
        EXPECT_EQ(SyncedRecords::paperFrom(SyncedRecords::paperValue(sent), kSubject), sent);
}

// Encodes one paper inside an array, as a single change is sent, and bounds its compact size.
TEST(SyncedRecordsTest, AFullLengthPaperFitsInOneChangeTheServiceTakes)
{
    // Four units of 150 questions, every chapter of the syllabus.
    const QByteArray sent = QJsonDocument(QJsonArray{SyncedRecords::paperValue(paper(600, 60))})
                                .toJson(QJsonDocument::Compact);
    std::cout << "a 600-question paper as a change: " << sent.size() << " bytes\n";
    // The bound is 16 * 1024 = 16384 bytes. The printed size shows how much room is left.
    EXPECT_LT(sent.size(), 16 * 1024);
}

// Each case breaks exactly one thing in a valid encoding, so a refusal is due to that change
// alone.
TEST(SyncedRecordsTest, ValuesThatAreNoRecordAreRefused)
{
    const QJsonObject answer =
        SyncedRecords::answerValue({at(13, 1), kSubject, QStringLiteral("12"), QStringLiteral("B"),
                                    AnswerRecord::Verdict::Right, AnswerRecord::Source::Practice})
            .toObject();
    const QJsonObject review = SyncedRecords::reviewValue(card(false)).toObject();
    const QJsonObject sheet = SyncedRecords::paperValue(paper(3, 1)).toObject();
    const auto readsAnswer = [](const QJsonValue& v) {
        return SyncedRecords::answerFrom(v, kSubject).has_value();
    };
    // reviewFrom returns an optional of an optional. An empty outer value means refused, while an
    // empty inner one is a card out of the schedule, so only the outer value is tested here.
    const auto readsCard = [](const QJsonValue& v) {
        return SyncedRecords::reviewFrom(v, kSubject, QStringLiteral("1")).has_value();
    };
    const auto readsPaper = [](const QJsonValue& v) {
        return SyncedRecords::paperFrom(v, kSubject).has_value();
    };
    const struct {
        const char* name;
        QJsonValue value;
        std::function<bool(const QJsonValue&)> read;
    } cases[] = {
        {"an answer without its question", with(answer, QStringLiteral("question"), QString()),
         readsAnswer},
        {"an answer at a time in words", with(answer, QStringLiteral("at"), QStringLiteral("今天")),
         readsAnswer},
        {"an answer given at no time", with(answer, QStringLiteral("at"), QJsonValue()),
         readsAnswer},
        {"an answer beyond the year 9999", with(answer, QStringLiteral("at"), 1e18), readsAnswer},
        {"a verdict no version gives",
         with(answer, QStringLiteral("verdict"), QStringLiteral("maybe")), readsAnswer},
        {"an answer that is a number", with(answer, QStringLiteral("answer"), 3), readsAnswer},
        {"an answer that is a list", QJsonArray{1, 2}, readsAnswer},
        {"a card without mastered", without(review, QStringLiteral("mastered")), readsCard},
        {"a card whose stability is text",
         with(review, QStringLiteral("stability"), QStringLiteral("3")), readsCard},
        {"a card never due", with(review, QStringLiteral("due"), QJsonValue()), readsCard},
        {"a paper with three tallies", with(sheet, QStringLiteral("tally"), QJsonArray{1, 2, 3}),
         readsPaper},
        {"a paper whose chapter lacks its counts",
         with(sheet, QStringLiteral("chapters"),
              QJsonArray{QJsonArray{QStringLiteral("1"), QStringLiteral("第一章")}}),
         readsPaper},
        {"a paper whose question is a number",
         with(sheet, QStringLiteral("answers"), QJsonArray{QJsonArray{12, QStringLiteral("A")}}),
         readsPaper},
        {"a paper whose answer lacks its text",
         with(sheet, QStringLiteral("answers"), QJsonArray{QJsonArray{QStringLiteral("12")}}),
         readsPaper},
        {"a paper that is text", QStringLiteral("paper"), readsPaper},
    };
    for (const auto& c : cases) {
        // Names the case in any failure, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.read(c.value));
    }
}

// Writes values outside the stored ranges into a valid card. The card must still be read, with
// each field brought back in range rather than refused.
TEST(SyncedRecordsTest, NumbersBeyondWhatTheStoreKeepsAreBroughtWithinIt)
{
    QJsonObject review = SyncedRecords::reviewValue(card(false)).toObject();
    review.insert(QStringLiteral("reps"), 1e15);
    review.insert(QStringLiteral("stability"), -4);
    review.insert(QStringLiteral("difficulty"), 99);
    review.insert(QStringLiteral("scheduledDays"), -30);
    const std::optional<std::optional<ReviewCard>> read =
        SyncedRecords::reviewFrom(review, kSubject, QStringLiteral("1"));
    // Both layers must be present: the card was read, and it is in the schedule.
    ASSERT_TRUE(read && *read);
    const Fsrs::Card& memory = (*read)->memory;
    EXPECT_EQ(memory.reps, Fsrs::kMaxCount);
    EXPECT_GT(memory.stability, 0);
    EXPECT_EQ(memory.difficulty, 10);
    // A negative interval of -30 days is raised to 0.
    EXPECT_EQ(memory.scheduledDays, 0);
    // No longer on a long-term step: relearning, as the store reads such a card.
    EXPECT_EQ(memory.state, Fsrs::State::Relearning);
}

} // namespace
