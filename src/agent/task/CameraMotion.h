#ifndef TASK_CAMERAMOTION_H
#define TASK_CAMERAMOTION_H

// Head camera motion: the speeds of the two head joints (pan, joint 0, and
// tilt, joint 1) for one cycle. The head keeps still while the view holds
// the ball and enough flags, turns the way the ball was last seen for ten
// cycles after losing it, sweeps to find the ball, follows the ball when
// flags are missing and sweeps level to find the flags.
//
// Speeds in degrees per second, angles in degrees (head readings of the
// world model's newest perception). The task lives for one cycle; the
// number of cycles since the last good view persists in a class-wide
// counter, the search directions and speeds in the world model. Think
// thread only.

#include "task/Task.h"

#include "action/JointAction.h"

namespace task {

class CameraMotion : public Task
{
public:
    explicit CameraMotion(Task* primary);

    /** This cycle's head action (never null); the task clock is not touched. */
    boost::shared_ptr<action::Action> perform() override;

    /** Sweep the pan from stop to stop to find the ball. */
    boost::shared_ptr<action::JointAction> searchBall();
    /** Turn the head the way the ball was last seen. */
    boost::shared_ptr<action::JointAction> searchBallAfterGreat();
    /** Keep the ball in a band of the image. */
    boost::shared_ptr<action::JointAction> stickToBall();
    /** Level the head, then sweep the pan between -70 and 70 degrees. */
    boost::shared_ptr<action::JointAction> searchFlags();

    /** Cycles since the last good view (100: no turn towards a lost ball wanted). */
    static int lastCameraGreat() { return mLastCameraGreat; }
    /** Tests only: the counter as at program start. */
    static void resetForTest() { mLastCameraGreat = 0; }

    /// not used by the motion
    float restr[4];

private:
    static int mLastCameraGreat;
};

} // namespace task

#endif
