/*
 * Builds a bone tree over the device tree. create wraps a device node that has a body child and
 * caches raw pointers to that body and to the node's joint, joint effector, joint sensor and
 * collider. These pointers borrow devices owned by the device nodes. attach finds the bone whose
 * body is the new bone's mother body and stores a matrix built from both global frames as the new
 * bone's mTmj. Forward kinematics compose mTmj, the joint rotation and mTjb bone by bone; backward
 * kinematics follow parent links and undo those steps in reverse.
 */
#include "robot/humanoid/Bone.h"

#include <iostream>

#include "robot/device/Transform.h"

namespace robot {
namespace humanoid {

using math::TransMatrixf;
using math::Vector3f;
using robot::device::Body;
using robot::device::Transform;
using robot::device::joint::Joint;

namespace {

/** The number of rotational axes of a joint (a fixed joint has none). */
unsigned axisCount(const Joint* joint)
{
    return joint ? joint->numDOF() : 0;
}

// Gives null when node is null or getTheOneChild finds no child. Otherwise it gives the child's
// device cast to T, which is null when the types differ.
template <class T>
std::shared_ptr<T> oneChildDevice(const std::shared_ptr<Bone::TDeviceNode>& node)
{
    if (!node)
        return std::shared_ptr<T>();
    std::shared_ptr<Bone::TDeviceNode> child = node->template getTheOneChild<T>(false);
    if (!child)
        return std::shared_ptr<T>();
    return std::dynamic_pointer_cast<T>(child->data());
}

} // namespace

// mId starts as the largest unsigned value, and both matrices start as the identity.
Bone::Bone()
    : mJoint(nullptr), mJointEffector(nullptr), mJointSensor(nullptr), mBody(nullptr), mCollider(nullptr),
      mId(static_cast<unsigned>(-1))
{
    mTmj.identity();
    mTjb.identity();
}

Bone::~Bone() {}

std::shared_ptr<Bone> Bone::create(const std::shared_ptr<TDeviceNode>& node)
{
    if (!node)
        return std::shared_ptr<Bone>();

    std::shared_ptr<Body> body = oneChildDevice<Body>(node);
    // A node without a body child yields no bone, so every created bone has a non-null mBody.
    if (!body)
        return std::shared_ptr<Bone>();

    std::shared_ptr<Bone> bone = tree::BaseNode<Bone, tree::BINARY_TREE>::create();
    bone->mDevice = node;
    bone->mBody = body.get();

    std::shared_ptr<TDeviceNode> jointNode = node->template getTheOneChild<Joint>(false);
    if (jointNode) {
        bone->mJoint = dynamic_cast<Joint*>(jointNode->data().get());
        std::shared_ptr<robot::device::effector::Effector> eff =
            oneChildDevice<robot::device::effector::Effector>(jointNode);
        bone->mJointEffector = eff.get();
        std::shared_ptr<robot::device::sensor::Sensor> sensor =
            oneChildDevice<robot::device::sensor::Sensor>(jointNode);
        bone->mJointSensor = sensor.get();
    }

    std::shared_ptr<robot::device::collider::Collider> collider =
        oneChildDevice<robot::device::collider::Collider>(node);
    bone->mCollider = collider.get();

    if (bone->mJoint) {
        bone->mTjb.identity();
        // The body origin sits at minus the anchor in the joint frame: an anchor of (0, 0.05, 0)
        // gives mTjb the position (0, -0.05, 0) with no rotation.
        bone->mTjb.p() = -bone->mJoint->getAnchor();
    }
    bone->mTmj.identity();
    return bone;
}

bool Bone::attach(const std::shared_ptr<Bone>& bone)
{
    if (!bone)
        return false;

    std::shared_ptr<const Body> motherBody = bone->getMotherBody();
    // Matches by body pointer identity, so the joint's body pointers must refer to the same Body
    // objects this bone wraps.
    if (motherBody && motherBody.get() == mBody) {
        addChild(bone);
        TransMatrixf m = getGlobalMat();
        // What inverseTransfer leaves in m, from this bone's global matrix and the new joint's
        // global matrix, becomes the new bone's mTmj.
        m.inverseTransfer(bone->getJointGlobalMat());
        bone->setMatrixM2J(m);
        return true;
    }

    // The search is depth-first, trying sisters before children. It fails when no bone in this
    // subtree holds the mother body, so a mother bone must be attached before its children.
    if (sister() && sister()->attach(bone))
        return true;
    if (child())
        return child()->attach(bone);
    return false;
}

unsigned Bone::dofCount() const
{
    return axisCount(mJoint);
}

std::shared_ptr<const Body> Bone::getMotherBody() const
{
    if (nullptr == mJoint)
        return std::shared_ptr<const Body>();
    std::shared_ptr<const Body> b1 = mJoint->getBody1();
    // The mother is whichever of the joint's two bodies is not this bone's own, so the order in
    // which the joint attached them does not matter.
    if (b1.get() != mBody)
        return b1;
    return mJoint->getBody2();
}

const std::string& Bone::name() const
{
    static const std::string noName;
    if (!mDevice)
        return noName;
    return mDevice->getName();
}

const TransMatrixf& Bone::getGlobalMat() const
{
    std::shared_ptr<const Transform> t;
    if (mDevice)
        t = std::dynamic_pointer_cast<const Transform>(mDevice->data());
    if (!t) {
        std::cerr << "[Robot Error] can not get " << name() << "'s initial global matrix!" << std::endl;
        // A bone without a transform device prints an error and gets a shared identity matrix that
        // is initialised once.
        static TransMatrixf identityMat = TransMatrixf().identity();
        return identityMat;
    }
    return t->getGlobalMat();
}

void Bone::calcJointGlobalMatFromBody(TransMatrixf& m) const
{
    // the body frame sits at minus the anchor in the joint frame, unrotated
    if (mJoint)
        m.transfer(mJoint->getAnchor());
}

void Bone::calcJointGlobalMatFromParent(TransMatrixf& m) const
{
    m.transfer(mTmj);
}

TransMatrixf Bone::getJointGlobalMat() const
{
    TransMatrixf m = getGlobalMat();
    calcJointGlobalMatFromBody(m);
    return m;
}

Vector3f Bone::calcJointGlobalAxisFromBody(const TransMatrixf& bodyMat) const
{
    if (axisCount(mJoint) == 0)
        return Vector3f(0, 0, 0);
    // Only the first axis is used, so for a universal joint the second axis is ignored.
    return bodyMat.rotate(mJoint->DOF(0).axis);
}

float Bone::calculateTotalMass() const
{
    float total = mBody ? mBody->mass() : 0.0f;
    // Adds its own body and every descendant, through children and their sisters, but not this
    // bone's own sisters.
    for (std::shared_ptr<const Bone> c = child(); c; c = c->sister()) {
        total += c->calculateTotalMass();
    }
    return total;
}

void Bone::forwardKinematics(TransMatrixf& m, const TJointAngles& angles) const
{
    // The order is parent frame, then mTmj, then the joint rotation, then mTjb.
    m.transfer(mTmj);
    if (mJoint)
        mJoint->forwardKinematics(m, angles);
    m.transfer(mTjb);
}

void Bone::forwardKinematics(const TransMatrixf& m, const TJointAngles& angles, TBoneMats& mats) const
{
    // walk the chain of sisters in a loop and recurse only into children, so
    // that a long list of sisters costs no stack
    for (const Bone* b = this; b; b = b->sister().get()) {
        TransMatrixf local = m;
        b->forwardKinematics(local, angles);
        // Each result is stored under the bone's mId, so two bones with the same id overwrite each
        // other's entry.
        mats[b->mId] = local;
        if (b->child())
            b->child()->forwardKinematics(local, angles, mats);
    }
}

void Bone::backwardKinematics(TransMatrixf& m, const TJointAngles& angles) const
{
    // A root bone has no joint frame to undo, so m is left unchanged.
    if (!parent())
        return;
    if (mJoint) {
        m.transfer(mJoint->getAnchor());
        mJoint->backwardKinematics(m, angles);
    }
    // Mirrors the forward step in reverse: the anchor undoes mTjb, then the joint rotation is
    // undone, then !mTmj is applied last.
    m.transfer(!mTmj);
}

void Bone::backwardKinematics(TransMatrixf& m, const TJointAngles& angles, TBoneMats& mats) const
{
    const Bone* b = this;
    std::shared_ptr<const Bone> mother = b->parent();
    // Starting from m as this bone's body matrix, each step yields the mother's matrix under the
    // mother's id; this bone's own entry is not written.
    while (mother) {
        b->backwardKinematics(m, angles);
        mats[mother->mId] = m;
        b = mother.get();
        mother = b->parent();
    }
}

void Bone::restricJointAngles(TJointAngles& angles) const
{
    if (mJoint)
        mJoint->restricJointAngles(angles);
}

std::ostream& operator<<(std::ostream& os, const Bone& bone)
{
    os << bone.name();
    // Children follow after " - " on the same line, and each sister starts a new tab-indented
    // line.
    if (bone.child())
        os << " - " << *bone.child();
    if (bone.sister())
        os << "\n\t" << *bone.sister();
    return os;
}

} // namespace humanoid
} // namespace robot
