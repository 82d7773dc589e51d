#ifndef TASK_LOWERLIMBSMOTION_H
#define TASK_LOWERLIMBSMOTION_H

// Leg motion primitives: a target placement of the torso and of both feet,
// turned into leg joint angles by inverse kinematics, with the arms swinging
// against the legs, driven there along the cubic speed profile of
// controller::Timing and blended into the leg motion that follows.
//
// Frame: the targets are rigid transforms in the robot's ground origin
// frame (core::WorldModel::getMyOriginTrans): on the ground between the
// feet, x to the right, y forward, z up; metres and degrees. The standard
// place of the left foot is at x = -h, of the right foot at x = +h (h the
// model's half feet width); a foot on the ground has its origin at the
// model's minimum foot height.
//
// The subclasses only differ in how they set the three targets. Think
// thread only.

#include "task/Task.h"

#include "math/Matrix.h"
#include "perception/JointPerception.h"

namespace task {

class LowerLimbsMotion : public Task
{
public:
    typedef perception::JointPerception::TJointAngleMap TJointAngleMap;

    /** How well the leg solver met the targets. */
    enum ESolution
    {
        /// both legs within the solver's own tolerance
        SOLVED = 0,
        /// a leg missed, but by no more than near_miss_pos / near_miss_ang
        NEAR_MISS = 1,
        /// a leg missed by more, or the solver gave no answer
        MISSED = 2
    };

    /** A miss of the foot position up to this (metres) still counts as near. */
    static constexpr float near_miss_pos = 0.01f;
    /** A miss of the foot orientation up to this (degrees) still counts as near. */
    static constexpr float near_miss_ang = 5.0f;

    /** Duration @p t seconds; the targets are left to the subclass. */
    LowerLimbsMotion(float t, Task* primary);
    LowerLimbsMotion(const math::TransMatrixf& body, const math::TransMatrixf& footL,
                     const math::TransMatrixf& footR, float t, Task* primary);

    /** Done once its time is out. */
    bool isDone() const override;
    /** The speeds of this cycle towards the targets, blended into the next leg motion. */
    boost::shared_ptr<action::Action> perform() override;
    /** Merges nothing. */
    virtual bool revise(boost::shared_ptr<Task> rt);
    using Task::revise;

    /**
     * Fills @p angles (the angles to start from) with the leg angles that
     * put the feet targets under the body target, and the arm angles. True
     * only when both legs are solved; the arms are written in any case.
     */
    bool calJoints(TJointAngleMap& angles) const;
    /**
     * calJoints with the size of the worse leg's miss. The answer for the
     * present targets is worked out once and kept (the solver is the costly
     * part of a cycle, and a leaf is solved first as the follower of the leaf
     * before it): later calls for the same targets write the kept leg and arm
     * angles into @p angles. Changed targets are solved anew.
     */
    ESolution solveJoints(TJointAngleMap& angles) const;

    const TJointAngleMap& getDesiredJoints() const { return mDesiredJoints; }
    const math::TransMatrixf& getDesiredBody() const { return mDesiredBody; }
    const math::TransMatrixf& getDesiredFootL() const { return mDesiredFootL; }
    const math::TransMatrixf& getDesiredFootR() const { return mDesiredFootR; }

    /** Where the foot of one leg lands for @p angles, against its target: position and angle misses. */
    static void legMiss(bool isLeft, const math::TransMatrixf& body, const math::TransMatrixf& foot,
                        const TJointAngleMap& angles, float& posMiss, float& angMiss);

protected:
    /** Forgets the kept answer of the solver; call after changing a target. */
    void targetsChanged() { mSolved = false; }

    /** Hook after the feet are placed; leaves both targets as they are. */
    void avoidFootCollide(math::TransMatrixf& moveFoot, const math::TransMatrixf& supFoot);

    /// target of the torso
    math::TransMatrixf mDesiredBody;
    /// target of the left foot
    math::TransMatrixf mDesiredFootL;
    /// target of the right foot
    math::TransMatrixf mDesiredFootR;
    /// this cycle's joint angles (filled by perform)
    TJointAngleMap mDesiredJoints;

private:
    ESolution solve(TJointAngleMap& angles) const;

    /// the solver's answer for the present targets is kept
    mutable bool mSolved = false;
    mutable ESolution mSolution = MISSED;
    /// the leg and arm angles of that answer
    mutable TJointAngleMap mSolvedJoints;
    /// the targets of that answer
    mutable math::TransMatrixf mSolvedFor[3];
};

} // namespace task

#endif
