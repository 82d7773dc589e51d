#ifndef ROBOT_HUMANOID_HUMANOID_H
#define ROBOT_HUMANOID_HUMANOID_H

#include <list>
#include <map>
#include <memory>
#include <string>

#include "math/Angle.h"
#include "math/Matrix.h"
#include "math/TMatrix.h"
#include "math/TVector.h"
#include "robot/Robot.h"
#include "robot/device/joint/Joint.h"
#include "robot/humanoid/Bone.h"

namespace robot {
namespace humanoid {

/**
 * The humanoid robot as the agent sees it: a skeleton of bones over the
 * device tree of its scene, the numbering of its joint axes (the
 * degree-of-freedom ids that key every joint-angle map), the name tables of
 * its perceptors and effectors, its body dimensions and its kinematics.
 *
 * A model is built completely by its constructor at start-up and is only
 * read afterwards. Lookups of unknown names and ids answer -1,
 * "UnknowSensor", null bones or ILLEGAL instead of failing.
 */
class Humanoid : public robot::Robot
{
public:
    enum ESkeleton
    {
        TORSO = 0,
        HEAD,
        L_HAND,
        R_HAND,
        L_HIP,
        R_HIP,
        L_THIGH,
        R_THIGH,
        L_SHANK,
        R_SHANK,
        L_FOOT,
        R_FOOT,
        ILLEGAL
    };

    typedef std::map<std::string, unsigned> TSensorNameIdMap;
    typedef std::map<unsigned, std::string> TEffectorIdNameMap;
    typedef std::map<unsigned, robot::device::joint::Joint::DegreeOfFreedom> TDOFMap;
    typedef std::list<std::shared_ptr<const Bone>> TBoneRoute;

    /** Builds the device tree of the scene file @p path; the skeleton comes with init(). */
    explicit Humanoid(const std::string& path);
    /** The same, reading the scene files from @p dataFolder instead (tests). */
    Humanoid(const std::string& path, const std::string& dataFolder);
    virtual ~Humanoid();

    /** The process-wide robot as a humanoid; valid once a model is initialised. */
    static Humanoid& getSingleton();
    /** The process-wide robot as a humanoid; null while no model is built or it is no humanoid. */
    static const Humanoid* loaded();

    // ---- bones --------------------------------------------------------
    std::shared_ptr<const Bone> getBone(unsigned id) const;
    /** The bone id of a body part; (unsigned)-1 when the model maps none. */
    unsigned getBoneId(ESkeleton part) const;
    std::shared_ptr<const Bone> getBone(ESkeleton part) const;
    /** The first bone, in id order, of that name; null when none. */
    std::shared_ptr<const Bone> getBone(const std::string& name) const;
    ESkeleton getBoneESkeleton(unsigned id) const;
    std::shared_ptr<const Bone> getBoneRoot() const { return mBoneRoot; }
    /** The number of bones made from the scene. */
    unsigned boneCount() const { return static_cast<unsigned>(mBones.size()); }

    // ---- name tables --------------------------------------------------
    /** The id stored under @p name; -1 when the name is absent. */
    static int findSensorIdByName(const TSensorNameIdMap& table, const std::string& name);
    /** The first name, in name order, stored with @p id; "UnknowSensor" when none. */
    static const std::string& findSensorNameById(const TSensorNameIdMap& table, unsigned id);

    int getJointSensorId(const std::string& name) const { return findSensorIdByName(mJointSensorNames, name); }
    int getGyroRateId(const std::string& name) const { return findSensorIdByName(mGyroRateNames, name); }
    int getAccelerometerId(const std::string& name) const { return findSensorIdByName(mAccelerometerNames, name); }
    int getTouchId(const std::string& name) const { return findSensorIdByName(mTouchSensorNames, name); }
    int getForceResistanceId(const std::string& name) const { return findSensorIdByName(mFRPNames, name); }

    const std::string& getJointSensorName(unsigned id) const { return findSensorNameById(mJointSensorNames, id); }
    const std::string& getGyroRateName(unsigned id) const { return findSensorNameById(mGyroRateNames, id); }
    const std::string& getAccelerometerName(unsigned id) const
    {
        return findSensorNameById(mAccelerometerNames, id);
    }
    const std::string& getTouchName(unsigned id) const { return findSensorNameById(mTouchSensorNames, id); }
    const std::string& getForceResistanceName(unsigned id) const { return findSensorNameById(mFRPNames, id); }

    /** Degree-of-freedom id to hinge joint effector name. */
    const TEffectorIdNameMap& getHingeJointEffectors() const { return mHJEffectorNames; }
    /** First degree-of-freedom id of a universal joint to its effector name. */
    const TEffectorIdNameMap& getUniversalJointEffectors() const { return mUJEffectorNames; }

    /** The number of degrees of freedom. */
    unsigned degreeOfFreedom() const { return static_cast<unsigned>(mDOF.size()); }
    /** Every degree-of-freedom record (axis and stops) by id. */
    const TDOFMap& getDOFs() const { return mDOF; }

    // ---- dimensions ---------------------------------------------------
    const math::Vector3f& getFootSize() const { return mFootSize; }
    float getHalfFeetWidth() const { return mHalfFeetWidth; }
    const math::Vector3f& getBoundBoxSize() const { return mBoundBoxSize; }
    float getMinFootHeight() const { return mMinFootHeight; }
    const math::Vector3f& getFootSupportBias(bool isLeft) const
    {
        return isLeft ? mLeftFootSupportBias : mRightFootSupportBias;
    }
    float getShoulderWidth() const { return mShoulderWidth; }
    float getTotalMass() const { return mTotalMass; }
    float getLegMass() const { return mLegMass; }
    float getArmMass() const { return mArmMass; }

    // ---- kinematics ---------------------------------------------------
    /**
     * Every bone's body frame from the frame @p startMat of one bone;
     * @p mats stays empty when the model has no bone for @p start.
     */
    void forwardKinematics(ESkeleton start, const math::TransMatrixf& startMat, const TJointAngles& angles,
                           TBoneMats& mats) const;
    /** The bones of @p route in turn from the frame @p baseMat of the bone before them. */
    void forwardKinematics(const TBoneRoute& route, const math::TransMatrixf& baseMat, const TJointAngles& angles,
                           TBoneMats& mats) const;

    /** The bones below @p from down to @p to, in that order. */
    bool findRoute(ESkeleton from, ESkeleton to, TBoneRoute& route) const;
    bool findRoute(unsigned from, unsigned to, TBoneRoute& route) const;

    /**
     * Numeric inverse kinematics over a route of six jointed bones: changes
     * @p angles until the last bone's body frame is @p endMat. False for
     * another route, a non-finite input, or no convergence (the passes stop
     * early once the error has stopped falling); the angles then hold the
     * last finite step.
     */
    bool inverseKinematics(const TBoneRoute& route, const math::TransMatrixf& baseMat,
                           const math::TransMatrixf& endMat, TJointAngles& angles, TBoneMats& mats) const;

    /** The pose error from @p now to @p ref: position difference, then the rotation vector (radians). */
    static math::Vector6f calcVWerr(const math::TransMatrixf& ref, const math::TransMatrixf& now);
    /** The angle, in degrees, of the rotation that turns the axes of @p a into those of @p b. */
    static double rotationBetweenDeg(const math::TransMatrixf& a, const math::TransMatrixf& b);
    /** The Jacobian of the end bone's joint position and orientation over the route's first axes. */
    void calcJacobian(const TBoneRoute& route, const TBoneMats& mats, math::Matrix6x6f& J) const;

    /** The joint angles of one leg that put the foot body at @p footMat for the torso at @p torsoMat. */
    virtual bool legInverseKinematics(bool isLeft, const math::TransMatrixf& torsoMat,
                                      const math::TransMatrixf& footMat, TJointAngles& angles) const;

    /** The mass-weighted mean of the bone positions; (0, 0, 0) when they weigh nothing. */
    math::Vector3f calcCenterOfMass(const TBoneMats& mats) const;

    /** The turn from @p ang0 to @p ang1 with both clamped to the stops of @p id. */
    math::AngDeg calJointTurnAngle(unsigned id, math::AngDeg ang0, math::AngDeg ang1) const;

    /** Gives every degree of freedom an entry and clamps it to its stops. */
    void restricJointAngles(TJointAngles& angles) const;

protected:
    /** How a numeric solve ended. */
    enum NumericSolve
    {
        SOLVE_REACHED, // within the tolerance
        SOLVE_STALLED, // the error stopped falling: the target is out of reach from these angles
        SOLVE_FAILED   // no usable input, no finite step, or the passes ran out while the error still fell
    };
    /** inverseKinematics, telling how it ended. */
    NumericSolve solveNumerically(const TBoneRoute& route, const math::TransMatrixf& baseMat,
                                  const math::TransMatrixf& endMat, TJointAngles& angles, TBoneMats& mats) const;

    virtual void init();

    /** Builds the bone tree from the robot's transforms; bone ids follow that order. */
    void makeSkeleton();
    /** Numbers the degrees of freedom in pre-order and fills the joint name tables. */
    void cacheBoneData(const std::shared_ptr<Bone>& bone);

    /** The bone of that name, or a ClassException naming it. */
    std::shared_ptr<const Bone> getRequiredBone(const std::string& name) const;

    std::shared_ptr<Bone> mBoneRoot;
    std::map<unsigned, std::shared_ptr<Bone>> mBones;
    std::map<ESkeleton, unsigned> mSkeletonMap;
    TDOFMap mDOF;
    TSensorNameIdMap mJointSensorNames;
    TSensorNameIdMap mGyroRateNames;
    TSensorNameIdMap mAccelerometerNames;
    TSensorNameIdMap mTouchSensorNames;
    TSensorNameIdMap mFRPNames;
    TEffectorIdNameMap mHJEffectorNames;
    TEffectorIdNameMap mUJEffectorNames;
    math::Vector3f mLeftFootSupportBias{0, 0, 0};
    math::Vector3f mRightFootSupportBias{0, 0, 0};
    float mMinFootHeight = 0;
    float mHalfFeetWidth = 0;
    float mShoulderWidth = 0;
    math::Vector3f mBoundBoxSize{0, 0, 0};
    float mTotalMass = 0;
    float mLegMass = 0;
    float mArmMass = 0;
    math::Vector3f mFootSize{0, 0, 0};
};

} // namespace humanoid
} // namespace robot

#endif // ROBOT_HUMANOID_HUMANOID_H
