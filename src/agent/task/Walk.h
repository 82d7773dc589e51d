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

#include "math/Angle.h"
#include "math/TSegment2.h"
#include "math/TVector.h"

#include <cmath>
#include <vector>

namespace task {

class Walk : public WalkBase
{
public:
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

    /** Takes over the goal of a newer walk; false for any other task. */
    bool revise(TConstTaskPtr t) override;
    /** Plans and appends the next step when the running chain is about to run out. */
    void updateSubTaskList() override;

    static float getWalkHeight() { return mWalkHeight; }

    /** The reference point of the stop test. */
    math::Vector2f calMyOrigin2D() const;
    bool getShouldBack() const { return shouldback; }

private:
    void updateSearchMemory() const;

    /// the last heading choice: true facing the point ahead, false backing towards it
    bool shouldback;
    int mForKick;
    bool Yuandi;
    bool mIs4Kick;

    static float mWalkHeight;
};

} // namespace task

#endif
