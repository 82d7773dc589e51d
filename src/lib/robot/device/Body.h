#ifndef ROBOT_DEVICE_BODY_H
#define ROBOT_DEVICE_BODY_H

#include "robot/device/Device.h"

#include "math/TVector.h"

namespace robot {
namespace device {

// A rigid body: its mass (kg) and the size of its shape (m): a box's
// lengths, (r, r, r) for a sphere, (r, r, length) for a capped cylinder.
class Body : public Device
{
public:
    Body() : mMass(0), mSize(0, 0, 0), mMassTrans(0, 0, 0) {}

    float& mass() { return mMass; }
    float mass() const { return mMass; }
    const math::Vector3f& size() const { return mSize; }
    const math::Vector3f& massTrans() const { return mMassTrans; }

    void setBox(float mass, const math::Vector3f& size) { set(mass, size); }
    void setBoxTotal(float mass, const math::Vector3f& size) { set(mass, size); }
    void setSphere(float mass, float radius) { set(mass, math::Vector3f(radius, radius, radius)); }
    void setSphereTotal(float mass, float radius) { setSphere(mass, radius); }
    void setCappedCylinderTotal(float mass, float radius, float length)
    {
        set(mass, math::Vector3f(radius, radius, length));
    }

    // Adds a box of the given mass at p: the mass grows, and the centre of
    // the added masses becomes their mass-weighted mean. The size and the
    // rotation of the box are not recorded.
    void addBox(float mass, const math::Vector3f& size, const math::Vector3f& p, const math::Vector3f& rotation)
    {
        const float total = mMass + mass;
        if (total != 0) {
            mMassTrans = (mMassTrans * mMass + p * mass) / total;
        }
        mMass = total;
    }

private:
    void set(float mass, const math::Vector3f& size)
    {
        mMass = mass;
        mSize = size;
    }

    float mMass;
    math::Vector3f mSize;
    math::Vector3f mMassTrans;
};

} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_BODY_H
