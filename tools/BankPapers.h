#pragma once

#include "tools/BankContent.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// A bank's fixed papers (历年真题, 模拟卷) in its JSON source:
//
//   "papers": [ { "id": 1, "name": "2023年真题", "year": 2023, "unit": 1,
//                 "minutes": 150, "passScore": 72, "questions": [ 5, 3, 9 ] } ]
//
// "questions" lists question ids in the paper's order; "id", "year", "unit",
// "minutes" and "passScore" may be left out.
namespace BankPapers {

// The time and pass score a paper of so many questions gets when its
// publisher gives none: 150 minutes for 120 questions or more, its share of
// them (rounded up) for fewer, and 60% of one point a question, rounded up.
int defaultMinutes(int questions);
int defaultPassScore(int questions);

// The papers of a source document into content; an error text ("papers[1].
// questions[0]: ...") when they cannot be read.
QString read(const QJsonValue& papers, BankContent& content);

// The papers of content as the source writes them.
QJsonArray write(const BankContent& content);

// The papers in their order (ord), as the source lists them.
std::vector<const PaperRow*> inOrder(const BankContent& content);

// Each paper's questions in their order, by paper id.
QHash<QString, QStringList> questionsByPaper(const BankContent& content);

} // namespace BankPapers
