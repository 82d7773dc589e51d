/*
 * Builds the world model's state from each perception. update() runs updatePerception, which
 * judges the time through judgeTime and acceptTimeJump, keeps the perception in the bounded
 * history and predicts the next one; only then do updateSelf, updateBall and updatePlayers run, in
 * that order. The clock fields are shared by updatePerception and passOver, and the goals and flag
 * time saved before each new perception let dropNewest undo a lone frame. reset() sets every field
 * back and registers this model as the hearing's game-time reader.
 */
#include "core/WorldModel.h"

#include "configuration/Configuration.h"
#include "math/Number.h"
#include "perception/Hear.h"
#include "robot/Robot.h"

#include <atomic>
#include <cmath>
#include <string>

namespace core {

using math::Vector3f;
using perception::Perception;
using perception::Vision;
using namespace serversetting;

// Far off the field and below the ground, so it cannot pass for a seen player.
const Vector3f WorldModel::mIllegalPos(100000.0f, 100000.0f, -100000.0f);

namespace {

// The team name that our players carry in the vision: the option teamname
// once the configuration has read the command line.
void setupVisionTables()
{
    const configuration::Options& opt = configuration::Configuration::GetSingleton().options();
    if (opt.count("teamname"))
        Vision::setOurTeamName(opt.arg<std::string>("teamname"));
    Vision::setupObjectsVision(TI_NULL);
    Vision::setupPlayerVision();
    Vision::setupStaticObjectsGlobalPos();
}

// The live world model, for the hearing's diagnostic on the sense thread.
std::atomic<const WorldModel*> theWorldModel(nullptr);

float gameTimeOfWorldModel()
{
    // The sense thread may call this before construction or after destruction: a null model gives
    // game time 0.
    const WorldModel* wm = theWorldModel.load();
    return wm ? wm->getGameTime() : 0.0f;
}

} // namespace

WorldModel::WorldModel() : mGameTime(0.0f)
{
    setupVisionTables();
    // Stored before reset(), so the game-time reader that reset() registers reads this model.
    theWorldModel.store(this);
    reset();
}

WorldModel::~WorldModel()
{
    // Unregistered first, so the hearing stops reading a model being destroyed.
    perception::Hear::setGameTimeReader(nullptr);
    theWorldModel.store(nullptr);
}

void WorldModel::reset()
{
    mPerceptions.clear();
    // The history never starts empty: this record lets lastPerception() work before the first
    // update, and mHasDefaultPerception marks it so the first real perception replaces it.
    mPerceptions.push_back(TPerceptionPtr(new Perception()));
    mHasDefaultPerception = true;
    mTimeJumpRun = 0;
    mTimeJumpLast = 0.0f;
    mClockStarted = false;
    mClockTime = 0.0f;
    mClockBefore = 0.0f;
    mNewClockPending = false;
    mOurGoalBeforeNewest = 0;
    mOppGoalBeforeNewest = 0;
    mEnoughFlagsBeforeNewest = 0.0f;
    mSimCycle = 0;
    mStartSimTime = 0.0f;
    mLostSimTime = 0.0f;
    mGameTime.store(0.0f);
    mAmILying = false;
    mLastTimeSeeEnoughFlags = 0.0f;
    mBoneTrans.clear();

    mBallGlobalPos.set(0.0f, 0.0f, ball_radius);
    mG1RGlobalPos.zero();
    mBallGlobalVel.zero();
    mBallAveragePos = mBallGlobalPos;
    mBallGlobalStopPos = mBallGlobalPos;
    for (int i = 0; i < 3; ++i) {
        const float e = 1.0f;
        mBallPvekf[i].init(0.0f, 0.0f, sim_step, 0.03f, ball_mass, e / sim_step, e);
    }
    mMyInterceptBallTime = 0.0f;
    mLastBallSeenTime = -1.0f;
    mBallVelKnown = false;
    mBallSightingsSinceRestart = 0;
    mTeammateGlobalPos.clear();
    mOpponentGlobalPos.clear();
    mTeammateMemory.clear();
    mOpponentMemory.clear();
    mOppClosestToMe = 0;
    mOppClosestToMeDist = 0.0f;

    // a valid rigid transform from the start: identity rotation at the
    // field centre until the first fix
    mMyVisionMatrix.identity();
    mMyFaceDirection = 0.0f;
    mMyBodyAng.zero();
    mMyLastBodyAng.zero();
    mMyGlobalPos.zero();
    ballLaPol.zero();
    mMyOriginMatrix.identity();
    mMyWalkDirection = 0.0f;
    mLeftFootForceCenter.zero();
    mRightFootForceCenter.zero();
    mFeetForcePoint.zero();
    mFeetForce.zero();
    mMySupportBone = robot::humanoid::Humanoid::ILLEGAL;
    mGroundPose.x = mGroundPose.y = mGroundPose.yaw = 0.0;
    // No information: the old ground pose weighs nothing until a fit sets it.
    mGroundInfo = localization::PoseInfo::none();
    mGroundFoot = robot::humanoid::Humanoid::L_FOOT;
    mCameraOnGround.identity();
    mStandingModel = nullptr;
    mStandingCameraHeight = 0.0f;
    mOnGround = true;

    mPredictedPerception = Perception();

    mOurFastestToBall = 0;
    mOurFastestToBall1 = 0;
    mHearOurFastestToBall = 4;
    mOurFastestToBallTime = 0.0f;
    mOppFastestToBall = 0;
    mOppFastestToBallTime = 0.0f;
    mOurGoal = 0;
    mOppGoal = 0;

    kickWalk = false;
    isLeftDribble = false;
    searchRight = false;
    searchChangeTime = 0.0f;
    searchSpeed.zero();
    latestV.reset();
    preBallPol.zero();
    lastBallPol.zero();
    preG2RPol.zero();
    lastG2RPol.zero();
    inteFlag = 0;
    searchFlagsDir = false;
    isLastCameraGreat = false;
    nowFT = configuration::Formation::FT_HOME;
    bestZoneX = 8;
    bestZoneY = 2;

    // the hearing reports stale team talk against this model's game time
    perception::Hear::setGameTimeReader(&gameTimeOfWorldModel);
}

// ---- update cycle -------------------------------------------------------------

bool WorldModel::update(TPerceptionPtr p)
{
    TActionPtr act;
    // Without a provider act stays null, and updatePerception then makes no prediction.
    if (mLastActionProvider)
        act = mLastActionProvider();
    return update(p, act);
}

bool WorldModel::update(TPerceptionPtr p, TActionPtr lastAction)
{
    // A refused perception stops here: no stage runs and mSimCycle does not count it.
    if (!updatePerception(p, lastAction))
        return false;
    updateSelf();
    updateBall();
    updatePlayers();
    ++mSimCycle;
    if (mSimCycle == 1)
        mStartSimTime = getSimTime();
    return true;
}

bool WorldModel::updatePerception(TPerceptionPtr p, TActionPtr lastAction)
{
    if (!p)
        return false;
    const float now = p->time().now();
    // refused perceptions change nothing; a time that can't be a clock is
    // refused alone and leaves the clock as it was
    if (!std::isfinite(now) || std::fabs(now) >= max_sim_time)
        return false;
    // the default record's time 0 is no clock, but nothing comes before it
    if (mHasDefaultPerception && !(now > mPerceptions.back()->time().now()))
        return false;
    bool newClock = false;
    switch (judgeTime(now)) {
    case TIME_REFUSED:
        return false;
    case TIME_NEW_CLOCK:
        newClock = true;
        break;
    case TIME_AFTER_LONE:
        // the newest held ran ahead alone: this one takes its place
        if (!mHasDefaultPerception && mPerceptions.back()->time().now() > now)
            dropNewest();
        break;
    case TIME_GOES_ON:
        break;
    }
    if (mNewClockPending) {
        // confirmed by perceptions that the think thread passed over
        newClock = true;
        mNewClockPending = false;
    }
    // Measured from the newest still held, so after a lone drop it is the step from the perception
    // before it.
    const float deltaTime = now - mPerceptions.back()->time().now();
    // Only a new clock may step back or stand still.
    if (!newClock && !(deltaTime > 0.0f))
        return false;

    const TPerceptionPtr last = mPerceptions.back();
    const Perception& lp = *last;
    // Saved before counting, so dropNewest can restore them if this perception turns out lone.
    mOurGoalBeforeNewest = mOurGoal;
    mOppGoalBeforeNewest = mOppGoal;
    mEnoughFlagsBeforeNewest = mLastTimeSeeEnoughFlags;
    countGoal(lp, *p);
    // Example: a delta of 0.06 gives 0.04, two missed cycles; 0 when there is no real predecessor.
    mLostSimTime = (mHasDefaultPerception || newClock) ? 0.0f : deltaTime - sim_step;
    // A perception that starts a new clock is not updated from the old history.
    if (!newClock)
        p->update(lp);

    if (lastAction) {
        mPredictedPerception = *p;
        // Predicted before p joins the history, so the average step time is that of the earlier
        // perceptions.
        mPredictedPerception.predict(lastAction, getAverageStepTime(), true);
    }

    // the default record of the constructor stands for no real time: it
    // leaves when the first real perception comes; a new clock starts a new
    // history
    if (mHasDefaultPerception || newClock) {
        mPerceptions.clear();
        mHasDefaultPerception = false;
    }
    mPerceptions.push_back(p);
    // Oldest first out, keeping at most max_perception_size.
    while (mPerceptions.size() > max_perception_size)
        mPerceptions.pop_front();

    mGameTime.store(p->gameState().gameTime(), std::memory_order_relaxed);
    if (p->isEnoughFlags())
        mLastTimeSeeEnoughFlags = getSimTime();
    return true;
}

void WorldModel::passOver(float now)
{
    // Passed-over times move the clock and count toward a jump run; only a confirmed new clock is
    // kept, so the next perception taken in starts a new history.
    if (std::isfinite(now) && std::fabs(now) < max_sim_time && judgeTime(now) == TIME_NEW_CLOCK)
        mNewClockPending = true;
}

WorldModel::TimeVerdict WorldModel::judgeTime(float now)
{
    if (!mClockStarted) {
        mClockStarted = true;
        // Both times equal, so the first perception can never look like a lone frame.
        mClockTime = mClockBefore = now;
        return TIME_GOES_ON;
    }
    const float delta = now - mClockTime;
    // Example: clock at 12.0 and now 3.0: a difference of 9 is a jump.
    if (std::fabs(delta) > max_clock_step) {
        // far from the running clock, either way: refused, unless a few
        // perceptions in a row agree on the new clock
        if (!acceptTimeJump(now))
            return TIME_REFUSED;
        // Confirmed: the clock restarts at now with no gap behind it.
        mTimeJumpRun = 0;
        mClockTime = mClockBefore = now;
        return TIME_NEW_CLOCK;
    }
    if (delta > 0.0f) {
        mTimeJumpRun = 0;
        mClockBefore = mClockTime;
        mClockTime = now;
        return TIME_GOES_ON;
    }
    // a step of one cycle leaves no room for a real frame in between
    if (mClockTime - mClockBefore > 1.5f * sim_step && now > mClockBefore) {
        mTimeJumpRun = 0;
        mClockTime = now;
        return TIME_AFTER_LONE;
    }
    return TIME_REFUSED;
}

void WorldModel::dropNewest()
{
    mPerceptions.pop_back();
    mOurGoal = mOurGoalBeforeNewest;
    mOppGoal = mOppGoalBeforeNewest;
    mLastTimeSeeEnoughFlags = mEnoughFlagsBeforeNewest;
}

bool WorldModel::acceptTimeJump(float now)
{
    const float sinceLast = now - mTimeJumpLast;
    // Example: jumps at 3.00, 3.02 and 3.04 give runs of 1, 2 and 3, so the third is accepted with
    // max_time_jump_run 3; a gap above max_clock_step or a step back starts again at 1.
    if (mTimeJumpRun > 0 && sinceLast > 0.0f && sinceLast <= max_clock_step)
        ++mTimeJumpRun;
    else
        mTimeJumpRun = 1;
    mTimeJumpLast = now;
    return mTimeJumpRun >= max_time_jump_run;
}

void WorldModel::countGoal(const Perception& lp, const Perception& p)
{
    const TPlayMode last = lp.getPlayMode();
    // The play mode stays a goal mode for several cycles: only the change into it counts.
    if (last == PM_GOAL_LEFT || last == PM_GOAL_RIGHT)
        return;
    const TPlayMode now = p.getPlayMode();
    const TTeamIndex our = getOurTeamIndex();
    if ((now == PM_GOAL_LEFT && our == TI_LEFT) || (now == PM_GOAL_RIGHT && our == TI_RIGHT))
        ++mOurGoal;
    else if ((now == PM_GOAL_RIGHT && our == TI_LEFT) || (now == PM_GOAL_LEFT && our == TI_RIGHT))
        ++mOppGoal;
}

float WorldModel::getAverageStepTime() const
{
    if (mHasDefaultPerception || mPerceptions.size() < 2)
        return sim_step;
    const float span = mPerceptions.back()->time().now() - mPerceptions.front()->time().now();
    const float n = static_cast<float>(mPerceptions.size() - 1);
    // Example: 100 perceptions over 2.97 s give 0.03 s per interval, 1.5 steps; plus 0.8 is 2.3,
    // floored to 2, so 0.04 s.
    const float steps = std::floor(span / n / sim_step + 0.8f);
    // Also catches NaN from a zero or broken span.
    if (!(steps >= 1.0f))
        return sim_step;
    return steps * sim_step;
}

bool WorldModel::isGameStateChanged() const
{
    // The default record alone, or a single perception, shows no change.
    if (mPerceptions.size() < 2)
        return false;
    return mPerceptions[mPerceptions.size() - 1]->getPlayMode() !=
           mPerceptions[mPerceptions.size() - 2]->getPlayMode();
}

TTeamIndex WorldModel::getOurTeamIndex() const
{
    return perception::GameState::getOurTeamIndex();
}

unsigned int WorldModel::getMyUnum() const
{
    return perception::GameState::unum();
}

int WorldModel::getFlagNumbersISee() const
{
    boost::shared_ptr<const Vision> v = lastPerception().vision();
    // No vision this cycle: 0 flags.
    return v ? static_cast<int>(v->getStaticFlagSet().size()) : 0;
}

bool WorldModel::canISeeTheBall() const
{
    boost::shared_ptr<const Vision> v = lastPerception().vision();
    return v && v->canISeeBall();
}

const Vector3f& WorldModel::getMyGyroRate() const
{
    return lastPerception().gyroRate().rate(0);
}

const Vector3f& WorldModel::getMyAccelerometer() const
{
    return lastPerception().accelerometer().rate(0);
}

bool WorldModel::isTouch(unsigned int id) const
{
    return lastPerception().forceResistance().isTouch(id);
}

bool WorldModel::isDoubleSupport() const
{
    return lastPerception().forceResistance().isDoubleSupport();
}

// ---- camera search bookkeeping ----------------------------------------------------

namespace {
Vector3f movedBySearch(const Vector3f& last, const math::Vector2f& searchSpeed)
{
    const float limit = 7.03f;
    Vector3f r = last;
    // Subtracts one step of search motion from the horizontal and vertical angles, each clamped
    // per step; example: a search speed x of 100 takes 2 off the horizontal angle.
    r[1] -= math::clamp(searchSpeed.x() * sim_step, -limit, limit);
    r[2] -= math::clamp(searchSpeed.y() * sim_step, -limit, limit);
    return r;
}
} // namespace

Vector3f WorldModel::addPrePolBall()
{
    // The remembered reading itself is not moved, so repeated calls within a cycle give the same
    // result.
    preBallPol = movedBySearch(lastBallPol, searchSpeed);
    return preBallPol;
}

Vector3f WorldModel::addPrePolG2R()
{
    preG2RPol = movedBySearch(lastG2RPol, searchSpeed);
    return preG2RPol;
}

const robot::humanoid::Humanoid* WorldModel::humanoid() const
{
    return robot::humanoid::Humanoid::loaded();
}

} // namespace core
