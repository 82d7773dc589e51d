#ifndef TASK_WALKSLOW_H
#define TASK_WALKSLOW_H

// The slow walk: plans like task::Walk (the same obstacles but a smaller
// ball, the same search, the same choice of the point to head for) and
// appends one task::StepSlow at a time, after lowering the body to walking
// height with two task::MoveCoM. No special gaits, no backing off, no
// opponent or kick handling. Frames and units as in task/Walk.h. Think
// thread only.

#include "task/PathPlanner.h"
#include "task/Task.h"

#include "math/Angle.h"
#include "math/TSegment2.h"
#include "math/TVector.h"

#include <vector>

namespace task {

class WalkSlow : public Task
{
public:
    typedef WalkState State;
    typedef std::vector<State> TStateList;

    /** To @p target, facing @p direction at the end, within 0.03 m and 3 degrees. */
    WalkSlow(const math::Vector2f& target, math::AngDeg direction, bool avoidBall, Task* primary);

    bool isDone() const override;
    /** Takes over the goal of a newer slow walk; false for any other task. */
    bool revise(TConstTaskPtr t) override;
    void updateSubTaskList() override;

    static float getWalkHeight() { return mWalkHeight; }

    void planPath();
    void generatePossibleState(const State& start, const State& target, const State& final, TStateList& res,
                               TStateList& unReach) const;
    void setupBlocks();
    math::Segment2f buildBlock(const math::Vector2f& p, float radius) const;

    const math::Vector2f& getTarget() const { return mTarget; }
    const math::Vector2f& getPlanTarget() const { return mPlanTarget; }
    math::AngDeg getPlanDir() const { return mPlanDir; }
    const std::vector<math::Segment2f>& getBlocks() const { return mBlocks; }
    bool isWalking() const { return mIsWalking != 0.0f; }

    /** The wish handed to the last step planned (walking frame), for diagnostics. */
    struct Wish
    {
        bool isLeft = true;
        math::Vector2f size = math::Vector2f(0, 0);
        math::AngDeg dir = 0;
        bool isTuring = false;
        bool sideWalk = false;
        bool planned = false;
    };
    const Wish& lastWish() const { return mLastWish; }

private:
    math::Vector2f mTarget;
    math::AngDeg mDirection;
    math::Vector2f mPreSize;
    math::Vector2f mPlanTarget;
    math::AngDeg mPlanDir;
    std::vector<math::Segment2f> mBlocks;
    math::Vector2f mSizeErrorThreshold;
    math::AngDeg mDirErrorThreshold;
    float mIsWalking;
    bool mAvoidBall;

    Wish mLastWish;

    static float mWalkHeight;
};

} // namespace task

#endif
