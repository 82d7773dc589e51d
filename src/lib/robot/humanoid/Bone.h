#ifndef ROBOT_HUMANOID_BONE_H
#define ROBOT_HUMANOID_BONE_H

#include <map>
#include <ostream>
#include <memory>
#include <string>

#include "math/Matrix.h"
#include "robot/device/Device.h"
#include "robot/device/Body.h"
#include "robot/device/collider/Collider.h"
#include "robot/device/effector/Effector.h"
#include "robot/device/joint/Joint.h"
#include "robot/device/sensor/Sensor.h"
#include "robot/Node.h"

namespace robot {
namespace humanoid {

/** Joint angles in degrees by degree-of-freedom id. */
typedef robot::device::joint::TJointAngles TJointAngles;
/** Body frames by bone id. */
typedef std::map<unsigned, math::TransMatrixf> TBoneMats;

/**
 * One rigid body of the skeleton with the joint that hangs it on its mother.
 *
 * A bone is made from one transform node of the device tree; it points at the
 * devices below that node without owning them (the device tree outlives the
 * bones). The first-child/next-sister links of the base make the skeleton.
 */
class Bone : public tree::BaseNode<Bone, tree::BINARY_TREE>
{
public:
    typedef robot::device::TDeviceNode TDeviceNode;

    Bone();
    virtual ~Bone();

    /**
     * Makes the bone of a transform node: null when the node has no body
     * child. The joint, its effector and perceptor, and the collider are
     * taken from the direct children of the node (the first of each kind).
     */
    static std::shared_ptr<Bone> create(const std::shared_ptr<TDeviceNode>& node);

    /**
     * Hangs @p bone under the bone of this subtree (this bone, its sisters
     * and their descendants) whose body is the other body of @p bone's
     * joint. False when no bone of the subtree carries that body.
     */
    bool attach(const std::shared_ptr<Bone>& bone);

    /** The body on the other side of this bone's joint; null without a joint. */
    std::shared_ptr<const robot::device::Body> getMotherBody() const;

    const robot::device::Body* body() const { return mBody; }
    robot::device::joint::Joint* joint() { return mJoint; }
    const robot::device::joint::Joint* joint() const { return mJoint; }
    const robot::device::effector::Effector* jointEffector() const { return mJointEffector; }
    const robot::device::sensor::Sensor* jointSensor() const { return mJointSensor; }
    const robot::device::collider::Collider* collider() const { return mCollider; }
    /** The number of rotational axes of the joint: 1 for a hinge, 2 for a universal joint, else 0. */
    unsigned dofCount() const;

    /** The name of the bone's transform node. */
    const std::string& name() const;

    void setId(unsigned id) { mId = id; }
    unsigned getId() const { return mId; }

    void setMatrixM2J(const math::TransMatrixf& m) { mTmj = m; }
    const math::TransMatrixf& getMatrixM2J() const { return mTmj; }
    const math::TransMatrixf& getMatrixJ2B() const { return mTjb; }

    /** The global matrix of the bone's transform at the initial pose. */
    const math::TransMatrixf& getGlobalMat() const;

    /** From this bone's body frame to its joint frame. */
    void calcJointGlobalMatFromBody(math::TransMatrixf& m) const;
    /** From the mother's body frame to this bone's joint frame. */
    void calcJointGlobalMatFromParent(math::TransMatrixf& m) const;
    /** The joint frame at the initial pose. */
    math::TransMatrixf getJointGlobalMat() const;
    /** The joint's first axis in global coordinates for the body frame @p bodyMat; zero without a joint. */
    math::Vector3f calcJointGlobalAxisFromBody(const math::TransMatrixf& bodyMat) const;

    /** The mass of this bone and every bone below it. */
    float calculateTotalMass() const;

    /** One step down: @p m goes from the mother's body frame to this bone's body frame. */
    void forwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const;
    /** This bone, its following sisters and all their descendants, from the mother frame @p m. */
    void forwardKinematics(const math::TransMatrixf& m, const TJointAngles& angles, TBoneMats& mats) const;
    /** One step up: @p m goes from this bone's body frame to its mother's (unchanged at the root). */
    void backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles) const;
    /** Steps up to the root, storing each mother's frame in @p mats. */
    void backwardKinematics(math::TransMatrixf& m, const TJointAngles& angles, TBoneMats& mats) const;

    /** Clamps the angles of this bone's joint to its stops. */
    void restricJointAngles(TJointAngles& angles) const;

private:
    std::shared_ptr<const TDeviceNode> mDevice;
    robot::device::joint::Joint* mJoint;
    const robot::device::effector::Effector* mJointEffector;
    const robot::device::sensor::Sensor* mJointSensor;
    const robot::device::Body* mBody;
    const robot::device::collider::Collider* mCollider;
    math::TransMatrixf mTmj;
    math::TransMatrixf mTjb;
    unsigned mId;
};

/** A dump of the bone tree: name, " - " and the first child, then each sister on a new line. */
std::ostream& operator<<(std::ostream& os, const Bone& bone);

} // namespace humanoid
} // namespace robot

#endif // ROBOT_HUMANOID_BONE_H
