#ifndef TASK_SWINGFOOT_H
#define TASK_SWINGFOOT_H

// One sub-step of a walking step: the swing foot at an intermediate point
// and height, the standing foot at its standard place, the body between
// them. Frames and units as in task/LowerLimbsMotion.h; @p p is the swing
// foot's offset from its standard place (x to the right, y forward).

#include "task/MoveFoot.h"

namespace task {

class SwingFoot : public MoveFoot
{
public:
    /**
     * @p isLeft: the left foot swings; @p bull: the lowered lift near an
     * opponent (the targets do not depend on it); @p footHeight: the lift
     * above the ground; @p ang: the foot's yaw; @p rotateFoot: the toe tilt
     * of a forward sub-step; @p bodyHeight: the torso height.
     */
    SwingFoot(bool isLeft, bool bull, const math::Vector2f& p, float footHeight, math::AngDeg ang,
              math::AngDeg rotateFoot, float bodyHeight, float duration, Task* primary);
};

} // namespace task

#endif
