/*
 * Tests a two-state Kalman filter over velocity and position, set up the way the world model sets
 * up one ball axis. A helper builds the filter with fixed init arguments. Each test reads the
 * matrices through getters, may seed the covariance with setP, then calls update. Update writes
 * the estimate back into the caller's velocity and position, and getOutput holds the same values.
 * The cases cover the initial model, an uninitialised filter, hand-computed updates, repeated
 * updates, the base class's matrix update, and observations that cannot be used.
 */
#include "perception/ExtenedKalmanFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/TVector.h"

using perception::ExtenedKalmanFilter;
using perception::PVExtenedKalmanFilter;

namespace {

typedef PVExtenedKalmanFilter<float> Filter;
typedef ExtenedKalmanFilter<float>::Mat Mat;

const float kTol = 1e-4f;

// the world model's settings for one ball axis
Filter worldModelFilter()
{
    Filter f;
    f.init(0, 0, 0.02f, 0.03f, 0.026f, 50, 1);
    return f;
}

// Checks a 2x2 matrix row by row: (0,0), (0,1), (1,0), (1,1); a tolerance of 0 demands exact
// equality.
void expectMat(const Mat& m, float a, float b, float c, float d, float tol = kTol)
{
    EXPECT_NEAR(m(0, 0), a, tol);
    EXPECT_NEAR(m(0, 1), b, tol);
    EXPECT_NEAR(m(1, 0), c, tol);
    EXPECT_NEAR(m(1, 1), d, tol);
}

TEST(KalmanFilter, InitBuildsTheRollingBodyModel)
{
    const Filter f = worldModelFilter();
    // A(0,0) is 1 − (0.02/0.026)·0.03 = 1 − 0.0230769 = 0.976923, and A(1,0) carries the 0.02 time
    // step from velocity into position; B(0,0) is the same 0.02/0.026 ratio.
    expectMat(f.getA(), 0.976923f, 0, 0.02f, 1, 1e-6f);
    expectMat(f.getB(), 0.02f / 0.026f, 0, 0, 0, 1e-6f);
    expectMat(f.getH(), 1, 0, 0, 1, 0);
    expectMat(f.getW(), 0, 0, 0, 0, 0);
    expectMat(f.getV(), 0, 0, 0, 0, 0);
    // Q is 50 times identity and R is identity, matching the last two init arguments.
    expectMat(f.getQ(), 50, 0, 0, 50, 0);
    expectMat(f.getR(), 1, 0, 0, 1, 0);
    expectMat(f.getP(), 0, 0, 0, 0, 0);
    EXPECT_EQ(f.getOutput()(0, 0), 0.0f);
    EXPECT_EQ(f.getOutput()(1, 0), 0.0f);
}

TEST(KalmanFilter, MatricesAreZeroBeforeInit)
{
    Filter f;
    expectMat(f.getA(), 0, 0, 0, 0, 0);
    expectMat(f.getP(), 0, 0, 0, 0, 0);
    expectMat(f.getQ(), 0, 0, 0, 0, 0);
    EXPECT_EQ(f.getOutput()(0, 0), 0.0f);
    EXPECT_EQ(f.getOutput()(1, 0), 0.0f);

    // used anyway, it passes the prediction through and stays finite
    float vel = 1.5f, pos = -2;
    // With every matrix zero, the update leaves the prediction exactly as given and P stays zero.
    f.update(vel, pos, 3, 0.02f, 9, 9, 1);
    EXPECT_EQ(vel, 1.5f);
    EXPECT_EQ(pos, -2.0f);
    expectMat(f.getP(), 0, 0, 0, 0, 0);

    // the world model keeps three in a vector
    math::TVector<Filter, 3> three;
    // Default-constructed elements inside a TVector must be zero too, not just a lone filter.
    for (std::size_t i = 0; i < 3; ++i) {
        expectMat(three[i].getP(), 0, 0, 0, 0, 0);
    }
}

// p holds a covariance row by row, applied only when setP is true; f is passed as update's third
// argument.
struct UpdateCase
{
    const char* name;
    bool setP;
    float p[4];
    float f;
    float vel, pos;   // prediction
    float oVel, oPos; // observation
    float oVar;
    float expVel, expPos;
};

TEST(KalmanFilter, Updates)
{
    // Expected values follow from the worldModelFilter model with a 0.02 step; a nonzero third
    // argument gives the velocity gain, and its sign does not matter.
    const UpdateCase cases[] = {
        // P = 0 and no speed: nothing moves the covariance, the observation is ignored
        {"zero covariance, no speed", false, {}, 0, 1, 0.02f, 2, 0.05f, 1, 1, 0.02f},
        // P = 0, speed 1: P- = diag(50, 0), S = diag(2550, 1), gain 50/2550 on velocity only
        {"zero covariance, speed 1", false, {}, 1, 1, 0.02f, 2, 0.05f, 1, 1.0196078f, 0.02f},
        {"negative speed alike", false, {}, -1, 1, 0.02f, 2, 0.05f, 1, 1.0196078f, 0.02f},
        // after the world model's reset of x and y
        {"after reset", true, {50, 0, 0, 1}, 0, 0, 0, 1, 0.1f, 1, 0.066014f, 0.050676f},
        // a covariance far above the noise: nearly the observation
        {"large covariance", true, {1e9f, 0, 0, 1e9f}, 0, 0, 0, 3, -4, 1, 3, -4},
        // a covariance far below the noise: nearly the prediction
        {"small covariance", true, {1e-6f, 0, 0, 1e-6f}, 0, 0.5f, 0.5f, 3, -4, 1, 0.5f, 0.5f},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh filter per case keeps one case's covariance from leaking into the next.
        Filter f = worldModelFilter();
        if (c.setP) {
            f.setP(c.p[0], c.p[1], c.p[2], c.p[3]);
        }
        float vel = c.vel, pos = c.pos;
        f.update(vel, pos, c.f, 0.02f, c.oVel, c.oPos, c.oVar);
        EXPECT_NEAR(vel, c.expVel, kTol);
        EXPECT_NEAR(pos, c.expPos, kTol);
        // getOutput must hold exactly the values written back, not merely close ones.
        EXPECT_EQ(f.getOutput()(0, 0), vel);
        EXPECT_EQ(f.getOutput()(1, 0), pos);
    }
}

TEST(KalmanFilter, SetPIsWrittenRowByRow)
{
    Filter f = worldModelFilter();
    // setP's four arguments fill (0,0), (0,1), (1,0), (1,1) in that order.
    f.setP(1, 2, 3, 4);
    expectMat(f.getP(), 1, 2, 3, 4, 0);
}

TEST(KalmanFilter, RepeatedUpdatesKeepTheModel)
{
    Filter f = worldModelFilter();
    const Mat A = f.getA();
    Mat firstP;
    // Both passes reset P and use the same inputs, so the second P must equal the first exactly;
    // update must also leave A and H untouched.
    for (int i = 0; i < 2; ++i) {
        f.setP(50, 0, 0, 1);
        float vel = 0.3f, pos = 1;
        f.update(vel, pos, 0.3f, 0.02f, 0.5f, 1.1f, 1);
        expectMat(f.getA(), A(0, 0), A(0, 1), A(1, 0), A(1, 1), 0);
        expectMat(f.getH(), 1, 0, 0, 1, 0);
        if (i == 0) {
            firstP = f.getP();
        } else {
            expectMat(f.getP(), firstP(0, 0), firstP(0, 1), firstP(1, 0), firstP(1, 1), 0);
        }
    }
}

TEST(KalmanFilter, GenericUpdateWithMatrices)
{
    // the base filter alone: identity model, noise only on the observation
    ExtenedKalmanFilter<float> f;
    ExtenedKalmanFilter<float>::Vec x0;
    x0(0, 0) = 0;
    x0(1, 0) = 0;
    Mat I;
    I.identity();
    Mat Z;
    Z.zero();
    f.init(x0, I, Z, I, Z, I, Z, I);
    f.setP(1, 0, 0, 1);
    ExtenedKalmanFilter<float>::Vec x, z;
    x(0, 0) = 0;
    x(1, 0) = 2;
    z(0, 0) = 4;
    z(1, 0) = 4;
    // P- = I, S = 2I, K = I/2: halfway
    const ExtenedKalmanFilter<float>::Vec& r = f.update(x, z);
    // With K = I/2 each component moves halfway: 0 + (4 − 0)/2 = 2 and 2 + (4 − 2)/2 = 3, and P
    // becomes (I − K)·I = 0.5·I.
    EXPECT_NEAR(r(0, 0), 2, 1e-6f);
    EXPECT_NEAR(r(1, 0), 3, 1e-6f);
    expectMat(f.getP(), 0.5f, 0, 0, 0.5f, 1e-6f);
}

TEST(KalmanFilter, UnusableObservationKeepsThePrediction)
{
    struct Case
    {
        const char* name;
        float t, oVel, oPos;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case must leave velocity and position untouched and every covariance entry finite.
    const Case cases[] = {
        {"zero time step", 0, 1, 1},
        {"NaN observation", 0.02f, nan, 1},
        {"infinite observation", 0.02f, 1, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f = worldModelFilter();
        f.setP(50, 0, 0, 1);
        float vel = 0.25f, pos = 2;
        f.update(vel, pos, 0.25f, c.t, c.oVel, c.oPos, 1);
        EXPECT_EQ(vel, 0.25f);
        EXPECT_EQ(pos, 2.0f);
        const Mat& P = f.getP();
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                EXPECT_TRUE(std::isfinite(P(i, j)));
            }
        }
        // and the filter goes on working afterwards
        f.setP(50, 0, 0, 1);
        vel = 0;
        pos = 0;
        f.update(vel, pos, 0, 0.02f, 1, 0.1f, 1);
        EXPECT_NEAR(vel, 0.066014f, kTol);
        EXPECT_NEAR(pos, 0.050676f, kTol);
    }
}

} // namespace
