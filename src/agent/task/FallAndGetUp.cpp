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

/**
 * A get-up task built now, with the robot down, follows a rise that failed:
 * within a second of that rise's due end (@p riseEnd, simulation time).
 */
bool lyingSoonAfter(float riseEnd)
{
    return now() < riseEnd + 1.0f;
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

/// the last two poses of every rise: the deep crouch on the feet, and standing up from it
const char* const rise_crouch_pose = "crouch_low";
const char* const rise_stand_pose = "squat_up";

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

// ---- playing one chain ----

ChainTask::ChainTask(Task* primary, const std::string& chain, bool terminable)
    : Task(-1.0f, primary), mTerminable(terminable)
{
    if (!chain.empty())
        setChain(chain);
}

void ChainTask::setChain(const std::string& chain)
{
    mTaskName = chain;
    mDuration = chainTime(mTaskName);
}

boost::shared_ptr<action::Action> ChainTask::perform()
{
    return play(mStartTime, mTaskName);
}

// ---- controlled falls to a side ----

bool SideFallTask::isDoneByAng() const
{
    return onTheBack();
}

const char* const SideFallTask::lie_chain = stance_chain;

// ---- getting up ----

GetUpTask::GetUpTask(Task* primary, const char* startPose, float tolerance)
    : ChainTask(primary), mStartPose(startPose), mStartTolerance(tolerance)
{
}

bool GetUpTask::isTerminable() const
{
    if (mTaskName == mStartPose)
        return poseReached(mStartPose, mStartTolerance);
    return mTerminable || isRiseFailed();
}

bool GetUpTask::isRiseFailed() const
{
    // A rise that works has the feet under the body by its deep crouch: the
    // watch takes the robot as standing during the frame before it at the
    // latest (all 169 rises that stood in the balance and pair trials). One
    // still taken as lying there has sunk back onto its front or back (the
    // knees caught on a robot beside it, the body not yet settled after a
    // roll), and the rest of the chain, about 1 s, would only stand up the
    // legs of a body on the ground: the next attempt starts at once instead.
    // This now and then cuts a good rise: after a roll or a fall in contact,
    // with too few flags in view, the body angle can drift onto the front
    // while the robot crouches on its feet. Sparing rises whose
    // accelerometer shows the torso near upright let failed rises beside
    // another robot play on, so it is not done; the body angle itself is
    // what wants mending.
    const std::string pose = engine().getCurrentPose();
    if (mStartTime < 0.0f || engine().entryTaskName() != mTaskName ||
        (pose != rise_crouch_pose && pose != rise_stand_pose))
        return false;
    // the frame is this task's own, not the last one of an earlier run of the chain
    if (getRemainTime() > chainTime(engine().currentTaskName()) + 0.05f)
        return false;
    const KeepBalance::KeepBalanceState s = KeepBalance::getCurrentState();
    return s == KeepBalance::LIED_STATE || s == KeepBalance::DIVED_STATE;
}

bool GetUpTask::isDoneByAng() const
{
    return upright();
}

bool GetUpTask::isGetUpFailed() const
{
    return isDoneByTime() && !isDoneByAng();
}

// The next attempt follows a failed one at once, also beside another robot:
// two robots that lie tangled fail their rises whether or not the other
// rises too, and a robot lying face down sees nobody to wait for.
const char* GetUpTask::nextAttempt(bool ready, float& tries, int& alternatives, const char* init,
                                   const char* alternative, const char* rise)
{
    if (!ready && tries <= 2.0f) {
        tries += 1.0f;
        return init;
    }
    tries = 0.0f;
    const bool riseNow = ready || alternatives > 0;
    alternatives = riseNow ? 0 : alternatives + 1;
    return riseNow ? rise : alternative;
}

// from the back

// 3 degrees rather than 1: the first try into the pose often ended its 0.5 s a
// degree or two off and a second try followed.
// Balance trial, back: time to stand 3.42 -> 3.20 s (median).
const float GetUpFromLie::start_pose_tolerance = 3.0f;
float GetUpFromLie::changeSteps_houqi = 0.0f;
int GetUpFromLie::alternatives_houqi = 0;

const float GetUpFromLie::ball_between_legs = 0.45f;
float GetUpFromLie::riseEnd_houqi = -1000.0f;

GetUpFromLie::GetUpFromLie(Task* primary) : GetUpTask(primary, "houqi_kt_init", start_pose_tolerance)
{
    // After a rise that failed with the ball at the legs, the way into the
    // start pose first sweeps the ball out from between them (see
    // "houqi_kt_init_sweep"); only then, as sweeping after any two failed
    // rises kept a robot on its back down longer with another across its thighs.
    const bool sweep = riseFailedLately() && wm().getBallPosToBone().length() < ball_between_legs;
    setChain(nextAttempt(poseReached("houqi_kt_init", start_pose_tolerance), changeSteps_houqi, alternatives_houqi,
                         sweep ? "houqi_kt_init_sweep" : "houqi_kt_init", "houqi_kt_init_2", "houqi_kt_start"));
    if (mTaskName == "houqi_kt_start")
        riseEnd_houqi = now() + mDuration;
}

bool GetUpFromLie::riseFailedLately()
{
    return lyingSoonAfter(riseEnd_houqi);
}

// from the front

const float GetUpFromDive::start_pose_tolerance = 7.0f;
const float GetUpFromDive::dived_pose_tolerance = 10.0f;
float GetUpFromDive::changeSteps_qianqi = 0.0f;
int GetUpFromDive::pushUps_qianqi = 0;

float GetUpFromDive::riseEnd_qianqi = -1000.0f;

GetUpFromDive::GetUpFromDive(Task* primary) : GetUpTask(primary, "qianqi_kt_init", start_pose_tolerance)
{
    if (poseReached("pituipq", dived_pose_tolerance)) {
        setChain("qianqi_kt_init_fall_dive");
        changeSteps_qianqi = 0.0f;
    } else if (riseFailedLately()) {
        // After a rise from the front that failed, the robot rolls onto its
        // back and gets up from there (see "qianqi_kt_roll"). Once per failed
        // rise: a robot still on its front after the roll tries the rise
        // from the front again (two rolls in a row were seen in games).
        setChain("qianqi_kt_roll");
        changeSteps_qianqi = 0.0f;
        riseEnd_qianqi = -1000.0f;
    } else {
        setChain(nextAttempt(poseReached("qianqi_kt_init", start_pose_tolerance), changeSteps_qianqi, pushUps_qianqi,
                             "qianqi_kt_init", "pushup_kt_init", "qianqi_kt_start_init"));
    }
    if (mTaskName == "qianqi_kt_start_init" || mTaskName == "qianqi_kt_init_fall_dive")
        riseEnd_qianqi = now() + mDuration;
}

bool GetUpFromDive::riseFailedLately()
{
    return lyingSoonAfter(riseEnd_qianqi);
}

// ---- the variants the agent does not start ----

PushUpPre::PushUpPre(Task* primary, KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
    : ChainTask(primary)
{
    const float neck = wm().lastPerception().joints().jointAng(0);
    if (std::fabs(neck - 165.0f) < 20.0f) {
        setChain("push-upPrepared0.0");
    } else if (wm().getMyGlobalPos().z() < 0.8f && std::fabs(neck - 115.0f) > 30.0f) {
        setChain("push-upNotReady0.0");
    } else {
        setChain("push-upPrepared0.1");
        mTerminable = true;
    }
}
bool PushUpPre::shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState)
{
    return current == KeepBalance::DIVING_STATE || current == KeepBalance::DIVED_STATE;
}

PushUpDirectly::PushUpDirectly(Task* primary) : ChainTask(primary), bufferTime(0.0f)
{
    if (isNotReady())
        setChain("push-upNotReady0.0");
    else if (wm().getJointTrans(0).p().z() > 2.0f)
        setChain("LRRolled");
    else
        setChain("push-upPrepared1.0");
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
    return ChainTask::perform();
}
bool PushUpDirectly::shouldDo(KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
{
    return false;
}

MantodeaUpPre::MantodeaUpPre(Task* primary, KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
    : ChainTask(primary)
{
    if (poseReached("push-upPrepared0.1", 30.0f)) {
        setChain("mantodea_lied0");
    } else {
        setChain("mantodea_lied1");
        mTerminable = true;
    }
}
bool MantodeaUpPre::shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState)
{
    return current == KeepBalance::LYING_STATE || current == KeepBalance::LIED_STATE;
}

MantodeaUpDirectly::MantodeaUpDirectly(Task* primary) : ChainTask(primary, "mantodea_lied2"), bufferTime(0.0f) {}
boost::shared_ptr<action::Action> MantodeaUpDirectly::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = now();
    static const RiseChecks checks = {0.11f, 0.17f, 100.0f, 26.0f, "mantodea_lied1"};
    boost::shared_ptr<action::Action> a = checkRise(checks, mStartTime, mDuration, bufferTime);
    if (a)
        return a;
    return ChainTask::perform();
}
bool MantodeaUpDirectly::shouldDo(KeepBalance::KeepBalanceState, KeepBalance::KeepBalanceState)
{
    return false;
}

Roll::Roll(Task* primary) : ChainTask(primary, "LRRolled") {}
bool Roll::shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState)
{
    return current == KeepBalance::LEFTFALL_STATE;
}

ShakeBody::ShakeBody(Task* primary) : ChainTask(primary, "wriggle") {}

} // namespace task
