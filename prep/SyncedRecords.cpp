/*
 * Converts answer records, review cards and paper records to and from the JSON values that sync
 * changes carry. Each has a writer and a reader; a reader checks every field it needs and returns
 * nothing when any is missing or malformed, so the caller gets either a whole record or none.
 * Numbers read back are rounded and clamped into the ranges the store keeps, moments travel as
 * milliseconds and come back as local time, and null stands for no answer, an unset moment or no
 * card. isUnion singles out the answer and paper kinds; recordKey names a record by device and
 * row.
 */
#include "prep/SyncedRecords.h"

#include "prep/AnswerWords.h"
#include "prep/UserStore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace SyncedRecords {

namespace {

// Moments travel as ms since the epoch; an invalid one (a card still new) as null.
QJsonValue momentValue(const QDateTime& moment)
{
    // A valid moment becomes its milliseconds as a JSON number; e.g. one second after the epoch
    // gives 1000.
    return moment.isValid() ? QJsonValue(double(moment.toMSecsSinceEpoch())) : QJsonValue();
}

// Nothing inside for null; nothing at all for what is no moment.
std::optional<QDateTime> momentFrom(const QJsonValue& value)
{
    // Null reads as an invalid moment; each caller here then decides whether an unset moment is
    // allowed.
    if (value.isNull())
        return QDateTime();
    // A value that is not a number reads as NaN and is refused below, so a string or object never
    // becomes a moment.
    const double ms = value.toDouble(std::nan(""));
    // Years 1 to 9999, whole milliseconds.
    if (!std::isfinite(ms) || std::abs(ms) > 2.5e14 || ms != std::floor(ms))
        return std::nullopt;
    // Read as UTC and shown in local time, so a moment from a device in another zone keeps its
    // instant.
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC).toLocalTime();
}

// A count as the store keeps it: within its bounds, whatever the value says.
std::optional<int> countFrom(const QJsonValue& value, int least, int most)
{
    // Only JSON numbers count; a number inside a string is refused, not converted.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    // Out-of-range values are pulled to the nearest bound rather than refused: 3.6 with bounds 0
    // and 2 rounds to 4 and gives 2.
    return int(std::clamp(std::round(number), double(least), double(most)));
}

// The answer a value holds, nothing inside for null; nothing at all for what is no text.
std::optional<std::optional<QString>> answerTextFrom(const QJsonValue& value)
{
    // Three outcomes: an empty inner optional for null (no answer given), the text, or an empty
    // outer optional for anything else (refused).
    if (value.isNull())
        return std::optional<QString>(std::nullopt);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonValue answerTextValue(const std::optional<QString>& answer)
{
    return answer ? QJsonValue(*answer) : QJsonValue();
}

QJsonArray partsValue(const QList<PaperPart>& parts)
{
    QJsonArray array;
    for (const PaperPart& part : parts)
        array.append(QJsonArray{part.id, part.name, part.questions, part.right, part.wrong,
                                part.unanswered});
    return array;
}

// Each item of an array as read reads it; nothing when the value is no
// array or an item does not read.
template <typename Item, typename Read>
std::optional<QList<Item>> listFrom(const QJsonValue& value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Item> items;
    for (const QJsonValue& each : value.toArray()) {
        // An item that is not an array reads as an empty array, which both readers here refuse.
        std::optional<Item> item = read(each.toArray());
        // One bad item refuses the whole list, so a record never keeps only part of its chapters
        // or answers.
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// A chapter's or type's tally: [id, name, questions, right, wrong, unanswered].
std::optional<PaperPart> partFrom(const QJsonArray& fields)
{
    if (fields.size() != 6 || !fields[0].isString() || !fields[1].isString())
        return std::nullopt;
    PaperPart part;
    part.id = fields[0].toString();
    part.name = fields[1].toString();
    // The pointers let one loop fill the four counts from fields 2 to 5 in order.
    int* const counts[] = {&part.questions, &part.right, &part.wrong, &part.unanswered};
    for (int i = 0; i < 4; ++i) {
        // A negative count reads as 0 and one above the store's bound reads as the bound.
        const std::optional<int> count = countFrom(fields[i + 2], 0, UserStore::kMostStoredNumber);
        if (!count)
            return std::nullopt;
        *counts[i] = *count;
    }
    return part;
}

std::optional<QList<PaperPart>> partsFrom(const QJsonValue& value)
{
    return listFrom<PaperPart>(value, partFrom);
}

// An array of numbers, each within ±the store's bound.
std::optional<QList<int>> numbersFrom(const QJsonValue& value, qsizetype size)
{
    const QJsonArray array = value.toArray();
    // toArray of a non-array is empty, so isArray is tested too; the size must then match exactly,
    // so a longer or shorter array is refused.
    if (!value.isArray() || array.size() != size)
        return std::nullopt;
    QList<int> numbers;
    for (const QJsonValue& item : array) {
        const std::optional<int> number =
            countFrom(item, -UserStore::kMostStoredNumber, UserStore::kMostStoredNumber);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

// A pair of texts: a unit's or a fixed paper's id and name.
std::optional<std::pair<QString, QString>> namedFrom(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2 || !array[0].isString() || !array[1].isString())
        return std::nullopt;
    return std::pair(array[0].toString(), array[1].toString());
}

// A paper's questions with their answers and flags, each [id, answer]
// or [id, answer, 1] when flagged.
QJsonArray answersValue(const QList<PaperAnswer>& answers)
{
    QJsonArray array;
    for (const PaperAnswer& given : answers) {
        // The answer is a text or null; the flag is written only when set, so an unflagged item
        // has two entries.
        QJsonArray item{given.questionId, answerTextValue(given.answer)};
        if (given.flagged)
            item.append(1);
        array.append(item);
    }
    return array;
}

std::optional<QList<PaperAnswer>> answersFrom(const QJsonValue& value)
{
    return listFrom<PaperAnswer>(value, [](const QJsonArray& given) -> std::optional<PaperAnswer> {
        const std::optional<std::optional<QString>> answer = answerTextFrom(given.at(1));
        if (given.size() < 2 || given.size() > 3 || !given[0].isString() || !answer)
            return std::nullopt;
        // Only a third item equal to 1 marks the question flagged; any other third item reads as
        // not flagged.
        return PaperAnswer{given[0].toString(), *answer, given.size() == 3 && given[2] == 1};
    });
}

} // namespace

bool isUnion(const QString& kind)
{
    return kind == kAnswerKind || kind == kPaperKind;
}

QString recordKey(const QString& device, qint64 row)
{
    // Device and row are joined by a slash: device "A", row 7 gives "A/7".
    return device + QLatin1Char('/') + QString::number(row);
}

QJsonValue answerValue(const AnswerRecord& answer)
{
    // Verdict and source go out as AnswerWords' words, which answerFrom reads back with verdictOf
    // and sourceOf; the subject is left out, as answerFrom takes it as a parameter.
    return QJsonObject{{QStringLiteral("question"), answer.questionId},
                       {QStringLiteral("at"), momentValue(answer.answeredAt)},
                       {QStringLiteral("answer"), answerTextValue(answer.answer)},
                       {QStringLiteral("verdict"), AnswerWords::verdictText(answer.verdict)},
                       {QStringLiteral("source"), AnswerWords::sourceText(answer.source)}};
}

std::optional<AnswerRecord> answerFrom(const QJsonValue& value, const QString& subject)
{
    const QJsonObject object = value.toObject();
    const QString questionId = object.value(QStringLiteral("question")).toString();
    const std::optional<QDateTime> at = momentFrom(object.value(QStringLiteral("at")));
    const std::optional<std::optional<QString>> answer =
        answerTextFrom(object.value(QStringLiteral("answer")));
    const std::optional<AnswerRecord::Verdict> verdict =
        AnswerWords::verdictOf(object.value(QStringLiteral("verdict")).toString());
    const std::optional<AnswerRecord::Source> source =
        AnswerWords::sourceOf(object.value(QStringLiteral("source")).toString());
    // A null time reads as an invalid moment, and that refuses the record too, as does an empty
    // question id.
    if (questionId.isEmpty() || !at || !at->isValid() || !answer || !verdict || !source)
        return std::nullopt;
    return AnswerRecord{*at, subject, questionId, *answer, *verdict, *source};
}

QJsonValue reviewValue(const std::optional<ReviewCard>& card)
{
    // No card goes out as null, which reviewFrom reads back as a value holding no card.
    if (!card)
        return QJsonValue();
    const Fsrs::Card& memory = card->memory;
    // The FSRS state is not written; reviewFrom rebuilds it from scheduledDays and lapses.
    return QJsonObject{{QStringLiteral("stability"), memory.stability},
                       {QStringLiteral("difficulty"), memory.difficulty},
                       {QStringLiteral("due"), momentValue(memory.due)},
                       {QStringLiteral("lastReview"), momentValue(memory.lastReview)},
                       {QStringLiteral("scheduledDays"), memory.scheduledDays},
                       {QStringLiteral("reps"), memory.reps},
                       {QStringLiteral("lapses"), memory.lapses},
                       {QStringLiteral("rightStreak"), card->rightStreak},
                       {QStringLiteral("mastered"), card->mastered}};
}

std::optional<std::optional<ReviewCard>> reviewFrom(const QJsonValue& value, const QString& subject,
                                                    const QString& questionId)
{
    // The outer optional holds, so a caller can tell "no card" from a malformed value, which gives
    // nothing at all.
    if (value.isNull())
        return std::optional<ReviewCard>();
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto field = [&object](const char* name) { return object.value(QLatin1String(name)); };
    // Missing or non-number fields read as NaN and are refused by the isfinite checks below.
    const double stability = field("stability").toDouble(std::nan(""));
    const double difficulty = field("difficulty").toDouble(std::nan(""));
    const std::optional<QDateTime> due = momentFrom(field("due"));
    const std::optional<QDateTime> lastReview = momentFrom(field("lastReview"));
    const std::optional<int> scheduledDays =
        countFrom(field("scheduledDays"), 0, Fsrs::Parameters::defaults().maximumInterval);
    const std::optional<int> reps = countFrom(field("reps"), 0, Fsrs::kMaxCount);
    const std::optional<int> lapses = countFrom(field("lapses"), 0, Fsrs::kMaxCount);
    const std::optional<int> rightStreak = countFrom(field("rightStreak"), 0, Fsrs::kMaxCount);
    // Both due and lastReview must be set moments; a null for either refuses the card.
    if (!std::isfinite(stability) || !std::isfinite(difficulty) || !due || !due->isValid() ||
        !lastReview || !lastReview->isValid() || !scheduledDays || !reps || !lapses ||
        !rightStreak || !field("mastered").isBool())
        return std::nullopt;
    ReviewCard card;
    card.subject = subject;
    card.questionId = questionId;
    // Within the ranges FSRS works with, as the store reads its own cards.
    card.memory.stability = std::clamp(stability, 0.001, 1e6);
    card.memory.difficulty = std::clamp(difficulty, 1.0, 10.0);
    card.memory.due = *due;
    card.memory.lastReview = *lastReview;
    card.memory.scheduledDays = *scheduledDays;
    card.memory.reps = *reps;
    card.memory.lapses = *lapses;
    // Any scheduled days means Review, otherwise a lapse means Relearning, otherwise Learning;
    // e.g. 0 days and 2 lapses gives Relearning.
    card.memory.state = *scheduledDays > 0 ? Fsrs::State::Review
                        : *lapses > 0      ? Fsrs::State::Relearning
                                           : Fsrs::State::Learning;
    card.rightStreak = *rightStreak;
    card.mastered = field("mastered").toBool();
    return std::optional<ReviewCard>(card);
}

QJsonValue paperValue(const PaperRecord& paper)
{
    // Pairs and counts travel as fixed-length arrays in the order paperFrom reads them: tally is
    // questions, right, wrong, unanswered; score is score, full score, pass line; time is limit,
    // then used.
    return QJsonObject{
        {QStringLiteral("unit"), QJsonArray{paper.unitId, paper.unitName}},
        {QStringLiteral("fixed"), QJsonArray{paper.paperId, paper.paperName}},
        {QStringLiteral("handedIn"), momentValue(paper.handedIn)},
        {QStringLiteral("tally"),
         QJsonArray{paper.questions, paper.right, paper.wrong, paper.unanswered}},
        {QStringLiteral("score"), QJsonArray{paper.score, paper.fullScore, paper.passLine}},
        {QStringLiteral("time"), QJsonArray{paper.timeLimit, paper.timeUsed}},
        {QStringLiteral("chapters"), partsValue(paper.chapters)},
        {QStringLiteral("types"), partsValue(paper.types)},
        {QStringLiteral("answers"), answersValue(paper.answers)}};
}

std::optional<PaperRecord> paperFrom(const QJsonValue& value, const QString& subject)
{
    const QJsonObject object = value.toObject();
    const auto field = [&object](const char* name) { return object.value(QLatin1String(name)); };
    const auto unit = namedFrom(field("unit"));
    const auto fixed = namedFrom(field("fixed"));
    const std::optional<QDateTime> handedIn = momentFrom(field("handedIn"));
    const auto tally = numbersFrom(field("tally"), 4);
    const auto score = numbersFrom(field("score"), 3);
    const auto time = numbersFrom(field("time"), 2);
    const auto chapters = partsFrom(field("chapters"));
    const auto types = partsFrom(field("types"));
    // Any field that fails to read, or a null hand-in moment, refuses the whole record.
    if (!unit || !fixed || !handedIn || !handedIn->isValid() || !tally || !score || !time ||
        !chapters || !types)
        return std::nullopt;
    PaperRecord paper;
    // The subject is not in the value and comes from the caller; id stays 0 for the store to give.
    paper.subject = subject;
    std::tie(paper.unitId, paper.unitName) = *unit;
    std::tie(paper.paperId, paper.paperName) = *fixed;
    paper.handedIn = *handedIn;
    paper.questions = (*tally)[0];
    paper.right = (*tally)[1];
    paper.wrong = (*tally)[2];
    paper.unanswered = (*tally)[3];
    paper.score = (*score)[0];
    paper.fullScore = (*score)[1];
    paper.passLine = (*score)[2];
    paper.timeLimit = (*time)[0];
    paper.timeUsed = (*time)[1];
    paper.chapters = *chapters;
    paper.types = *types;
    // An empty array gives a paper without answers, while a missing or malformed answers field
    // refuses the record.
    const std::optional<QList<PaperAnswer>> answers = answersFrom(field("answers"));
    if (!answers)
        return std::nullopt;
    paper.answers = *answers;
    return paper;
}

} // namespace SyncedRecords
