/*
 * Turns desired joint angles into the joint speeds of one cycle. Each Timing::control overload
 * looks up every desired joint in the present perception, measures the turn with turn(), divides
 * by a time and writes the result through setSpeed, which sends a non-finite speed as 0. ArmMotion
 * derives arm angles or speeds from the feet positions, the hip-pitch angles or speeds, or the
 * horizontal feet force. Every joint it touches is found by sensor name through the loaded
 * Humanoid model, and a name the model lacks, or a missing model, leaves that joint alone.
 */
#include "controller/Timing.h"

#include "SoccerDefines.h"
#include "action/JointAction.h"
#include "core/WorldModel.h"
#include "perception/Perception.h"
#include "robot/Robot.h"
#include "robot/humanoid/Humanoid.h"

#include <algorithm>
#include <cmath>

namespace controller {

using action::JointAction;
using math::AngDeg;
using perception::JointPerception;
using perception::Perception;
using robot::humanoid::Humanoid;

namespace {

/// the joint id of a joint sensor name; -1 without a model or for an unknown name
int jointId(const char* name)
{
    // Without a loaded model every name gives -1, and each caller below skips negative ids.
    const Humanoid* m = Humanoid::loaded();
    return m ? m->getJointSensorId(name) : -1;
}

bool finite(float x)
{
    return std::isfinite(x);
}

} // namespace

AngDeg Timing::turn(unsigned int jid, AngDeg a, AngDeg b)
{
    // The model decides how far the joint turns between a and b within its stops; without it the
    // plain normalized difference is used.
    if (const Humanoid* m = Humanoid::loaded())
        return m->calJointTurnAngle(jid, a, b);
    return math::normalizeAngle(b - a);
}

void Timing::setSpeed(JointAction& act, unsigned int jid, float speed)
{
    act.set(jid, finite(speed) ? speed : 0.0f);
}

Timing::TActionPtr Timing::control(const Perception& p, const JointPerception& p1, float deltaTime) const
{
    return control(p, p1.jointAngles(), deltaTime);
}

// Desired joints that the perception lacks are skipped. Example: present 10°, desired 40°,
// deltaTime 0.02 gives t = 0.04 and a speed of 30 / 0.04 = 750 deg/s.
Timing::TActionPtr Timing::control(const Perception& p, const TJointAngleMap& p1, float deltaTime) const
{
    // never shorter than two cycles (also for a NaN time)
    const float t = deltaTime > min_time ? deltaTime : min_time;
    boost::shared_ptr<JointAction> act(new JointAction());
    const JointPerception::TJointMap& present = p.joints().jointMap();
    for (TJointAngleMap::const_iterator it = p1.begin(); it != p1.end(); ++it) {
        JointPerception::TJointMap::const_iterator j = present.find(it->first);
        if (j == present.end())
            continue;
        setSpeed(*act, it->first, turn(it->first, j->second.angle(), it->second) / t);
    }
    return act;
}

Timing::TActionPtr Timing::control(const JointPerception& p0, const JointPerception& pf, float tf,
                                   const JointPerception& pff, float tff) const
{
    return control(p0, pf.jointAngles(), tf, pff.jointAngles(), tff);
}

Timing::TActionPtr Timing::control(const JointPerception& p0, const TJointAngleMap& pf, float tf,
                                   const TJointAngleMap& pff, float tff) const
{
    const float step = serversetting::sim_step;
    // A tf below one step is raised to one step, and one step is added on top. So T is always at
    // least two steps and the divisions by T, T² and T³ stay finite.
    const float T = (tf > step ? tf : step) + step;
    const float t = min_time;
    boost::shared_ptr<JointAction> act(new JointAction());
    const JointPerception::TJointMap& present = p0.jointMap();
    for (TJointAngleMap::const_iterator it = pf.begin(); it != pf.end(); ++it) {
        const unsigned int j = it->first;
        JointPerception::TJointMap::const_iterator now = present.find(j);
        if (now == present.end())
            continue;
        const float rt0 = now->second.rate();
        const float D = turn(j, now->second.angle(), it->second);
        float rtf = 0.0f;
        // The end rate is non-zero only when a following pose exists, holds this joint and turns
        // it the same way as D. It is then the mean of the next segment's average speed and this
        // one's. A reversal or the last pose makes the joint arrive at rest.
        if (tff > 0.0f) {
            TJointAngleMap::const_iterator after = pff.find(j);
            if (after != pff.end()) {
                const float D2 = turn(j, it->second, after->second);
                if (D2 * D > 0.0f)
                    rtf = (D2 / tff + D / T) / 2.0f;
            }
        }
        // These are the coefficients of θ(τ) = rt0·τ + a·τ² + b·τ³, which gives θ(0) = 0, θ(T) = D
        // and θ'(T) = rtf. Example: rt0 = rtf = 0, D = 30, T = 0.5 gives a = 360 and b = −480.
        const float a = 3.0f * D / (T * T) - (2.0f * rt0 + rtf) / T;
        const float b = -2.0f * D / (T * T * T) + (rt0 + rtf) / (T * T);
        // This is θ(t)/t, the mean speed over the next t seconds. In the example it is 14.4 −
        // 0.768 = 13.632 deg/s.
        float speed = rt0 + a * t + b * t * t;
        // A strong present rate can make the mean point away from the target. The constant speed
        // D/T then takes its place, so the joint never moves against its turn.
        if (speed * D < 0.0f)
            speed = D / T;
        setSpeed(*act, j, speed);
    }
    return act;
}

void Timing::controlJointAngle(TActionPtr act, unsigned int jid, AngDeg ang0, AngDeg ang1, float useTime) const
{
    JointAction* ja = dynamic_cast<JointAction*>(act.get());
    // An action of any other type is left unchanged.
    if (ja == nullptr)
        return;
    // a time at or below zero (0/0 would give NaN) takes the two-cycle floor
    const float t = useTime > 0.0f ? useTime : min_time;
    const float d = math::normalizeAngle(math::normalizeAngle(ang1) - math::normalizeAngle(ang0));
    // Example: a 90° turn in 0.005 s would need 18000 deg/s and is held at 8900.
    const float speed = std::max(-max_joint_speed, std::min(max_joint_speed, d / t));
    setSpeed(*ja, jid, speed);
}

void Timing::controlJointToAngleY(TActionPtr act, unsigned int jid, const math::TransMatrixf& mat, AngDeg angle,
                                  float useTime) const
{
    const math::Vector3f& o = mat.o();
    // This is the elevation of the o axis above the horizontal plane; o = (1, 0, 1) gives 45°.
    const AngDeg present = math::atan2Deg(o.z(), std::sqrt(o.x() * o.x() + o.y() * o.y()));
    controlJointAngle(act, jid, present, angle, useTime);
}

// ---- arm swing ---------------------------------------------------------------

namespace {

void put(ArmMotion::TJointAngleMap& angles, const char* name, AngDeg v)
{
    const int id = jointId(name);
    if (id >= 0)
        angles[static_cast<unsigned int>(id)] = finite(v) ? v : 0.0f;
}

AngDeg angleOf(const ArmMotion::TJointAngleMap& angles, const char* name)
{
    const int id = jointId(name);
    if (id < 0)
        return 0.0f;
    ArmMotion::TJointAngleMap::const_iterator it = angles.find(static_cast<unsigned int>(id));
    return it == angles.end() ? 0.0f : it->second;
}

void setNamed(JointAction& ja, const char* name, float speed)
{
    const int id = jointId(name);
    if (id >= 0)
        Timing::setSpeed(ja, static_cast<unsigned int>(id), speed);
}

float speedOf(const JointAction& ja, const char* name)
{
    const int id = jointId(name);
    float speed = 0.0f;
    if (id < 0 || !ja.getDegree(static_cast<unsigned int>(id), speed))
        return 0.0f;
    return speed;
}

} // namespace

void ArmMotion::control(TJointAngleMap& angles, const math::Vector3f& pl, const math::Vector3f& pr,
                        const math::Vector3f&) const
{
    // The feet lie symmetric about their midpoint, so ly = −ry, and each shoulder follows the
    // opposite foot. Example: ry = 0.05 gives l1 = 60 − 90 = −30 and laj4 = −(120 − 30)/2 = −45.
    const math::Vector3f c = (pl + pr) * 0.5f;
    const float ly = pl.y() - c.y();
    const float ry = pr.y() - c.y();
    const AngDeg l1 = 1200.0f * ry - 90.0f;
    const AngDeg r1 = 1200.0f * ly - 90.0f;
    put(angles, "laj1", l1);
    put(angles, "raj1", r1);
    put(angles, "laj2", 0.0f);
    put(angles, "raj2", 0.0f);
    put(angles, "laj3", -90.0f);
    put(angles, "raj3", 90.0f);
    put(angles, "laj4", -(120.0f + l1) * 0.5f);
    put(angles, "raj4", (120.0f + r1) * 0.5f);
}

void ArmMotion::control(TJointAngleMap& angles) const
{
    // This reduces to −llj3 − 50. llj3 = 30 gives l1 = −80 and laj4 = −20; a hip angle missing
    // from the map counts as 0, giving l1 = −50.
    const AngDeg l1 = -(angleOf(angles, "llj3") - 30.0f) - 80.0f;
    const AngDeg r1 = -(angleOf(angles, "rlj3") - 30.0f) - 80.0f;
    put(angles, "laj1", l1);
    put(angles, "raj1", r1);
    put(angles, "laj4", -(120.0f + l1) * 0.5f);
    put(angles, "raj4", (120.0f + r1) * 0.5f);
}

boost::shared_ptr<JointAction> ArmMotion::control(boost::shared_ptr<JointAction> ja) const
{
    if (!ja)
        return ja;
    // Both leg speeds are read before any arm speed is written. A missing speed reads as 0, which
    // stops the arm.
    const float l = speedOf(*ja, "llj3");
    const float r = speedOf(*ja, "rlj3");
    setNamed(*ja, "laj1", -l);
    setNamed(*ja, "laj4", -l);
    setNamed(*ja, "raj1", -r);
    setNamed(*ja, "raj4", -r);
    return ja;
}

boost::shared_ptr<JointAction> ArmMotion::control() const
{
    boost::shared_ptr<JointAction> ja(new JointAction());
    const Humanoid* m = Humanoid::loaded();
    if (m == nullptr)
        return ja;
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const math::Vector3f& f = wm.getFeetForce();
    const float force = std::sqrt(f.x() * f.x() + f.y() * f.y());
    const float l2 = 2.0f * m->getHalfFeetWidth();
    const float l1 = m->getShoulderWidth() - l2 / 2.0f;
    // The swing speed grows with the horizontal force and the leg mass, and shrinks with shoulder
    // width, total mass and arm mass.
    const float den = (2.0f * l1 + l2) * m->getTotalMass() * m->getArmMass();
    // a model without arm dimensions gives no swing rather than a division by zero
    if (!(std::fabs(den) > 0.0f) || !finite(den))
        return ja;
    const float speed = 2.0f * m->getLegMass() * (10.0f * l2) * force / den;
    // When the support foot is neither foot, both shoulders keep speed 0.
    if (wm.getMySupportFoot() == Humanoid::L_FOOT) {
        setNamed(*ja, "laj1", speed);
        setNamed(*ja, "raj1", -speed);
    } else if (wm.getMySupportFoot() == Humanoid::R_FOOT) {
        setNamed(*ja, "laj1", -speed);
        setNamed(*ja, "raj1", speed);
    }
    return ja;
}

} // namespace controller
