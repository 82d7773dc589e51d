#ifndef TASK_PATHPLANNER_H
#define TASK_PATHPLANNER_H

// The path planning that the walk and the slow walk share: obstacle
// segments of the moment, the A* search around them and its successor
// generator. Field frame, metres and degrees (see task/Walk.h).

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

private:
    /** Puts @p point and @p dir back on the remembered @p detour where that way is kept. */
    static void holdDetour(const TBlocks& blocks, const math::Vector2f& myPos, const math::Vector2f& target,
                           math::Vector2f& point, math::AngDeg& dir, const math::Vector2f& detour);
    static void generate(const TBlocks& blocks, const WalkState& start, const WalkState& target,
                         const WalkState& final, TStateList& res, TStateList& unReach, int depth, int& calls);
};

} // namespace task

#endif
