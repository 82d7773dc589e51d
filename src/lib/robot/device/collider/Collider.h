/*
 * Declares a Collider base with a local matrix that starts as the identity and a set of names of
 * colliders it must not collide with. Shapes store their own dimensions, and the contact handler
 * pairs each boolean mode with a numeric value. Shapes report their extent through the virtual
 * size; the base and the transform collider report (0, 0, 0).
 */
#ifndef ROBOT_DEVICE_COLLIDER_COLLIDER_H
#define ROBOT_DEVICE_COLLIDER_COLLIDER_H

// Collision shapes and contact handling as the scene declares them; the
// agent keeps them as plain values.

#include "robot/device/Device.h"
#include "robot/device/Transform.h"

#include "math/TVector.h"
#include "math/TransMatrix.h"

#include <set>
#include <string>

namespace robot {
namespace device {
namespace collider {

class Collider : public Device
{
public:
    Collider() { mLocalMat.identity(); }

    // The extent of the shape; (0, 0, 0) where the shape gives none.
    virtual math::Vector3f size() const { return math::Vector3f(0, 0, 0); }

    // Inserts the name when isAdd is true and erases it otherwise. Because it is a set, adding a
    // name twice keeps one copy, and removing an absent name does nothing.
    void addNotCollideWithColliderName(const std::string& name, bool isAdd)
    {
        if (isAdd) {
            mNotCollideWithSet.insert(name);
        } else {
            mNotCollideWithSet.erase(name);
        }
    }
    const std::set<std::string>& notCollideWith() const { return mNotCollideWithSet; }

    // Only the position part of the local matrix is replaced and the rotation stays, so this and
    // setRotation may be called in either order.
    void setLocalPosition(const math::Vector3f& p) { mLocalMat.p() = p; }
    // As Transform::setLocalRotation: a position set earlier is kept.
    void setRotation(const math::Vector3f& r) { setRotationKeepPos(mLocalMat, r); }
    const math::TransMatrixf& getLocalMat() const { return mLocalMat; }

private:
    std::set<std::string> mNotCollideWithSet;
    math::TransMatrixf mLocalMat;
};

class BoxCollider : public Collider
{
public:
    // All lengths stay zero, and size reports (0, 0, 0), until setBoxLengths is called.
    BoxCollider() : mLengths(0, 0, 0) { mName = "BoxCollider"; }

    math::Vector3f size() const override { return mLengths; }
    void setBoxLengths(const math::Vector3f& v) { mLengths = v; }

private:
    math::Vector3f mLengths;
};

class SphereCollider : public Collider
{
public:
    SphereCollider() : mRadius(0) { mName = "SphereCollider"; }

    // A sphere reports its radius on each axis, not its diameter: a radius of 0.05 gives (0.05,
    // 0.05, 0.05).
    math::Vector3f size() const override { return math::Vector3f(mRadius, mRadius, mRadius); }
    void setRadius(float r) { mRadius = r; }

private:
    float mRadius;
};

// This class does not override size, so it reports (0, 0, 0) like the base; callers needing its
// extent must read radius and length.
class CCylinderCollider : public Collider
{
public:
    CCylinderCollider() : mRadius(0), mLength(0) { mName = "CCylinderCollider"; }

    void setParams(float radius, float length)
    {
        mRadius = radius;
        mLength = length;
    }
    float radius() const { return mRadius; }
    float length() const { return mLength; }

private:
    float mRadius;
    float mLength;
};

class TransformCollider : public Collider
{};

class CollisionHandler : public Device
{};

class ContactJointHandler : public CollisionHandler
{
public:
    // Every mode starts off and every value starts at zero, so a handler with no settings enables
    // none of the contact options.
    ContactJointHandler()
        : mBounceMode(false), mSlipMode(false), mSoftERPMode(false), mSoftCFMMode(false), mBounceValue(0),
          mMinBounceVel(0), mSlip(0), mSoftERP(0), mSoftCFM(0)
    {
        mName = "ContactJointHandler";
    }

    // The mode setters and the value setters are independent: setting a value does not switch its
    // mode on.
    void setContactBounceMode(bool b) { mBounceMode = b; }
    void setContactSlipMode(bool b) { mSlipMode = b; }
    void setContactSoftERPMode(bool b) { mSoftERPMode = b; }
    void setContactSoftCFMMode(bool b) { mSoftCFMMode = b; }
    void setContactBounceValue(float v) { mBounceValue = v; }
    void setMinBounceVel(float v) { mMinBounceVel = v; }
    void setContactSlip(float v) { mSlip = v; }
    void setContactSoftERP(float v) { mSoftERP = v; }
    void setContactSoftCFM(float v) { mSoftCFM = v; }

    bool bounceMode() const { return mBounceMode; }
    bool slipMode() const { return mSlipMode; }
    bool softERPMode() const { return mSoftERPMode; }
    bool softCFMMode() const { return mSoftCFMMode; }
    float bounceValue() const { return mBounceValue; }
    float minBounceVel() const { return mMinBounceVel; }
    float slip() const { return mSlip; }
    float softERP() const { return mSoftERP; }
    float softCFM() const { return mSoftCFM; }

private:
    bool mBounceMode;
    bool mSlipMode;
    bool mSoftERPMode;
    bool mSoftCFMMode;
    float mBounceValue;
    float mMinBounceVel;
    float mSlip;
    float mSoftERP;
    float mSoftCFM;
};

} // namespace collider
} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_COLLIDER_COLLIDER_H
