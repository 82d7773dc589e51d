#ifndef ROBOT_HUMANOID_NAO_H
#define ROBOT_HUMANOID_NAO_H

#include <string>

#include "robot/humanoid/Humanoid.h"

namespace robot {
namespace humanoid {

/**
 * The Nao: 23 bones, 22 hinge joints, with its own leg solver.
 *
 * The joint ids below are the degree-of-freedom ids that the Nao's scene
 * gives (pre-order over the bone tree: head, right arm, left arm, right leg,
 * left leg); the set-up checks them against the joint perceptor names.
 */
class Nao : public Humanoid
{
public:
    static constexpr int JID_NECK = 0;      // hj1
    static constexpr int JID_HEAD = 1;      // hj2
    static constexpr int JID_RSHOULDER = 2; // raj1
    static constexpr int JID_RUPPERARM = 3; // raj2
    static constexpr int JID_RELBOW = 4;    // raj3
    static constexpr int JID_RLOWERARM = 5; // raj4
    static constexpr int JID_LSHOULDER = 6; // laj1
    static constexpr int JID_LUPPERARM = 7; // laj2
    static constexpr int JID_LELBOW = 8;    // laj3
    static constexpr int JID_LLOWERARM = 9; // laj4
    static constexpr int JID_RHIP1 = 10;    // rlj1
    static constexpr int JID_RHIP2 = 11;    // rlj2
    static constexpr int JID_RTHIGH = 12;   // rlj3
    static constexpr int JID_RSHANK = 13;   // rlj4
    static constexpr int JID_RANKLE = 14;   // rlj5
    static constexpr int JID_RFOOT = 15;    // rlj6
    static constexpr int JID_LHIP1 = 16;    // llj1
    static constexpr int JID_LHIP2 = 17;    // llj2
    static constexpr int JID_LTHIGH = 18;   // llj3
    static constexpr int JID_LSHANK = 19;   // llj4
    static constexpr int JID_LANKLE = 20;   // llj5
    static constexpr int JID_LFOOT = 21;    // llj6

    /** The scene file of the Nao, relative to the simulator's data folder. */
    static const char* const SCENE;

    /** Loads "rsg/agent/nao/nao.rsg" and builds the model; throws on a broken scene. */
    Nao();
    /** A Nao from the scene file @p path under @p dataFolder (tests). */
    Nao(const std::string& path, const std::string& dataFolder);
    virtual ~Nao();

    /**
     * The six joint angles of one leg that put the foot body at @p footMat
     * for the torso body at @p torsoMat (one common frame). A foot out of
     * reach is pulled in along the hip-ankle line first. True only when the
     * angles are within the joints' ranges and forward kinematics of them
     * reaches the (pulled-in) target within 1 mm and 0.5 degrees; the
     * angles are written in any case, never as NaN.
     */
    virtual bool legInverseKinematics(bool isLeft, const math::TransMatrixf& torsoMat,
                                      const math::TransMatrixf& footMat, TJointAngles& angles) const override;

    /** One solving attempt with a budget of @p count attempts (retries included). */
    bool legIK(bool isLeft, const math::TransMatrixf& torsoMat, const math::TransMatrixf& footMat,
               TJointAngles& angles, int count) const;

    /**
     * A closed-form variant of the leg solver (the agent uses
     * legInverseKinematics): the knee, the ankle pitch and the ankle roll
     * from the leg's geometry, then the three hip angles by inverseHip for
     * the thigh frame that the foot frame gives back through them. True
     * when inverseHip reaches that frame.
     */
    bool legIK2(bool isLeft, const math::TransMatrixf& torsoMat, const math::TransMatrixf& footMat,
                TJointAngles& angles) const;

    /**
     * The three hip angles (yaw-pitch, roll, pitch) that put the thigh body
     * at @p thighMat for the torso at @p torsoMat, by a transposed-Jacobian
     * iteration from the angles given: at most 1000 passes, each joint held
     * within its stops. True when the squared pose error falls below 1e-4
     * (metres and radians); the angles of the last pass are written in any
     * case.
     */
    bool inverseHip(bool isLeft, const math::TransMatrixf& torsoMat, const math::TransMatrixf& thighMat,
                    TJointAngles& angles) const;

    float getThighLength() const { return mThighLength; }
    float getShankLength() const { return mShankLength; }
    float getMaxLegLength() const { return mMaxLegLength; }

protected:
    virtual void init() override;

    float mThighLength;
    float mShankLength;
    float mMaxLegLength;
};

} // namespace humanoid
} // namespace robot

#endif // ROBOT_HUMANOID_NAO_H
