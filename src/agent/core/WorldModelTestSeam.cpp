// The world model's test seam: state set directly instead of by updates.

#include "core/WorldModel.h"

namespace core {

void WorldModel::setTestPerception(TPerceptionPtr last, bool keepHistory)
{
    if (!last)
        return;
    // Without history, or while only the default perception is held, the list restarts, so a
    // test's perception never sits beside that placeholder.
    if (!keepHistory || mHasDefaultPerception)
        mPerceptions.clear();
    mPerceptions.push_back(last);
    // Once more than max_perception_size are held, the oldest go first.
    while (mPerceptions.size() > max_perception_size)
        mPerceptions.pop_front();
    mHasDefaultPerception = false;
    mPredictedPerception = *last;
    mGameTime.store(last->gameState().gameTime(), std::memory_order_relaxed);
    if (last->isEnoughFlags())
        mLastTimeSeeEnoughFlags = getSimTime();
    if (last->vision() && last->vision()->canISeeBall())
        ballLaPol = last->vision()->pol(perception::Vision::BALL);
}

void WorldModel::setTestPredictedPerception(const perception::Perception& predicted)
{
    mPredictedPerception = predicted;
}

void WorldModel::setTestSimTime(float t)
{
    // Needs at least one stored perception, since back() on an empty list is undefined; the
    // predicted perception gets the same time.
    mPerceptions.back()->timeRef().now() = t;
    mPredictedPerception.timeRef().now() = t;
}

void WorldModel::setTestBodyAngles(const math::Vector3f& ang)
{
    // The previous angles become the last ones, so code comparing the two sees a single step of
    // change.
    mMyLastBodyAng = mMyBodyAng;
    mMyBodyAng = ang;
}

void WorldModel::setTestBall(const math::Vector3f& pos, const math::Vector3f& vel)
{
    mBallGlobalPos = pos;
    mBallGlobalVel = vel;
    mBallAveragePos = pos;
    mBallGlobalStopPos = pos;
    mBallSightingsSinceRestart = 100; // a ball tracked for a while
}

} // namespace core
