#ifndef TASK_KEEPBALANCE_H
#define TASK_KEEPBALANCE_H

// The balance watch: classifies the robot's posture every cycle and, when
// the robot falls to a side or lies on the ground, takes the body over with
// a controlled fall or a get-up motion until it stands again. The behaviour
// asks it first in every cycle; a non-null action means that the behaviour
// must not move the robot itself.
//
// A posture must be classified unchanged for more than 0.09 s before it is
// accepted, and unchanged for more than 0.3 s (counted from the change of
// the classification) before a motion starts; classes that come back to
// the accepted posture within 0.3 s of leaving it, none of them accepted,
// leave that count running. Only the get-up that follows a roll (from the
// back or the front, where the roll ended) starts at once. Until its first
// motion for a fall, a robot whose body angle shows the back or the front
// takes a single accelerometer reading far from gravity's length (a jolt)
// for no posture. Once the smoothed accelerometer shows the back or the
// front, the body angle and single readings no longer count against it.
// A robot lying on its side (tilted more than 60 degrees) is rolled over at
// once. A robot whose smoothed accelerometer stays tilted beyond
// propped_angle for longer than propped_time, with no motion of the watch
// since it last stood, is taken as fallen onto the side of its tilt.
// Between two of its motions with the robot still down, the watch holds
// the last pose (a non-null action). Times are
// seconds of simulation time; body angles degrees; accelerations m/s^2.
//
// The posture state is class-wide (the agent has one watch); only reset()
// and resetForTest() set it back. Think thread only.

#include "math/TVector.h"
#include "task/Task.h"

namespace task {

class KeepBalance : public Task
{
public:
    enum KeepBalanceState
    {
        LIED_STATE = 0,      ///< lying on the back
        LYING_STATE = 1,     ///< going down onto the back
        DIVED_STATE = 2,     ///< lying on the front
        DIVING_STATE = 3,    ///< going down onto the front
        LEFTFALL_STATE = 4,  ///< falling to (or lying on) the left
        RIGHTFALL_STATE = 5, ///< falling to (or lying on) the right
        BALANCE_STATE = 6    ///< standing
    };

    /// accepted after being classified unchanged for longer than this (s)
    static const float accept_time;
    /// a motion starts after the classification has been unchanged this long (s)
    static const float act_time;
    /// body angle about the forward axis (degrees) beyond which the robot
    /// lies on its side, as 70 about the side axis means on the back or front
    static const float side_lie_angle;
    /// weight of the newest accelerometer reading in the smoothed one
    static const float smoothing;
    /// only readings of a length between these (m/s^2) show gravity; the
    /// others (a body at rest reads next to nothing, a knock far more) are left out
    static const float gravity_min, gravity_max;
    /// a smoothed reading at least this long (m/s^2) ...
    static const float smoothed_min_gravity;
    /// ... with less than this along the torso's up axis: the robot lies
    static const float smoothed_max_upright;
    /// a smoothed reading tilted more than this (degrees) from the torso's
    /// up axis ...
    static const float propped_angle;
    /// ... for longer than this (s), with no motion of the watch since the
    /// robot last stood: the robot is propped up on something and has fallen
    static const float propped_time;

    KeepBalance();

    /** One cycle: classify, start what the posture needs, return the running motion's action (null: none). */
    boost::shared_ptr<action::Action> perform() override;

    /** Classifies the posture from the world model's predicates; a second call in a cycle changes nothing that
     * matters. */
    void updateState();
    /** Starts the motion that the accepted posture calls for, once the posture has held for act_time. */
    void analysisWhatToDo();
    /** Drops every motion and takes the robot as standing from now on (after a beam). */
    void reset();

    static KeepBalanceState getCurrentState() { return mCurrentState; }
    static KeepBalanceState getPossibleState() { return mPossibleState; }
    static float getStateKeepingStartTime() { return mStateKeepingStartTime; }
    static float getUnBalanceTime() { return unBalanceTime; }
    static int getSideFallCount() { return mSideFallCount; }

    /** false: falls to a side end on the back; true: on the front. */
    void setLieOrDive(bool dive) { lieordive = dive; }
    bool getLieOrDive() const { return lieordive; }

    /** A short name of a posture class, for diagnostics. */
    static const char* stateName(KeepBalanceState s);

    /** Tests only: the class-wide state as at program start. */
    static void resetForTest();

private:
    /** The motion for the accepted posture, null when it needs none. */
    TTaskPtr makeTask();
    /** Lying on a side, the back or the front by the smoothed accelerometer; BALANCE_STATE when it does not say so. */
    static KeepBalanceState lyingBySmoothedGravity();
    /** The side the smoothed accelerometer tilts to: left, right, back or front. */
    static KeepBalanceState sideOfSmoothedGravity();
    /** Fallen onto the side of its tilt when the smoothed accelerometer has been tilted beyond propped_angle for
     * longer than propped_time at @p t while the watch was idle; BALANCE_STATE otherwise. */
    KeepBalanceState proppedBySmoothedGravity(float t);
    /** The posture state back to standing, its count started at @p start. */
    static void clearPosture(float start);

    static KeepBalanceState mCurrentState;
    static KeepBalanceState mPossibleState;
    static KeepBalanceState mLastPossibleState;
    static float mStateKeepingStartTime;
    /// time spent not standing (+0.02 per update); not read by the motion
    static float unBalanceTime;
    /// controlled falls started for a side posture since the classification
    /// last changed: from the second on the robot rests on its side, and a
    /// roll takes the place of the fall
    static int mSideFallCount;
    /// when the classification last left the accepted posture (s; -1: not
    /// to come back to), and the accepted posture's count and side falls then
    static float mAwayStart;
    static float mAcceptedStart;
    static int mAcceptedSideFallCount;
    /// the accelerometer smoothed over the last cycles (m/s^2)
    static math::Vector3f mSmoothedAcc;
    /// since when the smoothed accelerometer has been tilted beyond
    /// propped_angle with the watch idle (s; -1: it is not)
    static float mTiltedSince;

    bool lieordive;
    /// a motion of the watch ran in an earlier cycle and the robot has not stood since:
    /// its last pose is held while no motion runs
    bool mHolding;
    /// the last motion the watch started was a roll
    bool mRolled;
};

} // namespace task

#endif
