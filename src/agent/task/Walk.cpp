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

// The same height near other robots too: walking taller or lower near
// another robot saved falls at the ball in the duel trial, but not in full games.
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
    : WalkBase(target, direction, avoidBall, threshold, isFastWalking ? 1.0f : 0.0f, 1.2f, true, primary),
      shouldback(true), mForKick(isForKick), Yuandi(yuandi), mIs4Kick(is4Kick)
{}

bool Walk::revise(TConstTaskPtr t)
{
    return takeGoal(dynamic_cast<const Walk*>(t.get()));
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
    if (atGoal(mTarget - calMyOrigin2D(), math::normalizeAngle(mDirection - currentDir), preDir))
        return;

    // The step is planned from the target alone, also while the body tips:
    // steps are planned 0.2 s apart, and a push at the ball brings the robot
    // down within 0.2 to 0.5 s, so a catching step comes too late.
    planPath();
    mLastWish = PathPlanner::stepWish(mPlanTarget, mPlanDir, wm.getMyOrigin2D(), currentDir, isLeft,
                                      Step::getMaxSize(), Step::getMaxDir(), Yuandi, shouldback);
    updateSearchMemory();
    append(boost::make_shared<Step>(isLeft, bull, mLastWish.size, mLastWish.dir, cStep, mWalkHeight, shouldback,
                                    mPlanTarget, mLastWish.isTuring, mLastWish.sideWalk, mIs4Kick, this));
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

} // namespace task
