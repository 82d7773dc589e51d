/*
 * Finds where the camera is on the field from flags whose field positions are known and their
 * camera readings. Closed-form solvers give a position from two or three flags and a rotation from
 * three flags. fitPose fits a full pose to any number of flags from the largest eigenvector of a
 * 4x4 matrix. For a camera on the ground, guessGroundPose gives a level pose (x, y, yaw), and
 * fitGroundPose refines it by Gauss-Newton steps. Those steps weigh readings by their sigmas and a
 * prior by its information matrix. The arithmetic runs in double, and each result is checked for
 * finiteness before it is written out.
 */
#include "core/Localization.h"

#include "math/Angle.h"
#include "math/Number.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace core {
namespace localization {

namespace {

// The trilateration subtracts squares of field-sized numbers (about 100);
// in single precision that loses centimetres, so the sums run in double.
struct V3
{
    double x, y, z;
};

V3 toV3(const math::Vector3f& v)
{
    V3 r = {v.x(), v.y(), v.z()};
    return r;
}

V3 sub(const V3& a, const V3& b)
{
    V3 r = {a.x - b.x, a.y - b.y, a.z - b.z};
    return r;
}

double dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3 cross(const V3& a, const V3& b)
{
    V3 r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return r;
}

int signOf(double v)
{
    return math::sign(v);
}

// Marks an answer that does not exist, so that the callers' finiteness checks refuse it.
const float NaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

bool isOnField(const math::Vector3f& p)
{
    // The bounds are strict, so a point with |x| = 10.5 counts as off the field. z is ignored.
    return std::fabs(p.x()) < 10.5f && std::fabs(p.y()) < 7.0f;
}

bool isFinite(const math::Vector3f& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

bool isPlausibleCameraHeight(float z, float standing)
{
    const float below = 0.1f, above = 0.15f; // m
    // Example: standing 0.5 accepts z in (-0.1, 0.65). A standing height of zero or less drops the
    // upper bound.
    return z > -below && (standing <= 0.0f || z < standing + above);
}

void positionFromTwoFlags(const math::Vector3f& A, float dA, const math::Vector3f& B, float dB, float z,
                          math::Vector3f& p1, math::Vector3f& p2)
{
    // Equal y values would make ay - by zero in the divisions below. Both outputs get NaN in x and
    // y and keep z.
    if (A.y() == B.y()) {
        p1.set(NaN, NaN, z);
        p2 = p1;
        return;
    }
    const double ax = A.x(), ay = A.y(), az = A.z();
    const double bx = B.x(), by = B.y(), bz = B.z();
    // After the camera height z is substituted, flag A's sphere becomes the circle x² + y² - 2ax x
    // - 2ay y = cA.
    const double cA = double(dA) * dA - ax * ax - ay * ay - (az - z) * (az - z);
    const double cB = double(dB) * dB - bx * bx - by * by - (bz - z) * (bz - z);
    // the camera lies on the line y = a x + b
    const double a = (bx - ax) / (ay - by);
    const double b = (cB - cA) / (2.0 * (ay - by));
    // Substituting y = a x + b into A's circle gives alpha x² + beta x + gamma = 0.
    const double alpha = a * a + 1.0;
    const double beta = 2.0 * a * b - 2.0 * ax - 2.0 * a * ay;
    const double gamma = b * b - 2.0 * b * ay - cA;
    // When noisy distances leave the circles apart, the discriminant is negative. It is clamped to
    // zero, so both roots fall on one point instead of becoming NaN.
    const double delta = std::sqrt(std::max(beta * beta - 4.0 * alpha * gamma, 0.0));
    const double x1 = (delta - beta) / (2.0 * alpha);
    const double x2 = (-beta - delta) / (2.0 * alpha);
    // p1 takes the + root. The two answers are mirror images across the line between the flags,
    // and the caller must choose one.
    p1.set(static_cast<float>(x1), static_cast<float>(a * x1 + b), z);
    p2.set(static_cast<float>(x2), static_cast<float>(a * x2 + b), z);
}

bool positionFromThreeFlags(const math::Vector3f P[3], const float d[3], const math::Vector3f l[3],
                            math::Vector3f& pos)
{
    const V3 P1 = toV3(P[0]), P2 = toV3(P[1]), P3 = toV3(P[2]);
    // With k_i = d_i² - |P_i|², each sphere reads |X|² - 2 P_i·X = k_i.
    const double k1 = double(d[0]) * d[0] - dot(P1, P1);
    const double k2 = double(d[1]) * d[1] - dot(P2, P2);
    const double k3 = double(d[2]) * d[2] - dot(P3, P3);

    // two planes through the intersections of the spheres
    const double X1 = 2 * (P1.x - P2.x), Y1 = 2 * (P1.y - P2.y), Z1 = 2 * (P1.z - P2.z), R1 = k2 - k1;
    const double X2 = 2 * (P1.x - P3.x), Y2 = 2 * (P1.y - P3.y), Z2 = 2 * (P1.z - P3.z), R2 = k3 - k1;

    // Cramer's rule on the two planes gives a·x = cx - bx·z and a·y = by·z - cy. Here a is the
    // determinant of their x-y part.
    const double a = X1 * Y2 - X2 * Y1;
    const double bx = Y2 * Z1 - Z2 * Y1;
    const double cx = Y2 * R1 - Y1 * R2;
    const double by = X2 * Z1 - Z2 * X1;
    const double cy = X2 * R1 - X1 * R2;

    // the line of the two planes meets the first sphere: quadratic in z
    const double alpha = a * a + bx * bx + by * by;
    const double beta = 2 * (P1.x * a * bx - bx * cx - by * cy - P1.y * a * by - P1.z * a * a);
    const double gamma = cx * cx - 2 * a * P1.x * cx + cy * cy + 2 * a * P1.y * cy - a * a * k1;
    const double delta = std::sqrt(std::max(beta * beta - 4 * alpha * gamma, 0.0));
    V3 c[2];
    // The two roots are the two points where three spheres meet. They mirror each other across the
    // plane of the flags.
    c[0].z = (delta - beta) / (2 * alpha);
    c[1].z = (-beta - delta) / (2 * alpha);

    // Below this size of a, dividing by a would blow up, so the branch below finds x another way.
    if (std::fabs(a) >= 0.0001) {
        for (int i = 0; i < 2; ++i) {
            c[i].x = (cx - c[i].z * bx) / a;
            c[i].y = (c[i].z * by - cy) / a;
        }
    } else {
        // the flags' x-y offsets are parallel: take y from the second plane
        // and x from the first sphere
        double s[2];
        for (int i = 0; i < 2; ++i) {
            // s[i] is |x - P1.x| that puts c[i] on the first sphere, so x is P1.x plus or minus
            // it.
            c[i].y = (R2 - c[i].z * Z2) / Y2;
            s[i] = std::sqrt(P1.x * P1.x + k1 - c[i].z * c[i].z + 2 * P1.z * c[i].z - c[i].y * c[i].y +
                             2 * P1.y * c[i].y);
        }
        const double dyz = (c[0].y - c[1].y) * (c[0].y - c[1].y) + (c[0].z - c[1].z) * (c[0].z - c[1].z);
        // When the candidates nearly share y and z, they differ only in the sign of the x offset,
        // so one takes each sign.
        if (dyz < 0.0001) {
            c[0].x = P1.x + s[0];
            c[1].x = P1.x - s[1];
        } else {
            // Otherwise each candidate takes the sign whose distance to the second flag best
            // matches d[1].
            const double d2sq = double(d[1]) * d[1];
            for (int i = 0; i < 2; ++i) {
                V3 plus = c[i], minus = c[i];
                plus.x = P1.x + s[i];
                minus.x = P1.x - s[i];
                const V3 dp = sub(plus, P2), dm = sub(minus, P2);
                const double ep = std::fabs(dot(dp, dp) - d2sq);
                const double em = std::fabs(dot(dm, dm) - d2sq);
                c[i].x = em < ep ? minus.x : plus.x;
            }
        }
    }

    // the flags must turn in the same order seen from the camera as in the
    // camera image
    const V3 G = cross(sub(P2, P1), sub(P3, P1));
    const V3 L1 = toV3(l[0]), L2 = toV3(l[1]), L3 = toV3(l[2]);
    const V3 L = cross(sub(L2, L1), sub(L3, L1));
    const int seen = signOf(dot(L1, L));
    const V3& r = signOf(dot(sub(P1, c[0]), G)) == seen ? c[0] : c[1];
    pos.set(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z));
    // A zero alpha or a NaN reading shows up here as a coordinate that is not finite.
    return isFinite(pos);
}

bool rotationFromThreeFlags(const math::Vector3f& myPos, const math::Vector3f P[3], const math::Vector3f l[3],
                            math::Matrix3x3f& R)
{
    // rows: field offsets g_i and camera-frame positions l_i; the rotation
    // rows (n, o, a) satisfy g_i = l_i * R, so R = Ml^-1 * Mg = (Mg^-1 * Ml)^T
    math::Matrix3x3f mg(P[0] - myPos, P[1] - myPos, P[2] - myPos);
    const math::Matrix3x3f ml(l[0], l[1], l[2]);
    // When inv reports false, R is left untouched.
    if (!mg.inv())
        return false;
    math::Matrix3x3f r = mg * ml;
    r.transpose();
    // Each row of the rotation must be finite before R is written.
    for (int i = 0; i < 3; ++i)
        if (!isFinite(r[i]))
            return false;
    R = r;
    return true;
}

namespace {

/// Eigen decomposition of a symmetric 4x4 matrix by cyclic Jacobi rotations:
/// eigenvalues in d, eigenvectors in the columns of v.
void jacobiEigen4(double a[4][4], double d[4], double v[4][4])
{
    // v starts as the identity so that it gathers the product of all rotations.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
    // At most 50 sweeps are run. The loop stops early once the squared off-diagonal sum falls
    // below 1e-30.
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q)
                off += a[p][q] * a[p][q];
        if (off < 1e-30)
            break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                if (std::fabs(a[p][q]) < 1e-300)
                    continue;
                // t is the smaller root of t² + 2θt - 1 = 0. Taking it keeps each rotation at or
                // below 45 degrees, which keeps the steps stable.
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                // Columns and then rows are turned, so a becomes JᵀaJ and v gathers vJ.
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    // The eigenvalues come out unsorted, so callers search for the one they need.
    for (int i = 0; i < 4; ++i)
        d[i] = a[i][i];
}

} // namespace

bool fitPose(const math::Vector3f* P, const math::Vector3f* l, int count, math::TransMatrixf& pose)
{
    // Fewer than three flags leave the rotation open.
    if (count < 3)
        return false;
    // The rotation is fitted on offsets from the centroids, and the shift follows from the
    // centroids afterwards.
    V3 gc = {0, 0, 0}, lc = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const V3 g = toV3(P[i]), c = toV3(l[i]);
        gc.x += g.x, gc.y += g.y, gc.z += g.z;
        lc.x += c.x, lc.y += c.y, lc.z += c.z;
    }
    gc.x /= count, gc.y /= count, gc.z /= count;
    lc.x /= count, lc.y /= count, lc.z /= count;

    // S[a][b] = sum of camera offset a times field offset b
    double S[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < count; ++i) {
        const V3 g = sub(toV3(P[i]), gc), c = sub(toV3(l[i]), lc);
        const double cv[3] = {c.x, c.y, c.z}, gv[3] = {g.x, g.y, g.z};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                S[a][b] += cv[a] * gv[b];
    }
    const double sxx = S[0][0], sxy = S[0][1], sxz = S[0][2];
    const double syx = S[1][0], syy = S[1][1], syz = S[1][2];
    const double szx = S[2][0], szy = S[2][1], szz = S[2][2];
    // N is symmetric. Its eigenvector with the largest eigenvalue is the unit quaternion (w, x, y,
    // z) that best turns camera offsets onto field offsets in least squares.
    double N[4][4] = {
        {sxx + syy + szz, syz - szy, szx - sxz, sxy - syx},
        {syz - szy, sxx - syy - szz, sxy + syx, szx + sxz},
        {szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy},
        {sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz},
    };
    // Checking here stops a NaN in N from flowing through all 50 sweeps into the pose.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(N[i][j]))
                return false;
    double d[4], v[4][4];
    jacobiEigen4(N, d, v);
    // Ties go to the lower index.
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (d[i] > d[best])
            best = i;
    double second = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i)
        if (i != best)
            second = std::max(second, d[i]);
    // flags in a line leave the turn about that line open: two equal
    // largest eigenvalues
    const double scale = std::fabs(d[best]) + 1e-12;
    // The gap is compared with the eigenvalue's size. Example: d[best] = 10 and second = 10 - 1e-6
    // give a gap of 1e-6, which is below 1e-5, so the fit is refused. The negated form also
    // refuses NaN.
    if (!(d[best] - second > 1e-6 * scale))
        return false;

    // Jacobi rotations keep the columns of v of unit length, so this is a unit quaternion and M is
    // a pure rotation.
    const double w = v[0][best], x = v[1][best], y = v[2][best], z = v[3][best];
    // M turns camera-frame vectors into field vectors (column form)
    const double M[3][3] = {
        {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z},
    };
    // p = gc - M·lc makes the camera-frame centroid land on the field centroid.
    const double px = gc.x - (M[0][0] * lc.x + M[0][1] * lc.y + M[0][2] * lc.z);
    const double py = gc.y - (M[1][0] * lc.x + M[1][1] * lc.y + M[1][2] * lc.z);
    const double pz = gc.z - (M[2][0] * lc.x + M[2][1] * lc.y + M[2][2] * lc.z);
    math::TransMatrixf r;
    // the rows of the transform are the camera axes: the columns of M
    r.set(static_cast<float>(M[0][0]), static_cast<float>(M[1][0]), static_cast<float>(M[2][0]),
          static_cast<float>(M[0][1]), static_cast<float>(M[1][1]), static_cast<float>(M[2][1]),
          static_cast<float>(M[0][2]), static_cast<float>(M[1][2]), static_cast<float>(M[2][2]),
          static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz));
    // Each of the four rows of the result must be finite before pose is written.
    for (int i = 0; i < 4; ++i)
        if (!isFinite(r[i]))
            return false;
    pose = r;
    return true;
}

// ---- a level frame on the ground from the flags ------------------------------------

// Far outside one turn the remainder is taken first (exact in floating
// point), so that the steps below run a few times at most: stepping by one turn
// alone never ends once a turn is below the spacing of the numbers near a.
// A value that is not finite has no direction and gives NaN, which the
// callers' finiteness checks refuse.

double wrapPi(double a)
{
    // The result lies in [-π, π], and both ends are kept as they are. Example: 7 becomes 7 - 2π ≈
    // 0.717.
    const double pi = 3.14159265358979323846;
    if (!std::isfinite(a))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(a) > 100 * pi)
        a = std::fmod(a, 2 * pi);
    while (a > pi)
        a -= 2 * pi;
    while (a < -pi)
        a += 2 * pi;
    return a;
}

double wrapDeg(double a)
{
    if (!std::isfinite(a))
        return std::numeric_limits<double>::quiet_NaN();
    // Example: 190 becomes -170, and 540 becomes 180, because 180 is not above the bound.
    if (std::fabs(a) > 36000.0)
        a = std::fmod(a, 360.0);
    while (a > 180.0)
        a -= 360.0;
    while (a < -180.0)
        a += 360.0;
    return a;
}

namespace {

// Radians per degree.
const double DEG = 3.14159265358979323846 / 180.0;

/// a rigid transform in double: rows n, o, a and origin p
struct Frame
{
    V3 n, o, a, p;
};

Frame toFrame(const math::TransMatrixf& t)
{
    Frame f = {toV3(t.n()), toV3(t.o()), toV3(t.a()), toV3(t.p())};
    return f;
}

/// the camera's field frame on the ground pose g
Frame cameraOn(const GroundPose& g, const Frame& c)
{
    // The camera frame, given relative to the ground pose, is turned about the vertical by yaw and
    // shifted by (x, y). Its heights stay as they are.
    const double cs = std::cos(g.yaw), sn = std::sin(g.yaw);
    auto turn = [cs, sn](const V3& v) {
        V3 r = {cs * v.x - sn * v.y, sn * v.x + cs * v.y, v.z};
        return r;
    };
    Frame f;
    f.n = turn(c.n);
    f.o = turn(c.o);
    f.a = turn(c.a);
    f.p = turn(c.p);
    f.p.x += g.x;
    f.p.y += g.y;
    return f;
}

/// the polar reading (d, h, v in degrees) of a field point from a camera
void polar(const Frame& cam, const V3& P, double out[3])
{
    const V3 d = sub(P, cam.p);
    // lx, ly and lz are the point's offsets along the camera axes n, o and a.
    const double lx = dot(d, cam.n), ly = dot(d, cam.o), lz = dot(d, cam.a);
    const double r = std::sqrt(lx * lx + ly * ly + lz * lz);
    out[0] = r;
    // h is zero along +o and grows towards -n. Example: lx = -1 and ly = 0 give 90.
    out[1] = std::atan2(-lx, ly) / DEG;
    // The clamp keeps rounding from pushing lz / r past 1. A point at the camera itself gets v =
    // 0.
    out[2] = r > 0 ? std::asin(std::max(-1.0, std::min(1.0, lz / r))) / DEG : 0.0;
}

/// solves the symmetric 3x3 system A x = b; false when it is singular
bool solve3(const double A[3][3], const double b[3], double x[3])
{
    // Uses Gauss-Jordan elimination with partial pivoting on the augmented matrix [A | b].
    double m[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = A[i][j];
        m[i][3] = b[i];
    }
    for (int c = 0; c < 3; ++c) {
        int piv = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[piv][c]))
                piv = r;
        // Pivots at or below 1e-12 count as singular. The negated test also refuses NaN.
        if (!(std::fabs(m[piv][c]) > 1e-12))
            return false;
        if (piv != c)
            for (int k = 0; k < 4; ++k)
                std::swap(m[c][k], m[piv][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 4; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    // After elimination only the diagonal is left, so each unknown is one quotient.
    for (int i = 0; i < 3; ++i)
        x[i] = m[i][3] / m[i][i];
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

bool invert3(const double A[3][3], double out[3][3])
{
    // Each column of the inverse solves A x = e_c for one unit vector.
    for (int c = 0; c < 3; ++c) {
        const double e[3] = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
        double x[3];
        if (!solve3(A, e, x))
            return false;
        for (int r = 0; r < 3; ++r)
            out[r][c] = x[r];
    }
    return true;
}

} // namespace

double distanceSigma(double d)
{
    // This adds the spread of a uniform rounding error of width 0.01 to 0.1% of the distance.
    // Example: d = 10 gives sqrt(0.00289² + 0.01²) ≈ 0.0104.
    const double rounding = 0.01 / std::sqrt(12.0);
    const double relative = 0.001 * d;
    return std::sqrt(rounding * rounding + relative * relative);
}

PoseInfo PoseInfo::none()
{
    // An all-zero matrix means no information, which isNone tests for.
    PoseInfo r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = 0.0;
    return r;
}

PoseInfo PoseInfo::fromSigmas(double sxy, double syaw)
{
    PoseInfo r = none();
    // Information is the inverse variance. Example: sxy = 0.5 gives 4.
    r.m[0][0] = r.m[1][1] = 1.0 / (sxy * sxy);
    r.m[2][2] = 1.0 / (syaw * syaw);
    return r;
}

PoseInfo PoseInfo::blurred(double sxy, double syaw) const
{
    if (isNone())
        return *this;
    // The matrix is turned into a covariance, the extra variances are added, and it is turned
    // back. Information that cannot be inverted is dropped entirely as none.
    double cov[3][3];
    if (!invert3(m, cov))
        return none();
    cov[0][0] += sxy * sxy;
    cov[1][1] += sxy * sxy;
    cov[2][2] += syaw * syaw;
    PoseInfo r;
    if (!invert3(cov, r.m))
        return none();
    return r;
}

bool PoseInfo::isNone() const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != 0.0)
                return false;
    return true;
}

math::TransMatrixf groundTransform(const GroundPose& g)
{
    math::TransMatrixf t;
    // The yaw is passed to rotationZ in degrees.
    t.rotationZ(static_cast<float>(g.yaw / DEG));
    t.p().set(static_cast<float>(g.x), static_cast<float>(g.y), 0.0f);
    return t;
}

GroundPose groundPoseOf(const math::TransMatrixf& t)
{
    // the heading of the x axis, or of the y axis when x points (nearly)
    // straight up or down
    const math::Vector3f& n = t.n();
    const math::Vector3f& o = t.o();
    // A level frame's o axis is its n axis turned by 90 degrees, so the fallback subtracts π/2
    // from o's heading.
    double yaw = std::atan2(n.y(), n.x());
    if (double(n.x()) * n.x() + double(n.y()) * n.y() < 1e-4)
        yaw = std::atan2(o.y(), o.x()) - 3.14159265358979323846 / 2;
    // The height of the origin and any tilt are dropped.
    GroundPose g = {t.p().x(), t.p().y(), wrapPi(yaw)};
    return g;
}

math::Vector3f polarOf(const math::TransMatrixf& camera, const math::Vector3f& global)
{
    double r[3];
    polar(toFrame(camera), toV3(global), r);
    return math::Vector3f(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
}

namespace {

/// the weighted squared differences of one flag's reading from what the camera would see
double readingChi2(const Frame& cam, const FlagSeen& flag)
{
    double pred[3];
    polar(cam, toV3(flag.global), pred);
    // Each difference is divided by its sigma. Angle differences are wrapped, so readings of 179
    // and -179 differ by 2 degrees, not 358.
    const double dd = (flag.pol.x() - pred[0]) / distanceSigma(flag.pol.x());
    const double dh = wrapDeg(flag.pol.y() - pred[1]) / HORIZONTAL_ANGLE_SIGMA;
    const double dv = wrapDeg(flag.pol.z() - pred[2]) / VERTICAL_ANGLE_SIGMA;
    return dd * dd + dh * dh + dv * dv;
}

} // namespace

double readingsChi2(const FlagSeen* flags, int count, const math::TransMatrixf& camera)
{
    const Frame cam = toFrame(camera);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += readingChi2(cam, flags[i]);
    return sum;
}

bool guessGroundPose(const FlagSeen* flags, int count, const math::TransMatrixf& cameraOnGround, GroundPose& pose)
{
    // One flag gives no heading.
    if (count < 2)
        return false;
    // the flags in the ground frame as the camera sees them, and in the
    // field: the turn and shift between the two seen from above
    std::vector<V3> q(count), P(count);
    V3 qc = {0, 0, 0}, Pc = {0, 0, 0};
    const Frame c = toFrame(cameraOnGround);
    for (int i = 0; i < count; ++i) {
        // This undoes polar(): the reading becomes camera-frame offsets. These are placed through
        // the camera's ground-frame axes, and the height is dropped.
        const double d = flags[i].pol.x(), h = flags[i].pol.y() * DEG, v = flags[i].pol.z() * DEG;
        const double lx = -d * std::cos(v) * std::sin(h), ly = d * std::cos(v) * std::cos(h), lz = d * std::sin(v);
        V3 g = {c.p.x + lx * c.n.x + ly * c.o.x + lz * c.a.x, c.p.y + lx * c.n.y + ly * c.o.y + lz * c.a.y, 0};
        q[i] = g;
        P[i] = toV3(flags[i].global);
        qc.x += g.x / count, qc.y += g.y / count;
        Pc.x += P[i].x / count, Pc.y += P[i].y / count;
    }
    // The turn that best lays the seen offsets onto the field offsets from above is atan2 of the
    // summed cross and dot products.
    double sdot = 0, scross = 0;
    for (int i = 0; i < count; ++i) {
        const double ax = q[i].x - qc.x, ay = q[i].y - qc.y, bx = P[i].x - Pc.x, by = P[i].y - Pc.y;
        sdot += ax * bx + ay * by;
        scross += ax * by - ay * bx;
    }
    // When all flags sit on their centroid, the heading is undefined.
    if (!(sdot * sdot + scross * scross > 1e-12))
        return false;
    const double yaw = std::atan2(scross, sdot);
    const double cs = std::cos(yaw), sn = std::sin(yaw);
    // The shift moves the turned seen centroid onto the field centroid.
    GroundPose g = {Pc.x - (cs * qc.x - sn * qc.y), Pc.y - (sn * qc.x + cs * qc.y), yaw};
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.yaw))
        return false;
    pose = g;
    return true;
}

double fitGroundPose(const FlagSeen* flags, int count, const math::TransMatrixf& cameraOnGround,
                     const GroundPose& prior, const PoseInfo& priorInfo, GroundPose& pose, PoseInfo& info)
{
    // With no flags and no prior there is nothing to fit.
    if (count <= 0 && priorInfo.isNone())
        return -1.0;
    const Frame c = toFrame(cameraOnGround);
    const double sigmaAngle[2] = {HORIZONTAL_ANGLE_SIGMA, VERTICAL_ANGLE_SIGMA};
    // The fit starts from the pose passed in, not from the prior, so the caller must fill pose
    // with a starting guess.
    GroundPose g = pose;
    double A[3][3];
    double chi2 = 0.0;
    const int maxIterations = 8;
    // Each Gauss-Newton step starts A as the prior information and b as the pull back towards the
    // prior.
    for (int it = 0; it < maxIterations; ++it) {
        double b[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                A[i][j] = priorInfo.m[i][j];
        // The yaw difference is wrapped so that headings either side of ±π stay close.
        const double dp[3] = {g.x - prior.x, g.y - prior.y, wrapPi(g.yaw - prior.yaw)};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                b[i] -= priorInfo.m[i][j] * dp[j];
        chi2 = 0.0;
        const Frame cam = cameraOn(g, c);
        // the readings move with x and y directly; their change with the
        // heading by a small turn
        const double step[3] = {1e-4, 1e-4, 1e-5};
        Frame moved[3];
        for (int k = 0; k < 3; ++k) {
            GroundPose m = g;
            (k == 0 ? m.x : k == 1 ? m.y : m.yaw) += step[k];
            moved[k] = cameraOn(m, c);
        }
        for (int f = 0; f < count; ++f) {
            const V3 P = toV3(flags[f].global);
            double pred[3], J[3][3];
            polar(cam, P, pred);
            for (int k = 0; k < 3; ++k) {
                double pm[3];
                polar(moved[k], P, pm);
                for (int r = 0; r < 3; ++r)
                    J[r][k] = (r == 0 ? pm[r] - pred[r] : wrapDeg(pm[r] - pred[r])) / step[k];
            }
            const double obs[3] = {flags[f].pol.x(), flags[f].pol.y(), flags[f].pol.z()};
            for (int r = 0; r < 3; ++r) {
                const double sigma = r == 0 ? distanceSigma(obs[0]) : sigmaAngle[r - 1];
                const double w = 1.0 / (sigma * sigma);
                const double res = r == 0 ? obs[r] - pred[r] : wrapDeg(obs[r] - pred[r]);
                // chi2 sums only the flag readings. The prior adds to A and b but not to chi2.
                chi2 += w * res * res;
                for (int i = 0; i < 3; ++i) {
                    b[i] += J[r][i] * w * res;
                    for (int j = 0; j < 3; ++j)
                        A[i][j] += J[r][i] * w * J[r][j];
                }
            }
        }
        double delta[3];
        // Normal equations without enough information, such as no flags with a partial prior, end
        // the fit with -1.
        if (!solve3(A, b, delta))
            return -1.0;
        g.x += delta[0];
        g.y += delta[1];
        g.yaw = wrapPi(g.yaw + delta[2]);
        if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.yaw))
            return -1.0;
        // The loop stops when the position moves less than 1e-6 m in total and the yaw less than
        // 1e-7 rad.
        if (std::fabs(delta[0]) + std::fabs(delta[1]) < 1e-6 && std::fabs(delta[2]) < 1e-7)
            break;
    }
    if (!std::isfinite(chi2))
        return -1.0;
    pose = g;
    // info receives the last iteration's A: the prior plus the readings' weighted JᵀJ, taken at
    // the pose before the final step.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            info.m[i][j] = A[i][j];
    return chi2;
}

} // namespace localization
} // namespace core
