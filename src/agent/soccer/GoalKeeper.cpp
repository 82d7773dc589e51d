// The goalkeeper's save. It predicts the ball keep_goal_steps cycles ahead
// and votes, once per simulation cycle, on two questions: will the ball be
// on or behind our goal line, and will it pass into the band in front of me
// that I can reach. More than 2 of the last 5 votes decide, so that one
// noisy prediction does not start a dive. When both hold, the keeper dives
// to the side where the ball crosses its tangent line; lying after a dive
// with the ball still going in, it holds the dived posture on the side it
// dived to. isGoal() and calFallDirection() without an argument are a second,
// simpler reading of the same save (the ball heading between the points
// (-9, -1.05) and (-9, 1.05) and coming within my reach), which the behaviour
// does not ask.
//
// Torso frame (core::WorldModel::getPosToBone): x to the right, y forward,
// metres. Field frame as in Player.h. Think thread only.

#include "soccer/Player.h"

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"
#include "math/TLine2.h"
#include "robot/Robot.h"
#include "robot/humanoid/Humanoid.h"
#include "task/Fall.h"
#include "task/Walk.h"

#include <algorithm>
#include <cmath>

namespace soccer {

using math::Vector2f;
using math::Vector3f;

const int Player::keep_goal_steps = 65;
const float Player::fall_bias = 0.135f;

namespace {

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

/// a ball slower than this (m/s) has no direction to vote on
const float min_ball_speed = 0.01f;
/// the ball's radius (m)
const float ball_radius = 0.042f;
/// foot length of the Nao (m), used while no robot model is loaded
const float default_foot_length = 0.16f;
/// the keeper dives only when the ball is at least this far in front of or behind it (m)
const float min_dive_dist = 0.3f;
/// lower than this (m, camera height) the keeper counts as down for a hold
const float hold_height = 0.2f;
/// higher than this (m) the keeper can still dive
const float dive_height = 0.25f;
/// a vote history whose newest vote is older than its five cycles (s) holds
/// votes on some earlier ball: the keeper was not saving meanwhile
const float vote_window = 5 * 0.02f + 0.001f;

/** The ball @p n cycles ahead, from the present estimate. */
Vector3f predictedBall(int n)
{
    Vector3f p = wm().getBallGlobalPos();
    Vector3f v = wm().getBallGlobalVel();
    for (int i = 0; i < n; ++i)
        wm().predictBall(p, v);
    return p;
}

/**
 * Shifts the votes back by one (the oldest drops out) and puts @p vote in
 * front; a history last refreshed at @p last, more than its five cycles
 * before @p now, is emptied first.
 */
void pushVote(bool (&votes)[5], float last, float now, bool vote)
{
    if (std::fabs(now - last) > vote_window)
        std::fill(votes, votes + 5, false);
    for (int i = 4; i > 0; --i)
        votes[i] = votes[i - 1];
    votes[0] = vote;
}

bool majority(const bool (&votes)[5])
{
    return std::count(votes, votes + 5, true) > 2;
}

template <class T>
bool runs(const task::Task::TTaskPtr& t)
{
    return t && boost::dynamic_pointer_cast<T>(t);
}

} // namespace

float Player::keeperReach()
{
    float footLength = default_foot_length;
    if (const robot::humanoid::Humanoid* h = robot::humanoid::Humanoid::loaded())
        footLength = h->getFootSize().y();
    return 0.5f * footLength + ball_radius + 0.03f;
}

void Player::resetGoalKeeperForTest()
{
    mBallInTime = 0.0f;
    mCrossMeTime = 0.0f;
    std::fill(mBallInVotes, mBallInVotes + 5, false);
    std::fill(mCrossMeVotes, mCrossMeVotes + 5, false);
    mGoalTime = 0.0f;
    std::fill(mGoalVotes, mGoalVotes + 5, false);
    ballPredictedPos = Vector3f(0.0f, 0.0f, 0.0f);
    mDiveDir = task::UNKNOWN;
}

GoalKeeperState Player::updateGoalKeeperState()
{
    mBalance.updateState();
    return static_cast<GoalKeeperState>(task::KeepBalance::getCurrentState());
}

bool Player::isBallWillInAfterNSteps(int n)
{
    const float now = wm().getSimTime();
    if (std::fabs(now - mBallInTime) > 0.001f) {
        pushVote(mBallInVotes, mBallInTime, now, predictedBall(n).x() <= -10.5f);
        mBallInTime = now;
    }
    return majority(mBallInVotes);
}

bool Player::isBallWillCrossMeAfterNStps(int n)
{
    const float now = wm().getSimTime();
    if (std::fabs(now - mCrossMeTime) > 0.001f) {
        const float boundary = keeperReach();
        const float yCurrent = wm().getBallPosToBone().y();
        const float yPredict = wm().getPosToBone(predictedBall(n)).y();
        pushVote(mCrossMeVotes, mCrossMeTime, now,
                 (yCurrent > boundary && yPredict < boundary) || (yCurrent < -boundary && yPredict > -boundary));
        mCrossMeTime = now;
    }
    return majority(mCrossMeVotes);
}

task::Direction Player::calFallDirection(int n)
{
    if (!isBallWillCrossMeAfterNStps(n) || !wm().isBallToOurGoal())
        return task::UNKNOWN;
    const Vector2f ball = wm().getBallGlobalPos2D();
    const math::Line2f ballLine(ball, wm().getBallGlobalVel().xy().angle());
    const math::AngDeg face = wm().getMyFaceDirection();
    const Vector2f front = wm().getMyOrigin2D() + Vector2f(math::cosDeg(face), math::sinDeg(face)) * keeperReach();
    const math::Line2f tangent(front, face + 90.0f);
    // a ball running along the tangent line never crosses it
    Vector2f cross;
    if (!ballLine.calIntersection(tangent, cross))
        return task::UNKNOWN;
    const float x = wm().getPosToBone(Vector3f(cross.x(), cross.y(), ball_radius)).x();
    if (x < -fall_bias)
        return task::LEFT;
    if (x > fall_bias)
        return task::RIGHT;
    return task::UNKNOWN;
}

bool Player::isGoal()
{
    // the band that the save's reach adds 0.03 m to
    const float band = keeperReach() - 0.03f;
    const float now = wm().getSimTime();
    if (std::fabs(now - mGoalTime) > 0.001f) {
        ballPredictedPos = predictedBall(keep_goal_steps);
        const Vector2f ball = wm().getBallGlobalPos2D();
        const Vector2f vel = wm().getBallGlobalVel().xy();
        bool vote = false;
        if (vel.length() > min_ball_speed) {
            const math::AngDeg upper = (Vector2f(-9.0f, 1.05f) - ball).angle();
            const math::AngDeg lower = (Vector2f(-9.0f, -1.05f) - ball).angle();
            vote =
                math::isAngInInterval(vel.angle(), upper, lower) && wm().getPosToBone(ballPredictedPos).y() < band;
        }
        pushVote(mGoalVotes, mGoalTime, now, vote);
        mGoalTime = now;
    }
    return wm().getBallPosToBone().y() > band + 0.03f && majority(mGoalVotes);
}

task::Direction Player::calFallDirection()
{
    if (!isGoal())
        return task::UNKNOWN;
    const float band = keeperReach() - 0.03f;
    const Vector3f now = wm().getBallPosToBone();
    const Vector3f then = wm().getPosToBone(ballPredictedPos);
    const float dy = then.y() - now.y();
    // a prediction level with the ball's present forward distance has no crossing
    if (!(std::fabs(dy) > 1e-4f))
        return task::UNKNOWN;
    const float x = now.x() + (band - now.y()) * (then.x() - now.x()) / dy;
    if (x < -fall_bias)
        return task::LEFT;
    if (x > fall_bias)
        return task::RIGHT;
    return task::UNKNOWN;
}

Player::TActionPtr Player::keepGoal()
{
    const bool isBallWillIn = isBallWillInAfterNSteps(keep_goal_steps);
    const GoalKeeperState state = updateGoalKeeperState();

    // a dive or a kick under way is left to finish; a walk or a hold only advances
    const task::Task::TTaskPtr first = mTask.getFirstSubTask();
    TActionPtr act = mTask.perform();
    if (first && !runs<task::Walk>(first) && !runs<task::KeepFall>(first) && act)
        return act;

    const bool isIn = isBallWillIn && wm().isBallToOurGoal();
    const float bodyHeight = wm().getMyGlobalPos().z();
    const float currentYDist = std::fabs(wm().getBallPosToBone().y());
    const task::Task::TTaskPtr running = mTask.getFirstSubTask();
    const bool holding = runs<task::KeepFall>(running);
    const bool diving = runs<task::Fall>(running);

    switch (state) {
    case DIVED_STATE:
    case LEFTFALL_STATE:
    case RIGHTFALL_STATE: {
        if (!isIn) {
            mTask.clear();
            return mBalance.perform();
        }
        if (holding)
            return mTask.perform();
        // hold on the side of the dive; without one, on the side I lie on
        task::Direction side = mDiveDir;
        if (side == task::UNKNOWN)
            side = state == LEFTFALL_STATE ? task::LEFT : task::RIGHT;
        mTask.clear();
        mTask.append(task::Task::TTaskPtr(new task::KeepFall(&mTask, side)));
        return mTask.perform();
    }
    case LYING_STATE:
    case DIVING_STATE:
    case BALANCE_STATE:
        break;
    default:
        return mBalance.perform();
    }

    // standing, lying face-down or diving
    if (state == BALANCE_STATE && !diving && !holding)
        mDiveDir = task::UNKNOWN; // up again: the last dive is over
    const task::Direction fallDir = calFallDirection(keep_goal_steps);
    if (isBallWillCrossMeAfterNStps(keep_goal_steps) && isIn && !diving && bodyHeight < hold_height &&
        controller::FixedAngleTrace::GetSingleton().isPoseReached("pituipq", 7.0f)) {
        if (holding)
            return mTask.perform();
        const task::Direction side = mDiveDir == task::UNKNOWN ? task::LEFT : mDiveDir;
        mTask.clear();
        mTask.append(task::Task::TTaskPtr(new task::KeepFall(&mTask, side)));
        return mTask.perform();
    }
    // A ball estimate that has just restarted from vision has its velocity
    // from one difference of two noisy sightings (a walking keeper's own
    // position jumps too): the next sighting confirms it before a dive.
    if (fallDir == task::UNKNOWN || currentYDist <= min_dive_dist || wm().getBallSightingsSinceRestart() < 1)
        return mBalance.perform();
    if (diving || bodyHeight <= dive_height)
        return TActionPtr();
    mTask.clear();
    mTask.append(task::Task::TTaskPtr(new task::Fall(&mTask, fallDir)));
    mDiveDir = fallDir;
    return mTask.perform();
}

} // namespace soccer
