#include "task/WalkSlow.h"

#include "core/WorldModel.h"
#include "task/MoveCoM.h"
#include "task/Step.h"
#include "task/StepSlow.h"

#include <boost/make_shared.hpp>

#include <cmath>

namespace task {

using math::AngDeg;
using math::Segment2f;
using math::Vector2f;
using math::Vector3f;

float WalkSlow::mWalkHeight = 0.35f;

WalkSlow::WalkSlow(const Vector2f& target, AngDeg direction, bool avoidBall, Task* primary)
    : Task(-1.0f, primary), mTarget(target), mDirection(direction), mPreSize(0, 0), mPlanTarget(target),
      mPlanDir(direction), mSizeErrorThreshold(0.03f, 0.03f), mDirErrorThreshold(3.0f), mIsWalking(0.0f),
      mAvoidBall(avoidBall)
{}

bool WalkSlow::isDone() const
{
    return mIsWalking != 0.0f && mSubTaskList.empty();
}

bool WalkSlow::revise(TConstTaskPtr t)
{
    const WalkSlow* w = dynamic_cast<const WalkSlow*>(t.get());
    if (w == nullptr)
        return false;
    mTarget = w->mTarget;
    mDirection = w->mDirection;
    mSizeErrorThreshold = w->mSizeErrorThreshold;
    mDirErrorThreshold = w->mDirErrorThreshold;
    mAvoidBall = w->mAvoidBall;
    return true;
}

void WalkSlow::updateSubTaskList()
{
    Task::updateSubTaskList();
    if (!isSubTaskOfAllLessThanTwo())
        return;
    core::WorldModel& wm = core::WorldModel::GetSingleton();

    // first lower the body to walking height
    if (mIsWalking == 0.0f) {
        const float lowering = 10.0f * Step::motionStepTime();
        append(boost::make_shared<MoveCoM>(Vector3f(0, 0, mWalkHeight), lowering, this));
        append(boost::make_shared<MoveCoM>(Vector3f(0, 0, mWalkHeight), lowering, this));
        mIsWalking = 1.0f;
    }

    const AngDeg currentDir = wm.getMyWalkDirection();
    Vector2f size = mTarget - wm.getMyOrigin2D();
    AngDeg dir = math::normalizeAngle(mDirection - currentDir);

    bool isLeft = true;
    AngDeg preDir = 0.0f;
    StepSlow::TConstStepPtr cStep;
    if (!mSubTaskList.empty()) {
        boost::shared_ptr<const StepSlow> front =
            boost::dynamic_pointer_cast<const StepSlow>(mSubTaskList.front());
        if (front) {
            cStep = front;
            isLeft = !front->isLeft();
            mPreSize = front->size();
            preDir = front->dir();
        }
    }

    // at the target: drop everything still queued
    if (std::fabs(size.x()) < mSizeErrorThreshold.x() && std::fabs(size.y()) < mSizeErrorThreshold.y() &&
        std::fabs(dir) < mDirErrorThreshold && std::fabs(mPreSize.x()) < mSizeErrorThreshold.x() &&
        std::fabs(mPreSize.y()) < mSizeErrorThreshold.y() && std::fabs(preDir) < mDirErrorThreshold) {
        clear();
        return;
    }

    planPath();
    size = mPlanTarget - wm.getMyOrigin2D();
    dir = math::normalizeAngle(mPlanDir - currentDir);

    float distance = size.length();
    AngDeg angle = size.angle();
    const Vector2f maxSize = StepSlow::getMaxSize();
    if (std::fabs(math::normalizeAngle(angle - mPlanDir)) < StepSlow::getMaxDir() / maxSize.length() * distance) {
        dir = math::normalizeAngle(angle - currentDir);
        if (std::fabs(dir) > 90.0f &&
            (std::fabs(dir) > 120.0f || (isLeft && dir < 0.0f) || (!isLeft && dir > 0.0f)))
            dir = math::normalizeAngle(180.0f + dir);
        if (std::fabs(dir) > math::atan2Deg(maxSize.y(), maxSize.x()))
            distance = 0.0f;
    }

    angle = math::normalizeAngle(angle - (currentDir - 90.0f));
    size = Vector2f(distance * math::cosDeg(angle), distance * math::sinDeg(angle)) * 0.5f;

    mLastWish.isLeft = isLeft;
    mLastWish.size = size;
    mLastWish.dir = dir;
    mLastWish.isTuring = distance == 0.0f;
    mLastWish.planned = true;
    append(boost::make_shared<StepSlow>(isLeft, size, dir, cStep, mWalkHeight, this));
}

void WalkSlow::planPath()
{
    setupBlocks();
    PathPlanner::planPath(mBlocks, mTarget, mDirection, mPlanTarget, mPlanDir);
}

void WalkSlow::generatePossibleState(const State& start, const State& target, const State& final, TStateList& res,
                                     TStateList& unReach) const
{
    PathPlanner::generatePossibleState(mBlocks, start, target, final, res, unReach);
}

void WalkSlow::setupBlocks()
{
    PathPlanner::setupBlocks(mBlocks, mTarget, mDirection, mAvoidBall, 1.0f);
}

Segment2f WalkSlow::buildBlock(const Vector2f& p, float radius) const
{
    return PathPlanner::buildBlock(p, radius, mDirection);
}

} // namespace task
