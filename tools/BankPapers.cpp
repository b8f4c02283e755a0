/*
 * Carries a bank's fixed papers between the source document's "papers" array and the paper and
 * paper-question rows. read checks each paper object, normalises its whole numbers to plain
 * decimal text and gives a paper without an id the lowest free number. It numbers papers and their
 * questions by array position and returns the first fault as text. write goes the other way,
 * taking papers and their question ids in ord order. defaultMinutes and defaultPassScore derive a
 * paper's time and pass mark from its question count.
 */
#include "tools/BankPapers.h"

#include "records/DecimalText.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace BankPapers {
namespace {

// A full paper is 120 questions in 150 minutes. Shorter papers get time in proportion, and the
// pass mark is 60% of the questions.
constexpr int kFullPaperQuestions = 120;
constexpr int kFullPaperMinutes = 150;
constexpr int kPassPercent = 60;

// At most 18 digits, so every match fits in a qint64 and toLongLong cannot overflow.
const QRegularExpression kInteger(QStringLiteral("^-?[0-9]{1,18}$"));

// Thrown by the helpers and caught once in read, which returns the first fault from anywhere as
// its text.
struct Fault {
    QString message;
};

// A whole number given as a JSON number or text: null when absent.
QString integer(const QJsonObject& item, const QString& key, const QString& at)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    // A value that is neither a string nor a number, such as true, reads as empty text, fails the
    // pattern and is a fault.
    const QString text = value.isDouble() ? decimalText(value.toDouble()) : value.toString();
    if (!kInteger.match(text).hasMatch())
        throw Fault{QStringLiteral("%1.%2: expected a whole number").arg(at, key)};
    return QString::number(text.toLongLong()); // "007" and 7 are one id
}

// Integer text goes out as a JSON number and anything else as a string, so ids normalised by
// integer come back as numbers.
QJsonValue number(const QString& value)
{
    if (kInteger.match(value).hasMatch())
        return QJsonValue(value.toLongLong());
    return QJsonValue(value);
}

void insertNumber(QJsonObject& object, const QString& key, const QString& value)
{
    if (!value.isEmpty())
        object.insert(key, number(value));
}

} // namespace

int defaultMinutes(int questions)
{
    if (questions >= kFullPaperQuestions)
        return kFullPaperMinutes;
    // Rounds 150×questions/120 up, with a floor of 1: 50 questions give (7500 + 119) / 120 = 63
    // minutes, and 0 or fewer give 1.
    return std::max(1, (kFullPaperMinutes * std::max(questions, 0) + kFullPaperQuestions - 1) /
                           kFullPaperQuestions);
}

int defaultPassScore(int questions)
{
    // Rounds 60% up: 50 questions need 30, and 51 need (3060 + 99) / 100 = 31.
    return (std::max(questions, 0) * kPassPercent + 99) / 100;
}

QString read(const QJsonValue& papers, BankContent& content)
{
    // A document with no papers, or with null, adds none and is not an error.
    if (papers.isUndefined() || papers.isNull())
        return QString();
    if (!papers.isArray())
        return QStringLiteral("papers: expected an array");
    const QJsonArray list = papers.toArray();
    try {
        // Ids the document gives are kept, so fresh ones must not take them.
        QSet<QString> takenIds;
        // Collected before any paper is read, so a fresh id given to an early paper cannot take an
        // id that a later paper states.
        for (const QJsonValue& value : list) {
            const QJsonValue id = value.toObject().value(QStringLiteral("id"));
            const QString text = id.isDouble() ? decimalText(id.toDouble()) : id.toString();
            if (kInteger.match(text).hasMatch())
                takenIds.insert(QString::number(text.toLongLong()));
        }
        qint64 fresh = 1;
        for (qsizetype p = 0; p < list.size(); ++p) {
            const QString at = QStringLiteral("papers[%1]").arg(p);
            if (!list.at(p).isObject())
                throw Fault{at + QStringLiteral(": expected an object")};
            const QJsonObject paper = list.at(p).toObject();
            PaperRow row;
            row.paperId = integer(paper, QStringLiteral("id"), at);
            if (row.paperId.isNull()) {
                // Fresh ids count up from 1 past every taken id: with ids 1 and 3 stated, the
                // first two papers without one get 2 and 4.
                while (takenIds.contains(QString::number(fresh)))
                    ++fresh;
                row.paperId = QString::number(fresh++);
            } else if (std::any_of(content.papers.cbegin(), content.papers.cend(),
                                   [&](const PaperRow& r) { return r.paperId == row.paperId; })) {
                // A stated id that matches any paper already in content, whether from this array
                // or from before, is a fault.
                throw Fault{QStringLiteral("%1.id: id %2 is used twice").arg(at, row.paperId)};
            }
            takenIds.insert(row.paperId);
            const QJsonValue name = paper.value(QStringLiteral("name"));
            // The name must be a string with something besides whitespace; it is kept untrimmed.
            if (!name.isString() || name.toString().trimmed().isEmpty())
                throw Fault{at + QStringLiteral(".name: missing")};
            row.name = name.toString();
            // These numbers are optional and stay null when absent; no defaults are filled in
            // here.
            row.year = integer(paper, QStringLiteral("year"), at);
            row.unitId = integer(paper, QStringLiteral("unit"), at);
            row.minutes = integer(paper, QStringLiteral("minutes"), at);
            row.passScore = integer(paper, QStringLiteral("passScore"), at);
            // ord follows array position from 1, so inOrder gives papers back in document order.
            row.ord = QString::number(p + 1);
            const QJsonValue questions = paper.value(QStringLiteral("questions"));
            if (!questions.isArray())
                throw Fault{at + QStringLiteral(".questions: expected an array of question ids")};
            const QJsonArray questionIds = questions.toArray();
            for (qsizetype q = 0; q < questionIds.size(); ++q) {
                // Each id is wrapped in a one-key object so integer can check it by the same
                // rules, with an error place such as papers[0].questions[3].id.
                const QJsonObject holder{{QStringLiteral("id"), questionIds.at(q)}};
                const QString queId = integer(holder, QStringLiteral("id"),
                                              at + QStringLiteral(".questions[%1]").arg(q));
                // A null entry gives a null id and is a fault, unlike the paper's own optional
                // fields.
                if (queId.isNull())
                    throw Fault{at +
                                QStringLiteral(".questions[%1]: expected a question id").arg(q)};
                content.paperQuestions.push_back({row.paperId, queId, QString::number(q + 1)});
            }
            content.papers.push_back(row);
        }
    } catch (const Fault& fault) {
        return fault.message;
    }
    return QString();
}

std::vector<const PaperRow*> inOrder(const BankContent& content)
{
    std::vector<const PaperRow*> papers;
    for (const PaperRow& paper : content.papers)
        papers.push_back(&paper);
    // A stable sort on numeric ord, so ties keep table order. The pointers aim into
    // content.papers, which must outlive them.
    std::stable_sort(papers.begin(), papers.end(), [](const PaperRow* a, const PaperRow* b) {
        return a->ord.toLongLong() < b->ord.toLongLong();
    });
    return papers;
}

QHash<QString, QStringList> questionsByPaper(const BankContent& content)
{
    std::vector<const PaperQuestionRow*> rows;
    for (const PaperQuestionRow& row : content.paperQuestions)
        rows.push_back(&row);
    // All rows are sorted once by ord before grouping, so each paper's list comes out in its own
    // ord order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PaperQuestionRow* a, const PaperQuestionRow* b) {
                         return a->ord.toLongLong() < b->ord.toLongLong();
                     });
    QHash<QString, QStringList> byPaper;
    for (const PaperQuestionRow* row : rows)
        byPaper[row->paperId].append(row->queId);
    return byPaper;
}

QJsonArray write(const BankContent& content)
{
    const QHash<QString, QStringList> questions = questionsByPaper(content);
    QJsonArray papers;
    for (const PaperRow* row : inOrder(content)) {
        const PaperRow& paper = *row;
        QJsonObject item;
        // Empty fields are left out rather than written as nulls. ord is not written, because
        // array position carries the order and read numbers it again.
        insertNumber(item, QStringLiteral("id"), paper.paperId);
        item.insert(QStringLiteral("name"), paper.name.isNull() ? QString() : paper.name);
        insertNumber(item, QStringLiteral("year"), paper.year);
        insertNumber(item, QStringLiteral("unit"), paper.unitId);
        insertNumber(item, QStringLiteral("minutes"), paper.minutes);
        insertNumber(item, QStringLiteral("passScore"), paper.passScore);
        QJsonArray ids;
        for (const QString& id : questions.value(paper.paperId))
            ids.append(number(id));
        item.insert(QStringLiteral("questions"), ids);
        papers.append(item);
    }
    return papers;
}

} // namespace BankPapers
