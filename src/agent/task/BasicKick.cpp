/*
 * Runs one kick as a task: the constructor queues two centre-of-mass shifts, then perform hands
 * the legs to the key-frame engine's raise chain, amends the swing and acceleration frames so the
 * kicking foot meets the ball where it lies now, and ends in the squat pose. calKickParameter
 * derives the stand point and facing for the behaviour, and isAchieveable checks the robot against
 * its last result. The amendment functions share state: amendAccJointPose sets mErrPosBall and
 * mAccJointAngles, which amendBaituiJointPose2 and amendBaituiJointPose read. The chain-name
 * strings are left empty here and the two tables unfilled, so a concrete kick must supply them.
 */
#include "task/BasicKick.h"

#include "SoccerDefines.h"
#include "action/JointAction.h"
#include "controller/FixedAngleTrace.h"
#include "controller/Timing.h"
#include "core/WorldModel.h"
#include "math/Vector.h"
#include "task/MoveCoM.h"
#include "task/Walk.h"

#include <boost/make_shared.hpp>

#include <cmath>

namespace task {

using math::TransMatrixf;
using math::Vector2f;
using math::Vector3f;
using robot::humanoid::Humanoid;

// Class-wide, so every kick object reads the same tables; they start empty until a concrete kick
// fills them.
BasicKick::TAnkleDist BasicKick::mAnkleDist;
BasicKick::TDurationDist BasicKick::mDurationDist;

namespace {

// The key-frame engine is one shared instance, so frame changes made here are seen by every other
// task that drives it.
controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}

/// a stored ball position that counts as "not yet remembered"
const float ball_unset = 999.0f;

} // namespace

float BasicKick::bodyHeight()
{
    return Walk::getWalkHeight();
}

// Durations start at -1 as "not yet started" markers that perform tests before first use of each
// phase.
BasicKick::BasicKick(const Vector2f& target, const Vector2f& movePos, float biasAngle, bool isLeftLeg,
                     Task* primary)
    : Task(-1.0f, primary), mMovePos(movePos), mTarget(target), mIsLeftLeg(isLeftLeg), mMoveCoMDuration(0.4f),
      mAmendDuration(-1.0f), mAccStartTime(-1.0f), mBaituiStartTime(-1.0f), mBaituiDuration(0.0f),
      mErrPosBall(0.0f, 0.0f, 0.0f), mKickFootSkeletion(isLeftLeg ? Humanoid::L_FOOT : Humanoid::R_FOOT),
      mBiasAngle(biasAngle), mSquatDuration(0.6f), mSwingFootHoldTime(0.04f), mBallPos2D(ball_unset, ball_unset),
      kickType(0.0f)
{
    const Humanoid* h = Humanoid::loaded();
    // Without a loaded humanoid the half feet width is 0, so the second shift stays at the centre.
    const float w = h ? h->getHalfFeetWidth() : 0.0f;
    const float height = bodyHeight();
    // over the supporting foot: the right one (+x) for a left-leg kick
    const Vector3f comTarget(isLeftLeg ? 0.7f * w : -0.7f * w, 0.0f, height);
    // First centre the body at walk height, then move it sideways; with a half feet width of 0.055
    // the second target is x = 0.0385 for a left-leg kick and -0.0385 for a right one, each taking
    // 0.4 s.
    append(TTaskPtr(new MoveCoM(Vector3f(0.0f, 0.0f, height), mMoveCoMDuration, this)));
    append(TTaskPtr(new MoveCoM(comTarget, mMoveCoMDuration, this)));
}

// Reads mKickParameter as left by the last calKickParameter; before any call it compares against
// the default stand point (0, 0) and direction 0.
bool BasicKick::isAchieveable() const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const Vector2f d = wm.getMyOrigin2D() - mKickParameter.movePos;
    // Each axis is tested on its own, so a position 0.04 m off in both x and y still passes; the
    // direction difference is normalised first so 359 against 1 degree counts as 2.
    return std::fabs(d.x()) < stand_pos_tolerance && std::fabs(d.y()) < stand_pos_tolerance &&
           std::fabs(math::normalizeAngle(mKickParameter.bodyAng - wm.getMyWalkDirection())) < stand_dir_tolerance;
}

// Both are needed: the centre-of-mass sub-tasks can finish while the kick chain still runs, and a
// timed-out kick with sub-tasks left is not over.
bool BasicKick::isDone() const
{
    return mSubTaskList.empty() && isTimeOut();
}

// Uses the intercept ball position, so the stand point follows where the ball will be rather than
// where it is seen.
KickParameter BasicKick::calKickParameter()
{
    const Vector2f ballPos2D = core::WorldModel::GetSingleton().getInterceptBallGlobalPos2D();
    math::AngDeg alpha;
    // Up to a bias of about 90 degrees the offset's angle is measured from +y and corrected by the
    // bias; above it alpha is just the offset's direction from +x.
    if (mBiasAngle <= 90.001f)
        alpha = (90.0f - mBiasAngle) - math::atan2Deg(mMovePos.x(), mMovePos.y());
    else
        alpha = math::atan2Deg(mMovePos.y(), mMovePos.x());
    // gamma is the kick direction, from the ball towards the target.
    const math::AngDeg gamma = math::calClipAng(mTarget - ballPos2D, Vector2f(1.0f, 0.0f));
    math::AngDeg theta, beta;
    // The leg decides the signs; for a left leg with bias 10, gamma 30 and alpha 20, theta = 40
    // and beta = 10, so the robot faces 40 degrees and stands along 10 degrees from the ball.
    if (mIsLeftLeg) {
        theta = mBiasAngle + gamma;
        beta = gamma - alpha;
    } else {
        theta = gamma - mBiasAngle;
        beta = gamma + alpha;
    }
    const float len = mMovePos.length();
    // Only the offset's length is kept; its direction is replaced by beta, e.g. length 0.2 and
    // beta 10 gives the ball plus (0.197, 0.035).
    mKickParameter.movePos = ballPos2D + Vector2f(len * math::cosDeg(beta), len * math::sinDeg(beta));
    mKickParameter.bodyAng = theta;
    return mKickParameter;
}

bool BasicKick::shouldContinueKick()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    // The unset marker (999, 999) has length about 1412.8, above 999, so this branch fires only on
    // the first call, which stores the ball and lets the kick go on.
    if (mBallPos2D.length() > ball_unset) {
        mBallPos2D = wm.getBallGlobalPos2D();
        return true;
    }
    // A move over 0.05 m ends the kick, except during the four named raise and swing frames, when
    // the ball may already have been touched by the moving foot.
    if ((wm.getBallGlobalPos2D() - mBallPos2D).length() > ball_moved_dist) {
        const std::string& frame = engine().currentTaskName();
        if (frame != "qx_kick2R" && frame != "qx_kick3L" && frame != "qx_kick2L" && frame != "qx_kick3R")
            return false;
    }
    return true;
}

// Called once per cycle; the phases run in order: centre-of-mass sub-tasks, raise chain, swing
// frame, acceleration frame, then squat.
boost::shared_ptr<action::Action> BasicKick::perform()
{
    controller::FixedAngleTrace& fat = engine();
    // Zero duration and an empty sub-task list make isDone true at once while the robot returns to
    // squat.
    if (!shouldContinueKick()) {
        mDuration = 0.0f;
        clear();
        return fat.controlPreferThan("squat", "*");
    }
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const float now = wm.getSimTime();
    if (!mSubTaskList.empty()) {
        // On the first cycle the duration is set to both shifts plus the raise chain, e.g. 0.8 s
        // plus the chain's time.
        if (mStartTime < 0.0f)
            mDuration = 2.0f * mMoveCoMDuration + fat.calTaskTime(mRaiseRFootTask);
        // An empty action means the sub-tasks have nothing left to do, and only then is the raise
        // chain started.
        boost::shared_ptr<action::Action> act = Task::perform();
        if (act)
            return act;
        fat.setCurrentTask(raiseTask());
    }

    // Copied rather than referenced because the branches below change the engine's current task.
    const std::string frame = fat.currentTaskName();
    if (frame == mRaiseRFootTask || frame == mRaiseLFootTask)
        return fat.controlPreferThan(raiseTask(), "*");

    if (!mBaituiTask.empty() && frame == mBaituiTask) {
        // On the first swing cycle its frame time is read from the task map (0 when missing) and
        // the kick is lengthened by the hold time.
        if (mBaituiStartTime < 0.0f) {
            mBaituiStartTime = now;
            const controller::FixedAngleTrace::TTaskMap::const_iterator it = fat.taskMap().find(mBaituiTask);
            mBaituiDuration = it == fat.taskMap().end() ? 0.0f : it->second.time;
            mDuration += mSwingFootHoldTime;
        }
        const float remain = mBaituiStartTime + mBaituiDuration - now;
        // Drives to the swing pose over what is left of the frame, then holds it; with frame 0.2 s
        // and hold 0.04 s, at 0.22 s it drives over 0.02 s, and at 0.236 s the 0.004 s left falls
        // under 0.005 and the acceleration frame begins.
        if (remain + mSwingFootHoldTime > 0.005f)
            return amendBaituiJointPose2(remain > 0.0f ? remain : remain + mSwingFootHoldTime);
        fat.setCurrentTask(mAccTask);
        // An empty joint action for the cycle in which the engine is switched.
        return boost::make_shared<action::JointAction>();
    }

    if (!mAccTask.empty() && frame == mAccTask) {
        // The kick's length is reset here so the acceleration and the return to squat fit after
        // the time already spent.
        if (mAccStartTime < 0.0f) {
            mAccStartTime = now;
            mAmendDuration = getDesiredDuration();
            // the acceleration and the return to the squat, from now on
            mDuration = (now - mStartTime) + mSquatDuration + mAmendDuration;
        }
        const float remain = getRemainTime();
        // The acceleration pose is reached by the start of the last mSquatDuration, leaving that
        // time for the squat.
        if (remain > mSquatDuration + 0.005f)
            return amendAccJointPose(remain - mSquatDuration);
    }
    return fat.controlPreferThan("squat", "*");
}

BasicKick::TJointAngleMap BasicKick::framePose(const std::string& frame) const
{
    const controller::FixedAngleTrace& fat = engine();
    const controller::FixedAngleTrace::TTaskMap::const_iterator t = fat.taskMap().find(frame);
    if (t == fat.taskMap().end())
        return TJointAngleMap();
    const controller::FixedAngleTrace::TPoseMap::const_iterator p = fat.poseMap().find(t->second.pose);
    if (p == fat.poseMap().end())
        return TJointAngleMap();
    perception::JointPerception pose = p->second;
    // Mirrors when the frame's changeFoot flag differs from the leg, e.g. a frame without
    // changeFoot mirrors for a left-leg kick.
    if (t->second.changeFoot != mIsLeftLeg)
        pose.exchange();
    return pose.jointAngles();
}

// Chains forward kinematics from the supporting foot as it now stands, so the result is where the
// kicking foot would be with the given angles; identity is returned for the foot (and body) when
// no humanoid is loaded or the bone is absent.
TransMatrixf BasicKick::kickFootFor(const TJointAngleMap& angles, TransMatrixf* body) const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const Humanoid* h = Humanoid::loaded();
    TransMatrixf foot;
    foot.identity();
    if (body)
        body->identity();
    if (!h)
        return foot;
    const Humanoid::ESkeleton support = mIsLeftLeg ? Humanoid::R_FOOT : Humanoid::L_FOOT;
    TransMatrixf supportMat = !wm.getMyOriginTrans();
    supportMat.transfer(wm.getBoneTrans(support));
    robot::humanoid::TBoneMats mats;
    h->forwardKinematics(support, supportMat, angles, mats);
    const robot::humanoid::TBoneMats::const_iterator f = mats.find(h->getBoneId(mKickFootSkeletion));
    const robot::humanoid::TBoneMats::const_iterator b = mats.find(h->getBoneId(Humanoid::TORSO));
    if (f != mats.end())
        foot = f->second;
    if (body && b != mats.end())
        *body = b->second;
    return foot;
}

boost::shared_ptr<action::Action> BasicKick::amendAccJointPose(float t)
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const Humanoid* h = Humanoid::loaded();
    TJointAngleMap pose = framePose(mAccTask);
    if (h && !pose.empty()) {
        TransMatrixf body;
        // Keeps the torso pose too, as the fixed base for the inverse kinematics below.
        TransMatrixf foot = kickFootFor(pose, &body);
        // the pose meets the ball at the foot, one ball radius above the ground
        const Vector3f expected(foot.p().x(), foot.p().y(), serversetting::ball_radius);
        const Vector3f ball = wm.getMyOriginTrans().inverseTransform(wm.getBallGlobalPos());
        mErrPosBall = ball - expected;
        // Only the horizontal error is kept, so the foot is moved on the ground plane and its
        // height stays that of the key frame.
        mErrPosBall.z() = 0.0f;
        foot.p() += mErrPosBall;
        mAccJointAngles = pose;
        // Solves the leg from body to the shifted foot, starting from the key-frame angles.
        h->legInverseKinematics(mIsLeftLeg, body, foot, mAccJointAngles);
        // the ankle makes up for the present tilt of the shank
        const TJointAngleMap present = wm.predictedPerception().joints().jointAngles();
        robot::humanoid::TBoneMats mats;
        TransMatrixf support = !wm.getMyOriginTrans();
        support.transfer(wm.getBoneTrans(mIsLeftLeg ? Humanoid::R_FOOT : Humanoid::L_FOOT));
        h->forwardKinematics(mIsLeftLeg ? Humanoid::R_FOOT : Humanoid::L_FOOT, support, present, mats);
        const robot::humanoid::TBoneMats::const_iterator shank =
            mats.find(h->getBoneId(mIsLeftLeg ? Humanoid::L_SHANK : Humanoid::R_SHANK));
        const int ankle = h->getJointSensorId(mIsLeftLeg ? "llj5" : "rlj5");
        if (shank != mats.end() && ankle >= 0) {
            const Vector3f& o = shank->second.o();
            // Subtracts the elevation of the shank's o vector from the ankle, e.g. o = (0, 1, 1)
            // takes 45 degrees off.
            mAccJointAngles[ankle] -= math::atan2Deg(o.z(), std::sqrt(o.x() * o.x() + o.y() * o.y()));
        }
    }
    // Without a humanoid or the frame's pose, the previous mAccJointAngles (possibly empty) are
    // sent unchanged.
    return controller::Timing().control(wm.predictedPerception(), mAccJointAngles, t);
}

boost::shared_ptr<action::Action> BasicKick::amendBaituiJointPose(float t)
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    // Before any acceleration amendment, a fixed stored pose mirrored for a left leg is used; if
    // it is missing the last swing angles stay.
    if (mAccJointAngles.empty()) {
        const controller::FixedAngleTrace::TPoseMap::const_iterator p = engine().poseMap().find("oblique45III");
        if (p != engine().poseMap().end()) {
            perception::JointPerception pose = p->second;
            if (mIsLeftLeg)
                pose.exchange();
            mBaituiJointAngles = pose.jointAngles();
        }
    } else {
        mBaituiJointAngles = framePose(mBaituiTask);
        const TJointAngleMap acc = framePose(mAccTask);
        for (TJointAngleMap::iterator j = mBaituiJointAngles.begin(); j != mBaituiJointAngles.end(); ++j) {
            const TJointAngleMap::const_iterator amended = mAccJointAngles.find(j->first);
            const TJointAngleMap::const_iterator stored = acc.find(j->first);
            // Each swing joint gets the same change as the amended acceleration pose, e.g. stored
            // 30 and amended 34 adds 4; joints absent from either map keep their frame value.
            if (amended != mAccJointAngles.end() && stored != acc.end())
                j->second += amended->second - stored->second;
        }
    }
    return controller::Timing().control(wm.predictedPerception(), mBaituiJointAngles, t);
}

boost::shared_ptr<action::Action> BasicKick::amendBaituiJointPose2(float t)
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const Humanoid* h = Humanoid::loaded();
    TJointAngleMap pose = framePose(mBaituiTask);
    if (h && !pose.empty()) {
        TransMatrixf body;
        TransMatrixf foot = kickFootFor(pose, &body);
        // mErrPosBall is zero from construction until amendAccJointPose sets it, so the first
        // swing uses the frame's foot position.
        foot.p() += mErrPosBall;
        mBaituiJointAngles = pose;
        h->legInverseKinematics(mIsLeftLeg, body, foot, mBaituiJointAngles);
    }
    return controller::Timing().control(wm.predictedPerception(), mBaituiJointAngles, t);
}

} // namespace task
