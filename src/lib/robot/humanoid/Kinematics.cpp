// Kinematics of the humanoid: forward kinematics over the bone tree and along
// routes, the numeric inverse kinematics, centre of mass and joint limits.

#include <algorithm>
#include <cmath>
#include <cstring>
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

/**
 * The inverse of @p m into @p out by Gauss-Jordan elimination with partial
 * pivoting, for the solver's inner loop: the very operations of
 * Matrix6x6f::inverse in the same order, so the inverse is the same to the
 * bit, on plain arrays the compiler can work on in vectors. False, with
 * @p out unchanged, when the matrix is singular or the inverse is not
 * finite.
 */
bool invert6(const Matrix6x6f& m, Matrix6x6f& out)
{
    // rows of eight (the last two only padding, never read), so that each
    // row operation is two whole vector operations
    alignas(16) float a[6][8];
    alignas(16) float b[6][8];
    std::memset(a, 0, sizeof a);
    std::memset(b, 0, sizeof b);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j)
            a[i][j] = m(i, j);
        b[i][i] = 1.0f;
    }
    for (int k = 0; k < 6; ++k) {
        // the largest |a(i, k)| at or below row k, the first of equal ones
        int kept = k;
        float largest = 0;
        for (int i = k; i < 6; ++i) {
            const float v = std::fabs(a[i][k]);
            if (v > largest) {
                largest = v;
                kept = i;
            }
        }
        if (a[kept][k] == 0.0f)
            return false;
        if (kept != k) {
            float t[8];
            std::memcpy(t, a[kept], sizeof t);
            std::memcpy(a[kept], a[k], sizeof t);
            std::memcpy(a[k], t, sizeof t);
            std::memcpy(t, b[kept], sizeof t);
            std::memcpy(b[kept], b[k], sizeof t);
            std::memcpy(b[k], t, sizeof t);
        }
        const float a1 = 1.0f / a[k][k];
        if (!std::isfinite(a1))
            return false; // a pivot so small that its reciprocal overflows
        // the pivot row apart, so that the compiler sees it is not the row
        // it takes from
        alignas(16) float ak[8];
        alignas(16) float bk[8];
        for (int j = 0; j < 8; ++j) {
            ak[j] = a[k][j] * a1;
            bk[j] = b[k][j] * a1;
            a[k][j] = ak[j];
            b[k][j] = bk[j];
        }
        for (int i = 0; i < 6; ++i) {
            if (i == k)
                continue;
            const float a2 = a[i][k];
            for (int j = 0; j < 8; ++j) {
                a[i][j] -= ak[j] * a2;
                b[i][j] -= bk[j] * a2;
            }
        }
    }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            if (!std::isfinite(b[i][j]))
                return false; // NaN or overflow in the input
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            out(i, j) = b[i][j];
    return true;
}

/** The joint step for the error @p err: the Newton step when the Jacobian
 *  inverts well, a damped least-squares step otherwise. False when no finite
 *  step exists. */
bool solveStep(const Matrix6x6f& J, const Vector6f& err, Vector6f& dq)
{
    Matrix6x6f Jinv;
    if (invert6(J, Jinv)) {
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
    Matrix6x6f Ainv;
    if (!invert6(A, Ainv))
        return false;
    Vector6f y = Ainv * err;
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

bool isIdentity(const Matrix3x3f& r)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(r(i, j) == (i == j ? 1.0f : 0.0f)))
                return false;
    return true;
}

/**
 * m.transfer(t), where @p unturned says that t's rotation is the identity.
 * The product with the identity is then the rotation itself, but for a -0
 * that comes out +0 (the sum starts at +0): adding +0 gives the same bits
 * without the product, as long as the rotation is finite.
 */
void transferBy(TransMatrixf& m, const TransMatrixf& t, bool unturned)
{
    if (!unturned) {
        m.transfer(t);
        return;
    }
    m.p() = m.transform(t.p());
    Matrix3x3f& r = m.R();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = r(i, j) + 0.0f;
}

/**
 * One bone of the solver's chain. For a hinge the parts of the turn matrix
 * that do not depend on the angle (the unit axis, its cross-product matrix
 * and that matrix squared) are worked out once per solve; the turn of an
 * angle is then the same to the bit as the hinge's own (math::rodrigues).
 */
struct ChainLink
{
    const Bone* bone = nullptr;
    bool hinge = false;       // else the bone's own forward kinematics
    bool turns = false;       // false: the axis is too short, the turn is the identity
    bool m2jUnturned = false; // the frames to and from the joint do not turn
    bool j2bUnturned = false;
    Matrix3x3f kt;
    Matrix3x3f ktkt;

    void set(const Bone* b)
    {
        bone = b;
        m2jUnturned = isIdentity(b->getMatrixM2J().R());
        j2bUnturned = isIdentity(b->getMatrixJ2B().R());
        hinge = dynamic_cast<const robot::device::joint::HingeJoint*>(b->joint()) != nullptr;
        if (!hinge)
            return;
        Vector3f axis = b->joint()->DOF(0).axis;
        const float l = axis.length();
        turns = !(l < math::EPSILON);
        if (!turns)
            return;
        axis /= l;
        const float x = axis[0], y = axis[1], z = axis[2];
        const float k[3][3] = {{0, z, -y}, {-z, 0, x}, {y, -x, 0}};
        kt = Matrix3x3f(k);
        ktkt = kt * kt;
    }

    /** @p m from the mother's body frame to this bone's, the joint at @p ang
     *  degrees; @p m must be finite. */
    void forward(TransMatrixf& m, float ang, const TJointAngles& angles) const
    {
        if (!hinge) {
            bone->forwardKinematics(m, angles);
            return;
        }
        Matrix3x3f r;
        r.identity();
        if (turns) {
            const float s = math::sinDeg(ang);
            const float c = 1.0f - math::cosDeg(ang);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r(i, j) = (r(i, j) + kt(i, j) * s) + ktkt(i, j) * c;
        }
        transferBy(m, bone->getMatrixM2J(), m2jUnturned);
        m.transfer(r);
        transferBy(m, bone->getMatrixJ2B(), j2bUnturned);
    }
};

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

namespace {

/** Column @p i of the Jacobian: the joint's @p axis and its lever @p toTarget to the end joint. */
inline void setJacobianColumn(Matrix6x6f& J, int i, const Vector3f& axis, const Vector3f& toTarget)
{
    const Vector3f c = axis.cross(toTarget);
    J(0, i) = c.x();
    J(1, i) = c.y();
    J(2, i) = c.z();
    J(3, i) = axis.x();
    J(4, i) = axis.y();
    J(5, i) = axis.z();
}

/** The Jacobian of six bones with one joint axis each, from their body frames. */
void jacobianOf(const Bone* const bones[6], const TransMatrixf frames[6], Matrix6x6f& J)
{
    TransMatrixf endJoint = frames[5];
    bones[5]->calcJointGlobalMatFromBody(endJoint);
    const Vector3f target = endJoint.p();
    for (int i = 0; i < 6; ++i) {
        TransMatrixf m = frames[i];
        const Vector3f axis = bones[i]->calcJointGlobalAxisFromBody(m);
        bones[i]->calcJointGlobalMatFromBody(m);
        setJacobianColumn(J, i, axis, target - m.p());
    }
}

} // namespace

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
        setJacobianColumn(J, i, axis, target - m.p());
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

    // The passes keep the bones' frames in an array, not in the map: the
    // caller gets the frames of the last pass when the solve ends.
    const Bone* bones[6];
    ChainLink links[6];
    float now[6]; // the angles as they stand, beside the map
    n = 0;
    for (const std::shared_ptr<const Bone>& bone : route) {
        bones[n] = bone.get();
        links[n].set(bone.get());
        now[n] = angleOf(angles, ids[n]);
        ++n;
    }
    TransMatrixf frames[6];
    bool haveFrames = false;
    auto done = [&](NumericSolve result) {
        if (haveFrames) {
            for (int i = 0; i < 6; ++i)
                mats[bones[i]->getId()] = frames[i];
        }
        return result;
    };

    Matrix6x6f J;
    Vector6f dq;
    double last = -1;           // the error of the pass before (none yet)
    double lastFall = HUGE_VAL; // its fall from the one before that (none yet)
    int stalled = 0;
    for (int pass = 0; pass < IK_MAX_PASSES; ++pass) {
        TransMatrixf m = baseMat;
        for (int i = 0; i < 6; ++i) {
            links[i].forward(m, now[i], angles);
            frames[i] = m;
        }
        haveFrames = true;
        const Vector6f err = calcVWerr(endMat, frames[5]);
        const double e = static_cast<double>(err.squareLength());
        if (e < IK_TOLERANCE)
            return done(SOLVE_REACHED);
        if (last >= 0) {
            const double fall = last - e;
            if (fall < IK_SLOW_FALL * last && fall <= lastFall) {
                if (++stalled >= IK_STALL_PASSES)
                    return done(SOLVE_STALLED);
            } else {
                stalled = 0;
            }
            lastFall = fall;
        }
        last = e;

        jacobianOf(bones, frames, J);
        if (!solveStep(J, err, dq))
            return done(SOLVE_FAILED);

        for (int j = 0; j < 6; ++j) {
            const float d = math::clamp(IK_STEP_GAIN * dq[j], -IK_MAX_DELTA, IK_MAX_DELTA);
            if (angle[j] == nullptr)
                angle[j] = &angles[ids[j]];
            float& a = *angle[j];
            a = math::normalizeAngle(a + math::rad2Deg(d));
            now[j] = a;
        }
    }
    return done(SOLVE_FAILED);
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
