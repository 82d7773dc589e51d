#ifndef TASK_WALKSLOW_H
#define TASK_WALKSLOW_H

// The slow walk: plans like task::Walk (the same obstacles but a smaller
// ball, the same search, the same choice of the point to head for) and
// appends one task::StepSlow at a time, after lowering the body to walking
// height with two task::MoveCoM. No special gaits, no backing off, no
// opponent or kick handling. Frames and units as in task/Walk.h. Think
// thread only.

#include "task/PathPlanner.h"

#include "math/Angle.h"
#include "math/TSegment2.h"
#include "math/TVector.h"

#include <vector>

namespace task {

class WalkSlow : public WalkBase
{
public:
    /** To @p target, facing @p direction at the end, within 0.03 m and 3 degrees. */
    WalkSlow(const math::Vector2f& target, math::AngDeg direction, bool avoidBall, Task* primary);

    /** Takes over the goal of a newer slow walk; false for any other task. */
    bool revise(TConstTaskPtr t) override;
    void updateSubTaskList() override;

    static float getWalkHeight() { return mWalkHeight; }

private:
    static float mWalkHeight;
};

} // namespace task

#endif
