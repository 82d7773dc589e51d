#ifndef CONTROLLER_TIMING_H
#define CONTROLLER_TIMING_H

// Joint speed controllers: desired joint angles into the joint speeds of one
// cycle.
//
// Timing computes, for a set of joints, the speed that brings each joint
// from its present angle to a desired angle in a given time: at a constant
// speed, or along a cubic curve that arrives with a chosen speed and so
// leads smoothly into the next pose. ArmMotion fills in the arm angles of a
// leg pose so that the arms swing against the legs, near other robots too:
// arms held forward to keep two chests apart pushed the robots over (duel
// trial: 125 falls against 78).
//
// Units: angles in degrees, rates and speeds in degrees per second, times
// in seconds; the resulting action::JointAction stores radians per second.
// A pose is a map from degree-of-freedom id to angle. Every result starts
// with every body joint at speed 0; the head joints (ids 0 and 1) are never
// set here. No speed that is not a finite number reaches an action.
//
// Neither class holds state: make a temporary object or call through any
// instance. Think thread only.

#include "action/Action.h"
#include "math/Angle.h"
#include "math/Matrix.h"
#include "math/TVector.h"
#include "perception/JointPerception.h"

#include <boost/shared_ptr.hpp>

#include <map>

namespace perception {
class Perception;
}

namespace action {
class JointAction;
}

namespace controller {

class Timing
{
public:
    typedef perception::JointPerception::TJointAngleMap TJointAngleMap;
    typedef boost::shared_ptr<action::Action> TActionPtr;

    /** The shortest time a constant-speed move is given: two cycles. */
    static constexpr float min_time = 0.04f;
    /** Speed bound of controlJointAngle, degrees per second. */
    static constexpr float max_joint_speed = 8900.0f;

    /** control(p, p1.jointAngles(), deltaTime). */
    TActionPtr control(const perception::Perception& p, const perception::JointPerception& p1,
                       float deltaTime) const;
    /**
     * Constant speed: every joint of @p p1 that @p p holds moves from its
     * present angle to the desired one in max(0.04, @p deltaTime) seconds.
     */
    TActionPtr control(const perception::Perception& p, const TJointAngleMap& p1, float deltaTime) const;

    /** The cubic form over the angle maps of the poses. */
    TActionPtr control(const perception::JointPerception& p0, const perception::JointPerception& pf, float tf,
                       const perception::JointPerception& pff, float tff) const;
    /**
     * Cubic profile: every joint of @p pf that @p p0 holds moves along the
     * cubic that starts at its present angle and rate and reaches @p pf
     * after @p tf (at least one step, plus one step) with an end rate that
     * leads on into @p pff after @p tff (no following pose: @p tff <= 0);
     * the speed is the cubic's mean over the next 0.04 s.
     */
    TActionPtr control(const perception::JointPerception& p0, const TJointAngleMap& pf, float tf,
                       const TJointAngleMap& pff, float tff) const;

    /**
     * When @p act is a JointAction: joint @p jid at the speed that turns
     * @p ang0 into @p ang1 in @p useTime (0.04 s when not above 0), bounded
     * by max_joint_speed.
     */
    void controlJointAngle(TActionPtr act, unsigned int jid, math::AngDeg ang0, math::AngDeg ang1,
                           float useTime) const;
    /** controlJointAngle from the elevation of the o axis of @p mat to @p angle. */
    void controlJointToAngleY(TActionPtr act, unsigned int jid, const math::TransMatrixf& mat, math::AngDeg angle,
                              float useTime) const;

    /** The turn of joint @p jid from @p a to @p b within its stops (the plain difference without a model). */
    static math::AngDeg turn(unsigned int jid, math::AngDeg a, math::AngDeg b);
    /** Sets a body joint's speed; a speed that is not finite is sent as 0. */
    static void setSpeed(action::JointAction& act, unsigned int jid, float speed);
};

class ArmMotion
{
public:
    typedef perception::JointPerception::TJointAngleMap TJointAngleMap;

    /**
     * Writes the eight arm angles into @p angles so that each arm follows
     * the opposite foot (@p pl, @p pr: left and right foot positions; @p pt,
     * the body position, is not used).
     */
    void control(TJointAngleMap& angles, const math::Vector3f& pl, const math::Vector3f& pr,
                 const math::Vector3f& pt) const;
    /** The arms against the hip pitch of the legs. */
    void control(TJointAngleMap& angles) const;
    /** The arm speeds against the hip pitch speeds of @p ja; returns @p ja. */
    boost::shared_ptr<action::JointAction> control(boost::shared_ptr<action::JointAction> ja) const;
    /** Shoulder speeds against the horizontal feet force (0 on a model without arm dimensions). */
    boost::shared_ptr<action::JointAction> control() const;
};

} // namespace controller

#endif
