#pragma once

#include "prep/UserStore.h"

#include <memory>

// The store of the user signed in to the practice model, in the documents
// folder, opened on first use and again after the user changes. Main thread;
// the store handed out may be used from any thread while it is held.
namespace CurrentUserStore {

// Nothing while no user is signed in or the store cannot be opened.
std::shared_ptr<UserStore> get();

// The subject the exam room works on: the current bank folder; empty when none.
QString subject();

// The days-left line of the current subject's exam, as of PrepClock's today;
// empty when no date is set or it is past.
QString daysLeft();

} // namespace CurrentUserStore
