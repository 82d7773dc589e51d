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

KeepBalance::KeepBalanceState KeepBalance::mCurrentState = KeepBalance::BALANCE_STATE;
KeepBalance::KeepBalanceState KeepBalance::mPossibleState = KeepBalance::BALANCE_STATE;
KeepBalance::KeepBalanceState KeepBalance::mLastPossibleState = KeepBalance::BALANCE_STATE;
float KeepBalance::mStateKeepingStartTime = 0.0f;
float KeepBalance::unBalanceTime = 0.0f;
int KeepBalance::mSideFallCount = 0;

KeepBalance::KeepBalance() : Task(-1.0f, nullptr), lieordive(false) {}

void KeepBalance::updateState()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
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
}

void KeepBalance::resetForTest()
{
    mCurrentState = mPossibleState = mLastPossibleState = BALANCE_STATE;
    mStateKeepingStartTime = 0.0f;
    unBalanceTime = 0.0f;
    mSideFallCount = 0;
}

} // namespace task
