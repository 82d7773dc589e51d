#ifndef TASK_PATHPLANNER_H
#define TASK_PATHPLANNER_H

// The path planning that the walk and the slow walk share: obstacle
// segments of the moment, the A* search around them and its successor
// generator, the heading towards the point found and the step wish, and the
// base of both walks that holds their goal and plan. Field frame, metres and
// degrees (see task/Walk.h).

#include "task/Task.h"

#include "math/Angle.h"
#include "math/TSegment2.h"
#include "math/TVector.h"

#include <cmath>
#include <vector>

namespace task {

/** A search state of the planner: a point of the field with its costs (metres). */
class WalkState
{
public:
    WalkState(const math::Vector2f& p, float costed, float moreCost)
        : mP(p), mPreP(p), mCosted(costed), mMoreCost(moreCost)
    {}
    const math::Vector2f& p() const { return mP; }
    float costed() const { return mCosted; }
    float moreCost() const { return mMoreCost; }
    float cost() const { return mCosted + mMoreCost; }
    bool operator<(const WalkState& o) const { return cost() < o.cost(); }
    /** The same point within 0.01 m in x and in y. */
    bool sameAs(const WalkState& o) const
    {
        return std::fabs(mP.x() - o.mP.x()) < 0.01f && std::fabs(mP.y() - o.mP.y()) < 0.01f;
    }
    void setPrevious(const WalkState& s) { mPreP = s.mP; }
    WalkState previous() const { return WalkState(mPreP, 0.0f, 0.0f); }

private:
    math::Vector2f mP;
    math::Vector2f mPreP;
    float mCosted;
    float mMoreCost;
};

class PathPlanner
{
public:
    typedef std::vector<math::Segment2f> TBlocks;
    typedef std::vector<WalkState> TStateList;

    /** Deepest recursion of the successor generator. */
    static constexpr int max_generate_depth = 16;
    /** Most successor calls of one expansion. */
    static constexpr int max_generate_calls = 2000;
    /** Most A* expansions of one planning. */
    static constexpr unsigned max_search_expansions = 200;

    /**
     * The obstacles for a walk to @p target that faces @p direction at the
     * end: the goal frames the straight way crosses, the ball (when
     * @p avoidBall, with a block of @p ballScale times its foot-sized
     * radius), fallen opponents and every team mate but the robot itself.
     */
    static void setupBlocks(TBlocks& blocks, const math::Vector2f& target, math::AngDeg direction, bool avoidBall,
                            float ballScale);
    /** A segment of length 2 @p radius about @p p, across @p direction. */
    static math::Segment2f buildBlock(const math::Vector2f& p, float radius, math::AngDeg direction);
    /**
     * The A* search from the robot's origin to @p target around @p blocks:
     * with a way of two or more states, @p planTarget is its first point
     * moved 1 m further from the robot and @p planDir the direction from it
     * to the second; otherwise the target and @p direction.
     */
    static void planPath(const TBlocks& blocks, const math::Vector2f& target, math::AngDeg direction,
                         math::Vector2f& planTarget, math::AngDeg& planDir);
    /**
     * The same, holding on to the way round chosen before: @p detour is the
     * end of a block the last planning went round (not a number: none). When
     * the search now prefers the other way, the robot keeps to the old one
     * while an end of a block still lies within detour_match_dist of it, the
     * way to that end is free and going round it is at most
     * detour_hold_margin longer. Without this, two ends of nearly the same
     * cost swap with every noisy position and the walk turns back and forth
     * in front of the obstacle. @p detour is updated to the end chosen now.
     */
    static void planPath(const TBlocks& blocks, const math::Vector2f& target, math::AngDeg direction,
                         math::Vector2f& planTarget, math::AngDeg& planDir, math::Vector2f& detour);
    /** A remembered detour point counts as the same block end within this (m). */
    static constexpr float detour_match_dist = 0.3f;
    /** The old way round is kept while it is at most this much longer (m). */
    static constexpr float detour_hold_margin = 0.5f;
    /** The successors of @p start towards @p target (bounded in depth and calls). */
    static void generatePossibleState(const TBlocks& blocks, const WalkState& start, const WalkState& target,
                                      const WalkState& final, TStateList& res, TStateList& unReach);

    /** The wish for the next step (walking frame: x to the right, y forward; metres, degrees). */
    struct StepWish
    {
        bool isLeft = true;
        math::Vector2f size = math::Vector2f(0, 0);
        math::AngDeg dir = 0;
        /// turning on the spot: the wished distance was dropped
        bool isTuring = false;
        /// mostly sideways (the walk's step drops the forward part)
        bool sideWalk = false;
        bool planned = false;
    };

    /**
     * The heading and the step wish of a walk that heads for @p planTarget,
     * to face @p planDir there, from @p myOrigin while walking in
     * @p currentDir, the next step swinging the left foot when @p isLeft;
     * @p maxSize and @p maxDir are the step's limits. The wish is to turn
     * to the planned direction; but when the point is far compared with the
     * turn still needed there, it is to head for the point: facing it, or
     * backing towards it when it lies behind (more than 120 degrees, or more
     * than 90 to the side of the foot that stays), and to turn on the spot
     * when the heading is further off than the direction of @p maxSize or
     * @p onTheSpot. @p facing is set with the heading (true facing the
     * point) and left alone otherwise. The size is half the distance, in
     * the walking frame.
     */
    static StepWish stepWish(const math::Vector2f& planTarget, math::AngDeg planDir, const math::Vector2f& myOrigin,
                             math::AngDeg currentDir, bool isLeft, const math::Vector2f& maxSize,
                             math::AngDeg maxDir, bool onTheSpot, bool& facing);

private:
    /** Puts @p point and @p dir back on the remembered @p detour where that way is kept. */
    static void holdDetour(const TBlocks& blocks, const math::Vector2f& myPos, const math::Vector2f& target,
                           math::Vector2f& point, math::AngDeg& dir, const math::Vector2f& detour);
    static void generate(const TBlocks& blocks, const WalkState& start, const WalkState& target,
                         const WalkState& final, TStateList& res, TStateList& unReach, int depth, int& calls);
};

/**
 * What the walk and the slow walk share: the goal (a point and the direction
 * to face there), the stop tolerances, the plan of the moment (the obstacle
 * segments and the point to head for) and the last step wish.
 */
class WalkBase : public Task
{
public:
    /** A search state of the planner: a point of the field with its costs (metres). */
    typedef WalkState State;
    typedef std::vector<State> TStateList;
    typedef PathPlanner::StepWish Wish;

    /** Walking, and no step left. */
    bool isDone() const override;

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

    const math::Vector2f& getTarget() const { return mTarget; }
    math::AngDeg getDirection() const { return mDirection; }
    const math::Vector2f& getPlanTarget() const { return mPlanTarget; }
    math::AngDeg getPlanDir() const { return mPlanDir; }
    const std::vector<math::Segment2f>& getBlocks() const { return mBlocks; }
    bool isWalking() const { return mIsWalking != 0.0f; }
    /** The wish handed to the last step planned, for diagnostics. */
    const Wish& lastWish() const { return mLastWish; }

protected:
    /**
     * @p threshold: the stop test's position (x, y) and direction (z)
     * tolerances; @p ballScale: the ball's block against its foot-sized
     * radius; @p holdDetour: keep to the way round an obstacle chosen before.
     */
    WalkBase(const math::Vector2f& target, math::AngDeg direction, bool avoidBall, const math::Vector3f& threshold,
             float isWalking, float ballScale, bool holdDetour, Task* primary);

    /** Takes over the goal of @p w (false when null): target, direction, tolerances, the ball as obstacle. */
    bool takeGoal(const WalkBase* w);
    /** At the target, facing the right way, after a small enough step of @p preDir. */
    bool atGoal(const math::Vector2f& toTarget, math::AngDeg dir, math::AngDeg preDir) const;

    math::Vector2f mTarget;
    math::AngDeg mDirection;
    /// size of the step last found at the front of the list
    math::Vector2f mPreSize;
    math::Vector2f mPlanTarget;
    math::AngDeg mPlanDir;
    std::vector<math::Segment2f> mBlocks;
    math::Vector2f mSizeErrorThreshold;
    math::AngDeg mDirErrorThreshold;
    /// 0 until the first planning
    float mIsWalking;
    bool mAvoidBall;
    Wish mLastWish;

private:
    float mBallScale;
    bool mHoldDetour;
    /// the block end the last planning went round (not a number: none)
    math::Vector2f mDetour;
};

} // namespace task

#endif
