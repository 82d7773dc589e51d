/*
 * Plans a walk around obstacles on the field and turns the plan into a step wish. setupBlocks
 * rebuilds the obstacle segments from the world model. planPath runs an A* search from the robot's
 * origin to the target, with generate as the successor function, and holdDetour may pull the
 * result back onto the block end that the previous planning chose. stepWish converts the planned
 * point and direction into a step size and a turn in the walking frame. WalkBase keeps the goal,
 * blocks, plan and remembered detour between cycles, and rebuilds the blocks before each search.
 */
#include "task/PathPlanner.h"

#include "AStar.h"
#include "core/WorldModel.h"
#include "robot/humanoid/Humanoid.h"

#include <cmath>

namespace task {

using math::AngDeg;
using math::Segment2f;
using math::Vector2f;
using math::Vector3f;

namespace {

// Used to skip NaN or infinite positions, and to recognise the NaN pair that marks "no detour".
bool isFinite(const Vector2f& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

void PathPlanner::planPath(const TBlocks& blocks, const Vector2f& target, AngDeg direction, Vector2f& planTarget,
                           AngDeg& planDir)
{
    // With this NaN marker holdDetour returns at once, and the detour written back into this local
    // is dropped.
    Vector2f none(NAN, NAN);
    planPath(blocks, target, direction, planTarget, planDir, none);
}

void PathPlanner::planPath(const TBlocks& blocks, const Vector2f& target, AngDeg direction, Vector2f& planTarget,
                           AngDeg& planDir, Vector2f& detour)
{
    planTarget = target;
    planDir = direction;
    const Vector2f myPos = core::WorldModel::GetSingleton().getMyOrigin2D();
    const float minCost = (myPos - target).length();
    // the target carries the straight distance as its way cost: every way
    // that reaches it costs the same, and the search ends once it is a
    // successor of the state expanded
    const WalkState start(myPos, 0.0f, minCost);
    const WalkState goal(target, minCost, 0.0f);
    const std::list<WalkState> path = AStar(
        start, goal,
        [&blocks](const WalkState& s, const WalkState& t, const WalkState& f, TStateList& res, TStateList& un) {
            generatePossibleState(blocks, s, t, f, res, un);
        },
        max_search_expansions);
    // A path of zero or one state gives no heading, so the goal itself stays the plan and the
    // detour memory is cleared.
    if (path.size() <= 1) {
        detour = Vector2f(NAN, NAN);
        return;
    }
    const WalkState& first = path.front();
    const WalkState& second = *(++path.begin());
    // Example: robot at (0, 0), first state at (2, 0), second at (2, 3): planTarget (2, 0) and
    // planDir 90 degrees, then pushed on to (3, 0) below.
    planTarget = first.p();
    planDir = (second.p() - first.p()).angle();
    // Runs before the 1 m push, so the point remembered next is the block end itself, which later
    // plannings can match against block ends.
    holdDetour(blocks, myPos, target, planTarget, planDir, detour);
    detour = planTarget;
    // on past the end of the obstacle
    const Vector2f away = planTarget - myPos;
    // A point on the robot's own position would divide by zero, so it is left unmoved.
    if (away.length() > 1e-6f)
        planTarget += away / away.length();
}

void PathPlanner::holdDetour(const TBlocks& blocks, const Vector2f& myPos, const Vector2f& target, Vector2f& point,
                             AngDeg& dir, const Vector2f& detour)
{
    // There is nothing to hold when no point is remembered or when the new choice already is that
    // point.
    if (!isFinite(detour) || (point - detour).length() <= detour_match_dist)
        return;
    // the end of a block of this planning that the remembered point stands for
    const Vector2f* held = nullptr;
    float nearest = detour_match_dist;
    // Picks the block end nearest the remembered point, up to detour_match_dist; with equal
    // distances the later end wins because of <=.
    for (const Segment2f& block : blocks) {
        for (const Vector2f* end : {&block.p0(), &block.p1()}) {
            const float d = (*end - detour).length();
            if (d <= nearest) {
                nearest = d;
                held = end;
            }
        }
    }
    // No block end of this cycle lies near the remembered point, so the new choice stands.
    if (!held)
        return;
    const Segment2f way(myPos, *held);
    for (const Segment2f& block : blocks) {
        // The ends were collected by address, so the block an end belongs to is recognised by
        // pointer identity and may touch the way to its own end.
        const bool ownBlock = &block.p0() == held || &block.p1() == held;
        if (!ownBlock && block.isIntersect(way))
            return;
    }
    // Both costs are the two-leg length robot, end, target. Example: new 5.0 m and held 5.4 m
    // keeps the held end, since 5.4 is not above 5.0 + 0.5; held 5.6 m gives it up.
    const float newCost = (point - myPos).length() + (target - point).length();
    const float heldCost = (*held - myPos).length() + (target - *held).length();
    if (heldCost > newCost + detour_hold_margin)
        return;
    // The direction points from the held end straight to the target, not to a later state of the
    // search.
    point = *held;
    dir = (target - *held).angle();
}

void PathPlanner::generatePossibleState(const TBlocks& blocks, const WalkState& start, const WalkState& target,
                                        const WalkState& final, TStateList& res, TStateList& unReach)
{
    int calls = 0;
    // The counter is shared by reference through every recursion level, so max_generate_calls
    // bounds the whole fan-out of one expansion.
    generate(blocks, start, target, final, res, unReach, 0, calls);
}

void PathPlanner::generate(const TBlocks& blocks, const WalkState& start, const WalkState& target,
                           const WalkState& final, TStateList& res, TStateList& unReach, int depth, int& calls)
{
    // ends that never equal anything (not numbers) would recurse without end
    if (depth > max_generate_depth || ++calls > max_generate_calls)
        return;
    // A point already accepted or already found blocked is not examined again; this also keeps the
    // recursion from revisiting block ends.
    for (const WalkState& s : res)
        if (s.sameAs(target))
            return;
    for (const WalkState& s : unReach)
        if (s.sameAs(target))
            return;

    const Segment2f way(start.p(), target.p());
    bool isBreak = false;
    for (const Segment2f& block : blocks) {
        if (!block.isIntersect(way))
            continue;
        // Each end's cost so far is start's cost plus the straight step to it; its remaining cost
        // is the straight distance to the walk's final target.
        const WalkState s0(block.p0(), start.costed() + (block.p0() - start.p()).length(),
                           (block.p0() - final.p()).length());
        const WalkState s1(block.p1(), start.costed() + (block.p1() - start.p()).length(),
                           (block.p1() - final.p()).length());
        // a way that starts or ends at one end of the block may touch it
        if (s0.sameAs(start) != s1.sameAs(target) || s1.sameAs(start) != s0.sameAs(target))
            continue;
        // The target is marked unreachable only once, however many blocks cross the way.
        if (!isBreak) {
            isBreak = true;
            unReach.push_back(target);
        }
        // Both ends are tried from the same start; an end that another block cuts off recurses
        // further to that block's ends.
        generate(blocks, start, s0, final, res, unReach, depth + 1, calls);
        generate(blocks, start, s1, final, res, unReach, depth + 1, calls);
    }
    if (!isBreak)
        res.push_back(target);
}

void PathPlanner::setupBlocks(TBlocks& blocks, const Vector2f& target, AngDeg direction, bool avoidBall,
                              float ballScale)
{
    blocks.clear();
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const robot::humanoid::Humanoid* h = nullptr;
    if (robot::Robot::hasSingleton())
        h = dynamic_cast<const robot::humanoid::Humanoid*>(&robot::Robot::getSingleton());
    // Without a humanoid the box is zero: the self widths fall to 0.1 and 0.2 m and the fall
    // height to 0, so only a player with z below 0 counts as fallen.
    const Vector3f box = h ? h->getBoundBoxSize() : Vector3f(0, 0, 0);
    const float self_foot_width = 0.5f * box.x() + 0.1f;
    const float self_body_width = 0.5f * box.x() + 0.2f;
    const float player_body_width = 0.5f * box.x();
    const float player_body_height = 0.5f * box.z();
    const float player_fall_height = 0.25f * box.z();
    // the same for every planning of a run: the robot model does not change
    const float bias = self_body_width;

    const float half_goal_width = 1.05f;
    const float half_field_length = 10.5f;
    const float goal_back_x = 11.1f;
    const Vector2f p0(-half_field_length, half_goal_width), p1(-goal_back_x, half_goal_width),
        p2(-goal_back_x, -half_goal_width), p3(-half_field_length, -half_goal_width);
    // Each frame segment is lengthened by bias past both corners: leftGoal1 runs from x = -10.5 +
    // bias to x = -11.1 - bias.
    const Segment2f leftGoal1(p0 + Vector2f(bias, 0), p1 - Vector2f(bias, 0));
    const Segment2f leftGoal2(p1 + Vector2f(0, bias), p2 - Vector2f(0, bias));
    const Segment2f leftGoal3(p2 - Vector2f(bias, 0), p3 + Vector2f(bias, 0));
    const Segment2f rightGoal1(-leftGoal1.p0(), -leftGoal1.p1());
    const Segment2f rightGoal2(-leftGoal2.p0(), -leftGoal2.p1());
    const Segment2f rightGoal3(-leftGoal3.p0(), -leftGoal3.p1());

    // A goal's frame is an obstacle only when the straight walk crosses its mouth (y within 2.1 on
    // the goal line) or its centre line behind that.
    const Segment2f directWalk(target, wm.getMyOrigin2D());
    const Segment2f leftMouth(Vector2f(-half_field_length, 2.1f), Vector2f(-half_field_length, -2.1f));
    const Segment2f leftMiddle(Vector2f(-half_field_length, 0), Vector2f(-goal_back_x, 0));
    if (leftMouth.isIntersect(directWalk) || leftMiddle.isIntersect(directWalk)) {
        blocks.push_back(leftGoal1);
        blocks.push_back(leftGoal2);
        blocks.push_back(leftGoal3);
        blocks.push_back(buildBlock(p0, self_body_width, direction));
        blocks.push_back(buildBlock(p1, self_body_width, direction));
        blocks.push_back(buildBlock(p2, self_body_width, direction));
        blocks.push_back(buildBlock(p3, self_body_width, direction));
    }
    const Segment2f rightMouth(Vector2f(half_field_length, 2.1f), Vector2f(half_field_length, -2.1f));
    const Segment2f rightMiddle(Vector2f(goal_back_x, 0), Vector2f(half_field_length, 0));
    if (rightMouth.isIntersect(directWalk) || rightMiddle.isIntersect(directWalk)) {
        blocks.push_back(rightGoal1);
        blocks.push_back(rightGoal2);
        blocks.push_back(rightGoal3);
        blocks.push_back(buildBlock(rightGoal1.p0(), self_body_width, direction));
        blocks.push_back(buildBlock(rightGoal1.p1(), self_body_width, direction));
        blocks.push_back(buildBlock(rightGoal3.p0(), self_body_width, direction));
        blocks.push_back(buildBlock(rightGoal3.p1(), self_body_width, direction));
    }

    if (avoidBall) {
        // Example: with a zero box and ballScale 2, the half-length is (0.042 + 0.1) * 2 = 0.284
        // m.
        const float ball_avoid_radius = (0.042f + self_foot_width) * ballScale;
        const Vector2f ball = wm.getInterceptBallGlobalPos2D();
        if (isFinite(ball))
            blocks.push_back(buildBlock(ball, ball_avoid_radius, direction));
    }

    const float fallen_player_avoid_radius = self_body_width + player_body_height;
    const float stand_player_avoid_radius = self_body_width + player_body_width;
    // the players seen lately, not only those of the newest vision: the
    // camera may have turned away from one standing in the way
    for (const auto& opp : wm.getOppRecentGlobalPos()) {
        const Vector3f& p = opp.second;
        // Only opponents lying low, with z below player_fall_height, become blocks.
        if (p.z() < player_fall_height && isFinite(p.xy()))
            blocks.push_back(buildBlock(p.xy(), fallen_player_avoid_radius, direction));
    }
    const unsigned int me = wm.getMyUnum();
    for (const auto& mate : wm.getOurRecentGlobalPos()) {
        const Vector3f& p = mate.second;
        // The robot's own entry is skipped by its uniform number; a fallen mate's radius uses half
        // the box height, a standing one's half its width.
        if (mate.first == me || !isFinite(p.xy()))
            continue;
        blocks.push_back(
            buildBlock(p.xy(), p.z() < player_fall_height ? fallen_player_avoid_radius : stand_player_avoid_radius,
                       direction));
    }
}

Segment2f PathPlanner::buildBlock(const Vector2f& p, float radius, AngDeg direction)
{
    // The segment lies across the direction: at 0 degrees it runs from (x, y - r) to (x, y + r),
    // at 90 from (x + r, y) to (x - r, y).
    const float avoid_x = radius * math::sinDeg(direction);
    const float avoid_y = radius * math::cosDeg(direction);
    return Segment2f(Vector2f(p.x() + avoid_x, p.y() - avoid_y), Vector2f(p.x() - avoid_x, p.y() + avoid_y));
}

PathPlanner::StepWish PathPlanner::stepWish(const Vector2f& planTarget, AngDeg planDir, const Vector2f& myOrigin,
                                            AngDeg currentDir, bool isLeft, const Vector2f& maxSize, AngDeg maxDir,
                                            bool onTheSpot, bool& facing)
{
    StepWish wish;
    wish.isLeft = isLeft;
    const Vector2f way = planTarget - myOrigin;
    wish.dir = math::normalizeAngle(planDir - currentDir);

    float distance = way.length();
    AngDeg angle = way.angle();
    // far from the planned point compared with the turn still needed there
    // (the ratio multiplied out: the robot may stand right on the point)
    if (std::fabs(math::normalizeAngle(angle - planDir)) < maxDir / maxSize.length() * distance) {
        wish.dir = math::normalizeAngle(angle - currentDir);
        facing = true;
        // Example: a point 150 degrees off becomes a heading of -30 with facing false; between 90
        // and 120 degrees the robot backs up only for negative turns when the left foot swings and
        // positive ones for the right.
        if (std::fabs(wish.dir) > 90.0f &&
            (std::fabs(wish.dir) > 120.0f || (isLeft && wish.dir < 0.0f) || (!isLeft && wish.dir > 0.0f))) {
            wish.dir = math::normalizeAngle(180.0f + wish.dir);
            facing = false;
        }
        // A heading beyond the diagonal angle of the step box, or a forced turn on the spot, drops
        // the distance so that the step only turns.
        if (std::fabs(wish.dir) > math::atan2Deg(maxSize.y(), maxSize.x()) || onTheSpot) {
            distance = 0.0f;
            wish.isTuring = true;
        }
    }

    // into the walking frame
    angle = math::normalizeAngle(angle - (currentDir - 90.0f));
    wish.size = Vector2f(distance * math::cosDeg(angle), distance * math::sinDeg(angle));
    // multiplied out, so that a pure sideways or a zero wish divides by nothing
    wish.sideWalk = std::fabs(wish.size.x()) > 3.0f * std::fabs(wish.size.y()) && wish.size.length() < 3.0f;
    // Half the way left, also when the robot comes at full speed: braking
    // early enough for Step to bring the steps down to nothing by the target
    // made the walk course fall in 3 of 20 runs against none.
    wish.size *= 0.5f;
    wish.planned = true;
    return wish;
}

// ---- the base of both walks ----

WalkBase::WalkBase(const Vector2f& target, AngDeg direction, bool avoidBall, const Vector3f& threshold,
                   float isWalking, float ballScale, bool holdDetour, Task* primary)
    : Task(-1.0f, primary), mTarget(target), mDirection(direction), mPreSize(0, 0), mPlanTarget(target),
      mPlanDir(direction), mSizeErrorThreshold(threshold.x(), threshold.y()), mDirErrorThreshold(threshold.z()),
      mIsWalking(isWalking), mAvoidBall(avoidBall), mBallScale(ballScale), mHoldDetour(holdDetour),
      mDetour(NAN, NAN)
{}

bool WalkBase::isDone() const
{
    // Done only once walking has begun and every queued step has been taken.
    return mIsWalking != 0.0f && mSubTaskList.empty();
}

bool WalkBase::takeGoal(const WalkBase* w)
{
    if (w == nullptr)
        return false;
    // Only the goal and its tolerances are taken; the plan, blocks, ball scale and detour memory
    // stay this walk's own.
    mTarget = w->mTarget;
    mDirection = w->mDirection;
    mSizeErrorThreshold = w->mSizeErrorThreshold;
    mDirErrorThreshold = w->mDirErrorThreshold;
    mAvoidBall = w->mAvoidBall;
    return true;
}

bool WalkBase::atGoal(const Vector2f& toTarget, AngDeg dir, AngDeg preDir) const
{
    // All six tests must hold, so the walk stops only after its last step has also become small.
    return std::fabs(toTarget.x()) < mSizeErrorThreshold.x() && std::fabs(toTarget.y()) < mSizeErrorThreshold.y() &&
           std::fabs(dir) < mDirErrorThreshold && std::fabs(mPreSize.x()) < mSizeErrorThreshold.x() &&
           std::fabs(mPreSize.y()) < mSizeErrorThreshold.y() && std::fabs(preDir) < mDirErrorThreshold;
}

void WalkBase::planPath()
{
    // The blocks come first because the search reads mBlocks.
    setupBlocks();
    if (mHoldDetour)
        PathPlanner::planPath(mBlocks, mTarget, mDirection, mPlanTarget, mPlanDir, mDetour);
    else
        PathPlanner::planPath(mBlocks, mTarget, mDirection, mPlanTarget, mPlanDir);
}

void WalkBase::generatePossibleState(const State& start, const State& target, const State& final, TStateList& res,
                                     TStateList& unReach) const
{
    PathPlanner::generatePossibleState(mBlocks, start, target, final, res, unReach);
}

void WalkBase::setupBlocks()
{
    PathPlanner::setupBlocks(mBlocks, mTarget, mDirection, mAvoidBall, mBallScale);
}

Segment2f WalkBase::buildBlock(const Vector2f& p, float radius) const
{
    return PathPlanner::buildBlock(p, radius, mDirection);
}

} // namespace task
