#ifndef TASK_STEP_H
#define TASK_STEP_H

// One walking step: the swing of one foot from where the previous step left
// it to a new place, with a turn of the body. The constructor turns the
// walk's wish into a step size and turn within fixed limits (of size, of
// change from the previous step and of turn), picks the duration and the
// lift, and splits the swing into equal sub-steps, each a task::SwingFoot
// with the foot on a parabola; the task tree plays them in turn.
//
// Frame: sizes are 2-D vectors in the walking frame, x sideways (positive
// to the right of the walking direction), y forward, metres. Turns are
// degrees, positive to the left. A left step swings the left foot.
//
// The limits are class-wide and shared with the walk's planning; the
// constructor rewrites the forward size limit every time and lowers the turn
// limit for good after a long step. Think thread only.

#include "task/Task.h"

#include "math/Angle.h"
#include "math/TVector.h"

namespace task {

/**
 * What the step and the slow step share: which foot swings, the size and
 * turn finally chosen, the rules of size and turn that both apply in the
 * same way, and how a step ends and acts.
 */
class StepBase : public Task
{
public:
    /** At most one sub-step left and readings of the foot-pressure sensors 0 and 1. */
    bool isTerminable() const override;
    bool isDone() const override;
    /** The running sub-step's action; all joints at rest when there is none. */
    boost::shared_ptr<action::Action> perform() override;

    bool isLeft() const { return mIsLeft; }
    const math::Vector2f& size() const { return mSize; }
    const math::Vector2f& sizeAcc() const { return mSizeAcc; }
    math::AngDeg dir() const { return mDir; }

protected:
    StepBase(bool isLeft, const math::Vector2f& size, Task* primary);

    /**
     * The turn wished by @p dir after a previous turn @p preDir: the change
     * clamped to @p maxDirAcc and scaled by max(@p floor, 1 - |@p preSize| /
     * |@p maxSize|), added to @p preDir (not yet kept within the foot's range).
     */
    static math::AngDeg turnAfter(math::AngDeg dir, math::AngDeg preDir, const math::Vector2f& preSize,
                                  const math::Vector2f& maxSize, math::AngDeg maxDirAcc, float floor);
    /** The shift of the swing foot that this step's turn causes; @p w: half the feet width. */
    math::Vector2f turnShift(float w) const;
    /** A wish longer than 1 m becomes one of length 2 before the limits. */
    void shortenLongWish();
    /** The size may change from @p preSize by at most @p maxSizeAcc per axis, scaled by cos of the turn. */
    void limitSizeChange(const math::Vector2f& preSize, const math::Vector2f& maxSizeAcc);
    /** Scales the size down to @p maxLen; true (a short step, lifted less) when it is below @p shortLen. */
    bool limitLength(float maxLen, float shortLen);
    /** Keeps the size within [@p minSize, @p maxSize] (forward first) and takes the change from @p preSize. */
    void clampSize(const math::Vector2f& minSize, const math::Vector2f& maxSize, const math::Vector2f& preSize);
    /** Where the swing foot starts, seen from the new stance, after a step of @p preSize and @p preDir. */
    math::Vector2f swingStart(float w, const math::Vector2f& preSize, math::AngDeg preDir) const;

    /** The swing split into @p n sub-steps: the way, the foot's turn and the parabola of the lift per sub-step. */
    struct Swing
    {
        math::Vector2f way;
        math::AngDeg turn;
        float b, a; // the lift of sub-step i is b i + a i^2
        math::AngDeg toeTilt;
    };
    Swing splitSwing(const math::Vector2f& swingVec, math::AngDeg preDir, float swingHeight, int n,
                     float stepTime) const;

    /// this step swings the left foot
    bool mIsLeft;
    /// the step size finally chosen
    math::Vector2f mSize;
    /// change of size from the previous step
    math::Vector2f mSizeAcc;
    /// the step's turn, degrees
    math::AngDeg mDir;
};

class Step : public StepBase
{
public:
    typedef boost::shared_ptr<const Step> TConstStepPtr;

    /**
     * @p isLeft: the left foot swings; @p bull: an opponent is close (lower
     * lift); @p size, @p dir: the wished size and turn; @p preStep: the
     * walk's previous step, null for the first; @p bodyHeight: the torso
     * height held; @p shouldback: the walk faces the way ahead (larger step,
     * longer duration, taller sub-steps without the landing one); @p Target:
     * the walk's planned point (no effect); @p isTuring: turning on the spot;
     * @p sideWalk: walking sideways (the forward wish is dropped);
     * @p is4Kick: the approach to a kick.
     */
    Step(bool isLeft, bool bull, const math::Vector2f& size, math::AngDeg dir, TConstStepPtr preStep,
         float bodyHeight, bool shouldback, math::Vector2f Target, bool isTuring, bool sideWalk, bool is4Kick,
         Task* primary);

    float getTotalTime() const { return mTotalTime; }
    float getSwingHeight() const { return mSwingHeight; }
    bool getTimeControl() const { return timeControl; }
    const math::Vector3f& getBodyAng() const { return bodyAng; }
    const math::Vector2f& getMyOri2d() const { return myOri2d; }
    /** Sub-steps left. */
    float getSubSize() const { return static_cast<float>(mSubTaskList.size()); }

    static const math::Vector2f& getMaxSizeAcc() { return mMaxSizeAcc; }
    static math::Vector2f getMaxSize() { return mMaxSize; }
    static math::AngDeg getMaxDirAcc() { return mMaxDirAcc; }
    static math::AngDeg getMaxDir() { return mMaxDir; }
    static float getStepTime() { return mStepTime; }

    /**
     * The world model's mean perception interval as motion timing uses it:
     * kept within [0.02, 0.06] s, so that a history that starts at time 0
     * on a server whose clock already runs, or one without any interval,
     * gives a sensible sub-step.
     */
    static float motionStepTime();
    /** The sub-step length for a mean perception interval @p avg: whole pairs of 0.02 s cycles. */
    static float subStepTime(float avg);
    /** The number of sub-steps of @p stepTime in @p totalTime, rounded up, at least @p least. */
    static int subStepCount(float totalTime, float stepTime, int least);

    /** Tests only: the class-wide limits as at program start. */
    static void resetForTest();

    /**
     * Chest to chest with an opponent the robot steps aside, not on: with an
     * opponent seen lately within chest_opponent_radius (m) and
     * chest_opponent_angle (degrees) of where the robot faces, no step
     * forward, and a step of chest_side_step (m) sideways, away from the
     * side the opponent stands on. Two field players at the ball that stood
     * chest to chest and each stepped forward pushed each other over, mostly
     * backwards; stepping aside, each away from the other's side, they come
     * apart and go on for the ball. The radius is wider than the chests'
     * contact, as the two close fast and what the robot sees of the other
     * lags: at 0.3 m the step aside came late.
     * 0.4 m: in six sets of full self-play games 0.76 falls per robot-minute (0.88 at 0.3 m).
     */
    static constexpr float chest_opponent_radius = 0.4f;
    static constexpr math::AngDeg chest_opponent_angle = 60.0f;
    static constexpr float chest_side_step = 0.05f;
    /**
     * The sideways step (m, positive to the right) that takes a robot facing
     * @p facing (degrees, field frame) past an opponent at @p toOpponent
     * (field frame, from the robot): chest_side_step away from the side the
     * opponent stands on (to the left when it stands straight ahead), or 0
     * when it does not stand chest to chest ahead.
     */
    static float sideStepAround(const math::Vector2f& toOpponent, math::AngDeg facing);
    /** sideStepAround for the nearest opponent seen lately chest to chest ahead, 0 with none. */
    static float sideStepAroundOpponent();

private:
    /// the duration was stretched by the time-control rule
    bool timeControl;
    /// planned duration, seconds
    float mTotalTime;
    /// highest lift of the swing foot, metres
    float mSwingHeight;
    /// the robot's origin on the field when the step was made
    math::Vector2f myOri2d;
    /// the torso angles when the step was made, degrees
    math::Vector3f bodyAng;

    /**
     * The longest forward step (m) of the fast and the straight gait. Longer
     * steps now and then spun the robot about its stance foot, and it fell.
     * 0.22 m: no such fall in 20 runs of the walk course (0.25 m: 5 in 35).
     */
    static constexpr float max_forward_step = 0.22f;

    /**
     * Beside an opponent the steps forward and back are short: within
     * near_opponent_radius (m) of an opponent seen lately, at most
     * near_opponent_step (m), so the robot comes up to an opponent, and to
     * the ball an opponent also goes for, at about 0.15 m/s. Two field
     * players meeting at the ball at full steps walked into each other and
     * pushed each other over, mostly onto the back.
     * Full self-play games: 1.31 falls per robot-minute against 2.54 with full steps.
     */
    static constexpr float near_opponent_radius = 1.5f;
    static constexpr float near_opponent_step = 0.02f;
    /** An opponent seen lately stands within near_opponent_radius of me. */
    static bool isOpponentNear();

    static math::Vector2f mMaxSizeAcc;
    static math::Vector2f mMinSize;
    static math::Vector2f mMaxSize;
    static math::AngDeg mMaxDirAcc;
    static math::AngDeg mMaxDir;
    static math::AngDeg mMinDir;
    static float mStepTime;
};

} // namespace task

#endif
