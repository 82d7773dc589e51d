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

// The same height near other robots too. Tried in the real server, with two
// field players meeting at the ball (duel trial, 12 runs of 60 s of play per
// seed set, four sets side by side with this walk): walking 0.38 m tall while
// another robot stood within 0.6 m (0.01 m a step up and down) gave 384 falls
// against 438 (-12%), contact falls fewer on every set (279 against 340).
// Three full self-play games did not bear it out: 2.81 falls per robot-minute
// against 2.54 and 2.93 for this walk, with falls while walking or turning up
// to 45 from 18 and 26. 0.37 m within 0.6 m was within the noise; within
// 1.0 m it added falls with nobody near, as 0.37 m over the whole game did.
// Lower near an opponent did not carry over either: 0.32 m while an opponent
// seen lately stood within 0.6 m (0.01 m a step down and up) gave 59 and 70
// duel falls in two rounds against 78, 83 and 80 (12 runs on each of the
// seeds 700, 800 and 900, side by side), but three sets of three full
// self-play games fell 1.14, 1.08 and 1.16 times per robot-minute (this
// walk: 1.04 to 1.23 in five sets, 1.06 in a set run the same day; the third
// set with the height back at 0.35 m at the start of each walk), and in that
// set a field player lay 19.6 s beside another robot (six rises failed) until
// the referee took it off. 0.30 m: 70 duel falls; 0.32 m within 1.0 m: 88;
// 0.32 m with the lift at 0.6 of its height within 0.6 m: 65.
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

    // The step is planned from the target alone, also while the body tips.
    // A catching step was tried in the real server: the next step turned
    // into the largest step back or to the side once the gyro and the
    // accelerometer showed the body tipping. It starts only when a step is
    // planned, 0.2 s apart, while a push at the ball brings the robot down
    // within 0.2 to 0.5 s, and a long step carries the torso along: -18%
    // falls on one seed set of the duel trial, +12% on another. Started
    // instead by the torso's drift (the gyroscope summed with a 0.5 s leak,
    // which a walk keeps within 6 degrees of pitch): a step of 0.06 m
    // straight back from a drift of 8 degrees back, and also one of 0.06 m
    // to the side of a roll drift over 10 degrees when the foot on that side
    // swings. The duel (18 runs on the seeds 700, 800 and 900) fell 51 and
    // 54 times against 94 in 36 runs without (2.8 and 3.0 a run against
    // 2.6); the walk course kept 5 of 5 runs. It came no sooner: in a logged
    // run the drift lay at 6-8 degrees for 0.7 s and passed 8 only about
    // 0.4 s before the torso went down.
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
