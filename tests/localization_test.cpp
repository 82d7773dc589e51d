// Tests of the localisation geometry and the ball motion model, on exact
// synthetic readings.

#include <gtest/gtest.h>

#include "core/BallMotion.h"
#include "core/Localization.h"
#include "synthetic_vision.h"

#include <cmath>
#include <limits>
#include <vector>

using math::Vector3f;
using namespace core;

namespace {

// Four points on the ground at x = ±10.5 and y = ±7, the ones ending in L at negative x;
// OnFieldIsStrictAndFalseForNaN shows isOnField treating exactly these bounds as off the field.
const Vector3f F1L(-10.5f, 7, 0), F2L(-10.5f, -7, 0), F1R(10.5f, 7, 0), F2R(10.5f, -7, 0);
// Four points on the same end lines but at y = ±1.05 and 0.8 up, so a triple that mixes them with
// the ground points does not lie in the ground plane.
const Vector3f G1L(-10.5f, 1.05f, 0.8f), G2L(-10.5f, -1.05f, 0.8f), G1R(10.5f, 1.05f, 0.8f),
    G2R(10.5f, -1.05f, 0.8f);

/** Camera-frame position of a polar reading (d, h, v). */
Vector3f local(const Vector3f& pol)
{
    // The reading is (distance, horizontal angle, vertical angle), with both angles in degrees;
    // the work is done in double and only then narrowed to float.
    const double d = pol.x(), h = pol.y() * synthetic::PI / 180, v = pol.z() * synthetic::PI / 180;
    // Straight ahead is +y: h = 0, v = 0 gives (0, d, 0), and h = 90, v = 0 gives (-d, 0, 0). A
    // positive horizontal angle therefore points towards -x, and v lifts the point along z.
    return Vector3f(static_cast<float>(-d * std::cos(v) * std::sin(h)),
                    static_cast<float>(d * std::cos(v) * std::cos(h)), static_cast<float>(d * std::sin(v)));
}

// Bundles three known flag positions with a label for SCOPED_TRACE, so that a failure names the
// triple that broke.
struct Triple
{
    const char* name;
    Vector3f P[3];
};

} // namespace

// Each triple's readings come from one exact camera pose. The position must come back within 1e-3,
// and the rotation within 2e-3 of the pose's own matrix.
TEST(Localization, ThreeFlagsGiveTheCameraPositionAndRotation)
{
    const math::TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 30, 10);
    // every kind of triple: corner flags and posts of both goals, and the
    // goal-line triples whose x-y offsets are parallel
    const Triple triples[] = {
        {"F1L F2L G1R", {F1L, F2L, G1R}}, {"F1L F2L G2R", {F1L, F2L, G2R}}, {"F1L G1R G2R", {F1L, G1R, G2R}},
        {"F2L G1R G2R", {F2L, G1R, G2R}}, {"F1R F2R G1R", {F1R, F2R, G1R}}, {"G1L G2L F1L", {G1L, G2L, F1L}},
        {"F1L F1R F2R", {F1L, F1R, F2R}}, {"G1L G1R G2R", {G1L, G1R, G2R}},
    };
    for (const Triple& t : triples) {
        SCOPED_TRACE(t.name);
        float d[3];
        Vector3f l[3];
        for (int i = 0; i < 3; ++i) {
            const Vector3f pol = synthetic::polarOf(cam, t.P[i]);
            d[i] = pol.x();
            // d and l come from the same exact reading, so the distance and the direction agree
            // perfectly.
            l[i] = local(pol);
        }
        Vector3f pos;
        // ASSERT ends the test at the first failing triple, because rotationFromThreeFlags below
        // builds on pos.
        ASSERT_TRUE(localization::positionFromThreeFlags(t.P, d, l, pos));
        EXPECT_NEAR(pos.x(), -3, 1e-3);
        EXPECT_NEAR(pos.y(), 1, 1e-3);
        EXPECT_NEAR(pos.z(), 0.5, 1e-3);

        math::Matrix3x3f R;
        // The rotation is solved from the recovered pos, not from the true position, so any
        // position error carries into R.
        ASSERT_TRUE(localization::rotationFromThreeFlags(pos, t.P, l, R));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(R(r, c), cam.R()(r, c), 2e-3) << "row " << r << " column " << c;
    }
}

TEST(Localization, ThreeFlagsPickTheMirrorSolutionThatTurnsLikeTheImage)
{
    // The two spheres' intersections mirror each other in the plane of the
    // three flags; with the camera on either side, the image decides.
    for (float z : {0.5f, -0.4f, 1.5f}) {
        const math::TransMatrixf cam = synthetic::cameraPose(Vector3f(2, -1, z), -20, -5);
        // All three flags lie in the plane x = 10.5, so the mirror of the camera at (2, -1, z) is
        // (19, -1, z). The heights put the camera below the ground, between the flag heights and
        // above them, and the answer must be the x = 2 side each time.
        const Vector3f P[3] = {F1R, G1R, F2R};
        float d[3];
        Vector3f l[3];
        for (int i = 0; i < 3; ++i) {
            const Vector3f pol = synthetic::polarOf(cam, P[i]);
            d[i] = pol.x();
            l[i] = local(pol);
        }
        Vector3f pos;
        ASSERT_TRUE(localization::positionFromThreeFlags(P, d, l, pos));
        EXPECT_NEAR(pos.x(), 2, 1e-3) << z;
        EXPECT_NEAR(pos.y(), -1, 1e-3) << z;
        EXPECT_NEAR(pos.z(), z, 1e-3) << z;
    }
}

TEST(Localization, ThreeFlagsWithNonsenseDistancesStayFiniteOrFail)
{
    const Vector3f P[3] = {F1L, F2L, G1R};
    const Vector3f l[3] = {Vector3f(1, 2, 0), Vector3f(-1, 2, 0), Vector3f(0, 3, 0.1f)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases are zero distances and distances of 1, which no pair of these flags can meet
    // because they are at least 14 apart. The others are a NaN and 1e30, whose square is above the
    // float maximum of about 3.4e38.
    const float cases[][3] = {{0, 0, 0}, {1, 1, 1}, {nan, 5, 5}, {1e30f, 1, 1}};
    for (const auto& d : cases) {
        Vector3f pos(7, 7, 7);
        // Failing is allowed here; only a reported success must come with a finite position.
        if (localization::positionFromThreeFlags(P, d, l, pos)) {
            EXPECT_TRUE(localization::isFinite(pos));
        }
    }
}

TEST(Localization, TwoFlagsOnTheCameraPlane)
{
    // camera at the assumed height: the circles meet exactly there
    const Vector3f cam(-3, 1, localization::CAMERA_HEIGHT_TWO_FLAGS);
    const float dA = (G1R - cam).length(), dB = (F2L - cam).length();
    Vector3f p1, p2;
    // With the height given, each flag leaves a circle in the plane z = cam.z(), and the two
    // circles meet in up to two points; p1 is the candidate with the larger x.
    localization::positionFromTwoFlags(G1R, dA, F2L, dB, cam.z(), p1, p2);
    ASSERT_TRUE(localization::isFinite(p1));
    ASSERT_TRUE(localization::isFinite(p2));
    EXPECT_GE(p1.x(), p2.x());
    // The true position is whichever candidate has an x closer to -3.
    const Vector3f& hit = std::fabs(p1.x() + 3) < std::fabs(p2.x() + 3) ? p1 : p2;
    EXPECT_NEAR(hit.x(), -3, 1e-3);
    EXPECT_NEAR(hit.y(), 1, 1e-3);
    EXPECT_FLOAT_EQ(hit.z(), cam.z());

    // flags with the same y: no answer
    localization::positionFromTwoFlags(G1L, 5, G1R, 16, cam.z(), p1, p2);
    EXPECT_FALSE(localization::isOnField(p1));
    EXPECT_FALSE(localization::isOnField(p2));
}

// The bounds are strict: (10.49, 6.99) is inside, while x = 10.5 or y = -7 is outside, and so is
// any NaN coordinate.
TEST(Localization, OnFieldIsStrictAndFalseForNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Vector3f p;
        bool on;
    } cases[] = {
        {Vector3f(0, 0, 0), true},       {Vector3f(10.49f, 6.99f, 0), true}, {Vector3f(10.5f, 0, 0), false},
        {Vector3f(0, -7, 0), false},     {Vector3f(nan, 0, 0), false},       {Vector3f(0, nan, 0), false},
        {Vector3f(-10.6f, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localization::isOnField(c.p), c.on) << c.p;
}

TEST(Localization, SingularFlagOffsetsKeepTheRotation)
{
    // the camera in the plane of three ground flags: their offsets are
    // linearly dependent
    const Vector3f P[3] = {F1L, F2L, F1R};
    // All three flags and the camera at the origin have z = 0, so every offset lies in the ground
    // plane and no rotation follows from them.
    const Vector3f l[3] = {Vector3f(1, 2, 0), Vector3f(-1, 2, 0), Vector3f(0, 3, 0)};
    math::Matrix3x3f R;
    R.identity();
    // The marker proves that a failed call leaves R exactly as it was.
    R(0, 1) = 5; // a marker
    EXPECT_FALSE(localization::rotationFromThreeFlags(Vector3f(0, 0, 0), P, l, R));
    EXPECT_FLOAT_EQ(R(0, 1), 5);
}

// ---- ball motion ---------------------------------------------------------------

TEST(BallMotion, OneStepDecaysTheSpeedAndMoves)
{
    // In one step at 1 m/s on the ground, v.x becomes 0.977187 and p.x becomes 0.0195437, which is
    // the new velocity times 0.02. At z = 0.042 the height stays the same.
    Vector3f p(0, 0, 0.042f), v(1, 0, 0);
    ball::predictBall(p, v);
    EXPECT_NEAR(v.x(), 0.977187, 1e-6);
    EXPECT_NEAR(p.x(), 0.0195437, 1e-7);
    EXPECT_FLOAT_EQ(p.z(), 0.042f);

    // in the air the ball also falls
    p.set(0, 0, 0.5f);
    v.set(0, 0, 0);
    ball::predictBall(p, v);
    // Starting at rest at 0.5 m, v.z gains -0.1962 (9.81 × 0.02), and z then drops by that new
    // speed times 0.02.
    EXPECT_NEAR(v.z(), -0.1962, 1e-6);
    EXPECT_NEAR(p.z(), 0.5 - 0.1962 * 0.02, 1e-6);
}

TEST(BallMotion, ABallAtTwoMetresPerSecondStopsAfterAbout130Steps)
{
    Vector3f p(0, 0, 0.042f), v(2, 0, 0);
    int steps = 0;
    // Steps until the squared speed reaches STILL_SPEED2; the cap of 1000 keeps the loop finite if
    // it never does.
    while (v.squareLength() > ball::STILL_SPEED2 && steps < 1000) {
        ball::predictBall(p, v);
        ++steps;
    }
    EXPECT_NEAR(steps, 130, 1);
    EXPECT_NEAR(p.x(), 1.6281, 2e-3);
    // predictStopPos from the same start must land within 1e-5 of where the stepped loop stopped,
    // and no lower than MIN_BALL_HEIGHT.
    const Vector3f stop = ball::predictStopPos(Vector3f(0, 0, 0.042f), Vector3f(2, 0, 0));
    EXPECT_NEAR(stop.x(), p.x(), 1e-5);
    EXPECT_GE(stop.z(), ball::MIN_BALL_HEIGHT);
}

TEST(BallMotion, InterceptTimes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        Vector3f ball, vel, player;
        float speed;
        float expect; // < -0.5: NEVER; NaN: just below the distance over speed
    } cases[] = {
        {"still ball 1 m ahead", Vector3f(1, 0, 0.042f), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.4f, 2.5f},
        {"player on the ball", Vector3f(1, 1, 0.042f), Vector3f(0, 0, 0), Vector3f(1, 1, 0), 0.4f, 0.0f},
        {"ball rolling towards the player", Vector3f(3, 0, 0.042f), Vector3f(-3, 0, 0), Vector3f(0, 0, 0), 0.4f,
         nan},
        {"not a number", Vector3f(nan, 0, 0.042f), Vector3f(1, 0, 0), Vector3f(0, 0, 0), 0.4f, -1},
        {"runner who does not run", Vector3f(3, 0, 0.042f), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.0f, -1},
        {"infinite ball speed", Vector3f(3, 0, 0.042f), Vector3f(inf, 0, 0), Vector3f(0, 0, 0), 0.4f, -1},
    };
    // A still ball 1 m away, reached at speed 0.4, takes 1 / 0.4 = 2.5. A ball already under the
    // player takes 0. A ball rolling at 3 m/s towards a player 3 m away must be met after 0 but
    // sooner than 3 / 0.4 = 7.5. A NaN position, a zero speed and an infinite ball speed must each
    // give NEVER.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The call works on copies, so the case's ball and velocity stay as given for the distance
        // bound below, whatever the call does with its arguments.
        Vector3f p = c.ball, v = c.vel;
        const float t = ball::predictInterceptBall(p, v, c.player, c.speed, 60);
        if (std::isnan(c.expect)) {
            EXPECT_GT(t, 0) << c.what;
            EXPECT_LT(t, (c.ball - c.player).length() / c.speed) << c.what;
        } else if (c.expect < -0.5f) {
            EXPECT_FLOAT_EQ(t, ball::NEVER) << c.what;
        } else {
            EXPECT_NEAR(t, c.expect, 1e-5) << c.what;
        }
    }
}

TEST(Localization, PoseFitOfAllFlags)
{
    const math::TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 30, 10);
    const Vector3f all[8] = {F1L, F2L, F1R, F2R, G1L, G2L, G1R, G2R};
    // Each count takes the first count flags; with 3 they are F1L, F2L and F1R, all on the ground.
    for (int count = 3; count <= 8; ++count) {
        SCOPED_TRACE(count);
        Vector3f l[8];
        for (int i = 0; i < count; ++i)
            l[i] = local(synthetic::polarOf(cam, all[i]));
        math::TransMatrixf pose;
        ASSERT_TRUE(localization::fitPose(all, l, count, pose));
        // Compares the first three entries of all four rows of the fitted pose with the true
        // camera pose.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pose[r][c], cam[r][c], 1e-4) << "row " << r << " column " << c;
    }
    // two flags, or three in a line, fix no rotation
    math::TransMatrixf pose;
    // The failed calls below must leave this identity alone, as the n().x() check at the end
    // confirms.
    pose.identity();
    Vector3f l[3] = {Vector3f(0, 5, 0), Vector3f(1, 5, 0), Vector3f(2, 5, 0)};
    // A count of 2 reads only l[0] and l[1].
    EXPECT_FALSE(localization::fitPose(all, l, 2, pose));
    const Vector3f line[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    EXPECT_FALSE(localization::fitPose(line, l, 3, pose));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in the second reading of a three-flag fit.
    l[1].set(nan, 1, 1);
    EXPECT_FALSE(localization::fitPose(all, l, 3, pose));
    // pose still holds the identity's value after the failed fits.
    EXPECT_FLOAT_EQ(pose.n().x(), 1);
}

// ---- a level frame on the ground from the flags ------------------------------------

namespace {

/// a camera 0.5 m above its ground frame, 0.05 m ahead, tilted down 20 degrees and turned 30 to the left
math::TransMatrixf cameraOnGround()
{
    // 90 is the angle that PoseInformationAndGroundFrames calls no turn, so 90 + 30 gives the
    // 30-degree turn described above.
    math::TransMatrixf c = synthetic::cameraPose(Vector3f(0.02f, 0.05f, 0.5f), 90 + 30, -20);
    return c;
}

// Builds exact readings. groundTransform(g) places the ground frame, transfer chains the camera
// mount from cameraOnGround onto it, and each flag gets its polar reading from that camera through
// localization::polarOf.
std::vector<localization::FlagSeen> seenFrom(const localization::GroundPose& g, const std::vector<Vector3f>& flags)
{
    math::TransMatrixf cam = localization::groundTransform(g);
    cam.transfer(cameraOnGround());
    std::vector<localization::FlagSeen> seen;
    for (const Vector3f& P : flags) {
        const localization::FlagSeen s = {P, localization::polarOf(cam, P)};
        seen.push_back(s);
    }
    return seen;
}

} // namespace

TEST(Localization, GroundPoseFromTwoOrMoreFlags)
{
    const localization::GroundPose truth = {-4.0, 2.5, 0.7};
    const std::vector<std::vector<Vector3f>> sets = {
        {F1L, G1L}, {G1R, G2R}, {F1R, F2R, G1R}, {F1L, F2L, G1L, G2L}};
    // Sets of two, three and four flags; two is the fewest guessGroundPose accepts here, while the
    // single flag at the end fails.
    for (const auto& flags : sets) {
        SCOPED_TRACE(flags.size());
        const std::vector<localization::FlagSeen> seen = seenFrom(truth, flags);
        localization::GroundPose guess;
        ASSERT_TRUE(
            localization::guessGroundPose(seen.data(), static_cast<int>(seen.size()), cameraOnGround(), guess));
        EXPECT_NEAR(guess.x, truth.x, 1e-3);
        EXPECT_NEAR(guess.y, truth.y, 1e-3);
        EXPECT_NEAR(guess.yaw, truth.yaw, 1e-4);
        // from a start well off, without a prior
        localization::GroundPose pose = {truth.x + 0.3, truth.y - 0.2, truth.yaw + 0.15};
        localization::PoseInfo info;
        const double chi2 =
            localization::fitGroundPose(seen.data(), static_cast<int>(seen.size()), cameraOnGround(), pose,
                                        localization::PoseInfo::none(), pose, info);
        // A negative return is the failure value, as the call with no flags in the next test
        // shows.
        ASSERT_GE(chi2, 0);
        EXPECT_LT(chi2, 1e-2);
        EXPECT_NEAR(pose.x, truth.x, 1e-3);
        EXPECT_NEAR(pose.y, truth.y, 1e-3);
        EXPECT_NEAR(pose.yaw, truth.yaw, 1e-4);
        EXPECT_GT(info.m[0][0], 0);
    }
    // one flag can't place a frame: no guess
    const std::vector<localization::FlagSeen> one = seenFrom(truth, {G1R});
    localization::GroundPose guess;
    EXPECT_FALSE(localization::guessGroundPose(one.data(), 1, cameraOnGround(), guess));
}

TEST(Localization, OneFlagMovesThePriorAlongWhatItSees)
{
    // the heading known well, the place roughly: one flag puts the place right
    const localization::GroundPose truth = {1.0, -2.0, -2.0};
    const std::vector<localization::FlagSeen> seen = seenFrom(truth, {G2R});
    // The prior is exact in yaw and off by 0.2 and 0.1 in place; the one flag must pull the place
    // to within 0.01 without spoiling the yaw.
    const localization::GroundPose prior = {1.2, -1.9, truth.yaw};
    localization::GroundPose pose = prior;
    localization::PoseInfo info;
    const double chi2 = localization::fitGroundPose(seen.data(), 1, cameraOnGround(), prior,
                                                    localization::PoseInfo::fromSigmas(0.5, 0.001), pose, info);
    ASSERT_GE(chi2, 0);
    EXPECT_NEAR(pose.x, truth.x, 0.01);
    EXPECT_NEAR(pose.y, truth.y, 0.01);
    EXPECT_NEAR(pose.yaw, truth.yaw, 0.002);

    // no flags and nothing known: no answer
    EXPECT_LT(localization::fitGroundPose(nullptr, 0, cameraOnGround(), prior, localization::PoseInfo::none(),
                                          pose, info),
              0);
    // no flags: the prior itself
    localization::GroundPose kept = prior;
    // With no flags but a prior, the fit succeeds and leaves the prior; without any prior, the
    // call above fails with a negative value.
    EXPECT_GE(localization::fitGroundPose(nullptr, 0, cameraOnGround(), prior,
                                          localization::PoseInfo::fromSigmas(0.1, 0.1), kept, info),
              0);
    EXPECT_NEAR(kept.x, prior.x, 1e-9);
}

TEST(Localization, PoseInformationAndGroundFrames)
{
    const localization::PoseInfo known = localization::PoseInfo::fromSigmas(0.03, 0.04);
    const localization::PoseInfo blurred = known.blurred(0.04, 0.03);
    // Blurring adds variances: 0.03 with 0.04 gives sqrt(0.0009 + 0.0016) = 0.05, so the
    // information entry is 1 / 0.05² = 400, both in [0][0] and in [2][2].
    EXPECT_NEAR(blurred.m[0][0], 1 / (0.05 * 0.05), 1e-6);
    EXPECT_NEAR(blurred.m[2][2], 1 / (0.05 * 0.05), 1e-6);
    EXPECT_TRUE(localization::PoseInfo::none().isNone());
    // An empty prior stays empty even after blurring.
    EXPECT_TRUE(localization::PoseInfo::none().blurred(1, 1).isNone());

    const localization::GroundPose g = {2, -3, 2.5};
    math::TransMatrixf t = localization::groundTransform(g);
    // Neither the height of 0.3 nor a camera with no turn may change the recovered x, y and yaw.
    t.p().z() = 0.3f;
    t.transfer(synthetic::cameraPose(Vector3f(0, 0, 0), 90, 0)); // no turn
    const localization::GroundPose back = localization::groundPoseOf(t);
    EXPECT_NEAR(back.x, 2, 1e-6);
    EXPECT_NEAR(back.y, -3, 1e-6);
    EXPECT_NEAR(back.yaw, 2.5, 1e-5);
    EXPECT_NEAR(localization::distanceSigma(10), 0.0104, 1e-3);

    // readings against a camera: exact ones cost nothing, one standard
    // deviation off costs one
    const localization::GroundPose at = {-4.0, 2.5, 0.7};
    std::vector<localization::FlagSeen> seen = seenFrom(at, {F1L, G1L, G2L});
    math::TransMatrixf cam = localization::groundTransform(at);
    cam.transfer(cameraOnGround());
    // Exact readings against the camera that produced them cost nothing.
    EXPECT_NEAR(localization::readingsChi2(seen.data(), 3, cam), 0, 1e-3);
    // Moving one reading's horizontal angle by one HORIZONTAL_ANGLE_SIGMA must add exactly one
    // unit of cost.
    seen[1].pol.y() += static_cast<float>(localization::HORIZONTAL_ANGLE_SIGMA);
    EXPECT_NEAR(localization::readingsChi2(seen.data(), 3, cam), 1, 0.01);
}

// The wraps of the pose fit end at once for any input: one turn is below the
// spacing of the numbers near 1e17 (degrees) or 1e16 (radians), where taking
// a turn off at a time would never get back to the circle.
TEST(Localization, AngleWrapsEndAtOnceForAnyInput)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The values run from plain ones (-181 wraps to 179; 540 to ±180, which the inclusive range
    // accepts) through the large spacings named above up to the largest finite doubles.
    const double big[] = {0.0,   179.0, -181.0, 540.0,    1e5,     -1e5,     1e12,   1e30,
                          -1e30, 3e38,  1e300,  -3.85e10, 1.7e308, -1.7e308, 4.0e17, -7.3e16};
    for (double a : big) {
        const double d = localization::wrapDeg(a);
        EXPECT_TRUE(d >= -180.0 && d <= 180.0) << a << " -> " << d;
        // the same direction: the sine and cosine agree (up to the rounding of a)
        if (std::fabs(a) < 1e6) {
            EXPECT_NEAR(std::sin(d * synthetic::PI / 180), std::sin(a * synthetic::PI / 180), 1e-9) << a;
            EXPECT_NEAR(std::cos(d * synthetic::PI / 180), std::cos(a * synthetic::PI / 180), 1e-9) << a;
        }
        const double r = localization::wrapPi(a);
        EXPECT_TRUE(r >= -synthetic::PI && r <= synthetic::PI) << a << " -> " << r;
        if (std::fabs(a) < 1e6) {
            EXPECT_NEAR(std::sin(r), std::sin(a), 1e-9) << a;
            EXPECT_NEAR(std::cos(r), std::cos(a), 1e-9) << a;
        }
    }
    // Infinities and NaN have no direction, so both wraps must return NaN.
    for (double a : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(localization::wrapDeg(a))) << a;
        EXPECT_TRUE(std::isnan(localization::wrapPi(a))) << a;
    }
}
