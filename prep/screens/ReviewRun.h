#pragma once

#include "session/Session.h"

#include <functional>
#include <memory>

class BaseViewController;
class NavigationController;
class QuestionViewController;

// 错题复习: the current subject's questions due for review now, as a
// ready-made list in the practice screen, verdicts shown as in practice; a
// mistake made today is due once its short-term step has passed.
namespace ReviewRun {

// What open() hands back once it is done: the practice screen pushed, or
// nothing when none was (none due, or the screen no longer on top).
using Opened = std::function<void(QuestionViewController*)>;

// Reads the questions due now on a worker, under from's busy overlay: the
// earliest due, at most the user's review limit of them, unanswered again.
// Questions the bank no longer holds leave the schedule on the way. Then,
// while from is still on top, pushes the practice screen titled "错题复习"
// on them. opened is not called when from has gone meanwhile; false when
// nothing was started (no subject, no store, or the stack is sliding).
bool open(BaseViewController* from, const std::shared_ptr<Session>& session, Opened opened);

// The practice screen titled "已掌握" on the subject's mastered questions;
// nothing when there are none.
QuestionViewController* openMastered(NavigationController* navigation,
                                     const std::shared_ptr<Session>& session);

} // namespace ReviewRun
