#ifndef TASK_WALK_H
#define TASK_WALK_H

// Walking to a point on the field, ending in a given direction, around the
// obstacles of the moment. The walk owns no motion of its own: whenever its
// chain of running sub-tasks is about to run out it plans the next step and
// appends one task::Step; steps alternate feet. Planning: stop when the
// robot stands at the target facing the right way; otherwise build the
// obstacle segments (goal frames, the ball, fallen opponents, team mates),
// search a way around them with A*, head for the first point of that way
// (facing it, backing towards it or turning on the spot) and wish a step
// towards it.
//
// Units and frames: field positions in metres (goals at x = -10.5 and
// +10.5), directions in degrees counter-clockwise from +x in [-180, 180];
// the step wish in the walking frame of task::Step (x to the right of the
// walking direction, y forward). Think thread only.

#include "task/PathPlanner.h"
#include "task/Task.h"

#include "math/Angle.h"
#include "math/TSegment2.h"
#include "math/TVector.h"

#include <cmath>
#include <vector>

namespace task {

class Walk : public Task
{
public:
    /** A search state of the planner: a point of the field with its costs (metres). */
    typedef WalkState State;
    typedef std::vector<State> TStateList;

    /**
     * To @p target, facing @p direction at the end. @p threshold: position
     * tolerance (x, y) and direction tolerance (z) of the stop test;
     * @p isForKick: reference point of the stop test (1 the left foot, -1
     * the right foot, else the origin); @p isFastWalking: count as walking
     * from the start; @p yuandi: always turn on the spot. @p bull is not
     * used: the walk works it out at each planning.
     */
    Walk(const math::Vector2f& target, math::AngDeg direction, bool avoidBall, bool bull, bool is4Kick,
         math::Vector3f threshold, int isForKick, bool isFastWalking, bool yuandi, Task* primary);

    /** Walking, and no step left. */
    bool isDone() const override;
    /** Takes over the goal of a newer walk; false for any other task. */
    bool revise(TConstTaskPtr t) override;
    /** Plans and appends the next step when the running chain is about to run out. */
    void updateSubTaskList() override;

    static float getWalkHeight() { return mWalkHeight; }

    /** The point to head for next and the direction to face there, from an A* search around the blocks. */
    void planPath();
    /**
     * The successors of @p start towards @p target: @p target itself when
     * the way to it is free, else (recursively) the ends of the blocks in the
     * way. @p final is the walk's target.
     */
    void generatePossibleState(const State& start, const State& target, const State& final, TStateList& res,
                               TStateList& unReach) const;
    /** Rebuilds the obstacle segments of the moment. */
    void setupBlocks();
    /** A segment of length 2 @p radius about @p p, across the final direction. */
    math::Segment2f buildBlock(const math::Vector2f& p, float radius) const;
    /** The reference point of the stop test. */
    math::Vector2f calMyOrigin2D() const;

    const math::Vector2f& getTarget() const { return mTarget; }
    math::AngDeg getDirection() const { return mDirection; }
    const math::Vector2f& getPlanTarget() const { return mPlanTarget; }
    math::AngDeg getPlanDir() const { return mPlanDir; }
    const std::vector<math::Segment2f>& getBlocks() const { return mBlocks; }
    bool getShouldBack() const { return shouldback; }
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
    void updateSearchMemory() const;

    math::Vector2f mTarget;
    math::AngDeg mDirection;
    /// size of the step last found at the front of the list
    math::Vector2f mPreSize;
    math::Vector2f mPlanTarget;
    math::AngDeg mPlanDir;
    /// the block end the last planning went round (not a number: none)
    math::Vector2f mDetour;
    std::vector<math::Segment2f> mBlocks;
    math::Vector2f mSizeErrorThreshold;
    math::AngDeg mDirErrorThreshold;
    /// 0 until the first planning
    float mIsWalking;
    bool mAvoidBall;
    /// the last heading choice: true facing the point ahead, false backing towards it
    bool shouldback;
    int mForKick;
    bool Yuandi;
    bool mIs4Kick;

    Wish mLastWish;

    static float mWalkHeight;
};

} // namespace task

#endif
