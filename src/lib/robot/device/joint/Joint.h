#ifndef ROBOT_DEVICE_JOINT_JOINT_H
#define ROBOT_DEVICE_JOINT_JOINT_H

// Joints between two bodies: anchor, rotational axes with their limits, and
// the kinematic step that each kind of joint makes for given angles.

#include "robot/device/Body.h"
#include "robot/device/Device.h"

#include "math/TVector.h"
#include "math/TransMatrix.h"

#include <map>
#include <memory>
#include <vector>

namespace robot {
namespace device {
namespace joint {

// Joint angles (degrees) by degree-of-freedom id.
typedef std::map<unsigned, float> TJointAngles;

class Joint : public Device
{
public:
    // One rotational axis of a joint.
    struct DegreeOfFreedom
    {
        DegreeOfFreedom();

        // The angle clamped to [lowStopDeg, highStopDeg].
        float restricJointAngles(float ang) const;

        unsigned id;
        math::Vector3f axis;
        float maxMotorForce;
        float lowStopDeg;
        float highStopDeg;
        float CFM;
        float stopCFM;
        float stopERP;
        float fudgeFactor;
        float bounce;
        float maxSpeed;
    };

    Joint();

    // m := m composed with this joint's rotations for the given angles; an
    // id missing from angles counts as 0 degrees.
    virtual void forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const = 0;
    // Undoes forwardKinematics for the same angles.
    virtual void backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const = 0;

    void attach(const std::shared_ptr<Body>& body1, const std::shared_ptr<Body>& body2)
    {
        mBody1 = body1;
        mBody2 = body2;
    }
    std::shared_ptr<const Body> getBody1() const { return mBody1; }
    std::shared_ptr<const Body> getBody2() const { return mBody2; }

    void setAnchor(const math::Vector3f& v) { mAnchor = v; }
    const math::Vector3f& getAnchor() const { return mAnchor; }

    // Per-axis setters; an axis index the joint does not have changes nothing.
    void setMaxMotorForce(unsigned axis, float f);
    void setLowStopDeg(unsigned axis, float deg);
    void setHighStopDeg(unsigned axis, float deg);
    void setCFM(unsigned axis, float v);
    void setStopCFM(unsigned axis, float v);
    void setStopERP(unsigned axis, float v);
    void setFudgeFactor(unsigned axis, float v);
    void setBounce(unsigned axis, float v);
    void setDegreeOfFreedomId(unsigned axis, unsigned id);

    void setJointMaxSpeed1(float v) { setMaxSpeed(0, v); }
    void setJointMaxSpeed2(float v) { setMaxSpeed(1, v); }
    float getJointMaxSpeed1() const { return DOF(0).maxSpeed; }
    float getJointMaxSpeed2() const { return DOF(1).maxSpeed; }

    // Readers; an axis index the joint does not have reads an all-zero record.
    float getLowStopDeg(unsigned axis) const { return DOF(axis).lowStopDeg; }
    float getHighStopDeg(unsigned axis) const { return DOF(axis).highStopDeg; }
    float getRangeBisector(unsigned axis) const;
    const DegreeOfFreedom& DOF(unsigned axis) const;
    unsigned numDOF() const { return static_cast<unsigned>(mAxis.size()); }

    // lowStopDeg - 3 < ang < highStopDeg + 3; false for a missing axis.
    bool inRange(unsigned axis, float ang) const;

    // Clamps the angle of every axis of this joint into its stops; an absent
    // id is inserted as 0 first.
    void restricJointAngles(TJointAngles& angles) const;

    // 0: (1, 0, 0), 1: (0, 1, 0), 2: (0, 0, 1); any other index is reported
    // on stderr and gives (0, 0, 0).
    static math::Vector3f mapAxis(int index);

protected:
    DegreeOfFreedom* record(unsigned axis) { return axis < mAxis.size() ? &mAxis[axis] : nullptr; }
    void setMaxSpeed(unsigned axis, float v);
    // The angle of an axis in angles, 0 when its id is absent.
    float angleOf(unsigned axis, const TJointAngles& angles) const;

    std::shared_ptr<Body> mBody1;
    std::shared_ptr<Body> mBody2;
    math::Vector3f mAnchor;
    std::vector<DegreeOfFreedom> mAxis;
};

class HingeJoint : public Joint
{
public:
    HingeJoint();

    void forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const override;
    void backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const override;

    void setAxis(const math::Vector3f& v) { mAxis[0].axis = v; }
    void setAxis(int index) { mAxis[0].axis = mapAxis(index); }
};

class UniversalJoint : public Joint
{
public:
    UniversalJoint();

    void forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const override;
    void backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const override;

    void setAxis1(const math::Vector3f& v) { mAxis[0].axis = v; }
    void setAxis1(int index) { mAxis[0].axis = mapAxis(index); }
    void setAxis2(const math::Vector3f& v) { mAxis[1].axis = v; }
    void setAxis2(int index) { mAxis[1].axis = mapAxis(index); }
};

class FixedJoint : public Joint
{
public:
    FixedJoint();

    void forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const override {}
    void backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const override {}

    void setFixed() {}
};

} // namespace joint
} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_JOINT_JOINT_H
