/*
 * Unit tests, written with GoogleTest, for the math library: vector arithmetic, matrix products
 * and inversion, angle wrapping and degree trigonometry, and homogeneous transforms with Rodrigues
 * rotations. The helpers in the anonymous namespace compare vectors and square matrices element by
 * element against a tolerance. referenceNormalize spells out the step-by-step wrapping rule that
 * normalizeAngle is checked against. Each TEST stands alone, except that the Tracked case resets
 * the shared gEvents and Tracked::sCount before it relies on them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "math/Math.h"
#include "math/TransMatrix.h"

using namespace math;

namespace {

// Non-finite inputs, used to check that angle wrapping returns promptly and that inversion reports
// failure instead of writing a result.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// EXPECT_NEAR passes when the difference is at most tol, so a tol of 0 demands exact equality.
void expectNear(const Vector3f& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

// Failure messages name the (row, column) that differed.
template <std::size_t N>
void expectNear(const TMatrix<float, N, N>& a, const TMatrix<float, N, N>& b, float tol = 1e-5f)
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tol) << "element (" << i << ", " << j << ")";
}

// Stops at the first element farther than tol from the identity; tol 0 requires exact 1s on the
// diagonal and exact 0s elsewhere.
template <std::size_t N>
bool isIdentity(const TMatrix<float, N, N>& m, float tol)
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
            if (std::fabs(m(i, j) - (i == j ? 1.0f : 0.0f)) > tol)
                return false;
    return true;
}

// the wrapping rule written out literally, for values where it terminates
float referenceNormalize(float a)
{
    // The strict comparison keeps 180 as it is, and 540 steps once down to 180, so both ends of
    // the range can come out. The loops run about |a|/360 times, which is why callers keep |a| at
    // or below 100000.
    while (a > 180.0f)
        a -= 360.0f;
    while (a < -180.0f)
        a += 360.0f;
    return a;
}

} // namespace

// ---------------------------------------------------------------- vectors

TEST(TVector, AngleOfDirections)
{
    // The tiny vector (0.00005, -0.00009) is expected to give 0 where atan2 alone would give about
    // -61 degrees, and the z component of 7 does not change the 3-vector's angle.
    const struct
    {
        float x, y, deg;
    } cases[] = {
        {0, 0, 0}, {0.00005f, -0.00009f, 0}, {0, 1, 90}, {-1, 0, 180}, {1, 1, 45}, {0, -2, -90},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector2f(c.x, c.y).angle(), c.deg, 1e-4f) << c.x << ", " << c.y;
        EXPECT_NEAR(Vector3f(c.x, c.y, 7).angle(), c.deg, 1e-4f);
    }
}

TEST(TVector, ArithmeticAndProducts)
{
    Vector3f a(1, 2, 3), b(4, -5, 6);
    expectNear(a + b, 5, -3, 9);
    expectNear(a - b, -3, 7, -3);
    expectNear(-a, -1, -2, -3);
    expectNear(a * 2.0f, 2, 4, 6);
    expectNear(a / 2.0f, 0.5f, 1, 1.5f);
    EXPECT_FLOAT_EQ(a.dot(b), 4 - 10 + 18);
    // Traced through the cross product: (12+15, 12-6, -5-8) = (27, 6, -13).
    expectNear(a.cross(b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
    EXPECT_FLOAT_EQ(a.squareLength(), 14);
    EXPECT_FLOAT_EQ(Vector2f(3, 4).length(), 5);

    // c ends as ((a + b - a) * 2) / 4 = b / 2 = (2, -2.5, 3), which exercises all four compound
    // operators.
    Vector3f c(a);
    c += b;
    c -= a;
    c *= 2.0f;
    c /= 4.0f;
    expectNear(c, 2, -2.5f, 3);

    Vector6f s;
    s.fill(1.0f);
    // Scalar-on-the-left multiplication gives six elements of 2, so t.dot(s) = 6 * 2 = 12 and
    // t.squareLength() = 6 * 4 = 24.
    Vector6f t = 2.0f * s;
    EXPECT_FLOAT_EQ(t.dot(s), 12);
    EXPECT_FLOAT_EQ(t.squareLength(), 24);
    s.zero();
    EXPECT_FLOAT_EQ(s.squareLength(), 0);

    Vector2i version(0, 1);
    EXPECT_EQ(version[1], 1);
}

TEST(TVector, NormalizeKeepsOriginalInNormalizedCopy)
{
    Vector2f v(3, 4);
    // normalized() returns a scaled copy and leaves v at (3, 4); normalize() then changes v
    // itself.
    Vector2f n = v.normalized();
    EXPECT_FLOAT_EQ(v.x(), 3);
    EXPECT_FLOAT_EQ(n.x(), 0.6f);
    EXPECT_FLOAT_EQ(n.y(), 0.8f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.length(), 1);
}

TEST(TVector, ZeroDivisorsGiveNonFiniteWithoutFailing)
{
    Vector3f v(1, -1, 0);
    // Division by zero yields (inf, -inf, NaN) and raises nothing; isNan is expected to report
    // true although only the third element is NaN.
    Vector3f d = v / 0.0f;
    EXPECT_TRUE(std::isinf(d[0]));
    EXPECT_TRUE(d.isNan()); // 0 * inf
    Vector2f z(0, 0);
    // A zero-length vector is divided by its zero length and comes out NaN, with no failure
    // reported.
    z.normalize();
    EXPECT_TRUE(std::isnan(z[0]));
    EXPECT_FALSE(Vector3f(1, 2, 3).isNan());
}

TEST(TVector, TwoDimensionalPartOfThreeVector)
{
    Vector3f v(1, 2, 3);
    Vector2f assigned;
    // Assigning a 3-vector to a 2-vector keeps x and y and drops z.
    assigned = v;
    EXPECT_FLOAT_EQ(assigned.x(), 1);
    EXPECT_FLOAT_EQ(assigned.y(), 2);

    // the x-y part is a copy, made safely and taken when asked for
    const Vector2f part = v.xy();
    const Vector2f constructed(v);
    // x() returns a writable reference, so this changes v but not the copies taken before it.
    v.x() = 10;
    EXPECT_FLOAT_EQ(part.x(), 1);
    EXPECT_FLOAT_EQ(constructed.y(), 2);
    EXPECT_FLOAT_EQ(v.xy().x(), 10);
}

TEST(TVector, StreamOutputIsBareBlankSeparated)
{
    std::ostringstream os;
    // The expected text has one blank between elements, no brackets and no trailing blank; default
    // stream formatting prints whole numbers with no decimals.
    os << Vector3f(0.5f, 0, -1);
    EXPECT_EQ(os.str(), "0.5 0 -1");
    std::ostringstream os2;
    os2 << Vector3f(1, 2.5f, -3);
    EXPECT_EQ(os2.str(), "1 2.5 -3");
}

namespace {
std::vector<int> gEvents;
// Construction logs the id, and destruction logs -1 - id, so id 0 is logged as -1 and id 2 as -3.
struct Tracked
{
    static int sCount;
    int id;
    Tracked() : id(sCount++) { gEvents.push_back(id); }
    ~Tracked() { gEvents.push_back(-1 - id); }
};
int Tracked::sCount = 0;
} // namespace

TEST(TVector, ClassElementsBuiltInOrderAndDestroyedInReverse)
{
    gEvents.clear();
    // Both values are static and outlive other tests, so they must be reset before counting.
    Tracked::sCount = 0;
    {
        TVector<Tracked, 3> filters;
        EXPECT_EQ(filters[2].id, 2);
    }
    // Elements are built as 0, 1, 2 and destroyed as 2, 1, 0, which logs -3, -2, -1.
    EXPECT_EQ(gEvents, (std::vector<int>{0, 1, 2, -3, -2, -1}));
}

// ---------------------------------------------------------------- matrices

TEST(TMatrix, ProductsAndTranspose)
{
    const float a[2][2] = {{1, 2}, {3, 4}};
    const float b[2][2] = {{0, 1}, {1, 0}};
    TMatrix<float, 2, 2> A(a), B(b);
    // B swaps columns when multiplied from the right, so AB is {{2, 1}, {4, 3}}.
    TMatrix<float, 2, 2> AB = A * B;
    EXPECT_FLOAT_EQ(AB(0, 0), 2);
    EXPECT_FLOAT_EQ(AB(0, 1), 1);
    EXPECT_FLOAT_EQ(AB(1, 0), 4);
    EXPECT_FLOAT_EQ(AB(1, 1), 3);

    const float col[2][1] = {{1}, {-1}};
    TMatrix<float, 2, 1> c(col);
    // A times (1, -1) is (1 - 2, 3 - 4) = (-1, -1).
    TMatrix<float, 2, 1> Ac = A * c;
    EXPECT_FLOAT_EQ(Ac(0, 0), -1);
    EXPECT_FLOAT_EQ(Ac(1, 0), -1);
    TMatrix<float, 2, 1> sum = Ac + c - c;
    sum += c;
    sum -= c;
    EXPECT_FLOAT_EQ(sum(1, 0), -1);

    // The three vectors become rows: R(0, 2) is the first vector's third element, 3.
    Matrix3x3f R(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // ~ returns a transposed copy and leaves R as it was; transpose() then changes R in place.
    Matrix3x3f T = ~R;
    EXPECT_FLOAT_EQ(T(0, 2), 7);
    EXPECT_FLOAT_EQ(R(0, 2), 3);
    R.transpose();
    expectNear(R, T, 0);
    expectNear(R * 2.0f, T + T, 0);

    // J is two 3x3 identities side by side, so J * q adds q[0..2] to q[3..5], giving (3, 5, 7).
    Matrix3x6f J;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 6; ++j)
            J(i, j) = float(i == j % 3);
    Vector6f q;
    for (std::size_t j = 0; j < 6; ++j)
        q[j] = float(j);
    expectNear(J * q, 0 + 3, 1 + 4, 2 + 5);
}

TEST(TMatrix, InverseOfRegularMatrices)
{
    // This tridiagonal matrix has determinant 4; inv() replaces A in place and returns true.
    const float a3[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
    Matrix3x3f A(a3), Ainv(a3);
    ASSERT_TRUE(Ainv.inv());
    EXPECT_TRUE(isIdentity(A * Ainv, 1e-5f));

    Matrix6x6f M;
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j)
            M(i, j) = (i == j ? 10.0f : 0.0f) + float((i * 7 + j * 3) % 5) - 2.0f;
    Matrix6x6f Minv;
    ASSERT_TRUE(M.inverse(Minv));
    EXPECT_TRUE(isIdentity(M * Minv, 1e-5f));
    EXPECT_TRUE(isIdentity(Minv * M, 1e-5f));

    // rows swapped: its own inverse
    const float s[2][2] = {{0, 1}, {1, 0}};
    // The zero at (0, 0) forces inv() to exchange rows before it can eliminate.
    TMatrix<float, 2, 2> S(s);
    ASSERT_TRUE(S.inv());
    expectNear(S, TMatrix<float, 2, 2>(s), 0);
}

TEST(TMatrix, InverseOfSingularMatrixReportsFailureAndKeepsMatrix)
{
    // These are three singular cases: an all-zero column, a second row that is twice the first,
    // and a NaN entry.
    const float zeroColumn[3][3] = {{1, 0, 2}, {3, 0, 4}, {5, 0, 6}};
    const float dependentRows[3][3] = {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}};
    const float nanElement[3][3] = {{1, 0, 0}, {0, kNaN, 0}, {0, 0, 1}};
    for (const auto* m : {&zeroColumn, &dependentRows, &nanElement}) {
        const Matrix3x3f original(*m);
        Matrix3x3f a(*m);
        EXPECT_FALSE(a.inv());
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                // NaN never compares equal to itself, so NaN entries are checked with isnan.
                if (std::isnan(original(i, j)))
                    EXPECT_TRUE(std::isnan(a(i, j)));
                else
                    EXPECT_EQ(a(i, j), original(i, j));
            }
        // out is preset to the identity, so any write made by a failed inverse() would show.
        Matrix3x3f out;
        out.identity();
        EXPECT_FALSE(original.inverse(out));
        EXPECT_TRUE(isIdentity(out, 0)) << "out written on failure";
    }

    Matrix6x6f z;
    z.zero();
    EXPECT_FALSE(z.inv());
}

TEST(TMatrix, PivotTakesUpperOfEqualCandidates)
{
    // Column 0 holds 1, -4 and 4. The two magnitudes of 4 tie, the upper row 1 is swapped to the
    // top, and its index is returned. After the swap, column 1 reads 1, 0, 2, so pivot(1) moves
    // row 2, holding 2, into place.
    const float a[3][3] = {{1, 0, 0}, {-4, 1, 0}, {4, 2, 1}};
    Matrix3x3f m(a);
    EXPECT_EQ(m.pivot(0), 1);
    EXPECT_FLOAT_EQ(m(0, 0), -4);
    EXPECT_FLOAT_EQ(m(1, 0), 1);
    EXPECT_EQ(m.pivot(1), 2);
    EXPECT_FLOAT_EQ(m(1, 1), 2);
    Matrix3x3f d;
    d.identity();
    EXPECT_EQ(d.pivot(0), 0); // already the largest: nothing moves

    const float z[2][2] = {{0, 1}, {0, 1}};
    TMatrix<float, 2, 2> zm(z);
    // A column with no nonzero candidate gives -1.
    EXPECT_EQ(zm.pivot(0), -1);
}

// ---------------------------------------------------------------- angles

TEST(Angle, NormalizeTable)
{
    // Traced cases: -1000.25 + 3 * 360 = 79.75. 1e6 - 2777 * 360 = 280, which lies above 180 and
    // becomes -80. Both ends of the range, 180 and -180, are kept.
    const struct
    {
        float in, out;
    } cases[] = {
        {540, 180}, {-540, -180}, {180, 180},      {-180, -180},        {190, -170},       {-190, 170},
        {720, 0},   {0, 0},       {359.5f, -0.5f}, {-1000.25f, 79.75f}, {1e6f, 280 - 360},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeAngle(c.in), c.out) << c.in;
}

TEST(Angle, NormalizeMatchesSteppingRuleExactly)
{
    // values on both sides of the point where the remainder shortcut starts
    for (float a = -100000.0f; a <= 100000.0f; a += 97.37f)
        ASSERT_EQ(normalizeAngle(a), referenceNormalize(a)) << a;
    // These sit on 100 full turns (36000) and half a turn beyond it.
    for (float a : {36000.0f, 36000.5f, -36000.5f, 36180.0f, -36180.0f, 36540.0f})
        ASSERT_EQ(normalizeAngle(a), referenceNormalize(a)) << a;
}

TEST(Angle, NormalizeOfNonFiniteAndHugeValuesReturnsPromptly)
{
    // The one-second bound guards against looping. For a value like 1e10 the spacing between
    // adjacent floats is 1024, so subtracting 360 leaves the value unchanged and a stepping loop
    // would never end.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(std::isnan(normalizeAngle(kInf)));
    EXPECT_TRUE(std::isnan(normalizeAngle(-kInf)));
    EXPECT_TRUE(std::isnan(normalizeAngle(kNaN)));
    for (float big : {1e10f, -1e10f, 1e30f, -3e38f, std::numeric_limits<float>::max()}) {
        const float r = normalizeAngle(big);
        EXPECT_GE(r, -180.0f) << big;
        EXPECT_LE(r, 180.0f) << big;
    }
    // An infinite angle is expected to give NaN from the clip-angle calculation too.
    EXPECT_TRUE(std::isnan(calClipAng(kInf, 0)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(Angle, InverseTrigonometryEdges)
{
    // The tiny vector is expected to give 0 where atan2 would give 135. Arguments outside [-1, 1]
    // are clamped, so asinDeg(1.5) is 90 and acosDeg(-2) is 180.
    EXPECT_EQ(atan2Deg(0.00005f, -0.00005f), 0);
    EXPECT_EQ(atan2Deg(0, -1), 180);
    EXPECT_EQ(atan2Deg(0, 1), 0);
    EXPECT_NEAR(atan2Deg(-1, 0), -90, 1e-5f);
    EXPECT_EQ(asinDeg(1.5f), 90);
    EXPECT_EQ(asinDeg(-1), -90);
    EXPECT_EQ(acosDeg(-2), 180);
    EXPECT_EQ(acosDeg(1), 0);
    EXPECT_NEAR(acosDeg(0.5f), 60, 1e-4f);
    EXPECT_NEAR(atanDeg(1), 45, 1e-5f);
    EXPECT_NEAR(sinDeg(30), 0.5f, 1e-6f);
    EXPECT_NEAR(cosDeg(60), 0.5f, 1e-6f);
    EXPECT_NEAR(tanDeg(45), 1, 1e-6f);
    EXPECT_NEAR(deg2Rad(180), 3.14159265f, 1e-6f);
    EXPECT_FLOAT_EQ(rad2Deg(3.14159265f), 180);
    // rad2Deg has a double overload with its own exact result.
    EXPECT_DOUBLE_EQ(rad2Deg(3.141592653589793), 180.0);
}

TEST(Angle, BisectorTable)
{
    // The bisector is taken going counterclockwise from lo to hi. So 30 to -10 takes the long way
    // through 180 and gives -170, while -10 to 30 gives 10. Equal ends give that same angle.
    const struct
    {
        float lo, hi, out;
    } cases[] = {
        {170, -170, 180}, {-10, 30, 10}, {30, -10, -170}, {0, 0, 0},
        {90, -90, 180},   {-90, 90, 0},  {-170, 170, 0},  {179, -179, 180},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(calBisectorTwoAngles(c.lo, c.hi), c.out) << c.lo << " .. " << c.hi;
}

// Intervals run counterclockwise from lo to hi, so 170..-170 holds 180 and -175 but not 160. Equal
// ends (45, 45) hold every angle tested.
TEST(Angle, IntervalTable)
{
    const struct
    {
        float ang, lo, hi;
        bool in;
    } cases[] = {
        {10, 0, 20, true},        {0, 0, 20, false},       {20, 0, 20, false},   {-175, 170, -170, true},
        {180, 170, -170, true},   {160, 170, -170, false}, {5, -20, 20, true},   {-20, -20, 20, true},
        {20, -20, 20, true},      {-30, -20, 20, false},   {90, -20, 20, false}, {-90, -100, -80, true},
        {-100, -100, -80, false}, {0, 45, 45, true},       {-135, 45, 45, true}, {45, 45, 45, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAngInInterval(c.ang, c.lo, c.hi), c.in) << c.ang << " in " << c.lo << " .. " << c.hi;
}

// ---------------------------------------------------------------- numbers

TEST(Number, SignClampSquareRandom)
{
    // NaN gets sign 0, and the int overload gives 1 for 3.
    EXPECT_EQ(sign(0.0f), 0);
    EXPECT_EQ(sign(-2.5f), -1);
    EXPECT_EQ(sign(3), 1);
    EXPECT_EQ(sign(kNaN), 0);
    EXPECT_EQ(clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp(2.0f, 0.0f, 3.0f), 2.0f);
    EXPECT_EQ(pow2(-3.0f), 9.0f);
    EXPECT_EQ(pow2(1.5), 2.25);
    for (int i = 0; i < 1000; ++i) {
        // ASSERT stops at the first draw outside [-2, 3].
        const double r = math::random(-2.0, 3.0);
        ASSERT_GE(r, -2.0);
        ASSERT_LE(r, 3.0);
    }
}

TEST(Polar, RoundTrip)
{
    // Polar vectors are (distance, degrees), so (2, 90) maps to (0, 2).
    const Vector2f xy = pol2xyz(Vector2f(2, 90));
    EXPECT_NEAR(xy.x(), 0, 1e-6f);
    EXPECT_NEAR(xy.y(), 2, 1e-6f);
    const Vector2f pol = xyz2pol(Vector2f(-1, -1));
    EXPECT_NEAR(pol[0], std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(pol[1], -135, 1e-4f);
    // The first angle minus the second, wrapped: 90 - (-179.94) = 269.94, which wraps to -90.06.
    EXPECT_NEAR(calClipAng(Vector2f(0, 1), Vector2f(-1, -0.001f)), -90.06f, 1e-2f);
}

// ---------------------------------------------------------------- transforms

TEST(TransMatrix, AxisConventions)
{
    // rotateLocalX turns about the frame's own x axis. After rotationZ(90), o = (-1, 0, 0) and a =
    // (0, 0, 1); the local turn makes o the old a and a the negated old o.
    TransMatrixf t;
    t.identity();
    t.rotationZ(90);
    t.rotateLocalX(90);
    expectNear(t.n(), 0, 1, 0);
    expectNear(t.o(), 0, 0, 1);
    expectNear(t.a(), 1, 0, 0);

    TransMatrixf x, y;
    x.rotationX(90);
    expectNear(x.o(), 0, 0, 1);
    expectNear(x.a(), 0, -1, 0);
    y.rotationY(90);
    expectNear(y.n(), 0, 0, -1);
    expectNear(y.a(), 1, 0, 0);
}

TEST(TransMatrix, RotationResetsPositionLocalRotationKeepsIt)
{
    TransMatrixf t;
    t.identity();
    t.p().set(1, 2, 3);
    t.rotateLocalZ(90);
    expectNear(t.pos(), 1, 2, 3);
    expectNear(t.n(), 0, 1, 0);
    // rotationZ rebuilds the whole matrix, so the position returns to zero, while rotateLocalZ
    // above kept (1, 2, 3).
    t.rotationZ(90);
    expectNear(t.pos(), 0, 0, 0);

    // Index 3 is the position column, index 7 reaches the same column, and index 1 is o.
    t[3] = Vector3f(4, 5, 6);
    t[7].x() = 9;
    expectNear(t.p(), 9, 5, 6);
    expectNear(t[1], -1, 0, 0, 1e-6f);
}

TEST(TransMatrix, PointsDirectionsAndInverse)
{
    TransMatrixf t;
    t.rotationZ(90);
    t.p().set(1, 0, 0);
    // transform applies R and then adds p: (0, 1, 0) + (1, 0, 0) = (1, 1, 0). rotate leaves p out.
    expectNear(t.transform(Vector3f(1, 0, 0)), 1, 1, 0);
    expectNear(t.inverseTransform(Vector3f(1, 1, 0)), 1, 0, 0);
    expectNear(t.rotate(Vector3f(1, 0, 0)), 0, 1, 0);
    expectNear(t.inverseRotate(Vector3f(0, 1, 0)), 1, 0, 0);

    // back.transfer(t) composes back with t, so the inverse times t gives the identity at the
    // origin.
    TransMatrixf back = !t;
    expectNear(t.p(), 1, 0, 0); // operator! leaves the original
    back.transfer(t);
    EXPECT_TRUE(isIdentity(back.R(), 1e-6f));
    expectNear(back.p(), 0, 0, 0, 1e-6f);

    // inverseTransfer(T) is the inverse composed with T
    TransMatrixf u;
    u.rotationX(30);
    u.p().set(0.5f, -2, 3);
    TransMatrixf viaInverse = !t;
    viaInverse.transfer(u);
    TransMatrixf direct = t;
    direct.inverseTransfer(u);
    expectNear(direct.R(), viaInverse.R(), 1e-6f);
    expectNear(direct.p(), viaInverse.p()[0], viaInverse.p()[1], viaInverse.p()[2]);

    // moving by a local vector
    TransMatrixf m = t;
    // The local (0, 2, 0) turned by 90 degrees is (-2, 0, 0), which moves p from (1, 0, 0) to (-1,
    // 0, 0).
    m.transfer(Vector3f(0, 2, 0));
    expectNear(m.p(), -1, 0, 0);
    // This matches the rule above: m's inverse sits at (0, -1, 0) with a -90 degree turn, and
    // moving it by its local (-1, 0, 0) lands at the origin.
    m.inverseTransfer(Vector3f(-1, 0, 0));
    expectNear(m.p(), 0, 0, 0);
}

TEST(TransMatrix, CompositionInLocalFrame)
{
    // a frame turned 90 deg about z at (1, 0, 0); a child at local (2, 0, 0)
    // turned a further 90 deg about z
    TransMatrixf parent, child;
    parent.rotationZ(90);
    parent.p().set(1, 0, 0);
    child.rotationZ(90);
    child.p().set(2, 0, 0);
    // The child's local offset is turned by the parent: (1, 0, 0) + (0, 2, 0) = (1, 2, 0). The
    // turns add up to 180 degrees, which can be read back as either +180 or -180, hence fabs.
    parent.transfer(child);
    expectNear(parent.p(), 1, 2, 0);
    expectNear(parent.n(), -1, 0, 0);
    EXPECT_NEAR(std::fabs(parent.rotatedAngZ()), 180, 1e-4f);
}

TEST(TransMatrix, AngleGetters)
{
    TransMatrixf t;
    // Each rotationY or rotationX call overwrites the previous rotation, so every getter sees a
    // single-axis turn.
    t.rotationZ(30);
    EXPECT_NEAR(t.rotatedAngZ(), 30, 1e-4f);
    t.rotationY(30);
    EXPECT_NEAR(t.rotatedAngY(), 30, 1e-4f);
    t.rotationX(30);
    EXPECT_NEAR(t.rotatedAngX(), 30, 1e-4f);

    // Z-Y-X decomposition of a combined turn
    t.identity();
    // Local Z, then Y, then X builds Rz * Ry * Rx, which the three getters take apart again.
    t.rotateLocalZ(40);
    t.rotateLocalY(-20);
    t.rotateLocalX(10);
    EXPECT_NEAR(t.rotatedAngZ(), 40, 1e-3f);
    EXPECT_NEAR(t.rotatedAngY(), -20, 1e-3f);
    EXPECT_NEAR(t.rotatedAngX(), 10, 1e-3f);
}

TEST(Rodrigues, MatchesAxisRotations)
{
    Matrix3x3f id;
    id.identity();
    // An axis this short is expected to give the identity exactly, whatever the angle.
    expectNear(rodrigues(Vector3f(0, 0, 0.00005f), 90), id, 0);

    TransMatrixf t;
    const struct
    {
        Vector3f axis;
        // A pointer to member, called below through (t.*c.rot).
        void (TransMatrixf::*rot)(AngDeg);
    } axes[] = {
        {Vector3f(2, 0, 0), &TransMatrixf::rotationX},
        {Vector3f(0, 0.5f, 0), &TransMatrixf::rotationY},
        {Vector3f(0, 0, 2), &TransMatrixf::rotationZ},
    };
    for (const auto& c : axes)
        for (float ang : {90.0f, -30.0f, 135.0f}) {
            (t.*c.rot)(ang);
            // The axes have lengths 2 and 0.5, so rodrigues has to normalise its axis.
            expectNear(rodrigues(c.axis, ang), t.R(), 1e-6f);
        }

    // turning about the local z axis with transfer(axis, angle)
    TransMatrixf a, b;
    a.rotationX(30);
    a.p().set(1, 2, 3);
    b = a;
    // transfer(axis, angle) turns the frame about its own axis and keeps the position.
    a.transfer(Vector3f(0, 0, 1), 50);
    b.rotateLocalZ(50);
    expectNear(a.R(), b.R(), 1e-6f);
    expectNear(a.p(), 1, 2, 3);
}

TEST(Rodrigues, Rot2OmegaRoundTrips)
{
    Matrix3x3f id;
    id.identity();
    expectNear(rot2omega(id), 0, 0, 0, 0);

    TransMatrixf z;
    z.rotationZ(90);
    // A 90 degree turn about z gives the rotation vector (0, 0, pi/2).
    expectNear(rot2omega(z.R()), 0, 0, float(PI_D / 2), 1e-5f);

    const Vector3f axes[] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 2, 3), Vector3f(-1, 0.5f, 0.2f)};
    for (const Vector3f& raw : axes) {
        const Vector3f u = raw.normalized();
        for (float deg : {0.5f, 10.0f, 45.0f, 90.0f, 120.0f, 160.0f}) {
            // axis and angle -> rotation -> rotation vector
            SCOPED_TRACE(deg);
            // The axis is passed unnormalised; the result should be the unit axis times the angle
            // in radians.
            const Vector3f omega = rot2omega(rodrigues(raw, deg));
            const float phi = deg2Rad(deg);
            expectNear(omega, u[0] * phi, u[1] * phi, u[2] * phi, 2e-4f);
            // and back: the rotation vector gives the same rotation
            const Matrix3x3f again = rodrigues(omega, rad2Deg(omega.length()));
            expectNear(again, rodrigues(raw, deg), 1e-5f);
        }
    }

    // a turn too small for acos: half the antisymmetric part
    const Matrix3x3f tiny = rodrigues(Vector3f(0, 0, 1), 0.001f);
    // 0.001 degrees is about 1.745e-5 radians.
    EXPECT_NEAR(rot2omega(tiny)[2], deg2Rad(0.001f), 1e-6f);
}
