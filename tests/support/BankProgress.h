#pragma once

#include "bank/DatabaseManager.h"
#include "bank/DatabaseQueue.h"
#include "bank/SqlConnection.h"

#include <QStringList>

// Every question's progress columns in an open bank, in id order: its id,
// status, answer, favourite and note, as SQL quotes them.
inline QList<QStringList> bankProgressRows(DatabaseManager& bank)
{
    QList<QStringList> rows;
    bank.databaseQueue()->runWithConnection([&](SqlConnection& db) {
        std::optional<ResultSet> result = db.executeQuery(
            QStringLiteral("select queId, quote(userStatus), quote(userAnswer), quote(userFav),"
                           " quote(userNote) from tQue order by queId"));
        while (result && result->next()) {
            QStringList columns;
            for (int i = 0; i < 5; ++i)
                columns << result->stringForColumnIndex(i);
            rows << columns;
        }
    });
    return rows;
}

// Those rows as lines ("id|status|answer|favourite|note"): two devices hold
// the same progress when their lines are equal.
inline QStringList bankProgress(DatabaseManager& bank)
{
    QStringList lines;
    for (const QStringList& row : bankProgressRows(bank))
        lines << row.join(QLatin1Char('|'));
    return lines;
}
