#ifndef TESTS_NAO_MODEL_H
#define TESTS_NAO_MODEL_H

// The real Nao, built once from the simulator's scene files, for the
// humanoid, kinematics and leg solver tests and the benchmarks.

#include <cmath>
#include <string>

#include "math/Matrix.h"
#include "robot/humanoid/Nao.h"
#include "scene_files.h"

namespace nao_model {

inline const robot::humanoid::Nao& nao()
{
    static const robot::humanoid::Nao model(robot::humanoid::Nao::SCENE, scene_files::realDataFolder());
    return model;
}

/** Every joint of the Nao at 0 degrees. */
inline robot::humanoid::TJointAngles zeroPose()
{
    robot::humanoid::TJointAngles angles;
    for (unsigned id = 0; id < nao().degreeOfFreedom(); ++id)
        angles[id] = 0;
    return angles;
}

/** The frame of one leg's hip joint, the torso at the origin. */
inline math::TransMatrixf hipJoint(bool isLeft)
{
    math::TransMatrixf hip;
    hip.identity();
    nao()
        .getBone(isLeft ? robot::humanoid::Humanoid::L_HIP : robot::humanoid::Humanoid::R_HIP)
        ->calcJointGlobalMatFromParent(hip);
    return hip;
}

/** A left foot frame, not turned, that puts the ankle joint at @p offset from
 *  the left hip joint (the torso at the origin). */
inline math::TransMatrixf leftFootWithAnkleAt(const math::Vector3f& offset)
{
    math::TransMatrixf foot;
    foot.identity();
    foot.p() =
        hipJoint(true).p() + offset - nao().getBone(robot::humanoid::Humanoid::L_FOOT)->joint()->getAnchor();
    return foot;
}

/** The angle in degrees of the rotation between the orientations of two frames. */
inline double rotationBetweenDeg(const math::TransMatrixf& a, const math::TransMatrixf& b)
{
    const math::Matrix3x3f r = a.R() * ~b.R();
    double c = (static_cast<double>(r(0, 0)) + r(1, 1) + r(2, 2) - 1.0) * 0.5;
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    return std::acos(c) * 180.0 / 3.141592653589793;
}

} // namespace nao_model

#endif // TESTS_NAO_MODEL_H
