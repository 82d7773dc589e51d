/*
 * Implements the per-axis joint records and the kinematic steps of hinge, universal and fixed
 * joints. Setters reach an axis through record, which gives null for an index past the axes the
 * constructor sized: one for a hinge, two for a universal joint, none for a fixed joint. Such
 * calls are dropped. The kinematic steps look up each axis's angle by its id in the angle map and
 * compose rotations about the axis vectors into the given matrix.
 */
#include "robot/device/joint/Joint.h"

#include "math/Angle.h"

#include <algorithm>
#include <iostream>

namespace robot {
namespace device {
namespace joint {

Joint::DegreeOfFreedom::DegreeOfFreedom()
    : id(0), axis(0, 0, 0), maxMotorForce(0), lowStopDeg(0), highStopDeg(0), CFM(0), stopCFM(0), stopERP(0),
      fudgeFactor(0), bounce(0), maxSpeed(0)
{}

// With stops -90 and 45, an angle of 60 becomes 45 and -120 becomes -90. If lowStopDeg exceeds
// highStopDeg, the result is always highStopDeg, because min is applied last.
float Joint::DegreeOfFreedom::restricJointAngles(float ang) const
{
    return std::min(std::max(ang, lowStopDeg), highStopDeg);
}

Joint::Joint() : mAnchor(0, 0, 0) {}

void Joint::setMaxMotorForce(unsigned axis, float f)
{
    if (DegreeOfFreedom* d = record(axis))
        d->maxMotorForce = f;
}

void Joint::setLowStopDeg(unsigned axis, float deg)
{
    if (DegreeOfFreedom* d = record(axis))
        d->lowStopDeg = deg;
}

void Joint::setHighStopDeg(unsigned axis, float deg)
{
    if (DegreeOfFreedom* d = record(axis))
        d->highStopDeg = deg;
}

void Joint::setCFM(unsigned axis, float v)
{
    if (DegreeOfFreedom* d = record(axis))
        d->CFM = v;
}

void Joint::setStopCFM(unsigned axis, float v)
{
    if (DegreeOfFreedom* d = record(axis))
        d->stopCFM = v;
}

void Joint::setStopERP(unsigned axis, float v)
{
    if (DegreeOfFreedom* d = record(axis))
        d->stopERP = v;
}

void Joint::setFudgeFactor(unsigned axis, float v)
{
    if (DegreeOfFreedom* d = record(axis))
        d->fudgeFactor = v;
}

void Joint::setBounce(unsigned axis, float v)
{
    if (DegreeOfFreedom* d = record(axis))
        d->bounce = v;
}

void Joint::setDegreeOfFreedomId(unsigned axis, unsigned id)
{
    if (DegreeOfFreedom* d = record(axis))
        d->id = id;
}

void Joint::setMaxSpeed(unsigned axis, float v)
{
    if (DegreeOfFreedom* d = record(axis))
        d->maxSpeed = v;
}

const Joint::DegreeOfFreedom& Joint::DOF(unsigned axis) const
{
    // A single default record, zero in every field, answers any out-of-range axis, so callers
    // always get a valid reference.
    static const DegreeOfFreedom none;
    return axis < mAxis.size() ? mAxis[axis] : none;
}

float Joint::getRangeBisector(unsigned axis) const
{
    const DegreeOfFreedom& d = DOF(axis);
    return math::calBisectorTwoAngles(d.lowStopDeg, d.highStopDeg);
}

bool Joint::inRange(unsigned axis, float ang) const
{
    if (axis >= mAxis.size()) {
        return false;
    }
    const DegreeOfFreedom& d = mAxis[axis];
    // Allows a 3-degree margin outside each stop: with stops -90 and 45, -92.9 is in range but -93
    // is not.
    return d.lowStopDeg - 3 < ang && ang < d.highStopDeg + 3;
}

void Joint::restricJointAngles(TJointAngles& angles) const
{
    for (const DegreeOfFreedom& d : mAxis) {
        // operator[] inserts a missing id with 0 before clamping, so with stops 10 and 20 a
        // missing id ends up at 10.
        float& a = angles[d.id];
        a = d.restricJointAngles(a);
    }
}

math::Vector3f Joint::mapAxis(int index)
{
    switch (index) {
    case 0:
        return math::Vector3f(1, 0, 0);
    case 1:
        return math::Vector3f(0, 1, 0);
    case 2:
        return math::Vector3f(0, 0, 1);
    default:
        std::cerr << "[Joint Error] : do not know the mean of axis " << index << std::endl;
        return math::Vector3f(0, 0, 0);
    }
}

float Joint::angleOf(unsigned axis, const TJointAngles& angles) const
{
    // mAxis is indexed without a bounds check, so axis must be below numDOF; the callers here pass
    // only 0, or 0 and 1 for a universal joint.
    const TJointAngles::const_iterator it = angles.find(mAxis[axis].id);
    return it == angles.end() ? 0.0f : it->second;
}

HingeJoint::HingeJoint()
{
    mName = "HingeJoint";
    mAxis.resize(1);
}

void HingeJoint::forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const
{
    m.transfer(mAxis[0].axis, angleOf(0, angles));
}

void HingeJoint::backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const
{
    // Applies the same axis with the negated angle, which undoes the forward rotation.
    m.transfer(mAxis[0].axis, -angleOf(0, angles));
}

UniversalJoint::UniversalJoint()
{
    mName = "UniversalJoint";
    mAxis.resize(2);
}

void UniversalJoint::forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const
{
    m.transfer(mAxis[0].axis, angleOf(0, angles));
    m.transfer(mAxis[1].axis, angleOf(1, angles));
}

void UniversalJoint::backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const
{
    // Undoes the steps in reverse order: the second axis first, then the first, both negated.
    // Forward followed by backward with the same angles therefore returns m to its start.
    m.transfer(mAxis[1].axis, -angleOf(1, angles));
    m.transfer(mAxis[0].axis, -angleOf(0, angles));
}

FixedJoint::FixedJoint()
{
    mName = "FixedJoint";
}

} // namespace joint
} // namespace device
} // namespace robot
