#pragma once

#include "session/Session.h"

#include <memory>

class NavigationController;
class QuestionViewController;

// 错题复习: the current subject's questions due for review today, as a
// ready-made list in the practice screen, verdicts shown as in practice.
namespace ReviewRun {

// The practice screen titled "错题复习" on the questions due today, unanswered
// again; questions the bank no longer holds leave the schedule on the way.
// Nothing when none is due or the stack cannot take another screen.
QuestionViewController* open(NavigationController* navigation,
                             const std::shared_ptr<Session>& session);

} // namespace ReviewRun
