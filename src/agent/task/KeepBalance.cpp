#include "task/KeepBalance.h"

#include "core/WorldModel.h"
#include "task/FallAndGetUp.h"

#include <cstdio>

namespace task {

namespace {
float now()
{
    return core::WorldModel::GetSingleton().getSimTime();
}
} // namespace

const float KeepBalance::accept_time = 0.09f;
const float KeepBalance::act_time = 0.3f;
const float KeepBalance::side_lie_angle = 70.0f;
const float KeepBalance::smoothing = 0.2f;
const float KeepBalance::gravity_min = 6.0f;
const float KeepBalance::gravity_max = 14.0f;
const float KeepBalance::smoothed_min_gravity = 6.0f;
const float KeepBalance::smoothed_max_upright = 4.5f;

KeepBalance::KeepBalanceState KeepBalance::mCurrentState = KeepBalance::BALANCE_STATE;
KeepBalance::KeepBalanceState KeepBalance::mPossibleState = KeepBalance::BALANCE_STATE;
KeepBalance::KeepBalanceState KeepBalance::mLastPossibleState = KeepBalance::BALANCE_STATE;
float KeepBalance::mStateKeepingStartTime = 0.0f;
float KeepBalance::unBalanceTime = 0.0f;
int KeepBalance::mSideFallCount = 0;
math::Vector3f KeepBalance::mSmoothedAcc(0.0f, 0.0f, 9.81f);

KeepBalance::KeepBalance() : Task(-1.0f, nullptr), lieordive(false) {}

KeepBalance::KeepBalanceState KeepBalance::lyingBySmoothedGravity()
{
    const math::Vector3f& g = mSmoothedAcc;
    if (!(g.length() > smoothed_min_gravity) || !(g.z() < smoothed_max_upright))
        return BALANCE_STATE;
    if (std::fabs(g.x()) > std::fabs(g.y()))
        return g.x() > 0.0f ? LEFTFALL_STATE : RIGHTFALL_STATE;
    return g.y() > 0.0f ? LIED_STATE : DIVED_STATE;
}

void KeepBalance::updateState()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    // The server's accelerometer is jumpy: single readings are off by several
    // m/s^2, and a body that has come to rest reads next to nothing. A robot
    // lying still so missed every threshold of 8 for seconds while the body
    // angle still showed it upright (seen in self-play games: up to 14 s on
    // the ground before the first motion). The readings that show gravity,
    // smoothed over a few cycles and held while the body rests, point the way
    // it does.
    const math::Vector3f& acc = wm.getMyAccelerometer();
    const float len = acc.length();
    if (len > gravity_min && len < gravity_max)
        mSmoothedAcc = mSmoothedAcc * (1.0f - smoothing) + acc * smoothing;
    KeepBalanceState s;
    // On the back and the front the body angle stands in for the
    // accelerometer's reading; on the side it must too. The server's
    // accelerometer jumps by several m/s^2 from cycle to cycle, and a robot
    // resting on its side reads well below 8 along x often enough that the
    // side class never held for long: the robot lay there as "standing"
    // (seen in self-play games: seconds on the side before any motion).
    if (wm.isLeftFall() || wm.isLeftFall(side_lie_angle))
        s = LEFTFALL_STATE;
    else if (wm.isRightFall() || wm.isRightFall(side_lie_angle))
        s = RIGHTFALL_STATE;
    else if (wm.isDived())
        s = DIVED_STATE;
    else if (wm.isLied())
        s = LIED_STATE;
    else if (wm.isDiving())
        s = DIVING_STATE;
    else if (wm.amILying())
        s = LYING_STATE;
    else if ((s = lyingBySmoothedGravity()) != BALANCE_STATE)
        ; // on the ground by the gravity of the last cycles
    else if (mPossibleState == LIED_STATE || mPossibleState == DIVED_STATE || mPossibleState == BALANCE_STATE)
        s = BALANCE_STATE;
    else
        s = mPossibleState; // on the way down or sideways: keep it until another class shows
    // the feet carry the body's weight: standing, whatever the angles say
    if (wm.getMyAccelerometer().z() > 9.0f)
        s = BALANCE_STATE;

    unBalanceTime = (s == BALANCE_STATE) ? 0.0f : unBalanceTime + 0.02f;

    const float t = now();
    if (s != mLastPossibleState) {
        mStateKeepingStartTime = t;
        mSideFallCount = 0;
    }
    mPossibleState = s;
    mLastPossibleState = s;
    if (t - mStateKeepingStartTime > accept_time)
        mCurrentState = s;
}

boost::shared_ptr<action::Action> KeepBalance::perform()
{
    updateState();
    if (isDone() || isTerminable())
        analysisWhatToDo();
    return Task::perform();
}

Task::TTaskPtr KeepBalance::makeTask()
{
    switch (mCurrentState) {
    case LEFTFALL_STATE:
    case RIGHTFALL_STATE:
        // A robot that still rests on its side after a controlled fall has
        // played through would replay the fall for ever: roll it over.
        if (mSideFallCount++ > 0)
            return TTaskPtr(new Roll(this));
        if (mCurrentState == LEFTFALL_STATE)
            return lieordive ? TTaskPtr(new LeftFallToDive(this)) : TTaskPtr(new LeftFallToLie(this));
        return lieordive ? TTaskPtr(new RightFallToDive(this)) : TTaskPtr(new RightFallToLie(this));
    case LIED_STATE:
        return TTaskPtr(new GetUpFromLie(this));
    case DIVED_STATE:
        return TTaskPtr(new GetUpFromDive(this));
    default:
        return TTaskPtr();
    }
}

void KeepBalance::analysisWhatToDo()
{
    if (now() - mStateKeepingStartTime <= act_time)
        return;
    TTaskPtr t = makeTask();
    if (!t)
        return;
    stop();
    append(t);
    // one line per motion the watch starts: the game trial reads them to tell
    // why a robot stays down (attempts that fail, a chain that restarts)
    const ChainTask* c = dynamic_cast<const ChainTask*>(t.get());
    std::fprintf(stderr, "[Balance] %.2f %.2f %s %s\n", now(), core::WorldModel::GetSingleton().getGameTime(),
                 stateName(mCurrentState), c ? c->taskName().c_str() : "?");
}

const char* KeepBalance::stateName(KeepBalanceState s)
{
    static const char* const names[] = {"lied", "lying", "dived", "diving", "left-fall", "right-fall", "balance"};
    return s >= LIED_STATE && s <= BALANCE_STATE ? names[s] : "?";
}

void KeepBalance::reset()
{
    clear();
    mCurrentState = mPossibleState = mLastPossibleState = BALANCE_STATE;
    mStateKeepingStartTime = now();
    unBalanceTime = 0.0f;
    mSideFallCount = 0;
    mSmoothedAcc = math::Vector3f(0.0f, 0.0f, 9.81f);
}

void KeepBalance::resetForTest()
{
    mCurrentState = mPossibleState = mLastPossibleState = BALANCE_STATE;
    mStateKeepingStartTime = 0.0f;
    unBalanceTime = 0.0f;
    mSideFallCount = 0;
    mSmoothedAcc = math::Vector3f(0.0f, 0.0f, 9.81f);
}

} // namespace task
