// The skills of the player: walking to a point, beaming, kicking, shooting,
// dribbling, clearing, defending and passing. Each skill asks the balance
// watch first (through goTo, goToSlow or directly), turns its decision into
// tasks on the root task and returns the root's action of the cycle.
//
// No non-finite number may reach a command: directions of zero-length
// vectors count as no direction (a zero offset), and goTo refuses a target
// or direction that is not finite.

#include "soccer/Player.h"

#include "action/Actions.h"
#include "action/BeamAction.h"
#include "controller/FixedAngleTrace.h"
#include "core/BodyNames.h"
#include "core/WorldModel.h"
#include "math/Vector.h"
#include "perception/Hear.h"
#include "soccer/PassZoneStrategy.h"
#include "task/Shoot.h"
#include "task/Walk.h"
#include "task/WalkSlow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <utility>

namespace soccer {

using math::AngDeg;
using math::Vector2f;
using math::Vector3f;

const float Player::max_shoot_distance = 5.0f;
const float Player::min_shoot_angle = 5.0f;
const float Player::min_dribble_angle = 1.0f;
const float Player::shot_memory_dist = 1.0f;
const float Player::beam_retry_dist = 0.2f;
const float Player::beam_settle_time = 1.0f;
const float Player::beam_phase_gap = 0.1f;
const int Player::max_beam_retries = 2;
const float Player::start_pose_leg_err = 5.0f;
const float Player::start_pose_wait = 4.0f;

namespace {

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

/// below this length (m) a vector has no direction
const float min_unit_length = 1e-6f;

/** @p v scaled to length 1; the zero vector when it has no direction (or is not finite). */
Vector2f unit(const Vector2f& v)
{
    const float len = v.length();
    if (!(len > min_unit_length) || !std::isfinite(len))
        return Vector2f(0.0f, 0.0f);
    return v / len;
}

/// The leg joint farthest from its angle in the start pose "init" by the
/// newest joint readings: its name and the difference (degrees). Joints that
/// the pose does not hold are left out.
std::pair<std::string, AngDeg> worstLegJointFromStartPose()
{
    static const char* const legs[] = {"rlj1", "rlj2", "rlj3", "rlj4", "rlj5", "rlj6",
                                       "llj1", "llj2", "llj3", "llj4", "llj5", "llj6"};
    const controller::FixedAngleTrace::TPoseMap& poses = controller::FixedAngleTrace::GetSingleton().poseMap();
    const controller::FixedAngleTrace::TPoseMap::const_iterator pose = poses.find("init");
    std::pair<std::string, AngDeg> worst("", 0.0f);
    if (pose == poses.end())
        return worst;
    const perception::JointPerception& present = wm().lastPerception().joints();
    for (const char* name : legs) {
        const int id = core::BodyNames::findSensorIdByName(core::BodyNames::current().jointSensors, name);
        if (id < 0 || pose->second.jointMap().count(static_cast<unsigned int>(id)) == 0)
            continue;
        const AngDeg diff = std::fabs(math::calClipAng(present.jointAng(static_cast<unsigned int>(id)),
                                                       pose->second.jointAng(static_cast<unsigned int>(id))));
        if (diff > worst.second)
            worst = std::make_pair(std::string(name), diff);
    }
    return worst;
}

bool isFinite(const Vector2f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y());
}

/** @p v turned counter-clockwise by @p ang degrees. */
Vector2f rotated(const Vector2f& v, AngDeg ang)
{
    const float c = math::cosDeg(ang), s = math::sinDeg(ang);
    return Vector2f(c * v.x() - s * v.y(), s * v.x() + c * v.y());
}

float sqr(float x)
{
    return x * x;
}

/**
 * Hands a new walk of kind W to the root: it revises the walk of that kind
 * at the front; behind another running task (a kick, a fall) it revises the
 * walk of its kind already queued there, and only when there is none is it
 * appended. A walk skill asked in every cycle while a kick runs so leaves
 * one walk waiting, not one more per cycle.
 */
template <class W>
void reviseOrAppend(task::Task& root, const task::Task::TTaskPtr& walk)
{
    task::Task::TTaskPtr first = root.getFirstSubTask();
    if (first && boost::dynamic_pointer_cast<W>(first)) {
        first->revise(walk);
        return;
    }
    const task::Task::TTaskList& list = root.getSubTaskList();
    for (task::Task::TTaskList::const_reverse_iterator it = list.rbegin(); it != list.rend(); ++it) {
        if (*it != first && boost::dynamic_pointer_cast<W>(*it)) {
            (*it)->revise(walk);
            return;
        }
    }
    root.append(walk);
}

/** Where the ray from @p pos in direction @p a meets the line at @p x; @p fallback when it does not. */
float yOnLine(const Vector2f& pos, float x, AngDeg a, float fallback)
{
    const float y = pos.y() + (x - pos.x()) * math::tanDeg(a);
    return std::isfinite(y) ? y : fallback;
}

/**
 * A kick running on @p root is finished first: its action, or null when none
 * runs or it has nothing to do. The balance watch is asked before the kick's
 * next cycle, as before every other motion: a robot knocked over in the middle
 * of a kick would otherwise lie unseen until the kick had played through, and
 * only then would the watch's 0.3 s of a steady posture begin.
 */
Player::TActionPtr finishRunningKick(task::Task& root, task::KeepBalance& balance)
{
    if (!boost::dynamic_pointer_cast<task::BasicKick>(root.getFirstSubTask()) || wm().isGameStateChanged())
        return Player::TActionPtr();
    Player::TActionPtr act = balance.perform();
    if (act) {
        root.clear();
        return act;
    }
    return root.perform();
}

} // namespace

// ---- walking ----------------------------------------------------------------

Player::TActionPtr Player::goTo(const Vector2f& stopPos, AngDeg dir, bool avoidBall, bool is4Kick)
{
    TActionPtr act = mBalance.perform();
    if (act) {
        mTask.clear();
        return act;
    }
    // a target without a number would walk the robot anywhere: stay put instead
    const Vector2f target = isFinite(stopPos) ? stopPos : wm().getMyOrigin2D();
    const AngDeg direction = std::isfinite(dir) ? math::normalizeAngle(dir) : wm().getMyWalkDirection();
    const bool bull = isSpaceAhead(Vector2f(9.0f, 0.0f), 0.2f) != 0;
    task::Task::TTaskPtr walk(new task::Walk(target, direction, avoidBall, bull, is4Kick,
                                             Vector3f(0.01f, 0.01f, 3.0f), 0, false, false, nullptr));
    reviseOrAppend<task::Walk>(mTask, walk);
    return mTask.perform();
}

Player::TActionPtr Player::goToSlow(const Vector2f& stopPos, AngDeg dir, bool avoidBall, bool is4Kick)
{
    TActionPtr act = mBalance.perform();
    if (act) {
        mTask.clear();
        return act;
    }
    const Vector2f target = isFinite(stopPos) ? stopPos : wm().getMyOrigin2D();
    const AngDeg direction = std::isfinite(dir) ? math::normalizeAngle(dir) : wm().getMyWalkDirection();
    task::Task::TTaskPtr walk(new task::WalkSlow(target, direction, avoidBall, nullptr));
    reviseOrAppend<task::WalkSlow>(mTask, walk);
    return mTask.perform();
}

Player::TActionPtr Player::goTo(const Vector2f& stopPos, const Vector2f& lookAt, bool avoidBall, bool is4Kick)
{
    return goTo(stopPos, (lookAt - stopPos).angle(), avoidBall, false);
}

Player::TActionPtr Player::goToSlow(const Vector2f& stopPos, const Vector2f& lookAt, bool avoidBall, bool is4Kick)
{
    return goToSlow(stopPos, (lookAt - stopPos).angle(), avoidBall, false);
}

Player::TActionPtr Player::walkToBall()
{
    const Vector2f ball = wm().getBallGlobalPos2D();
    return goTo(ball, (ball - wm().getMyOrigin2D()).angle(), true, false);
}

Player::TActionPtr Player::beamAndInit(const Vector3f& beamPos)
{
    mBalance.perform();
    mBalance.reset();
    mTask.clear();
    controller::FixedAngleTrace& engine = controller::FixedAngleTrace::GetSingleton();
    TActionPtr init = engine.controlPreferThan("init", "*");
    boost::shared_ptr<action::Actions> acts(new action::Actions());
    // The position is the camera's, which sits some centimetres ahead of the
    // torso that the server puts on the spot, and it comes from noisy vision:
    // after a beam to this spot, only a robot clearly away from it (moved by
    // someone else) is beamed again, and not before the estimate has caught up.
    const float now = wm().getSimTime();
    if (mStartPoseSince < 0.0f) {
        mStartPoseSince = now;
        mStartUpMode = wm().getPlayMode();
    } else if (wm().getPlayMode() != mStartUpMode) {
        // the start-up ended with the play mode that it began in (a player
        // that joined during play is beamed next at a goal, minutes later)
        mStartPoseHeld = true;
        mStartPoseBeams = 0;
    }
    if (now - mBeamCallTime > beam_phase_gap)
        mBeamTime = -1.0f; // a new beaming phase: nothing beamed yet
    mBeamCallTime = now;
    const bool beamedHere = mBeamTime >= 0.0f && (mBeamSpot - beamPos).length() < 0.001f;
    const float dist = (wm().getMyGlobalPos2D() - beamPos.xy()).length();
    bool beam = beamedHere ? dist > beam_retry_dist && now - mBeamTime > beam_settle_time &&
                                 mBeamRetries < max_beam_retries
                           : !(dist < 0.05f);
    bool again = false;
    if (!beam && !mStartPoseHeld) {
        switch (startPose(now)) {
        case START_POSE_AWAITED:
            acts->add(init);
            return acts;
        case START_POSE_HELD:
            // the last beam set the torso upright over legs out of the pose:
            // now that they hold it, once more, so that the feet stand flat;
            // in two cycles running, as a command that the next one
            // overtakes before it is sent is lost
            if (beamedHere && mBeamedOutOfPose)
                mStartPoseBeams = 2;
            break;
        case START_POSE_GIVEN_UP:
            break;
        }
    }
    if (!beam && beamedHere && mStartPoseBeams > 0) {
        --mStartPoseBeams;
        beam = again = true;
    }
    if (!beam) {
        acts->add(engine.controlPreferThan("squat", "*"));
        return acts;
    }
    if (!again)
        mBeamRetries = beamedHere ? mBeamRetries + 1 : 0;
    if (!mStartPoseHeld)
        mBeamedOutOfPose = worstLegJointFromStartPose().second > start_pose_leg_err;
    mBeamSpot = beamPos;
    mBeamTime = now;
    acts->add(TActionPtr(new action::BeamAction(beamPos)));
    acts->add(init);
    return acts;
}

Player::StartPose Player::startPose(float now)
{
    // Robots that join the server in the same moment are all made at one
    // spot above the field and knock each other's joints about: they come
    // onto the field with the legs spread (hip rolls up to 45 degrees) or
    // bent. A beam sets the torso upright and keeps the joints as they are,
    // so such a robot is put down tilted on the edges of its feet, and the
    // squat tips it over. Until the legs hold the start pose the squat waits
    // and the start pose is played; then the robot is beamed once more.
    const std::pair<std::string, AngDeg> worst = worstLegJointFromStartPose();
    if (worst.second <= start_pose_leg_err) {
        mStartPoseHeld = true;
        return START_POSE_HELD;
    }
    if (now - mStartPoseSince > start_pose_wait) {
        std::cerr << "[WARNING] the legs are still out of the start pose " << start_pose_wait << " s after joining ("
                  << worst.first << " " << worst.second << " degrees off): squatting all the same" << std::endl;
        mStartPoseHeld = true;
        return START_POSE_GIVEN_UP;
    }
    if (!mStartPoseAwaited) {
        std::cerr << "[WARNING] the legs are out of the start pose after joining (" << worst.first << " "
                  << worst.second << " degrees off): the squat waits until they are in it" << std::endl;
        mStartPoseAwaited = true;
    }
    return START_POSE_AWAITED;
}

boost::shared_ptr<action::BeamAction> Player::randomBeam() const
{
    // whole tenths of a metre: x in [-5.5, -0.5], y in [-3.5, 3.5]
    const float x = -5.5f + static_cast<float>(std::rand() % 51) * 0.1f;
    const float y = -3.5f + static_cast<float>(std::rand() % 71) * 0.1f;
    return boost::shared_ptr<action::BeamAction>(
        new action::BeamAction(Vector3f(std::trunc(x * 10.0f) / 10.0f, std::trunc(y * 10.0f) / 10.0f, 0.0f)));
}

// ---- kicking ----------------------------------------------------------------

bool Player::chooseKickFoot(const Vector2f& goal) const
{
    const Vector2f ball = wm().getBallGlobalPos2D();
    const Vector2f me = wm().getMyOrigin2D();
    return math::calClipAng((ball - me).angle(), (goal - ball).angle()) > 0.0f;
}

bool Player::chooseKickFoot2(const Vector2f& goal) const
{
    const Vector2f ball = wm().getBallGlobalPos2D();
    const float left = (wm().getLeftFootTrans().p().xy() - ball).length();
    const float right = (wm().getRightFootTrans().p().xy() - ball).length();
    return left < right;
}

boost::shared_ptr<task::BasicKick> Player::chooseKickType(const Vector2f& goal, bool maxForce)
{
    return boost::shared_ptr<task::BasicKick>(new task::Shoot(goal, chooseKickFoot(goal), maxForce, nullptr));
}

float Player::calKickHeight(const Vector2f& target, const Vector2f& ballPos, task::Kick::KickMode mode) const
{
    const float d = (target - ballPos).length();
    switch (mode) {
    case task::Kick::KICK_MODE_FAST:
        return 0.349f * d - 0.005299f * d * d + 0.01035f;
    case task::Kick::KICK_MODE_HIGH:
        return 1.493f * d - 0.06596f * d * d + 0.8518f;
    default:
        return 0.0f;
    }
}

Player::TActionPtr Player::kickTo(const Vector2f& goal, bool maxForce, bool walkSlow)
{
    TActionPtr act = finishRunningKick(mTask, mBalance);
    if (act)
        return act;
    boost::shared_ptr<task::BasicKick> kick = chooseKickType(goal, maxForce);
    task::KickParameter p = kick->calKickParameter();
    if (kick->getKickType() == 1.0f)
        p.movePos -= Vector2f(0.03f * math::cosDeg(p.bodyAng), 0.03f * math::sinDeg(p.bodyAng));
    act = walkSlow ? goToSlow(p.movePos, p.bodyAng, true, false) : goTo(p.movePos, p.bodyAng, true, false);
    if (act)
        return act;
    // arrived: the kick takes over
    if (mTask.stop())
        mTask.append(kick);
    act = mTask.perform();
    if (!act) {
        mTask.append(kick);
        return mTask.perform();
    }
    return act;
}

Player::TActionPtr Player::kickToTT(const Vector2f& goal, bool maxForce, bool walkSlow)
{
    TActionPtr act = finishRunningKick(mTask, mBalance);
    if (act)
        return act;
    boost::shared_ptr<task::BasicKick> kick = chooseKickType(goal, maxForce);
    task::KickParameter p = kick->calKickParameter();
    const Vector2f me = wm().getMyOrigin2D();
    const AngDeg walkDir = wm().getMyWalkDirection();
    const Vector2f err = p.movePos - me;
    const bool small = std::fabs(err.x()) < task::BasicKick::stand_pos_tolerance &&
                       std::fabs(err.y()) < task::BasicKick::stand_pos_tolerance &&
                       std::fabs(math::calClipAng(p.bodyAng, walkDir)) < task::BasicKick::stand_dir_tolerance;
    const bool toGoal = math::isAngInInterval(walkDir, (Vector2f(10.5f, -1.05f) - me).angle(),
                                              (Vector2f(10.5f, 1.05f) - me).angle());
    if (small && toGoal) {
        act = mBalance.perform();
        if (act) {
            mTask.clear();
            return act;
        }
        mTask.clear();
        mTask.append(kick);
        return mTask.perform();
    }
    return walkSlow ? goToSlow(p.movePos, p.bodyAng, true, false) : goTo(p.movePos, p.bodyAng, true, false);
}

Player::TActionPtr Player::kickBetween(const Vector2f& goalLeft, const Vector2f& goalRight)
{
    const Vector2f ball = wm().getBallGlobalPos2D();
    // the counter-clockwise interval runs from the right point to the left one
    const AngDeg dir = math::calBisectorTwoAngles((goalRight - ball).angle(), (goalLeft - ball).angle());
    return kickTo(ball + Vector2f(10.0f * math::cosDeg(dir), 10.0f * math::sinDeg(dir)), true, false);
}

// ---- looking ahead ------------------------------------------------------------

int Player::isSpaceAhead(const Vector2f& goal, float dist) const
{
    const float bx = wm().getBallGlobalPos2D().x();
    const AngDeg angThr = std::max(30.0f, std::min(60.0f, (21.0f - 2.0f * bx) * 30.0f / 21.0f));
    const Vector2f me = wm().getMyOrigin2D();
    const AngDeg dir1 = (goal - me).angle();
    const AngDeg angL = math::normalizeAngle(dir1 + angThr);
    const AngDeg angR = math::normalizeAngle(dir1 - angThr);
    const core::WorldModel::TPlayerPosMap& opps = wm().getOppGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it) {
        const Vector2f v = it->second.xy() - me;
        if (v.length() < dist && math::isAngInInterval(v.angle(), angR, angL))
            return static_cast<int>(it->first);
    }
    return 0;
}

Vector2f Player::chooseLargestAttackAngle(float x, float miny, float maxy, const Vector2f& pos,
                                          AngDeg& maxAng) const
{
    const AngDeg angL = (Vector2f(x, maxy) - pos).angle();
    const AngDeg angR = (Vector2f(x, miny) - pos).angle();
    std::set<float> ys;
    ys.insert(miny);
    ys.insert(maxy);
    const core::WorldModel::TPlayerPosMap& opps = wm().getOppGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it) {
        const Vector2f o = it->second.xy();
        if (pos.x() <= o.x() && o.x() <= x) {
            const AngDeg a = (o - pos).angle();
            if (math::isAngInInterval(a, angR, angL)) {
                const float y = yOnLine(pos, x, a, o.y());
                if (std::isfinite(y))
                    ys.insert(y);
            }
        }
    }
    float best = miny + maxy;
    maxAng = 0.0f;
    for (std::set<float>::const_iterator lo = ys.begin(), hi = ++ys.begin(); hi != ys.end(); ++lo, ++hi) {
        const AngDeg a2 = (Vector2f(x, *hi) - pos).angle();
        const AngDeg a1 = (Vector2f(x, *lo) - pos).angle();
        const AngDeg gap = math::calClipAng(a2, a1);
        if (gap > maxAng) {
            maxAng = gap;
            best = yOnLine(pos, x, math::calBisectorTwoAngles(a2, a1), (*lo + *hi) * 0.5f);
        }
    }
    return Vector2f(x, best);
}

// ---- shooting and dribbling -----------------------------------------------------

Player::TActionPtr Player::shoot()
{
    const Vector2f b = wm().getInterceptBallGlobalPos2D();
    if ((Vector2f(10.5f, 0.0f) - b).length() > max_shoot_distance)
        return dribble();
    AngDeg maxAng = 0.0f;
    Vector2f shootPoint = chooseLargestAttackAngle(10.5f, -1.05f, 1.05f, b, maxAng);
    const float now = wm().getSimTime();
    // The remembered shot only ever widens; once the ball has moved on from
    // where it was chosen it no longer fits and is chosen afresh.
    if (!mHasShot || (b - mShotBall).length() > shot_memory_dist) {
        mHasShot = true;
        mShotTime = now;
        mShotMaxAng = maxAng;
        mShotPoint = shootPoint;
        mShotBall = b;
    }
    if (now - mShotTime > 0.25f && maxAng > mShotMaxAng) {
        mShotTime = now;
        mShotMaxAng = maxAng;
        mShotPoint = shootPoint;
        mShotBall = b;
    }
    shootPoint = mShotPoint;
    maxAng = mShotMaxAng;
    if (maxAng < min_shoot_angle)
        return dribble();
    const float shootDist = (shootPoint - b).length();
    if (shootDist > max_shoot_distance)
        return dribble();
    if (shootDist < 1.0f) {
        // at the goal mouth: push the ball over the line
        const AngDeg walkDir = wm().getMyWalkDirection();
        if (math::isAngInInterval(walkDir, (Vector2f(10.5f, -1.05f) - b).angle(),
                                  (Vector2f(10.5f, 1.05f) - b).angle()))
            return dribble(b + Vector2f(math::cosDeg(walkDir), math::sinDeg(walkDir)));
        return dribble(Vector2f(10.5f, 0.0f));
    }
    shootPoint += unit(shootPoint - b) * 0.5f;
    return kickTo(shootPoint, true, false);
}

Player::TActionPtr Player::dribble(const Vector2f& goal)
{
    const Vector2f b = wm().getInterceptBallGlobalPos2D();
    const Vector2f me = wm().getMyOrigin2D();
    const bool avoidBall = me.x() > b.x();
    Vector2f target;
    AngDeg direction;
    if (isSpaceAhead(Vector2f(9.0f, 0.0f), 1.0f) != 0) {
        const AngDeg bAng = math::calClipAng(me - b, b - goal);
        target = b + unit(b - goal) * (0.2f * sqr(math::sinDeg(bAng)));
        direction = (goal - b).angle();
        if ((b - me).length() < 0.2f) {
            target = b;
            direction = wm().getMyWalkDirection();
        }
        return goTo(target, direction, avoidBall, false);
    }

    const AngDeg errang = math::calClipAng(me - b, b - goal);
    // the side of the ball to come round: which way the robot must turn,
    // taken across +-180 degrees
    const AngDeg chooseAng = math::calClipAng((b - goal).angle(), (me - b).angle());
    const Vector2f u = unit(b - goal);
    const Vector2f vecL = rotated(u, -90.0f) * 0.05f;
    const Vector2f vecR = rotated(u, 90.0f) * 0.05f;
    const Vector2f ball = wm().getBallGlobalPos2D();
    float s;
    if (ball.x() < 9.0f)
        s = 0.3f * sqr(math::sinDeg(errang));
    else if (ball.y() < 2.3f)
        s = 0.5f * sqr(math::sinDeg(errang));
    else
        s = sqr(math::sinDeg(errang));
    target = b + u * s;
    if ((me - b).length() >= 0.5f) {
        const bool left = chooseAng < 0.0f;
        wm().setDribbleSide(left);
        target += left ? vecL : vecR;
    } else {
        target += wm().getDribbleSide() ? vecL : vecR;
    }
    direction = (goal - b).angle();

    const AngDeg allow = ball.x() > 4.5f ? 10.0f : 60.0f;
    const AngDeg toBall = (b - me).angle();
    const AngDeg toGoalDir = (goal - b).angle();
    const bool toGoal = math::isAngInInterval(toBall, math::normalizeAngle(toGoalDir - 40.0f),
                                              math::normalizeAngle(toGoalDir + 40.0f));
    const float push = (2.5f < b.x() && b.x() < 5.0f && std::fabs(b.y()) > 1.2f) ? 0.04f : 4.0f;
    if ((b - me).length() < 0.2f && errang < allow && ball.x() > wm().getMyGlobalPos2D().x()) {
        target = toGoal ? b + unit(goal - b) * push : b - unit(me - b) * 0.4f;
        direction = wm().getMyWalkDirection();
    }
    return goTo(target, direction, avoidBall, false);
}

Player::TActionPtr Player::dribble()
{
    const Vector2f b = wm().getInterceptBallGlobalPos2D();
    Vector2f point;
    if (b.x() > 9.5f - 1.0f) {
        point = Vector2f(10.5f, 0.0f);
    } else {
        AngDeg maxAng = 0.0f;
        point = chooseLargestAttackAngle(9.5f, -0.7f * 7.0f, 0.7f * 7.0f, b, maxAng);
        if (maxAng < min_dribble_angle)
            point = b + Vector2f(1.0f, 0.0f);
    }
    return dribble(point);
}

// ---- defending ------------------------------------------------------------------

Player::TActionPtr Player::clearBall()
{
    const Vector2f b = wm().getInterceptBallGlobalPos2D();
    const Vector2f me = wm().getMyOrigin2D();
    const AngDeg a = (b - me).angle();
    const AngDeg angL = math::normalizeAngle((Vector2f(-10.5f, 1.05f) - b).angle() - 30.0f);
    const AngDeg angR = math::normalizeAngle((Vector2f(-10.5f, -1.05f) - b).angle() + 30.0f);
    if (math::isAngInInterval(a, angL, angR)) {
        // going through the ball would play it towards our goal: walk round it
        const Vector2f back(-11.1f, 0.0f);
        return goTo(back, (back - me).angle(), true, false);
    }
    return goTo(b + unit(b - me) * 0.168f, wm().getMyWalkDirection(), false, false);
}

Player::TActionPtr Player::defense()
{
    const Vector2f o = wm().getOppFastestToBallPos().xy();
    const Vector2f b = wm().getBallGlobalPos2D();
    const Vector2f me = wm().getMyOrigin2D();
    if ((o - b).length() < (b - me).length() && wm().getMyInterceptBallTime() > 2.0f &&
        wm().howIFasterToBallThanOpps() < -2.0f && wm().getBallGlobalPos().x() <= 1.0f)
        return runDefensePos();
    return clearBall();
}

Player::TActionPtr Player::runDefensePos()
{
    float y = 0.0f;
    switch (myFormation().type) {
    case configuration::Formation::PT_DEFENDER_CENTRAL:
        y = 0.5f;
        break;
    case configuration::Formation::PT_DEFENDER_SWEEPER:
    case configuration::Formation::PT_DEFENDER_WING:
        y = -0.5f;
        break;
    default:
        break;
    }
    const Vector2f g(-10.5f, y);
    const Vector2f s = wm().getBallGlobalStopPos2D();
    const float len = (s - g).length();
    const float dist = std::min(std::max(0.618f * len, 1.5f), len);
    return goTo(g + unit(s - g) * dist, s, true, false);
}

// ---- passing --------------------------------------------------------------------

Player::TActionPtr Player::pass(bool walkSlow)
{
    // the centre of the best zone as it is now: the ball and the zone move on
    float cx, cy;
    PassZoneStrategy::zoneCentre(wm().getBestZoneX(), wm().getBestZoneY(), cx, cy);
    mLastPassPoint = Vector2f(cx, cy);
    return kickTo(mLastPassPoint, false, walkSlow);
}

Vector2f Player::calPassPoint(unsigned int num) const
{
    Vector2f t = wm().getOurGlobalPos2D(num);
    const Vector2f b = wm().getBallGlobalPos2D();
    const float pass_dist = 5.0f;
    const float minX = std::max(std::max(-10.5f, b.x() - pass_dist), t.x() - 1.0f);
    const float maxX = std::min(10.5f, b.x() + pass_dist);
    const float minY = std::max(-7.0f, b.y() - pass_dist);
    const float maxY = std::min(7.0f, b.y() + pass_dist);
    t += unit(Vector2f(10.5f, 0.0f) - t) * 0.5f;
    math::TVoronoi<float> cell;
    cell.create(Vector2f(minX, minY), Vector2f(maxX, minY), Vector2f(maxX, maxY), Vector2f(minX, maxY));
    if (!cell.setInnerPoint(t))
        return t;
    const core::WorldModel::TPlayerPosMap& ours = wm().getOurGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = ours.begin(); it != ours.end(); ++it) {
        if (it->first != num)
            cell.cutByLine(math::Line2f::makeMidperpendicularFromTwoPoints(t, it->second.xy()));
    }
    const core::WorldModel::TPlayerPosMap& opps = wm().getOppGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it)
        cell.cutByLine(math::Line2f::makeMidperpendicularFromTwoPoints(t, it->second.xy()));
    return cell.calCentroid();
}

bool Player::isPassingToMe() const
{
    const float now = wm().getSimTime();
    const std::string tag = "->" + std::to_string(wm().getMyUnum());
    const core::WorldModel::TPerceptionDeque& ps = wm().getPerceptions();
    for (core::WorldModel::TPerceptionDeque::const_reverse_iterator p = ps.rbegin(); p != ps.rend(); ++p) {
        if (!*p || now - (*p)->time().now() > 0.06f)
            break;
        const std::vector<boost::shared_ptr<perception::Hear>> heard = (*p)->hear();
        for (std::size_t i = 0; i < heard.size(); ++i)
            if (heard[i] && !heard[i]->isSelfMsg() && heard[i]->message().find(tag) != std::string::npos)
                return true;
    }
    return false;
}

bool Player::amIFreeToShoot(unsigned int num) const
{
    const Vector2f me = wm().getMyGlobalPos2D();
    const core::WorldModel::TPlayerPosMap& opps = wm().getOppGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it)
        if ((it->second.xy() - me).length() < 2.0f)
            return true;
    return false;
}

void Player::resetSkillMemoryForTest()
{
    mHasShot = false;
    mShotTime = 0.0f;
    mShotMaxAng = 0.0f;
    mShotPoint = Vector2f(0.0f, 0.0f);
    mShotBall = Vector2f(0.0f, 0.0f);
    mLastPassPoint = Vector2f(0.0f, 0.0f);
    mBeamTime = -1.0f;
    mBeamCallTime = -1.0f;
    mBeamRetries = 0;
    mStartPoseHeld = false;
    mStartPoseAwaited = false;
    mBeamedOutOfPose = false;
    mStartPoseBeams = 0;
    mStartPoseSince = -1.0f;
    mStartUpMode = serversetting::PM_NULL;
}

} // namespace soccer
