/*
 * Defines setRotationKeepPos, which saves the position part, rebuilds the rotation and then
 * restores the position.
 */
#include "robot/device/Transform.h"

namespace robot {
namespace device {

void setRotationKeepPos(math::TransMatrixf& m, const math::Vector3f& rot)
{
    const math::Vector3f pos = m.p();
    m.rotationX(rot.x());
    m.rotateLocalY(rot.y());
    m.rotateLocalZ(rot.z());
    m.p() = pos;
}

} // namespace device
} // namespace robot
