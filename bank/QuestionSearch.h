#pragma once

#include "bank/DatabaseManager.h"

#include <QString>
#include <QStringList>

// A keyword search of an account's questions, through the installed bank's
// search index when it is current, by reading every question otherwise.
namespace QuestionSearch {

// The ids, in table order, of the first questions whose text holds keyword,
// as DAO::getQuestionBy(0, keyword) finds them. Any thread but the main one
// on a large bank without a current index.
QStringList firstMatches(DatabaseManager& account, const QString& installedBankPath,
                         const QString& keyword);

} // namespace QuestionSearch
