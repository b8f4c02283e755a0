#pragma once

#include "tools/BankContent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The human-editable source of a bank: a JSON document
//
//   { "types":    [ { "id": 1, "name": "A1型题" }, ... ],
//     "guide":    [ { "title": "...", "content": "..." }, ... ],
//     "chapters": [ { "id": 1, "name": "...", "ord": 1, "parent": 0,
//                     "children": [ <chapter>, ... ],
//                     "groups": [ { "id": 1, "type": 3, "stem": "...",
//                                   "questions": [ { "id": 1, "text": "...",
//                                       "options": [ "text", { "name": "A", "text": "..." } ],
//                                       "answer": "A", "prompt": "...", "ord": 1,
//                                       "status": 0, "userAnswer": "A", "fav": 0,
//                                       "note": "...", "points": [ "考点", ... ] } ] } ] } ],
//     "papers":   [ <paper>, ... ] }   (fixed papers: see tools/BankPapers.h)
//
// or a folder holding that document as "bank.json" and its pictures under
// "images/". Ids and orders are optional (ids are given fresh numbers, orders
// follow the document); "parent" is only read on top-level chapters.
namespace BankSource {

struct ReadResult {
    std::optional<BankContent> content;
    QString error; // where and what, when there is no content
};

// Reads a source file or folder.
ReadResult read(const QString& sourcePath);

// Where a source's document and pictures are: the file itself, or a folder's
// "bank.json" and "images/" (empty when the folder has none).
struct Location {
    QString document;
    QString imagesFolder;
};
Location locate(const QString& sourcePath);

// Reads a document; imagesFolder, when not empty, is where its pictures are,
// and every picture marker must name a file there.
ReadResult parse(const QByteArray& json, const QString& imagesFolder = {});

// The document for a bank's rows. Rows that hang from nothing (a group of no
// known chapter, a question of no known group) cannot be placed in the tree:
// they are left out and named in warnings.
QByteArray write(const BankContent& content, QStringList* warnings = nullptr);

} // namespace BankSource
