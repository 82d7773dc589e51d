/*
 * Builds the humanoid's skeleton and its lookup tables from the robot's device tree, then answers
 * lookups on them. init runs makeSkeleton first, because the mass sum and the degree-of-freedom
 * numbering both start from mBoneRoot. Bone ids follow the order in which transforms are listed.
 * Degree-of-freedom ids follow a pre-order walk of the bone tree, so the two numberings can
 * differ. Lookups of unknown names or ids answer -1, null, ILLEGAL or "UnknowSensor".
 */
#include "robot/humanoid/Humanoid.h"

#include <cmath>
#include <iostream>

#include "ClassException.h"
#include "robot/device/Transform.h"
#include "robot/device/effector/Effector.h"
#include "robot/device/sensor/Sensor.h"

namespace robot {
namespace humanoid {

using math::Vector3f;
using robot::device::joint::HingeJoint;
using robot::device::joint::Joint;
using robot::device::joint::UniversalJoint;

Humanoid::Humanoid(const std::string& path) : robot::Robot(path) {}

Humanoid::Humanoid(const std::string& path, const std::string& dataFolder) : robot::Robot(path, dataFolder) {}

Humanoid::~Humanoid() {}

Humanoid& Humanoid::getSingleton()
{
    // A reference dynamic_cast throws std::bad_cast when the singleton is not a Humanoid.
    return dynamic_cast<Humanoid&>(robot::Robot::getSingleton());
}

const Humanoid* Humanoid::loaded()
{
    if (!robot::Robot::hasSingleton())
        return nullptr;
    // The pointer form of dynamic_cast yields null when the singleton is some other robot.
    return dynamic_cast<const Humanoid*>(&robot::Robot::getSingleton());
}

double Humanoid::rotationBetweenDeg(const math::TransMatrixf& a, const math::TransMatrixf& b)
{
    const math::Matrix3x3f r = a.R() * ~b.R();
    // The trace of a rotation is 1 + 2cos(angle). The identity has trace 3, so c = 1 and the angle
    // is 0 degrees. A half turn has trace -1, so c = -1 and the angle is 180 degrees.
    double c = (static_cast<double>(r(0, 0)) + r(1, 1) + r(2, 2) - 1.0) * 0.5;
    // Rounding can push c just past ±1, and acos would then return NaN.
    if (c > 1)
        c = 1;
    if (c < -1)
        c = -1;
    return std::acos(c) * 180.0 / 3.141592653589793;
}

// ---------------------------------------------------------------------------
// set-up

void Humanoid::init()
{
    makeSkeleton();
    // makeSkeleton throws when it finds no root, so mBoneRoot is non-null here.
    mTotalMass = mBoneRoot->calculateTotalMass();
    // cacheBoneData takes the next id from mDOF.size(), so entries left from an earlier init would
    // shift the whole numbering.
    mDOF.clear();
    mJointSensorNames.clear();
    mHJEffectorNames.clear();
    mUJEffectorNames.clear();
    cacheBoneData(mBoneRoot);
}

void Humanoid::makeSkeleton()
{
    mBoneRoot.reset();
    mBones.clear();

    Bone::TDeviceNode::TChildList transforms;
    listAll<robot::device::Transform>(transforms);

    // Only transforms that make a bone consume an id, so the ids are dense from 0 with no gaps for
    // skipped nodes.
    unsigned bn = 0;
    for (const std::shared_ptr<Bone::TDeviceNode>& node : transforms) {
        std::shared_ptr<Bone> bone = Bone::create(node);
        if (!bone)
            continue;
        // attach only searches bones already in the tree, so a bone listed before its mother's
        // bone fails here and throws.
        if (!mBoneRoot) {
            mBoneRoot = bone;
        } else if (!mBoneRoot->attach(bone)) {
            // a bone outside the tree would get no pose and no joint ids, and
            // every table built on it would be silently wrong
            std::cerr << "[Robot Error] can not attach " << bone->name() << " to properly body." << std::endl;
            throw ClassException<Humanoid>("can not attach " + bone->name() + " to properly body.", true);
        }
        // The id is set only after a successful attach, so a throw leaves no half-registered bone.
        bone->setId(bn);
        mBones[bn] = bone;
        ++bn;
    }

    if (!mBoneRoot) {
        throw ClassException<Humanoid>("the robot " + getName() + " has no body to build a skeleton on", true);
    }
}

void Humanoid::cacheBoneData(const std::shared_ptr<Bone>& first)
{
    // pre-order: a bone, then its whole subtree, then its next sister
    for (std::shared_ptr<Bone> bone = first; bone; bone = bone->sister()) {
        // Example: a hinge on the first bone gets id 0, a universal joint after it gets ids 1 and
        // 2, and the next hinge gets 3. Bones whose joint is neither kind consume no id.
        const unsigned d = static_cast<unsigned>(mDOF.size());
        Joint* joint = bone->joint();
        if (dynamic_cast<HingeJoint*>(joint)) {
            joint->setDegreeOfFreedomId(0, d);
            mDOF[d] = joint->DOF(0);
            if (auto eff =
                    dynamic_cast<const robot::device::effector::HingeJointEffector*>(bone->jointEffector())) {
                mHJEffectorNames[d] = eff->getName();
            }
            if (auto sensor = dynamic_cast<const robot::device::sensor::HingeJointSensor*>(bone->jointSensor())) {
                mJointSensorNames[sensor->getName()] = d;
            }
        } else if (dynamic_cast<UniversalJoint*>(joint)) {
            joint->setDegreeOfFreedomId(0, d);
            joint->setDegreeOfFreedomId(1, d + 1);
            mDOF[d] = joint->DOF(0);
            mDOF[d + 1] = joint->DOF(1);
            if (auto eff =
                    dynamic_cast<const robot::device::effector::UniversalJointEffector*>(bone->jointEffector())) {
                mUJEffectorNames[d] = eff->getName();
            }
            if (auto sensor =
                    dynamic_cast<const robot::device::sensor::UniversalJointSensor*>(bone->jointSensor())) {
                mJointSensorNames[sensor->getName()] = d;
                // The second axis of a universal sensor is keyed by its name with an apostrophe
                // appended.
                mJointSensorNames[sensor->getName() + "'"] = d + 1;
            }
        }
        // The child's whole subtree is numbered before the loop moves to this bone's sister.
        if (bone->child())
            cacheBoneData(bone->child());
    }
}

std::shared_ptr<const Bone> Humanoid::getRequiredBone(const std::string& name) const
{
    std::shared_ptr<const Bone> bone = getBone(name);
    if (!bone) {
        throw ClassException<Humanoid>("the robot " + getName() + " has no bone named " + name, true);
    }
    return bone;
}

// ---------------------------------------------------------------------------
// lookups

std::shared_ptr<const Bone> Humanoid::getBone(unsigned id) const
{
    auto it = mBones.find(id);
    if (it == mBones.end())
        return std::shared_ptr<const Bone>();
    return it->second;
}

unsigned Humanoid::getBoneId(ESkeleton part) const
{
    auto it = mSkeletonMap.find(part);
    // (unsigned)-1 matches no bone id in practice, so getBone(ESkeleton) then answers null.
    if (it == mSkeletonMap.end())
        return static_cast<unsigned>(-1);
    return it->second;
}

std::shared_ptr<const Bone> Humanoid::getBone(ESkeleton part) const
{
    return getBone(getBoneId(part));
}

std::shared_ptr<const Bone> Humanoid::getBone(const std::string& name) const
{
    // This is a linear scan in id order, so when two bones share a name, the lower id wins.
    for (const auto& entry : mBones) {
        if (entry.second->name() == name)
            return entry.second;
    }
    return std::shared_ptr<const Bone>();
}

Humanoid::ESkeleton Humanoid::getBoneESkeleton(unsigned id) const
{
    // When several parts map to one id, the first part in enum order is returned.
    for (const auto& entry : mSkeletonMap) {
        if (entry.second == id)
            return entry.first;
    }
    return ILLEGAL;
}

int Humanoid::findSensorIdByName(const TSensorNameIdMap& table, const std::string& name)
{
    auto it = table.find(name);
    if (it == table.end())
        return -1;
    return static_cast<int>(it->second);
}

const std::string& Humanoid::findSensorNameById(const TSensorNameIdMap& table, unsigned id)
{
    for (const auto& entry : table) {
        if (entry.second == id)
            return entry.first;
    }
    // The static string keeps the returned reference valid after the call.
    static const std::string unknown("UnknowSensor");
    return unknown;
}

} // namespace humanoid
} // namespace robot
