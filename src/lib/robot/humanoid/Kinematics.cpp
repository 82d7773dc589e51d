// Kinematics of the humanoid: forward kinematics over the bone tree and along
// routes, the numeric inverse kinematics, centre of mass and joint limits.

#include <cmath>
#include <vector>

#include "math/Number.h"
#include "robot/humanoid/Humanoid.h"

namespace robot {
namespace humanoid {

using math::isFinite;
using math::Matrix3x3f;
using math::Matrix6x6f;
using math::TransMatrixf;
using math::Vector3f;
using math::Vector6f;
using robot::device::joint::Joint;

namespace {

const float IK_STEP_GAIN = 0.3f; // share of the Newton step taken per pass
const int IK_MAX_PASSES = 100;
const double IK_TOLERANCE = 1e-10; // squared length of the pose error
const float IK_MAX_DELTA = 3.14f;  // radians per joint and pass, the hard bound
// A Newton step that turns a joint by more than this per pass comes from a
// (nearly) singular Jacobian: the linear model means nothing that far out.
const float IK_MAX_SANE_DELTA = 0.5f;
const float IK_DAMPING = 1e-3f; // squared damping of the least-squares fallback
// The error has stopped falling when, this many passes in a row, it fell by
// less than IK_SLOW_FALL of itself and by no more than in the pass before:
// the angles then creep towards where the target is nearest but out of
// reach. (Near a stretched or folded leg the error of a reachable target may
// also creep for a while, but its fall grows again before it breaks away.)
const int IK_STALL_PASSES = 6;
const double IK_SLOW_FALL = 0.01;

float angleOf(const TJointAngles& angles, unsigned id)
{
    auto it = angles.find(id);
    return it == angles.end() ? 0.0f : it->second;
}

/** The joint step for the error @p err: the Newton step when the Jacobian
 *  inverts well, a damped least-squares step otherwise. False when no finite
 *  step exists. */
bool solveStep(const Matrix6x6f& J, const Vector6f& err, Vector6f& dq)
{
    Matrix6x6f Jinv = J;
    if (Jinv.inv()) {
        dq = Jinv * err;
        float biggest = 0;
        bool finite = true;
        for (int i = 0; i < 6; ++i) {
            if (!std::isfinite(dq[i]))
                finite = false;
            else
                biggest = std::max(biggest, std::fabs(dq[i] * IK_STEP_GAIN));
        }
        if (finite && biggest <= IK_MAX_SANE_DELTA)
            return true;
    }

    // damped least squares: dq = J^T (J J^T + k I)^-1 err
    Matrix6x6f A;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            float s = 0;
            for (int k = 0; k < 6; ++k)
                s += J(i, k) * J(j, k);
            A(i, j) = s + (i == j ? IK_DAMPING : 0.0f);
        }
    }
    if (!A.inv())
        return false;
    Vector6f y = A * err;
    float biggest = 0;
    for (int i = 0; i < 6; ++i) {
        float s = 0;
        for (int k = 0; k < 6; ++k)
            s += J(k, i) * y[k];
        dq[i] = s;
        if (!std::isfinite(s))
            return false;
        biggest = std::max(biggest, std::fabs(s * IK_STEP_GAIN));
    }
    if (biggest > IK_MAX_SANE_DELTA) {
        dq *= IK_MAX_SANE_DELTA / biggest;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// forward kinematics

void Humanoid::forwardKinematics(ESkeleton start, const TransMatrixf& startMat, const TJointAngles& angles,
                                 TBoneMats& mats) const
{
    mats.clear();
    std::shared_ptr<const Bone> bone = getBone(start);
    if (!bone)
        return;

    mats[bone->getId()] = startMat;
    TransMatrixf m = startMat;
    bone->backwardKinematics(m, angles, mats);
    if (mBoneRoot && mBoneRoot->child()) {
        mBoneRoot->child()->forwardKinematics(m, angles, mats);
    }
}

void Humanoid::forwardKinematics(const TBoneRoute& route, const TransMatrixf& baseMat, const TJointAngles& angles,
                                 TBoneMats& mats) const
{
    TransMatrixf m = baseMat;
    for (const std::shared_ptr<const Bone>& bone : route) {
        bone->forwardKinematics(m, angles);
        mats[bone->getId()] = m;
    }
}

// ---------------------------------------------------------------------------
// routes

bool Humanoid::findRoute(ESkeleton from, ESkeleton to, TBoneRoute& route) const
{
    if (!getBone(from) || !getBone(to))
        return false;
    return findRoute(getBoneId(from), getBoneId(to), route);
}

bool Humanoid::findRoute(unsigned from, unsigned to, TBoneRoute& route) const
{
    route.clear();
    std::shared_ptr<const Bone> cur = getBone(to);
    if (!cur)
        return false;
    while (cur->getId() != from) {
        route.push_front(cur);
        cur = cur->parent();
        if (!cur)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// inverse kinematics

Vector6f Humanoid::calcVWerr(const TransMatrixf& ref, const TransMatrixf& now)
{
    Vector6f err;
    const Vector3f dp = ref.p() - now.p();
    const Vector3f w = now.rotate(math::rot2omega(ref.R() * ~now.R()));
    for (int i = 0; i < 3; ++i) {
        err[i] = dp[i];
        err[i + 3] = w[i];
    }
    return err;
}

void Humanoid::calcJacobian(const TBoneRoute& route, const TBoneMats& mats, Matrix6x6f& J) const
{
    J.zero();
    if (route.empty())
        return;

    const std::shared_ptr<const Bone>& end = route.back();
    TransMatrixf endJoint = mats.at(end->getId());
    end->calcJointGlobalMatFromBody(endJoint);
    const Vector3f target = endJoint.p();

    int i = 0;
    for (const std::shared_ptr<const Bone>& bone : route) {
        if (i >= 6)
            break;
        TransMatrixf m = mats.at(bone->getId());
        const Vector3f axis = bone->calcJointGlobalAxisFromBody(m);
        bone->calcJointGlobalMatFromBody(m);
        const Vector3f c = axis.cross(target - m.p());
        J(0, i) = c.x();
        J(1, i) = c.y();
        J(2, i) = c.z();
        J(3, i) = axis.x();
        J(4, i) = axis.y();
        J(5, i) = axis.z();
        ++i;
    }
}

bool Humanoid::inverseKinematics(const TBoneRoute& route, const TransMatrixf& baseMat, const TransMatrixf& endMat,
                                 TJointAngles& angles, TBoneMats& mats) const
{
    return solveNumerically(route, baseMat, endMat, angles, mats) == SOLVE_REACHED;
}

Humanoid::NumericSolve Humanoid::solveNumerically(const TBoneRoute& route, const TransMatrixf& baseMat,
                                                  const TransMatrixf& endMat, TJointAngles& angles,
                                                  TBoneMats& mats) const
{
    mats.clear();

    // the Jacobian has one column per bone: exactly six jointed bones
    if (route.size() != 6)
        return SOLVE_FAILED;
    unsigned ids[6];
    int n = 0;
    for (const std::shared_ptr<const Bone>& bone : route) {
        const Joint* joint = bone ? bone->joint() : nullptr;
        if (!joint || bone->dofCount() == 0)
            return SOLVE_FAILED;
        ids[n++] = joint->DOF(0).id;
    }

    if (!isFinite(baseMat) || !isFinite(endMat))
        return SOLVE_FAILED;
    for (unsigned id : ids) {
        if (!std::isfinite(angleOf(angles, id)))
            return SOLVE_FAILED;
    }

    // the angles are changed in place: each one is looked up (and, when
    // missing, made) at its first change only
    float* angle[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

    const unsigned endId = route.back()->getId();
    Matrix6x6f J;
    Vector6f dq;
    double last = -1;         // the error of the pass before (none yet)
    double lastFall = HUGE_VAL; // its fall from the one before that (none yet)
    int stalled = 0;
    for (int pass = 0; pass < IK_MAX_PASSES; ++pass) {
        forwardKinematics(route, baseMat, angles, mats);
        const Vector6f err = calcVWerr(endMat, mats[endId]);
        const double e = static_cast<double>(err.squareLength());
        if (e < IK_TOLERANCE)
            return SOLVE_REACHED;
        if (last >= 0) {
            const double fall = last - e;
            if (fall < IK_SLOW_FALL * last && fall <= lastFall) {
                if (++stalled >= IK_STALL_PASSES)
                    return SOLVE_STALLED;
            } else {
                stalled = 0;
            }
            lastFall = fall;
        }
        last = e;

        calcJacobian(route, mats, J);
        if (!solveStep(J, err, dq))
            return SOLVE_FAILED;

        for (int j = 0; j < 6; ++j) {
            const float d = math::clamp(IK_STEP_GAIN * dq[j], -IK_MAX_DELTA, IK_MAX_DELTA);
            if (angle[j] == nullptr)
                angle[j] = &angles[ids[j]];
            float& a = *angle[j];
            a = math::normalizeAngle(a + math::rad2Deg(d));
        }
    }
    return SOLVE_FAILED;
}

bool Humanoid::legInverseKinematics(bool isLeft, const TransMatrixf& torsoMat, const TransMatrixf& footMat,
                                    TJointAngles& angles) const
{
    TBoneRoute route;
    if (!findRoute(TORSO, isLeft ? L_FOOT : R_FOOT, route))
        return false;
    TBoneMats mats;
    return inverseKinematics(route, torsoMat, footMat, angles, mats);
}

// ---------------------------------------------------------------------------
// centre of mass and joint limits

Vector3f Humanoid::calcCenterOfMass(const TBoneMats& mats) const
{
    Vector3f sum(0, 0, 0);
    float total = 0;
    for (const auto& entry : mats) {
        std::shared_ptr<const Bone> bone = getBone(entry.first);
        if (!bone || !bone->body())
            continue;
        const float m = bone->body()->mass();
        total += m;
        sum += entry.second.p() * m;
    }
    if (!(total > 0))
        return Vector3f(0, 0, 0);
    return sum * (1.0f / total);
}

math::AngDeg Humanoid::calJointTurnAngle(unsigned id, math::AngDeg ang0, math::AngDeg ang1) const
{
    auto it = mDOF.find(id);
    if (it != mDOF.end()) {
        const float lo = it->second.lowStopDeg;
        const float hi = it->second.highStopDeg;
        ang0 = math::clamp(ang0, lo, hi);
        ang1 = math::clamp(ang1, lo, hi);
        // A joint between stops less than a full turn apart can only go the
        // direct way: the short way round the circle would run it into its
        // stop (the shoulder from -90 to 90 would push against -120 for ever).
        if (hi - lo < 360.0f)
            return ang1 - ang0;
    }
    return math::normalizeAngle(ang1 - ang0);
}

void Humanoid::restricJointAngles(TJointAngles& angles) const
{
    for (const auto& entry : mDOF) {
        float& a = angles[entry.first];
        a = entry.second.restricJointAngles(a);
    }
}

} // namespace humanoid
} // namespace robot
