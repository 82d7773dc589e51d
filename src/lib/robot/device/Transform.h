#ifndef ROBOT_DEVICE_TRANSFORM_H
#define ROBOT_DEVICE_TRANSFORM_H

#include "robot/device/Device.h"

#include "math/TVector.h"
#include "math/TransMatrix.h"

namespace robot {
namespace device {

// Makes the pure rotation about x by rot.x degrees, then turns it about its
// own y by rot.y and its own z by rot.z, keeping the position that m held.
void setRotationKeepPos(math::TransMatrixf& m, const math::Vector3f& rot);

class Transform : public Device
{
public:
    Transform()
    {
        mName = "Transform";
        mLocalMat.identity();
        mGlobalMat.identity();
    }

    // The position part of the local matrix; the rotation stays.
    void setLocalPos(const math::Vector3f& pos) { mLocalMat.p() = pos; }

    // Rotation about x, then y, then z (degrees, each in the turned frame).
    // A position set earlier is kept.
    void setLocalRotation(const math::Vector3f& rot) { setRotationKeepPos(mLocalMat, rot); }

    const math::TransMatrixf& getLocalMat() const { return mLocalMat; }
    const math::TransMatrixf& getGlobalMat() const { return mGlobalMat; }
    void setGlobalMat(const math::TransMatrixf& m) { mGlobalMat = m; }

private:
    math::TransMatrixf mGlobalMat;
    math::TransMatrixf mLocalMat;
};

class AgentAspect : public Transform
{};

} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_TRANSFORM_H
