#pragma once

#include "bank/QuestionFieldChanges.h"

#include <QString>

#include <memory>

class UserStore;

namespace ProgressJournal {

// An observer for the bank (DatabaseManager::setQuestionFieldObservers) that
// queues each progress change of the subject's questions in the store, to go
// up at the next sync.
QuestionFieldObserver into(std::shared_ptr<UserStore> store, QString subject);

} // namespace ProgressJournal
