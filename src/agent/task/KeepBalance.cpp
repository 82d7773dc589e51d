#include "task/KeepBalance.h"

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"
#include "task/FallAndGetUp.h"

#include <cmath>
#include <cstdio>

namespace task {

namespace {
float now()
{
    return core::WorldModel::GetSingleton().getSimTime();
}

/// gravity along the torso's side axis (m/s^2) from which the body lies on
/// its side: sin(60 degrees) of 9.81
const float side_gravity = 8.5f;

/// body angle about the side axis (degrees) beyond which the robot lies on
/// its back or front, as the world model's isLied and isDived take it
const float lie_angle = 70.0f;

/** Tilted more than 60 degrees to a side, by the body angle or by the accelerometer. */
bool lyingOnTheSide()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    return wm.isFall() || std::fabs(wm.getMyAccelerometer().x()) > side_gravity;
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
const float KeepBalance::propped_angle = 40.0f;
const float KeepBalance::propped_time = 0.5f;

KeepBalance::KeepBalanceState KeepBalance::mCurrentState = KeepBalance::BALANCE_STATE;
KeepBalance::KeepBalanceState KeepBalance::mPossibleState = KeepBalance::BALANCE_STATE;
KeepBalance::KeepBalanceState KeepBalance::mLastPossibleState = KeepBalance::BALANCE_STATE;
float KeepBalance::mStateKeepingStartTime = 0.0f;
float KeepBalance::unBalanceTime = 0.0f;
int KeepBalance::mSideFallCount = 0;
float KeepBalance::mAwayStart = -1.0f;
float KeepBalance::mAcceptedStart = 0.0f;
int KeepBalance::mAcceptedSideFallCount = 0;
math::Vector3f KeepBalance::mSmoothedAcc(0.0f, 0.0f, 9.81f);
float KeepBalance::mTiltedSince = -1.0f;

KeepBalance::KeepBalance() : Task(-1.0f, nullptr), lieordive(false), mHolding(false), mRolled(false) {}

KeepBalance::KeepBalanceState KeepBalance::lyingBySmoothedGravity()
{
    const math::Vector3f& g = mSmoothedAcc;
    if (!(g.length() > smoothed_min_gravity) || !(g.z() < smoothed_max_upright))
        return BALANCE_STATE;
    return sideOfSmoothedGravity();
}

KeepBalance::KeepBalanceState KeepBalance::sideOfSmoothedGravity()
{
    const math::Vector3f& g = mSmoothedAcc;
    if (std::fabs(g.x()) > std::fabs(g.y()))
        return g.x() > 0.0f ? LEFTFALL_STATE : RIGHTFALL_STATE;
    return g.y() > 0.0f ? LIED_STATE : DIVED_STATE;
}

KeepBalance::KeepBalanceState KeepBalance::proppedBySmoothedGravity(float t)
{
    // Two robots that rise face to face at the same moment run into each
    // other, and one of them can come to rest propped on the other at about
    // 45 degrees (accelerometer about (0, -6.9, 7.0)): short of every class
    // above, it would be taken as standing and nothing would move it; a
    // robot leaning on another in a game alike. A tilt that lasts with the
    // watch idle is such a fall. The watch's own motions are left out (a
    // rise passes its crouch at about 36 degrees, a roll or a controlled
    // fall far beyond), and so is every motion until the robot has stood
    // again; a standing robot that kicks or walks tilts for a moment only.
    // Pair trial, two robots falling face to face: time to stand 13.5 -> 7.0 s (median).
    static const float proppedCos = std::cos(propped_angle * static_cast<float>(M_PI) / 180.0f);
    const math::Vector3f& g = mSmoothedAcc;
    const float len = g.length();
    const bool tilted = len > smoothed_min_gravity && g.z() < len * proppedCos;
    if (!tilted || mHolding) {
        mTiltedSince = -1.0f;
        return BALANCE_STATE;
    }
    if (mTiltedSince < 0.0f)
        mTiltedSince = t;
    return t - mTiltedSince > propped_time ? sideOfSmoothedGravity() : BALANCE_STATE;
}

void KeepBalance::updateState()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    // The server's accelerometer is jumpy: single readings are off by several
    // m/s^2, and a body that has come to rest reads next to nothing, so a
    // robot lying still can miss every threshold of 8 for seconds while the
    // body angle still shows it upright. The readings that show gravity,
    // smoothed over a few cycles and held while the body rests, point the way
    // it does.
    const math::Vector3f& acc = wm.getMyAccelerometer();
    const float len = acc.length();
    const bool gravityLength = len > gravity_min && len < gravity_max; // no jolt
    if (gravityLength)
        mSmoothedAcc = mSmoothedAcc * (1.0f - smoothing) + acc * smoothing;
    const float t = now();
    // leaning on something: kept up to date in every cycle, whatever the class
    const KeepBalanceState propped = proppedBySmoothedGravity(t);
    KeepBalanceState s;
    // On the back and the front the body angle stands in for the
    // accelerometer's reading; on the side it must too: the accelerometer
    // jumps by several m/s^2 from cycle to cycle, and a robot resting on its
    // side reads well below 8 along x often enough that the side class would
    // never hold for long.
    //
    // Until the watch has started a motion for a fall, the behaviour still
    // moves the legs of a robot that has gone down, and the body on the
    // ground reads jolts of 15 to 60 m/s^2 that point now to a side, now the
    // other way, now up; each such single reading would take the robot for
    // one on its side or on its feet and restart the count to the get-up,
    // while the body angle shows the back or the front all the time. While
    // the body angle shows the back or the front (and not a side, where its
    // angle about the side axis means little), a single reading so counts
    // for a posture only when it is about as long as gravity, until the
    // first motion. Otherwise every reading counts: a robot going down onto
    // its side is found by its landing jolts, and the roll and the rises
    // after it are tuned so.
    // Self-play games: from the fall to the first motion 0.94 -> 0.54 s (median).
    const bool onBackOrFront = (wm.isLied(lie_angle) || wm.isDived(lie_angle)) && !wm.isFall();
    const bool countsAlone = mHolding || !onBackOrFront || gravityLength;
    // While the camera sees no flags, as on the ground, the body angle is
    // carried on by the gyro alone, and a roll about the spine leaves its
    // angle about the side axis where it was: after the roll from the front
    // onto the back it can still show the front (the smoothed accelerometer
    // at about (-1.5, 8.7, -0.4)), so that the rise from the front would be
    // played on the back and then the roll again, and a robot on its back
    // after that roll could be taken for one on its side and rolled again
    // and again. Gravity that has held for a few cycles on the back or the
    // front overrules the body angle and single readings.
    const KeepBalanceState resting = lyingBySmoothedGravity();
    const bool mayBeFront = resting != LIED_STATE;
    const bool mayBeBack = resting != DIVED_STATE;
    const bool mayBeSide = mayBeFront && mayBeBack;
    if (mayBeSide && ((countsAlone && wm.isLeftFall()) || wm.isLeftFall(side_lie_angle)))
        s = LEFTFALL_STATE;
    else if (mayBeSide && ((countsAlone && wm.isRightFall()) || wm.isRightFall(side_lie_angle)))
        s = RIGHTFALL_STATE;
    else if (mayBeFront && ((countsAlone && wm.isDived()) || wm.isDived(lie_angle)))
        s = DIVED_STATE;
    else if (mayBeBack && ((countsAlone && wm.isLied()) || wm.isLied(lie_angle)))
        s = LIED_STATE;
    else if (wm.isDiving())
        s = DIVING_STATE;
    else if (wm.amILying())
        s = LYING_STATE;
    else if ((s = resting) != BALANCE_STATE)
        ; // on the ground by the gravity of the last cycles
    else if ((s = propped) != BALANCE_STATE)
        ; // propped up on something, tilted for a while
    else if (mPossibleState == LIED_STATE || mPossibleState == DIVED_STATE || mPossibleState == BALANCE_STATE)
        s = BALANCE_STATE;
    else
        s = mPossibleState; // on the way down or sideways: keep it until another class shows
    // the feet carry the body's weight: standing, whatever the angles say
    if (countsAlone && acc.z() > 9.0f)
        s = BALANCE_STATE;

    unBalanceTime = (s == BALANCE_STATE) ? 0.0f : unBalanceTime + 0.02f;

    // A robot on the ground reads now and then for a cycle or two as
    // something else: a reading near zero or a jolt after one that took it
    // for one on its feet (the world model then places the torso on the
    // soles, upright), the body angle at the edge of a class. Each such blip
    // would restart the count to the get-up, and a few of them in a row put
    // it off by a second or more. Readings that come back to the accepted
    // posture within act_time, none of them held long enough to be accepted,
    // so leave its count running; a class held past accept_time is a change
    // as before.
    // Self-play games: falls waiting more than 1 s for the first motion 26 of 186 -> 4 of 143.
    if (s != mLastPossibleState) {
        if (s == mCurrentState && mAwayStart >= 0.0f && t - mAwayStart <= act_time) {
            mStateKeepingStartTime = mAcceptedStart;
            mSideFallCount = mAcceptedSideFallCount;
        } else {
            if (mLastPossibleState == mCurrentState) {
                // leaving the accepted posture: what its count stood at
                mAcceptedStart = mStateKeepingStartTime;
                mAcceptedSideFallCount = mSideFallCount;
                mAwayStart = t;
            }
            mStateKeepingStartTime = t;
            mSideFallCount = 0;
        }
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
    boost::shared_ptr<action::Action> a = Task::perform();
    if (a) {
        mHolding = true;
        return a;
    }
    // A motion of the watch has played through with the robot still down (a
    // roll ends on the front, a failed rise on the ground) in a posture that
    // calls for another: until that starts, hold the pose the last one ended
    // in, so that nothing else moves the body in between (the stance played
    // there would undo the start pose the roll had reached, and the get-up
    // from the front would have to bring the body back into it first). Only
    // standing accepted ends this; on the way down (no motion follows) the
    // body is left to the caller.
    //
    // Standing accepted hands the body back at once, also right after a
    // rise: holding the stance 0.5 s longer saved no falls in the duel trial.
    if (mCurrentState == BALANCE_STATE)
        mHolding = false;
    if (mHolding && mCurrentState != LYING_STATE && mCurrentState != DIVING_STATE) {
        controller::FixedAngleTrace& e = controller::FixedAngleTrace::GetSingleton();
        return e.control(e.currentTaskName());
    }
    return a;
}

Task::TTaskPtr KeepBalance::makeTask()
{
    switch (mCurrentState) {
    case LEFTFALL_STATE:
    case RIGHTFALL_STATE:
        // A robot that still rests on its side after a controlled fall has
        // played through would replay the fall for ever: roll it over. One
        // that already lies on its side (tilted more than 60 degrees, by the
        // body angle or by gravity along the side axis of the accelerometer:
        // the body angle is lost now and then as the robot lands) has nothing
        // left to fall: the roll at once saves the stance's 0.6 s.
        // Side get-up of the balance trial: 5.3 -> 4.7 s (median).
        if (mSideFallCount++ > 0 || lyingOnTheSide())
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
    // The roll ends on the back (now and then on the front) in the start
    // pose of the get-up from there: that follows at once, without waiting
    // for the posture to hold (a posture that wavers for a cycle as the body
    // comes down would cost up to 0.3 s here).
    const bool afterRoll = mRolled && (mCurrentState == DIVED_STATE || mCurrentState == LIED_STATE) && isDone();
    if (!afterRoll && now() - mStateKeepingStartTime <= act_time)
        return;
    TTaskPtr t = makeTask();
    if (!t)
        return;
    stop();
    append(t);
    mRolled = dynamic_cast<const Roll*>(t.get()) != nullptr;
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
    mHolding = false;
    mRolled = false;
    clearPosture(now());
}

void KeepBalance::resetForTest()
{
    clearPosture(0.0f);
}

void KeepBalance::clearPosture(float start)
{
    mCurrentState = mPossibleState = mLastPossibleState = BALANCE_STATE;
    mStateKeepingStartTime = start;
    unBalanceTime = 0.0f;
    mSideFallCount = 0;
    mAwayStart = -1.0f;
    mAcceptedStart = 0.0f;
    mAcceptedSideFallCount = 0;
    mSmoothedAcc = math::Vector3f(0.0f, 0.0f, 9.81f);
    mTiltedSince = -1.0f;
}

} // namespace task
