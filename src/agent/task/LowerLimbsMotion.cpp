/*
 * Turns the three pose targets into joint angles and drives the joints towards them each cycle.
 * perform starts from the predicted joint angles, lets solveJoints write the solved leg and arm
 * angles over them, and hands the result to controller::Timing. When the next subtask is also a
 * LowerLimbsMotion whose solve is not MISSED, its angles are passed along for the blend.
 * solveJoints keeps one answer per set of targets in mutable members, so a motion first solved as
 * a follower is not solved again when it runs with the same targets. When calJoints fails, solve
 * grades the answer by running forward kinematics on each leg through legMiss.
 */
#include "task/LowerLimbsMotion.h"

#include "controller/Timing.h"
#include "core/WorldModel.h"
#include "robot/device/joint/Joint.h"
#include "robot/humanoid/Bone.h"
#include "robot/humanoid/Humanoid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace task {

using math::TransMatrixf;
using robot::humanoid::Humanoid;

namespace {

// The comparison is exact, element by element, so any change to a target, however small, counts as
// a new pose and drops the kept answer.
bool samePose(const TransMatrixf& a, const TransMatrixf& b)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            if (a.R()(i, j) != b.R()(i, j))
                return false;
        if (a.p()[i] != b.p()[i])
            return false;
    }
    return true;
}

/** The joints that calJoints writes: both legs and both arms. */
std::vector<unsigned int> solvedJointIds()
{
    // With no model loaded the list stays empty, so solveJoints keeps no angles and writes none
    // back.
    std::vector<unsigned int> ids;
    const Humanoid* h = Humanoid::loaded();
    if (!h)
        return ids;
    const Humanoid::ESkeleton feet[2] = {Humanoid::L_FOOT, Humanoid::R_FOOT};
    for (Humanoid::ESkeleton foot : feet) {
        Humanoid::TBoneRoute route;
        // A foot with no bone route from the torso adds no leg joints; a bone with several degrees
        // of freedom adds one id per axis.
        if (!h->findRoute(Humanoid::TORSO, foot, route))
            continue;
        for (const auto& bone : route)
            if (bone && bone->joint())
                for (unsigned int axis = 0; axis < bone->dofCount(); ++axis)
                    ids.push_back(bone->joint()->DOF(axis).id);
    }
    static const char* const arms[8] = {"laj1", "laj2", "laj3", "laj4", "raj1", "raj2", "raj3", "raj4"};
    for (const char* name : arms) {
        // An arm joint the model lacks has a negative id and is skipped.
        const int id = h->getJointSensorId(name);
        if (id >= 0)
            ids.push_back(static_cast<unsigned int>(id));
    }
    return ids;
}

} // namespace

LowerLimbsMotion::LowerLimbsMotion(float t, Task* primary) : Task(t, primary)
{
    mDesiredBody.identity();
    mDesiredFootL.identity();
    mDesiredFootR.identity();
}

LowerLimbsMotion::LowerLimbsMotion(const TransMatrixf& body, const TransMatrixf& footL, const TransMatrixf& footR,
                                   float t, Task* primary)
    : Task(t, primary), mDesiredBody(body), mDesiredFootL(footL), mDesiredFootR(footR)
{}

bool LowerLimbsMotion::isDone() const
{
    return isTimeOut();
}

bool LowerLimbsMotion::revise(boost::shared_ptr<Task>)
{
    return false;
}

void LowerLimbsMotion::avoidFootCollide(TransMatrixf&, const TransMatrixf&) {}

bool LowerLimbsMotion::calJoints(TJointAngleMap& angles) const
{
    const Humanoid* h = Humanoid::loaded();
    // ok stays false without a model, but the arm motion still runs on the target positions.
    bool ok = false;
    if (h) {
        const bool left = h->legInverseKinematics(true, mDesiredBody, mDesiredFootL, angles);
        const bool right = h->legInverseKinematics(false, mDesiredBody, mDesiredFootR, angles);
        ok = left && right;
    }
    controller::ArmMotion().control(angles, mDesiredFootL.p(), mDesiredFootR.p(), mDesiredBody.p());
    return ok;
}

LowerLimbsMotion::ESolution LowerLimbsMotion::solveJoints(TJointAngleMap& angles) const
{
    // The kept answer is only valid for the exact targets it was solved for; if any of the three
    // differs, it is solved anew.
    if (mSolved && !(samePose(mSolvedFor[0], mDesiredBody) && samePose(mSolvedFor[1], mDesiredFootL) &&
                     samePose(mSolvedFor[2], mDesiredFootR)))
        mSolved = false;
    if (!mSolved) {
        mSolvedFor[0] = mDesiredBody;
        mSolvedFor[1] = mDesiredFootL;
        mSolvedFor[2] = mDesiredFootR;
        // The solve runs on a copy, and only the ids from solvedJointIds are kept. Every other
        // joint in the caller's map keeps its value, whether the answer is fresh or kept.
        TJointAngleMap work = angles;
        mSolution = solve(work);
        mSolvedJoints.clear();
        for (unsigned int id : solvedJointIds()) {
            const auto it = work.find(id);
            if (it != work.end())
                mSolvedJoints[id] = it->second;
        }
        mSolved = true;
    }
    // The kept angles are written on both fresh and repeated calls, so each caller gets the same
    // angles for the same targets.
    for (const auto& e : mSolvedJoints)
        angles[e.first] = e.second;
    return mSolution;
}

LowerLimbsMotion::ESolution LowerLimbsMotion::solve(TJointAngleMap& angles) const
{
    if (calJoints(angles))
        return SOLVED;
    if (!Humanoid::loaded())
        return MISSED;
    float worstPos = 0.0f;
    float worstAng = 0.0f;
    // The worse leg decides the grade. Misses of 0.004 m / 2 deg and 0.008 m / 6 deg give 0.008 m
    // and 6 deg; 6 exceeds near_miss_ang (5), so the result is MISSED.
    for (int leg = 0; leg < 2; ++leg) {
        const bool isLeft = leg == 0;
        float pos = 0.0f;
        float ang = 0.0f;
        legMiss(isLeft, mDesiredBody, isLeft ? mDesiredFootL : mDesiredFootR, angles, pos, ang);
        worstPos = std::max(worstPos, pos);
        worstAng = std::max(worstAng, ang);
    }
    // a miss that is not a number is never near
    if (worstPos <= near_miss_pos && worstAng <= near_miss_ang)
        return NEAR_MISS;
    return MISSED;
}

void LowerLimbsMotion::legMiss(bool isLeft, const TransMatrixf& body, const TransMatrixf& foot,
                               const TJointAngleMap& angles, float& posMiss, float& angMiss)
{
    // Both misses stay NaN whenever there is no model, no route, or no foot bone in the
    // forward-kinematics result.
    posMiss = NAN;
    angMiss = NAN;
    const Humanoid* h = Humanoid::loaded();
    if (!h)
        return;
    const Humanoid::ESkeleton end = isLeft ? Humanoid::L_FOOT : Humanoid::R_FOOT;
    Humanoid::TBoneRoute route;
    if (!h->findRoute(Humanoid::TORSO, end, route))
        return;
    robot::humanoid::TBoneMats mats;
    // The body target is the root, and the foot's reached pose is compared with its target in
    // position (metres) and rotation (degrees).
    h->forwardKinematics(route, body, angles, mats);
    const auto reached = mats.find(h->getBoneId(end));
    if (reached == mats.end())
        return;
    posMiss = (reached->second.p() - foot.p()).length();
    angMiss = static_cast<float>(Humanoid::rotationBetweenDeg(foot, reached->second));
}

boost::shared_ptr<action::Action> LowerLimbsMotion::perform()
{
    Task::perform();
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const perception::JointPerception& now = wm.predictedPerception().joints();
    // Starting from the predicted angles leaves every joint the solver does not write at its
    // present angle.
    mDesiredJoints = now.jointAngles();
    // The legs are solved for the targets alone, whatever the gyroscope
    // reads: a walk pitches its own torso fast at every landing, and turning
    // the torso target against the gyroscope's rate or drift made the walk
    // fall or saved no falls at the ball.
    // a leg the solver can't place still moves towards its answer
    solveJoints(mDesiredJoints);
    // The time this motion has left is the time Timing gets to reach the targets.
    const float t = getRemainTime();

    controller::Timing timing;
    const TTaskPtr next = getNextOfAllSubTask();
    // Only a following LowerLimbsMotion is blended. Any other follower, or a MISSED one, leads to
    // an empty map and -1 being passed to Timing.
    const LowerLimbsMotion* follower = dynamic_cast<const LowerLimbsMotion*>(next.get());
    if (follower) {
        TJointAngleMap after = mDesiredJoints;
        // a near miss of the follower is blended into all the same: dropping
        // the blend would stop the joints at this target for one cycle
        if (follower->solveJoints(after) != MISSED)
            return timing.control(now, mDesiredJoints, t, after, follower->getRemainTime());
    }
    return timing.control(now, mDesiredJoints, t, TJointAngleMap(), -1.0f);
}

} // namespace task
