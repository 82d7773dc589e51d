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

/** The degree-of-freedom id of one leg's first joint (hip yaw-pitch); the other five follow it. */
inline int firstLegId(bool isLeft)
{
    return isLeft ? robot::humanoid::Nao::JID_LHIP1 : robot::humanoid::Nao::JID_RHIP1;
}

/** @p angles with one leg's six joints (hip yaw-pitch, roll, pitch, knee, ankle pitch, roll) set to @p a. */
inline robot::humanoid::TJointAngles withLeg(robot::humanoid::TJointAngles angles, bool isLeft, const float (&a)[6])
{
    for (int i = 0; i < 6; ++i)
        angles[firstLegId(isLeft) + i] = a[i];
    return angles;
}

/** The foot body's frame for the torso at @p torso and the joint @p angles. */
inline math::TransMatrixf footOf(bool isLeft, const math::TransMatrixf& torso,
                                 const robot::humanoid::TJointAngles& angles)
{
    using robot::humanoid::Humanoid;
    Humanoid::TBoneRoute route;
    nao().findRoute(Humanoid::TORSO, isLeft ? Humanoid::L_FOOT : Humanoid::R_FOOT, route);
    robot::humanoid::TBoneMats mats;
    nao().forwardKinematics(route, torso, angles, mats);
    return mats[nao().getBoneId(isLeft ? Humanoid::L_FOOT : Humanoid::R_FOOT)];
}

} // namespace nao_model

#endif // TESTS_NAO_MODEL_H
