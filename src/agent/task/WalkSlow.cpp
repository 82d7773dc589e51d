/*
 * Plans the slow walk one step at a time. Each call first drops a finished front sub-task, then
 * plans only when no step is queued behind the running one. The first planning queues two
 * body-lowering moves before any step. Each new step uses the opposite foot of the front StepSlow
 * and gets that step as its predecessor, and reaching the target clears the queue instead of
 * adding a step.
 */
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
    : WalkBase(target, direction, avoidBall, Vector3f(0.03f, 0.03f, 3.0f), 0.0f, 1.0f, false, primary)
{}

bool WalkSlow::revise(TConstTaskPtr t)
{
    return takeGoal(dynamic_cast<const WalkSlow*>(t.get()));
}

void WalkSlow::updateSubTaskList()
{
    Task::updateSubTaskList();
    // A level with two or more sub-tasks means a step is already queued behind the running one, so
    // there is nothing to plan.
    if (!isSubTaskOfAllLessThanTwo())
        return;
    core::WorldModel& wm = core::WorldModel::GetSingleton();

    // first lower the body to walking height
    if (mIsWalking == 0.0f) {
        const float lowering = 10.0f * Step::motionStepTime();
        append(boost::make_shared<MoveCoM>(Vector3f(0, 0, mWalkHeight), lowering, this));
        append(boost::make_shared<MoveCoM>(Vector3f(0, 0, mWalkHeight), lowering, this));
        // Set here so later plannings skip the lowering; each of the two moves lasts ten motion
        // step times.
        mIsWalking = 1.0f;
    }

    const AngDeg currentDir = wm.getMyWalkDirection();
    const Vector2f toTarget = mTarget - wm.getMyOrigin2D();
    const AngDeg dir = math::normalizeAngle(mDirection - currentDir);

    bool isLeft = true;
    AngDeg preDir = 0.0f;
    StepSlow::TConstStepPtr cStep;
    // Right after the lowering the front is a MoveCoM, so the cast fails and the first step is a
    // left one with no predecessor.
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
    if (atGoal(toTarget, dir, preDir)) {
        // This also removes the running sub-task and any MoveCoM appended in this same call.
        clear();
        return;
    }

    planPath();
    // no backing off and no turning on the spot by choice: the heading choice is not kept
    bool facing = true;
    mLastWish = PathPlanner::stepWish(mPlanTarget, mPlanDir, wm.getMyOrigin2D(), currentDir, isLeft,
                                      StepSlow::getMaxSize(), StepSlow::getMaxDir(), false, facing);
    mLastWish.sideWalk = false; // the slow step has no sideways gait
    append(boost::make_shared<StepSlow>(isLeft, mLastWish.size, mLastWish.dir, cStep, mWalkHeight, this));
}

} // namespace task
