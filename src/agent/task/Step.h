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
     * side the opponent stands on. Two field players at the ball stood
     * chest to chest and, each still stepping forward, pushed each other
     * over, mostly backwards; not stepping forward there at all saved those
     * falls but left the two standing against each other (near_opponent_step
     * tells it).
     * Stepping aside, each away from the other's side, the two come apart
     * and go on for the ball. Duel trial in the real server, 12 runs of 40 s
     * of play on each of the seeds 700, 800 and 900, side by side with the
     * walk without it (70 and 85 falls in two rounds, 39 and 54 of them
     * backwards; the ball's way per run 4.7 and 3.8 m, median; within 0.3 m
     * of each other 22% of play): 0.05 m aside, 53 falls (24 backwards), the
     * ball 4.8 m, together 8%; 0.03 m aside, 48 falls, the ball 3.4 m,
     * together 15%. Five sets of three full self-play games at 0.05 m aside
     * within 0.3 m fell 0.79, 0.80, 0.95, 1.01 and 0.85 times per
     * robot-minute (the walk without it: 1.04 to 1.23 in six sets); falls
     * on the back with an opponent in front went from 28 a set to 8-11.
     * The radius is 0.4 m: 0.4 s before more than half of the falls left
     * at 0.3 m, the opponent in front still stood 0.3-0.45 m away (the two
     * close fast, and what the robot sees of the other lags), so the step
     * aside came late. Duel, same seeds and round: 0.3 m 66 falls, the ball
     * 5.3 m, together 10%; 0.4 m 44 falls, 4.2 m, 4%. Six sets of full
     * games at 0.4 m fell 0.78, 0.69, 0.68, 0.73, 0.89 and 0.81 times per
     * robot-minute (0.76 over all six; 0.88 over the five at 0.3 m), time
     * down 3.6 s (median, 90th percentile 5.8-6.4 s); the ball travelled
     * 85-100 m a game, opponents stood within 0.3 m of each other 5-7% of
     * play (10-12% at 0.3 m), and the eighteen games had 24 goals.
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
     * The longest forward step (m) of the fast and the straight gait. At
     * 0.25 m the robot in the real server now and then spun about its stance
     * foot (30-50 degrees of heading in 0.1-0.2 s) and fell, on straight ways
     * as well as turning: 5 such falls in 35 runs of the walk course. At
     * 0.22 m none in 20 runs, the straight walk 0.64 m/s instead of 0.68.
     */
    static constexpr float max_forward_step = 0.22f;

    /**
     * Beside an opponent the steps forward and back are short: within
     * near_opponent_radius (m) of an opponent seen lately, at most
     * near_opponent_step (m), so the robot comes up to an opponent, and to
     * the ball an opponent also goes for, at about 0.15 m/s. Two field
     * players meeting at the ball walked into each other at full steps and
     * pushed each other over, mostly onto the back. In the real server
     * (duel trial, runs of 60 s of play, side by side on the same seeds with
     * the full steps): falls per run 0.49 of the full steps' at 0.02 m
     * within 1 m, 0.52 at 0.03 m within 1.5 m, 0.66 at 0.03 m within 1 m,
     * 0.74 at 0.05 m, 0.85 at 0.08 m and 1.03 at 0.12 m (24 to 48 runs
     * each); also keeping the sideways steps to 0.03 m gained nothing
     * (0.55). Three full self-play games: 1.31 and 1.32 falls per
     * robot-minute (two sets) at 0.02 m within 1.5 m and 1.74 at 0.03 m
     * within 1 m, against 2.54 and 2.75 with the full steps; field players
     * lay 8-20% of the game instead of 24-32%, and goals stayed few (0.7 and
     * 1.7 a game against 1.0 and 2.7).
     * Tried on top of it (duel trial, side by side with it on the same seeds):
     * no step forward at all towards an opponent within 0.8 m that stands
     * nearer the ball, 146 falls in 50 runs against 163, but the ball
     * travelled 8.7 m a run against 10.3 m; three full games 1.25 falls per
     * robot-minute against 1.38 side by side (falls on the back with the
     * other robot in front halved, falls to the side did not change). No
     * step forward within 0.35 m of any opponent: 1.75 falls a run against
     * 3.3, but the two stood against each other at the ball, which
     * travelled 3.3-6.7 m a run (within 0.5 m: 0.4 falls, 2.4 m). The lift
     * lowered to 0.7 within 1.5 m: 75 falls in 24 runs against 91, but three
     * full self-play games fell 1.03 times per robot-minute, where sets of
     * three with this walk fell 1.04 to 1.23 times; steps of at least 0.2 s:
     * 93.
     * Also tried and not kept (duel trial, 12 runs on each of the seeds 700,
     * 800 and 900, the current walk 140 falls in the 36 runs): a hold of 0.1 s
     * with both feet down after every step within 0.6 m of an opponent, 128
     * falls (0.06 s: 89 against 97 in 24 runs). Short steps only beside an
     * opponent on its feet, one seen lying (its head below the walk's fallen
     * height) left out, as a robot would otherwise creep up beside a lying
     * opponent and stand in the way of its rise: 119 falls, but two sets of
     * three full games fell 1.29 and 1.32 times per robot-minute (the current
     * walk 1.52 and 1.13), walking falls 20 and 16 against 9 and 9, p90 time
     * down 8.3 and 9.4 s, and the time lying robots had a standing one within
     * 0.5 m went only from 20-27% to 19-20% of their time down.
     * Also tried and not kept: no step forward at all into an opponent seen
     * within 0.3 m and 60 degrees of where the robot faces. Two field players
     * at the ball came chest to chest (torsos 0.18-0.2 m apart) and, each
     * still stepping 0.02 m forward, leant on each other until one toppled,
     * mostly backwards (in a traced run it drifted back 0.3 m in 0.5 s from
     * a standstill while the other did not move). Duel trial, 12 runs on
     * each of the seeds 700, 800 and 900, side by side: 32 falls against 86,
     * but the ball travelled 2.4 m a run (median) against 5.3 m and the two
     * stood within 0.3 m of each other 47% of play against 20%; two sets of
     * three full games fell 0.83 and 0.89 times per robot-minute (the walk
     * kept: 1.04 to 1.23 in five sets), but the ball travelled 75-79 m a
     * game against 94-103 m, opponents stood within 0.3 m of each other 32%
     * of play against 14-19%, and the six games had 2 goals (the walk kept:
     * 16 in fifteen). The same within 25 degrees: 50 duel falls, the ball
     * 5.0 m a run, 30% together, but three full games fell 1.15 times per
     * robot-minute. Within 0.25 m (60 degrees): 48 falls, 2.9 m; within
     * 0.22 m: 67 falls, 3.4 m. A step back of 0.04 m when the smoothed
     * accelerometer showed the torso leaning back (its forward part above
     * 1 m/s^2, 0.3-0.5 s before a fall backwards): 59 duel falls against 72
     * (at 0.5 m/s^2: 67; a step back of 0.07 m: 75). The feet's pressure
     * shows such a fall sooner: the centre of pressure of the feet on the
     * ground sits at the heels' edge from 0.5 to 1.5 s before most falls
     * backwards in contact (its share of the last 0.3 s at least 0.8 in 71%
     * of the cycles 0.2 to 1 s before them, in 6% of the other cycles
     * beside an opponent), but steps planned on it with an opponent within
     * 0.35 m (0.5 m for the steps back) and 60 degrees ahead saved none of
     * them (duel, 36 runs as above, the walk kept 70 falls, 39 backwards):
     * no step forward while the share held, 64 (44 backwards); a step back
     * of 0.03 m, 71; a step back of 0.06 or 0.08 m once the heels had borne
     * the robot for 0.1 s, 73 and 75; 0.06 m after 0.16 s, 59 (40).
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
