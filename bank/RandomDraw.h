#pragma once

#include "bank/SqlConnection.h"
#include "bank/SqlValue.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Drawing rows at random without sorting a table: the candidates are read as
// row ids only (an index holds them, so no question text is read or
// decrypted), a uniform sample is taken here, and only the rows drawn are read
// afterwards by their row ids.
namespace RandomDraw {

// count of the positions 0 to population - 1, every choice of them equally
// likely and in random order, none twice; all of them, shuffled, when count
// is larger.
std::vector<qsizetype> sample(qsizetype population, qsizetype count);

// count of the rows of candidatesSql, drawn as sample() draws positions. Each
// row drawn comes back as its columns (integers, such as row ids) ready to be
// bound to the statement that reads it. Nothing when the statement fails.
std::optional<QList<SqlArguments>> rows(SqlConnection& db, const QString& candidatesSql,
                                        const SqlArguments& arguments, qsizetype count);

} // namespace RandomDraw
