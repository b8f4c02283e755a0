#pragma once

#include "session/Session.h"

#include <memory>

class NavigationController;
class QuestionViewController;

// 错题复习: the current subject's questions due for review now, as a
// ready-made list in the practice screen, verdicts shown as in practice; a
// mistake made today is due once its short-term step has passed.
namespace ReviewRun {

// The practice screen titled "错题复习" on the questions due now, unanswered
// again; questions the bank no longer holds leave the schedule on the way.
// Nothing when none is due or the stack cannot take another screen.
QuestionViewController* open(NavigationController* navigation,
                             const std::shared_ptr<Session>& session);

// The practice screen titled "已掌握" on the subject's mastered questions;
// nothing when there are none.
QuestionViewController* openMastered(NavigationController* navigation,
                                     const std::shared_ptr<Session>& session);

} // namespace ReviewRun
