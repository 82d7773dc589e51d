#ifndef TASK_BASICKICK_H
#define TASK_BASICKICK_H

// The kick task of the motion layer. A kick knows the kicking leg, the
// point the ball is to go to and where the robot must stand relative to the
// ball before it kicks (a stand offset and a bias angle). It gives the
// behaviour the stand point and body direction to walk to
// (calKickParameter), tells whether the robot has arrived there
// (isAchieveable) and, once running, first shifts the body over the
// supporting foot with two MoveCoM sub-tasks before the kick proper, which a
// concrete kind plays from key-frame chains. A kick ends early when the ball
// has moved away from where it lay at the kick's start, unless the
// key-frame engine is in a raise or swing frame (shouldContinueKick).
//
// Frames and units: field positions are global, metres; directions are
// degrees counter-clockwise from +x; the centre-of-mass targets are in the
// robot's origin frame (x to the right, y forward, z up; see
// task/LowerLimbsMotion.h). Durations in seconds. Think thread only; the
// class-wide kick tables are filled once per run by the concrete kick.

#include "task/Task.h"

#include "math/Angle.h"
#include "math/Matrix.h"
#include "math/TVector.h"
#include "perception/JointPerception.h"
#include "robot/humanoid/Humanoid.h"

#include <map>
#include <string>

namespace task {

/** Where to stand for a kick and which way to face there. */
struct KickParameter
{
    /// carried for callers; not computed by the kick
    math::AngDeg errLength = 0.0f;
    /// carried for callers; not computed by the kick
    math::AngDeg errAng = 0.0f;
    /// the stand point: where the robot's origin must be (global, metres)
    math::Vector2f movePos = math::Vector2f(0.0f, 0.0f);
    /// the body direction to face there (degrees)
    math::AngDeg bodyAng = 0.0f;
};

/** Holder of the kick modes that the behaviour's kick-height estimate takes. */
class Kick
{
public:
    enum KickMode
    {
        KICK_MODE_NORAML = 0,
        KICK_MODE_FAST = 1,
        KICK_MODE_LOW = 2,
        KICK_MODE_LOW2 = 3,
        KICK_MODE_LOW3 = 4,
        KICK_MODE_HIGH = 5,
        KICK_MODE_PASS_1 = 6,
        KICK_MODE_PASS_2 = 7,
        KICK_MODE_PASS_3 = 8,
        KICK_MODE_TEST = 9
    };
};

class BasicKick : public Task
{
public:
    typedef perception::JointPerception::TJointAngleMap TJointAngleMap;
    /// ankle angle (degrees) to the distance the ball goes (metres)
    typedef std::map<float, float> TAnkleDist;
    /// acceleration duration (seconds) to the distance the ball goes (metres)
    typedef std::map<float, float> TDurationDist;

    /** The ball counts as moved beyond this distance (metres). */
    static constexpr float ball_moved_dist = 0.05f;
    /** isAchieveable: largest position error per axis (metres, strict). */
    static constexpr float stand_pos_tolerance = 0.05f;
    /** isAchieveable: largest direction error (degrees, strict). */
    static constexpr float stand_dir_tolerance = 5.0f;

    /**
     * @p target: where the ball is to go (global); @p movePos: the stand
     * offset; @p biasAngle: bias of the stand direction (degrees);
     * @p isLeftLeg: the left leg kicks. Builds the two centre-of-mass
     * sub-tasks.
     */
    BasicKick(const math::Vector2f& target, const math::Vector2f& movePos, float biasAngle, bool isLeftLeg,
              Task* primary);

    /** At the stand point (each axis within 0.05 m) and facing the kick direction (within 5 degrees). */
    bool isAchieveable() const override;
    /** No sub-task left and the kick's time is out. */
    bool isDone() const override;
    /** The kick with its swing and acceleration poses amended to the ball's position. */
    boost::shared_ptr<action::Action> perform() override;

    /** The stand point and body direction for the ball where it lies now; kept in the kick too. */
    virtual KickParameter calKickParameter();
    /** Amendment path: drives the joints into the amended acceleration pose in @p t seconds. */
    virtual boost::shared_ptr<action::Action> amendAccJointPose(float t);
    /** Amendment path: the swing pose shifted by the acceleration pose's amendment. */
    virtual boost::shared_ptr<action::Action> amendBaituiJointPose(float t);
    /** Amendment path: the swing pose with the kicking foot moved to the ball, by inverse kinematics. */
    virtual boost::shared_ptr<action::Action> amendBaituiJointPose2(float t);
    /** Fills the ankle-angle table. */
    virtual void generateAnkleDistTable() = 0;
    /** Fills the duration table. */
    virtual void generateDurationDistTable() = 0;
    /** The ankle angle for the ball's distance from the target. */
    virtual math::AngDeg getDesiredAnkleAngle() = 0;
    /** The acceleration duration for this kick. */
    virtual float getDesiredDuration() = 0;
    /**
     * False when the ball lies more than 0.05 m from where it lay at the
     * first call, unless the key-frame engine is in a raise or swing frame.
     * The first call remembers the ball and answers true.
     */
    virtual bool shouldContinueKick();

    float getKickType() const { return kickType; }
    bool isLeftLeg() const { return mIsLeftLeg; }
    const math::Vector2f& getTarget() const { return mTarget; }
    const math::Vector2f& getMovePos() const { return mMovePos; }
    float getBiasAngle() const { return mBiasAngle; }
    const KickParameter& getKickParameter() const { return mKickParameter; }
    float getMoveCoMDuration() const { return mMoveCoMDuration; }
    float getSquatDuration() const { return mSquatDuration; }
    robot::humanoid::Humanoid::ESkeleton getKickFoot() const { return mKickFootSkeletion; }

    static const TAnkleDist& getAnkleDist() { return mAnkleDist; }
    static const TDurationDist& getDurationDist() { return mDurationDist; }

    /** The body height that the centre-of-mass shift holds (metres): the walk's height. */
    static float bodyHeight();

protected:
    /// the raise chain of the kicking leg
    const std::string& raiseTask() const { return mIsLeftLeg ? mRaiseLFootTask : mRaiseRFootTask; }
    /// the key-frame pose of frame @p frame, mirrored when the frame or a left-leg kick asks for it
    TJointAngleMap framePose(const std::string& frame) const;
    /// the present kicking foot (origin frame) for @p angles, from the supporting foot where it stands
    math::TransMatrixf kickFootFor(const TJointAngleMap& angles, math::TransMatrixf* body) const;

    /// stand offset: its length is the ball-to-stand-point distance
    const math::Vector2f mMovePos;
    /// the point to kick the ball to (global)
    math::Vector2f mTarget;
    /// the left leg kicks
    const bool mIsLeftLeg;
    /// the last result of calKickParameter
    KickParameter mKickParameter;
    /// duration of each centre-of-mass sub-task (s)
    float mMoveCoMDuration;
    /// duration of the acceleration phase of the amendment path (s); -1 until set
    float mAmendDuration;
    /// amended acceleration pose
    TJointAngleMap mAccJointAngles;
    /// amended swing pose
    TJointAngleMap mBaituiJointAngles;
    /// start of the acceleration phase (s); -1 until set
    float mAccStartTime;
    /// start of the swing phase (s); -1 until set
    float mBaituiStartTime;
    /// the swing frame's time (s)
    float mBaituiDuration;
    /// where the ball lies against where the kick pose expects it (origin frame, metres)
    math::Vector3f mErrPosBall;
    /// the kicking foot
    robot::humanoid::Humanoid::ESkeleton mKickFootSkeletion;
    /// key-frame chains: raise, swing and acceleration of the right and left leg
    std::string mRaiseRFootTask, mRaiseLFootTask;
    std::string mBaiRtuiTask, mBaiLtuiTask;
    std::string mAccRTask, mAccLTask;
    /// the swing and acceleration frames of the amendment path
    std::string mBaituiTask, mAccTask;
    /// bias of the stand direction (degrees)
    const float mBiasAngle;
    /// time for the return to "squat" after the kick (s)
    float mSquatDuration;
    /// extra hold of the swing frame (s)
    float mSwingFootHoldTime;
    /// the ball where it lay at the first shouldContinueKick; (999, 999): not yet
    math::Vector2f mBallPos2D;
    /// kick type number read by the behaviour
    float kickType;

    /// the kick tables, filled by the concrete kick
    static TAnkleDist mAnkleDist;
    static TDurationDist mDurationDist;
};

} // namespace task

#endif
