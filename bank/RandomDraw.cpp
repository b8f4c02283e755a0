#include "bank/RandomDraw.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <utility>

namespace RandomDraw {

std::vector<qsizetype> sample(qsizetype population, qsizetype count)
{
    std::vector<qsizetype> positions(size_t(std::max<qsizetype>(population, 0)));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    const qsizetype drawn = std::clamp<qsizetype>(count, 0, population);
    // The first steps of a Fisher-Yates shuffle: each step picks uniformly
    // among the positions not drawn yet.
    QRandomGenerator* random = QRandomGenerator::global();
    for (qsizetype i = 0; i < drawn; ++i) {
        const qsizetype pick = i + qsizetype(random->bounded(quint64(population - i)));
        std::swap(positions[size_t(i)], positions[size_t(pick)]);
    }
    positions.resize(size_t(drawn));
    return positions;
}

std::optional<QList<SqlArguments>> rows(SqlConnection& db, const QString& candidatesSql,
                                        const SqlArguments& arguments, qsizetype count)
{
    std::optional<ResultSet> candidates = db.executeQuery(candidatesSql, arguments);
    if (!candidates)
        return std::nullopt;
    const int columns = candidates->columnCount();
    // One flat list of every candidate's columns: a bank's worth of ids stays small.
    std::vector<qint64> cells;
    while (candidates->next()) {
        for (int column = 0; column < columns; ++column)
            cells.push_back(candidates->integerForColumnIndex(column));
    }
    if (candidates->failed())
        return std::nullopt;
    candidates->close();

    const qsizetype population = columns > 0 ? qsizetype(cells.size()) / columns : 0;
    QList<SqlArguments> drawn;
    for (const qsizetype position : sample(population, count)) {
        const auto first = cells.begin() + position * columns;
        drawn.append(SqlArguments(first, first + columns));
    }
    return drawn;
}

} // namespace RandomDraw
