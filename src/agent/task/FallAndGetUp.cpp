#include "task/FallAndGetUp.h"

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"

#include <cmath>

namespace task {

namespace {

const core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}

float now()
{
    return wm().getSimTime();
}

float chainTime(const std::string& chain)
{
    return engine().calTaskTime(chain);
}

bool poseReached(const char* pose, float tolerance)
{
    return engine().isPoseReached(pose, tolerance);
}

/** One cycle of a task that plays a chain: starts its clock, takes the body over from any other chain. */
boost::shared_ptr<action::Action> play(float& startTime, const std::string& chain)
{
    if (startTime < 0.0f)
        startTime = now();
    return engine().controlPreferThan(chain, "*");
}

/** On the back: body angle x above 70 with |y| below 10. */
bool onTheBack()
{
    return wm().getMyBodyAng().x() > 70.0f && std::fabs(wm().getMyBodyAng().y()) < 10.0f;
}

/** Upright: |x| and |y| of the body angle below 5. */
bool upright()
{
    return std::fabs(wm().getMyBodyAng().x()) < 5.0f && std::fabs(wm().getMyBodyAng().y()) < 5.0f;
}

const char* const stance_chain = "squat";

/**
 * The run-time checks of the push-up and mantodea rises: a rise that shows
 * no strong roll early on gives way to its fallback chain; near its end it
 * is stretched while the robot does not yet stand still on both feet.
 * Returns the fallback's action when the rise was given up, else null.
 */
struct RiseChecks
{
    float t1, t2, gx, gyz;
    const char* fallback;
};

boost::shared_ptr<action::Action> checkRise(const RiseChecks& c, float startTime, float& duration,
                                            float& bufferTime)
{
    const math::Vector3f& g = wm().getMyGyroRate();
    const float e = now() - startTime;
    if (c.t1 < e && e < c.t2 &&
        !(std::fabs(g.x()) > c.gx && std::fabs(g.y()) < c.gyz && std::fabs(g.z()) < c.gyz)) {
        duration = 0.0f;
        return engine().controlPreferThan(c.fallback, "*");
    }
    const float limit = wm().isCloseToGoal() ? 2.0f : 10.0f;
    const float remain = startTime + duration - now();
    if (remain < 0.05f && bufferTime < limit) {
        if (wm().getMyGlobalPos().z() < 2.5f) {
            duration = 0.0f;
        } else if (!wm().isDoubleSupport() || g.squareLength() > 0.003f) {
            const float more = wm().getLostSimTime() + 0.02f;
            duration += more;
            bufferTime += more;
        }
    }
    return boost::shared_ptr<action::Action>();
}

} // namespace

// ---- controlled falls to a side ----

LeftFallToLie::LeftFallToLie(Task* primary) : Task(-1.0f, primary), mTerminable(false), mTaskName(stance_chain)
{
    mDuration = chainTime(mTaskName);
}
bool LeftFallToLie::isTerminable() const
{
    return mTerminable;
}
bool LeftFallToLie::isDone() const
{
    return isDoneByTime();
}
boost::shared_ptr<action::Action> LeftFallToLie::perform()
{
    return play(mStartTime, mTaskName);
}
bool LeftFallToLie::isDoneByTime() const
{
    return isTimeOut();
}
bool LeftFallToLie::isDoneByAng() const
{
    return onTheBack();
}

RightFallToLie::RightFallToLie(Task* primary) : Task(-1.0f, primary), mTerminable(false), mTaskName(stance_chain)
{
    mDuration = chainTime(mTaskName);
}
bool RightFallToLie::isTerminable() const
{
    return mTerminable;
}
bool RightFallToLie::isDone() const
{
    return isDoneByTime();
}
boost::shared_ptr<action::Action> RightFallToLie::perform()
{
    return play(mStartTime, mTaskName);
}
bool RightFallToLie::isDoneByTime() const
{
    return isTimeOut();
}
bool RightFallToLie::isDoneByAng() const
{
    return onTheBack();
}

LeftFallToDive::LeftFallToDive(Task* primary) : Task(-1.0f, primary), mTerminable(false), mTaskName("LFTLP")
{
    mDuration = chainTime(mTaskName);
}
bool LeftFallToDive::isTerminable() const
{
    return mTerminable;
}
bool LeftFallToDive::isDone() const
{
    return isDoneByTime();
}
boost::shared_ptr<action::Action> LeftFallToDive::perform()
{
    return play(mStartTime, mTaskName);
}
bool LeftFallToDive::isDoneByTime() const
{
    return isTimeOut();
}
bool LeftFallToDive::isDoneByAng() const
{
    return onTheBack();
}

RightFallToDive::RightFallToDive(Task* primary) : Task(-1.0f, primary), mTerminable(false), mTaskName("RFTLP")
{
    mDuration = chainTime(mTaskName);
}
bool RightFallToDive::isTerminable() const
{
    return mTerminable;
}
bool RightFallToDive::isDone() const
{
    return isDoneByTime();
}
boost::shared_ptr<action::Action> RightFallToDive::perform()
{
    return play(mStartTime, mTaskName);
}
bool RightFallToDive::isDoneByTime() const
{
    return isTimeOut();
}
bool RightFallToDive::isDoneByAng() const
{
    return onTheBack();
}

// ---- getting up from the back ----

const float GetUpFromLie::start_pose_tolerance = 1.0f;
float GetUpFromLie::changeSteps_houqi = 0.0f;

GetUpFromLie::GetUpFromLie(Task* primary) : Task(-1.0f, primary), mTerminable(false)
{
    if (poseReached("houqi_kt_init", start_pose_tolerance)) {
        mTaskName = "houqi_kt_start";
        changeSteps_houqi = 0.0f;
    } else if (changeSteps_houqi > 2.0f) {
        mTaskName = "houqi_kt_init_2";
        changeSteps_houqi = 0.0f;
    } else {
        mTaskName = "houqi_kt_init";
        changeSteps_houqi += 1.0f;
    }
    mDuration = chainTime(mTaskName);
}

bool GetUpFromLie::isTerminable() const
{
    if (mTaskName == "houqi_kt_init")
        return poseReached("houqi_kt_init", start_pose_tolerance);
    return mTerminable;
}
bool GetUpFromLie::isDone() const
{
    return isDoneByTime();
}
boost::shared_ptr<action::Action> GetUpFromLie::perform()
{
    return play(mStartTime, mTaskName);
}
bool GetUpFromLie::isDoneByTime() const
{
    return isTimeOut();
}
bool GetUpFromLie::isDoneByAng() const
{
    return upright();
}
bool GetUpFromLie::isGetUpFailed() const
{
    return isDoneByTime() && !isDoneByAng();
}

// ---- getting up from the front ----

const float GetUpFromDive::start_pose_tolerance = 7.0f;
const float GetUpFromDive::dived_pose_tolerance = 10.0f;
float GetUpFromDive::changeSteps_qianqi = 0.0f;

GetUpFromDive::GetUpFromDive(Task* primary) : Task(-1.0f, primary), mTerminable(false)
{
    if (poseReached("pituipq", dived_pose_tolerance)) {
        mTaskName = "qianqi_kt_init_fall_dive";
        changeSteps_qianqi = 0.0f;
    } else {
        const bool ready = poseReached("qianqi_kt_init", start_pose_tolerance);
        if (ready || changeSteps_qianqi > 2.0f) {
            mTaskName = ready ? "qianqi_kt_start_init" : "pushup_kt_init";
            changeSteps_qianqi = 0.0f;
        } else {
            mTaskName = "qianqi_kt_init";
            changeSteps_qianqi += 1.0f;
        }
    }
    mDuration = chainTime(mTaskName);
}

bool GetUpFromDive::isTerminable() const
{
    if (mTaskName == "qianqi_kt_init")
        return poseReached("qianqi_kt_init", start_pose_tolerance);
    return mTerminable;
}
bool GetUpFromDive::isDone() const
{
    return isDoneByTime();
}
boost::shared_ptr<action::Action> GetUpFromDive::perform()
{
    return play(mStartTime, mTaskName);
}
bool GetUpFromDive::isDoneByTime() const
{
    return isTimeOut();
}
bool GetUpFromDive::isDoneByAng() const
{
    return upright();
}
bool GetUpFromDive::isGetUpFailed() const
{
    return isDoneByTime() && !isDoneByAng();
}

// ---- the variants the agent does not start ----

PushUpPre::PushUpPre(Task* primary, KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
    : Task(-1.0f, primary)
{
    const float neck = wm().lastPerception().joints().jointAng(0);
    if (std::fabs(neck - 165.0f) < 20.0f) {
        taskName_ = "push-upPrepared0.0";
        mTerminable = false;
    } else if (wm().getMyGlobalPos().z() < 0.8f && std::fabs(neck - 115.0f) > 30.0f) {
        taskName_ = "push-upNotReady0.0";
        mTerminable = false;
    } else {
        taskName_ = "push-upPrepared0.1";
        mTerminable = true;
    }
    mDuration = chainTime(taskName_);
}
bool PushUpPre::isTerminable() const
{
    return mTerminable;
}
bool PushUpPre::isDone() const
{
    return isTimeOut();
}
boost::shared_ptr<action::Action> PushUpPre::perform()
{
    return play(mStartTime, taskName_);
}
bool PushUpPre::shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState)
{
    return current == KeepBalance::DIVING_STATE || current == KeepBalance::DIVED_STATE;
}

PushUpDirectly::PushUpDirectly(Task* primary) : Task(-1.0f, primary), bufferTime(0.0f)
{
    if (isNotReady())
        mTaskName = "push-upNotReady0.0";
    else if (wm().getJointTrans(0).p().z() > 2.0f)
        mTaskName = "LRRolled";
    else
        mTaskName = "push-upPrepared1.0";
    mDuration = chainTime(mTaskName);
}
bool PushUpDirectly::isTerminable() const
{
    return false;
}
bool PushUpDirectly::isDone() const
{
    return isTimeOut();
}
bool PushUpDirectly::isNotReady() const
{
    return !poseReached("push-upPrepared0.1", 30.0f);
}
boost::shared_ptr<action::Action> PushUpDirectly::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = now();
    if (mTaskName == "push-upPrepared1.0") {
        static const RiseChecks checks = {0.07f, 0.11f, 50.0f, 10.0f, "push-upPrepared0.1"};
        boost::shared_ptr<action::Action> a = checkRise(checks, mStartTime, mDuration, bufferTime);
        if (a)
            return a;
    }
    return play(mStartTime, mTaskName);
}
bool PushUpDirectly::shouldDo(KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
{
    return false;
}

MantodeaUpPre::MantodeaUpPre(Task* primary, KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
    : Task(-1.0f, primary)
{
    if (poseReached("push-upPrepared0.1", 30.0f)) {
        taskName_ = "mantodea_lied0";
        mTerminable = false;
    } else {
        taskName_ = "mantodea_lied1";
        mTerminable = true;
    }
    mDuration = chainTime(taskName_);
}
bool MantodeaUpPre::isTerminable() const
{
    return mTerminable;
}
bool MantodeaUpPre::isDone() const
{
    return isTimeOut();
}
boost::shared_ptr<action::Action> MantodeaUpPre::perform()
{
    return play(mStartTime, taskName_);
}
bool MantodeaUpPre::shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState)
{
    return current == KeepBalance::LYING_STATE || current == KeepBalance::LIED_STATE;
}

MantodeaUpDirectly::MantodeaUpDirectly(Task* primary)
    : Task(-1.0f, primary), mTaskName("mantodea_lied2"), bufferTime(0.0f)
{
    mDuration = chainTime(mTaskName);
}
bool MantodeaUpDirectly::isTerminable() const
{
    return false;
}
bool MantodeaUpDirectly::isDone() const
{
    return isTimeOut();
}
boost::shared_ptr<action::Action> MantodeaUpDirectly::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = now();
    static const RiseChecks checks = {0.11f, 0.17f, 100.0f, 26.0f, "mantodea_lied1"};
    boost::shared_ptr<action::Action> a = checkRise(checks, mStartTime, mDuration, bufferTime);
    if (a)
        return a;
    return play(mStartTime, mTaskName);
}
bool MantodeaUpDirectly::shouldDo(KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
{
    return false;
}

Roll::Roll(Task* primary) : Task(-1.0f, primary)
{
    mDuration = chainTime("LRRolled");
}
bool Roll::isTerminable() const
{
    return false;
}
bool Roll::isDone() const
{
    return isTimeOut();
}
boost::shared_ptr<action::Action> Roll::perform()
{
    return play(mStartTime, "LRRolled");
}
bool Roll::shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState)
{
    return current == KeepBalance::LEFTFALL_STATE;
}

ShakeBody::ShakeBody(Task* primary) : Task(-1.0f, primary)
{
    mDuration = chainTime("wriggle");
}
bool ShakeBody::isTerminable() const
{
    return false;
}
bool ShakeBody::isDone() const
{
    return isTimeOut();
}
boost::shared_ptr<action::Action> ShakeBody::perform()
{
    return play(mStartTime, "wriggle");
}

} // namespace task
