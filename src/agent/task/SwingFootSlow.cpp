/*
 * Moves the swing foot to p, raised by footHeight, at yaw ang, and sets swing targets from p's
 * forward part, toe tilt and torso height.
 */
#include "task/SwingFootSlow.h"

namespace task {

SwingFootSlow::SwingFootSlow(bool isLeft, const math::Vector2f& p, float footHeight, math::AngDeg ang,
                             math::AngDeg rotateFoot, float bodyHeight, float duration, Task* primary)
    : MoveFoot(isLeft, math::Vector3f(p.x(), p.y(), footHeight), ang, duration, primary)
{
    setSwingTargets(p.y(), rotateFoot, bodyHeight);
}

} // namespace task
