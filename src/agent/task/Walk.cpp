#include "task/Walk.h"

#include "task/PathPlanner.h"
#include "core/WorldModel.h"
#include "robot/humanoid/Humanoid.h"
#include "task/Step.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace task {

using math::AngDeg;
using math::Segment2f;
using math::Vector2f;
using math::Vector3f;

float Walk::mWalkHeight = 0.35f;

namespace {

const robot::humanoid::Humanoid* model()
{
    if (!robot::Robot::hasSingleton())
        return nullptr;
    return dynamic_cast<const robot::humanoid::Humanoid*>(&robot::Robot::getSingleton());
}

} // namespace

Walk::Walk(const Vector2f& target, AngDeg direction, bool avoidBall, bool, bool is4Kick, Vector3f threshold,
           int isForKick, bool isFastWalking, bool yuandi, Task* primary)
    : Task(-1.0f, primary), mTarget(target), mDirection(direction), mPreSize(0, 0), mPlanTarget(target),
      mPlanDir(direction), mDetour(NAN, NAN), mSizeErrorThreshold(threshold.x(), threshold.y()), mDirErrorThreshold(threshold.z()),
      mIsWalking(isFastWalking ? 1.0f : 0.0f), mAvoidBall(avoidBall), shouldback(true), mForKick(isForKick),
      Yuandi(yuandi), mIs4Kick(is4Kick)
{}

bool Walk::isDone() const
{
    return mIsWalking != 0.0f && mSubTaskList.empty();
}

bool Walk::revise(TConstTaskPtr t)
{
    const Walk* w = dynamic_cast<const Walk*>(t.get());
    if (w == nullptr)
        return false;
    mTarget = w->mTarget;
    mDirection = w->mDirection;
    mSizeErrorThreshold = w->mSizeErrorThreshold;
    mDirErrorThreshold = w->mDirErrorThreshold;
    mAvoidBall = w->mAvoidBall;
    return true;
}

void Walk::updateSubTaskList()
{
    core::WorldModel& wm = core::WorldModel::GetSingleton();

    // an opponent close by lowers the lift
    const bool bull = (wm.getMyGlobalPos2D() - wm.getOppGlobalPos2D(9)).length() < 0.5f;

    // the front step, read before a finished one is dropped
    bool isLeft = true;
    AngDeg preDir = 0.0f;
    Step::TConstStepPtr cStep;
    if (!mSubTaskList.empty()) {
        boost::shared_ptr<const Step> front = boost::dynamic_pointer_cast<const Step>(mSubTaskList.front());
        if (front) {
            cStep = front;
            isLeft = !front->isLeft();
            mPreSize = front->size();
            preDir = front->dir();
        }
    }

    Task::updateSubTaskList();
    if (!isSubTaskOfAllLessThanTwo())
        return;
    if (mIsWalking == 0.0f)
        mIsWalking = 1.0f;

    const AngDeg currentDir = wm.getMyWalkDirection();
    Vector2f size = mTarget - calMyOrigin2D();
    AngDeg dir = math::normalizeAngle(mDirection - currentDir);

    // at the target, facing the right way, after a small enough step
    if (std::fabs(size.x()) < mSizeErrorThreshold.x() && std::fabs(size.y()) < mSizeErrorThreshold.y() &&
        std::fabs(dir) < mDirErrorThreshold && std::fabs(mPreSize.x()) < mSizeErrorThreshold.x() &&
        std::fabs(mPreSize.y()) < mSizeErrorThreshold.y() && std::fabs(preDir) < mDirErrorThreshold)
        return;

    planPath();
    size = mPlanTarget - wm.getMyOrigin2D();
    dir = math::normalizeAngle(mPlanDir - currentDir);

    float distance = size.length();
    AngDeg angle = size.angle();
    bool isTuring = false;
    // far from the planned point compared with the turn still needed there
    // (the ratio multiplied out: the robot may stand right on the point)
    const Vector2f maxSize = Step::getMaxSize();
    if (std::fabs(math::normalizeAngle(angle - mPlanDir)) < Step::getMaxDir() / maxSize.length() * distance) {
        dir = math::normalizeAngle(angle - currentDir);
        shouldback = true;
        if (std::fabs(dir) > 90.0f &&
            (std::fabs(dir) > 120.0f || (isLeft && dir < 0.0f) || (!isLeft && dir > 0.0f))) {
            dir = math::normalizeAngle(180.0f + dir);
            shouldback = false;
        }
        if (std::fabs(dir) > math::atan2Deg(maxSize.y(), maxSize.x()) || Yuandi) {
            distance = 0.0f;
            isTuring = true;
        }
    }

    // into the walking frame
    angle = math::normalizeAngle(angle - (currentDir - 90.0f));
    size = Vector2f(distance * math::cosDeg(angle), distance * math::sinDeg(angle));
    // multiplied out, so that a pure sideways or a zero wish divides by nothing
    const bool sideWalk = std::fabs(size.x()) > 3.0f * std::fabs(size.y()) && size.length() < 3.0f;
    size *= 0.5f;

    updateSearchMemory();

    mLastWish.isLeft = isLeft;
    mLastWish.size = size;
    mLastWish.dir = dir;
    mLastWish.isTuring = isTuring;
    mLastWish.sideWalk = sideWalk;
    mLastWish.planned = true;

    append(boost::make_shared<Step>(isLeft, bull, size, dir, cStep, mWalkHeight, shouldback, mPlanTarget, isTuring,
                                    sideWalk, mIs4Kick, this));
}

void Walk::updateSearchMemory() const
{
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    boost::shared_ptr<const perception::Vision> latestV = wm.getLatestVision();
    // nothing seen yet: nothing to remember
    if (!latestV)
        return;
    const bool hasVision = static_cast<bool>(wm.lastPerception().vision());
    if (!hasVision || !wm.canISeeTheBall())
        wm.setLastBallPol(wm.addPrePolBall());
    else
        wm.setLastBallPol(latestV->pol(perception::Vision::BALL));
    if (hasVision)
        wm.setLastG2RPol(latestV->pol(perception::Vision::G2R));
    else
        wm.setLastG2RPol(wm.addPrePolG2R());
}

Vector2f Walk::calMyOrigin2D() const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const robot::humanoid::Humanoid* h = model();
    if ((mForKick == 1 || mForKick == -1) && h) {
        const bool left = mForKick == 1;
        math::TransMatrixf foot =
            wm.getBoneTrans(left ? robot::humanoid::Humanoid::L_FOOT : robot::humanoid::Humanoid::R_FOOT);
        foot.transfer(h->getFootSupportBias(left));
        return foot.p().xy();
    }
    return wm.getMyOrigin2D();
}

void Walk::planPath()
{
    setupBlocks();
    PathPlanner::planPath(mBlocks, mTarget, mDirection, mPlanTarget, mPlanDir, mDetour);
}

void Walk::generatePossibleState(const State& start, const State& target, const State& final, TStateList& res,
                                 TStateList& unReach) const
{
    PathPlanner::generatePossibleState(mBlocks, start, target, final, res, unReach);
}

void Walk::setupBlocks()
{
    PathPlanner::setupBlocks(mBlocks, mTarget, mDirection, mAvoidBall, 1.2f);
}

Segment2f Walk::buildBlock(const Vector2f& p, float radius) const
{
    return PathPlanner::buildBlock(p, radius, mDirection);
}

} // namespace task
