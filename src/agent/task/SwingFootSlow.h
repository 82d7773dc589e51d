#ifndef TASK_SWINGFOOTSLOW_H
#define TASK_SWINGFOOTSLOW_H

// One sub-step of a slow step: the same targets as task::SwingFoot.

#include "task/MoveFoot.h"

namespace task {

class SwingFootSlow : public MoveFoot
{
public:
    SwingFootSlow(bool isLeft, const math::Vector2f& p, float footHeight, math::AngDeg ang,
                  math::AngDeg rotateFoot, float bodyHeight, float duration, Task* primary);
};

} // namespace task

#endif
