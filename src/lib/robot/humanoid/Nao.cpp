#include "robot/humanoid/Nao.h"

#include <cmath>
#include <vector>

#include "ClassException.h"
#include "math/Number.h"

namespace robot {
namespace humanoid {

using math::AngDeg;
using math::isFinite;
using math::Matrix3x3f;
using math::TransMatrixf;
using math::Vector3f;
using robot::device::joint::Joint;

const char* const Nao::SCENE = "rsg/agent/nao/nao.rsg";

namespace {

// How close forward kinematics of a leg solution must come to the target.
const float LEG_POS_TOLERANCE = 0.001f; // m
const double LEG_ANG_TOLERANCE = 0.5;   // degrees
// The knee angle at which the leg is longest: the thigh's joint, the knee and
// the ankle line up (atan(0.005 / 0.12) for the Nao's knee offset).
const double KNEE_STRETCH_DEG = 2.386;
// A hip closer to the ankle than this has no leg geometry to speak of.
const float MIN_LEG_SPAN = 1e-6f;

/** The six bones of a leg route with their joints and first axis ids. */
struct LegChain
{
    enum
    {
        HIP1 = 0,
        HIP2,
        THIGH,
        KNEE,
        ANKLE,
        FOOT,
        COUNT
    };
    std::shared_ptr<const Bone> bone[COUNT];
    const Joint* joint[COUNT];
    unsigned id[COUNT];

    bool set(const Humanoid::TBoneRoute& route)
    {
        if (route.size() != COUNT)
            return false;
        int i = 0;
        for (const std::shared_ptr<const Bone>& b : route) {
            if (!b || !b->joint() || b->dofCount() == 0)
                return false;
            bone[i] = b;
            joint[i] = b->joint();
            id[i] = b->joint()->DOF(0).id;
            ++i;
        }
        return true;
    }

    bool inRange(TJointAngles& angles, int i) const { return joint[i]->inRange(0, angles[id[i]]); }
};

/**
 * The knee's inner angle (degrees) of the thigh-shank triangle whose third
 * side, hip to ankle, is @p span long; the cosine in double precision.
 */
AngDeg kneeInnerAngle(float thigh, float shank, float span)
{
    const double c = (static_cast<double>(thigh) * thigh + static_cast<double>(shank) * shank -
                      static_cast<double>(span) * span) /
                     (2.0 * thigh * shank);
    return math::acosDeg(static_cast<float>(c));
}

/** Ankle pitch (degrees) for the hip at @p v from the ankle (foot axes), with the knee's inner angle @p k. */
AngDeg anklePitch(const Vector3f& v, AngDeg k, float thigh, float span)
{
    const AngDeg alpha = math::asinDeg(math::sinDeg(k) * thigh / span);
    return math::atan2Deg(v.y(), math::sign(v.z()) * std::sqrt(v.x() * v.x() + v.z() * v.z())) + alpha;
}

/** Ankle roll (degrees) for the hip at @p v from the ankle, folded into [-90, 90]. */
AngDeg ankleRoll(const Vector3f& v)
{
    const AngDeg f = -math::atan2Deg(v.x(), v.z());
    return f > 90 ? f - 180 : (f < -90 ? 180 + f : f);
}

} // namespace

Nao::Nao() : Humanoid(SCENE), mThighLength(0), mShankLength(0), mMaxLegLength(0)
{
    init();
}

Nao::Nao(const std::string& path, const std::string& dataFolder)
    : Humanoid(path, dataFolder), mThighLength(0), mShankLength(0), mMaxLegLength(0)
{
    init();
}

Nao::~Nao() {}

void Nao::init()
{
    Humanoid::init();

    static const struct
    {
        ESkeleton part;
        const char* name;
    } skeleton[] = {
        {TORSO, "body"},     {HEAD, "head"},      {L_HAND, "llowerarm"}, {R_HAND, "rlowerarm"},
        {L_HIP, "lhip1"},    {R_HIP, "rhip1"},    {L_THIGH, "lthigh"},   {R_THIGH, "rthigh"},
        {L_SHANK, "lshank"}, {R_SHANK, "rshank"}, {L_FOOT, "lfoot"},     {R_FOOT, "rfoot"},
    };
    mSkeletonMap.clear();
    for (const auto& entry : skeleton) {
        mSkeletonMap[entry.part] = getRequiredBone(entry.name)->getId();
    }

    // the joint ids that motion code names must be the ones the scene gives
    static const struct
    {
        int id;
        const char* sensor;
    } jointIds[] = {
        {JID_NECK, "hj1"},    {JID_HEAD, "hj2"},       {JID_RSHOULDER, "raj1"}, {JID_RUPPERARM, "raj2"},
        {JID_RELBOW, "raj3"}, {JID_RLOWERARM, "raj4"}, {JID_LSHOULDER, "laj1"}, {JID_LUPPERARM, "laj2"},
        {JID_LELBOW, "laj3"}, {JID_LLOWERARM, "laj4"}, {JID_RHIP1, "rlj1"},     {JID_RHIP2, "rlj2"},
        {JID_RTHIGH, "rlj3"}, {JID_RSHANK, "rlj4"},    {JID_RANKLE, "rlj5"},    {JID_RFOOT, "rlj6"},
        {JID_LHIP1, "llj1"},  {JID_LHIP2, "llj2"},     {JID_LTHIGH, "llj3"},    {JID_LSHANK, "llj4"},
        {JID_LANKLE, "llj5"}, {JID_LFOOT, "llj6"},
    };
    for (const auto& entry : jointIds) {
        if (getJointSensorId(entry.sensor) != entry.id) {
            throw ClassException<Humanoid>(std::string("the joint ") + entry.sensor + " of " + getName() +
                                               " does not have the id " + std::to_string(entry.id),
                                           true);
        }
    }

    const unsigned torsoId = getBoneId(TORSO);
    mGyroRateNames.clear();
    mGyroRateNames["torso"] = torsoId;
    mAccelerometerNames.clear();
    mAccelerometerNames["torso"] = torsoId;
    mFRPNames.clear();
    mFRPNames["lf"] = getBoneId(L_FOOT);
    mFRPNames["rf"] = getBoneId(R_FOOT);

    const Vector3f hip = getBone(L_THIGH)->getJointGlobalMat().p();
    const Vector3f knee = getBone(L_SHANK)->getJointGlobalMat().p();
    const Vector3f ankle = getBone(L_FOOT)->getJointGlobalMat().p();
    mThighLength = (hip - knee).length();
    mShankLength = (knee - ankle).length();
    mMaxLegLength = (hip - ankle).length();
    if (!(mThighLength > 0) || !(mShankLength > 0)) {
        throw ClassException<Humanoid>("the legs of " + getName() + " have no length", true);
    }

    std::shared_ptr<const Bone> rfoot = getBone(R_FOOT);
    std::shared_ptr<const Bone> lfoot = getBone(L_FOOT);
    mMinFootHeight = 0.5f * rfoot->body()->size().z();
    mHalfFeetWidth = 0.5f * (rfoot->getGlobalMat().p().x() - lfoot->getGlobalMat().p().x());
    mLeftFootSupportBias = Vector3f(mHalfFeetWidth, 0, -mMinFootHeight);
    mRightFootSupportBias = Vector3f(-mHalfFeetWidth, 0, -mMinFootHeight);

    std::shared_ptr<const Bone> rshoulder = getRequiredBone("rshoulder");
    std::shared_ptr<const Bone> lshoulder = getRequiredBone("lshoulder");
    mShoulderWidth = 0.5f * (rshoulder->getGlobalMat().p().x() - lshoulder->getGlobalMat().p().x());

    mLegMass = getRequiredBone("lhip1")->calculateTotalMass();
    mArmMass = lshoulder->calculateTotalMass();
    mFootSize = lfoot->body()->size();

    std::shared_ptr<const Bone> head = getBone(HEAD);
    mBoundBoxSize =
        Vector3f(rshoulder->body()->size().x() + 2 * mShoulderWidth, getBone(TORSO)->body()->size().y(),
                 0.5f * head->body()->size().z() + (head->getGlobalMat().p().z() - lfoot->getGlobalMat().p().z()) +
                     mMinFootHeight);
}

bool Nao::legInverseKinematics(bool isLeft, const TransMatrixf& torsoMat, const TransMatrixf& footMat,
                               TJointAngles& angles) const
{
    std::shared_ptr<const Bone> hipBone = getBone(isLeft ? L_HIP : R_HIP);
    std::shared_ptr<const Bone> footBone = getBone(isLeft ? L_FOOT : R_FOOT);
    if (!hipBone || !footBone)
        return false;

    TBoneRoute route;
    LegChain leg;
    if (!findRoute(TORSO, isLeft ? L_FOOT : R_FOOT, route) || !leg.set(route))
        return false;
    if (!isFinite(torsoMat) || !isFinite(footMat))
        return false;
    for (unsigned id : leg.id) {
        auto it = angles.find(id);
        if (it != angles.end() && !std::isfinite(it->second))
            return false;
    }

    TransMatrixf hip = torsoMat;
    hipBone->calcJointGlobalMatFromParent(hip);
    TransMatrixf ankle = footMat;
    footBone->calcJointGlobalMatFromBody(ankle);

    // keep the ankle within reach of the hip, with the foot's orientation
    // and its offset from the ankle joint
    TransMatrixf target = footMat;
    Vector3f d = ankle.p() - hip.p();
    const float len = d.length();
    if (len > mMaxLegLength) {
        d *= mMaxLegLength / len;
        target.p() = hip.p() + d + (footMat.p() - ankle.p());
    }

    if (!legIK(isLeft, torsoMat, target, angles, 2))
        return false;

    // the closed-form repairs only look at the joint ranges: make sure the
    // leg really ends where it was asked to
    TBoneMats mats;
    forwardKinematics(route, torsoMat, angles, mats);
    const TransMatrixf& reached = mats[leg.bone[LegChain::FOOT]->getId()];
    if (!((target.p() - reached.p()).length() <= LEG_POS_TOLERANCE))
        return false;
    return rotationBetweenDeg(target, reached) <= LEG_ANG_TOLERANCE;
}

bool Nao::legIK(bool isLeft, const TransMatrixf& torsoMat, const TransMatrixf& footMat, TJointAngles& angles,
                int count) const
{
    --count;
    if (count < 0)
        return false;

    TBoneRoute route;
    LegChain leg;
    if (!findRoute(TORSO, isLeft ? L_FOOT : R_FOOT, route) || !leg.set(route))
        return false;
    const unsigned* id = leg.id;
    const Joint* const* joint = leg.joint;
    enum
    {
        HIP1 = LegChain::HIP1,
        HIP2 = LegChain::HIP2,
        THIGH = LegChain::THIGH,
        KNEE = LegChain::KNEE,
        ANKLE = LegChain::ANKLE,
        FOOT = LegChain::FOOT
    };

    // numeric solve first; when it does not converge, again from the middle
    // of the hip yaw-pitch's range (each solve stops once its error has
    // stopped falling, so an unreachable target costs two short solves)
    TBoneMats mats;
    if (!inverseKinematics(route, torsoMat, footMat, angles, mats)) {
        angles[id[HIP1]] = joint[HIP1]->getRangeBisector(0);
        return legIK(isLeft, torsoMat, footMat, angles, count);
    }

    TransMatrixf hip1Frame = torsoMat;
    leg.bone[HIP1]->calcJointGlobalMatFromParent(hip1Frame);

    // hip yaw-pitch out of range: take the turned-over solution and redo the
    // hip roll and pitch for it
    if (!leg.inRange(angles, HIP1)) {
        const AngDeg old = angles[id[HIP1]];
        AngDeg a = math::normalizeAngle(old + 180);
        if (!joint[HIP1]->inRange(0, a))
            a = -old;
        angles[id[HIP1]] = a;

        TransMatrixf T = hip1Frame;
        T.transfer(joint[HIP1]->DOF(0).axis, a);
        const Matrix3x3f m = mats[leg.bone[THIGH]->getId()].R() * ~T.R();
        angles[id[HIP2]] = math::atan2Deg(-m(0, 2), m(0, 0));
        angles[id[THIGH]] = math::atan2Deg(-m(2, 1), m(1, 1));
    }

    if (!leg.inRange(angles, HIP2)) {
        angles[id[HIP2]] = math::normalizeAngle(angles[id[HIP2]] + 180);
    }

    // leg geometry: the hip seen from the ankle joint, in the foot's axes
    TransMatrixf ankle = footMat;
    leg.bone[FOOT]->calcJointGlobalMatFromBody(ankle);
    const Vector3f hipPos = mats[leg.bone[HIP1]->getId()].p();
    const Vector3f v = footMat.inverseRotate(hipPos - ankle.p());
    const float L = v.length();
    if (!(L > MIN_LEG_SPAN))
        return false;

    // knee: the inner angle of the thigh-shank triangle
    const AngDeg k = kneeInnerAngle(mThighLength, mShankLength, L);
    if (!leg.inRange(angles, KNEE)) {
        angles[id[KNEE]] = static_cast<float>((k - 180) + KNEE_STRETCH_DEG);
    }

    // ankle pitch, always from the geometry
    angles[id[ANKLE]] = anklePitch(v, k, mThighLength, L);

    // ankle roll
    if (!leg.inRange(angles, FOOT)) {
        angles[id[FOOT]] = ankleRoll(v);
        if (!leg.inRange(angles, FOOT)) {
            angles[id[FOOT]] = math::normalizeAngle(angles[id[FOOT]] + 180);
        }
    }

    // hip pitch, always: what is left of the foot's rotation after the hip
    // yaw-pitch and roll, the knee, the ankle pitch and the roll
    {
        TransMatrixf T = hip1Frame;
        T.transfer(joint[HIP1]->DOF(0).axis, angles[id[HIP1]]);
        T.transfer(joint[HIP2]->DOF(0).axis, angles[id[HIP2]]);
        TransMatrixf X;
        X.rotationX(-angles[id[KNEE]] - angles[id[ANKLE]]);
        TransMatrixf Y;
        Y.rotationY(-angles[id[FOOT]]);
        const Matrix3x3f B = X.R() * Y.R() * footMat.R() * ~T.R();
        angles[id[THIGH]] = math::atan2Deg(B(1, 2), B(1, 1));
    }

    // a joint still out of range: start again from the middle of its range
    for (int i = 0; i < LegChain::COUNT; ++i) {
        if (!leg.inRange(angles, i)) {
            angles[id[i]] = joint[i]->getRangeBisector(0);
            return legIK(isLeft, torsoMat, footMat, angles, count);
        }
    }
    return true;
}

bool Nao::legIK2(bool isLeft, const TransMatrixf& torsoMat, const TransMatrixf& footMat,
                 TJointAngles& angles) const
{
    TBoneRoute route;
    LegChain leg;
    if (!findRoute(TORSO, isLeft ? L_FOOT : R_FOOT, route) || !leg.set(route))
        return false;
    if (!isFinite(torsoMat) || !isFinite(footMat))
        return false;
    const unsigned* id = leg.id;
    enum
    {
        HIP1 = LegChain::HIP1,
        THIGH = LegChain::THIGH,
        KNEE = LegChain::KNEE,
        ANKLE = LegChain::ANKLE,
        FOOT = LegChain::FOOT
    };

    // the hip seen from the ankle joint, in the foot's axes
    TransMatrixf hip = torsoMat;
    leg.bone[HIP1]->calcJointGlobalMatFromParent(hip);
    TransMatrixf ankle = footMat;
    leg.bone[FOOT]->calcJointGlobalMatFromBody(ankle);
    const Vector3f v = footMat.inverseRotate(hip.p() - ankle.p());
    const float L = v.length();
    if (!(L > MIN_LEG_SPAN))
        return false;

    // knee, ankle pitch and ankle roll from the thigh-shank triangle
    const AngDeg k = kneeInnerAngle(mThighLength, mShankLength, L);
    angles[id[KNEE]] = static_cast<float>((k - 180) + KNEE_STRETCH_DEG);
    angles[id[ANKLE]] = anklePitch(v, k, mThighLength, L);
    angles[id[FOOT]] = ankleRoll(v);
    if (!leg.inRange(angles, FOOT)) {
        angles[id[FOOT]] = math::normalizeAngle(angles[id[FOOT]] + 180);
    }

    // back from the foot through the ankle and the shank to the thigh
    TransMatrixf thigh = footMat;
    for (int i = FOOT; i > THIGH; --i) {
        leg.bone[i]->backwardKinematics(thigh, angles);
    }
    return inverseHip(isLeft, torsoMat, thigh, angles);
}

bool Nao::inverseHip(bool isLeft, const TransMatrixf& torsoMat, const TransMatrixf& thighMat,
                     TJointAngles& angles) const
{
    TBoneRoute route;
    LegChain leg;
    if (!findRoute(TORSO, isLeft ? L_FOOT : R_FOOT, route) || !leg.set(route))
        return false;
    if (!isFinite(torsoMat) || !isFinite(thighMat))
        return false;
    // the hip's three bones: yaw-pitch, roll, pitch
    route.resize(LegChain::THIGH + 1);
    const unsigned thighId = leg.bone[LegChain::THIGH]->getId();

    const int maxPasses = 1000;
    const double tolerance = 1e-4; // squared error, metres and radians
    TBoneMats mats;
    math::Matrix6x6f J;
    for (int pass = 0; pass < maxPasses; ++pass) {
        forwardKinematics(route, torsoMat, angles, mats);
        const math::Vector6f err = calcVWerr(thighMat, mats[thighId]);
        if (static_cast<double>(err.squareLength()) < tolerance)
            return true;
        calcJacobian(route, mats, J);
        for (int i = 0; i <= LegChain::THIGH; ++i) {
            float dq = 0; // radians: column i of the Jacobian times the error
            for (int r = 0; r < 6; ++r)
                dq += J(r, i) * err[r];
            float& a = angles[leg.id[i]];
            a = math::normalizeAngle(a + math::rad2Deg(dq));
            leg.joint[i]->restricJointAngles(angles);
        }
    }
    return false;
}

} // namespace humanoid
} // namespace robot
