// Tests of the kinematics on the real Nao: forward kinematics over the tree
// and along routes, routes, the numeric inverse kinematics and its guards,
// the centre of mass and the joint limits.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/Angle.h"
#include "robot/humanoid/Nao.h"

#include "expect_math.h"
#include "nao_model.h"

using namespace robot::humanoid;
using expect_math::expectSamePose;
using expect_math::expectVec;
using math::TransMatrixf;
using math::Vector3f;
using nao_model::nao;
using nao_model::rotationBetweenDeg;
using nao_model::zeroPose;

namespace {

TransMatrixf identity()
{
    TransMatrixf m;
    m.identity();
    return m;
}

Humanoid::TBoneRoute leftLeg()
{
    Humanoid::TBoneRoute route;
    EXPECT_TRUE(nao().findRoute(Humanoid::TORSO, Humanoid::L_FOOT, route));
    return route;
}

/** A pose of the whole body with some of every kind of joint turned. */
TJointAngles somePose()
{
    TJointAngles a = zeroPose();
    a[Nao::JID_NECK] = 30;
    a[Nao::JID_HEAD] = -20;
    a[Nao::JID_LSHOULDER] = -60;
    a[Nao::JID_RUPPERARM] = -15;
    a[Nao::JID_LHIP1] = -10;
    a[Nao::JID_LTHIGH] = 25;
    a[Nao::JID_LSHANK] = -50;
    a[Nao::JID_LANKLE] = 20;
    a[Nao::JID_RHIP2] = 8;
    a[Nao::JID_RFOOT] = -6;
    return a;
}

bool allFinite(const TJointAngles& angles)
{
    for (const auto& a : angles) {
        if (!std::isfinite(a.second))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// forward kinematics

TEST(Kinematics, ZeroPoseReproducesTheScene)
{
    TBoneMats mats;
    nao().forwardKinematics(Humanoid::TORSO, identity(), zeroPose(), mats);
    ASSERT_EQ(mats.size(), 23u);
    expectVec(mats[22].p(), -0.055f, 0.025f, -0.37f);
    expectVec(mats[16].p(), 0.055f, 0.025f, -0.37f);
    // every bone where the scene puts it, seen from the torso
    const Vector3f torso = nao().getBone(0u)->getGlobalMat().p();
    for (const auto& m : mats) {
        const Vector3f scene = nao().getBone(m.first)->getGlobalMat().p() - torso;
        expectVec(m.second.p(), scene.x(), scene.y(), scene.z());
        EXPECT_NEAR(rotationBetweenDeg(m.second, identity()), 0, 1e-3);
    }
}

TEST(Kinematics, BentKneeTurnsTheFoot)
{
    TJointAngles angles = zeroPose();
    angles[Nao::JID_LSHANK] = -90;
    TBoneMats mats;
    nao().forwardKinematics(Humanoid::TORSO, identity(), angles, mats);
    const TransMatrixf& foot = mats[nao().getBoneId(Humanoid::L_FOOT)];
    expectVec(foot.p(), -0.055f, -0.14f, -0.265f);
    TransMatrixf turned;
    turned.rotationX(-90);
    expectSamePose(TransMatrixf(turned.R(), foot.p()), foot);
    // the other leg stays where it was
    expectVec(mats[nao().getBoneId(Humanoid::R_FOOT)].p(), 0.055f, 0.025f, -0.37f);

    // the same along the route
    TBoneMats routeMats;
    nao().forwardKinematics(leftLeg(), identity(), angles, routeMats);
    EXPECT_EQ(routeMats.size(), 6u);
    expectSamePose(routeMats[nao().getBoneId(Humanoid::L_FOOT)], foot);
}

TEST(Kinematics, FromTheHeadGivesTheTorsoBack)
{
    TransMatrixf torso;
    torso.rotationZ(35);
    torso.rotateLocalX(-12);
    torso.p() = Vector3f(1.5f, -2.0f, 0.4f);
    const TJointAngles angles = somePose();

    TBoneMats fromTorso;
    nao().forwardKinematics(Humanoid::TORSO, torso, angles, fromTorso);
    const TransMatrixf head = fromTorso[nao().getBoneId(Humanoid::HEAD)];

    TBoneMats fromHead;
    nao().forwardKinematics(Humanoid::HEAD, head, angles, fromHead);
    ASSERT_EQ(fromHead.size(), 23u);
    for (const auto& m : fromTorso) {
        SCOPED_TRACE(nao().getBone(m.first)->name());
        expectSamePose(fromHead[m.first], m.second, 2e-5f);
    }

    // a part that the model does not have gives no poses
    TBoneMats none;
    none[3] = torso;
    nao().forwardKinematics(Humanoid::ILLEGAL, torso, angles, none);
    EXPECT_TRUE(none.empty());
}

TEST(Kinematics, CentreOfMass)
{
    TBoneMats mats;
    nao().forwardKinematics(Humanoid::TORSO, identity(), zeroPose(), mats);
    expectVec(nao().calcCenterOfMass(mats), 0, 0.01628f, -0.07841f, 1e-4f);

    TBoneMats one;
    one[5].identity();
    one[5].p() = Vector3f(1, 2, 3);
    expectVec(nao().calcCenterOfMass(one), 1, 2, 3);

    // nothing to weigh: the origin, not a division by zero
    expectVec(nao().calcCenterOfMass(TBoneMats()), 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// routes

TEST(Kinematics, Routes)
{
    Humanoid::TBoneRoute route = leftLeg();
    std::vector<std::string> names;
    for (const auto& b : route)
        names.push_back(b->name());
    EXPECT_EQ(names, (std::vector<std::string>{"lhip1", "lhip2", "lthigh", "lshank", "lankle", "lfoot"}));

    EXPECT_FALSE(nao().findRoute(Humanoid::L_FOOT, Humanoid::TORSO, route));
    EXPECT_FALSE(nao().findRoute(Humanoid::L_FOOT, Humanoid::R_FOOT, route));
    EXPECT_FALSE(nao().findRoute(Humanoid::TORSO, Humanoid::ILLEGAL, route));
    EXPECT_FALSE(nao().findRoute(0u, 99u, route));
    EXPECT_TRUE(route.empty());
    EXPECT_TRUE(nao().findRoute(Humanoid::HEAD, Humanoid::HEAD, route));
    EXPECT_TRUE(route.empty());
    EXPECT_TRUE(nao().findRoute(Humanoid::TORSO, Humanoid::HEAD, route));
    EXPECT_EQ(route.size(), 2u);
}

// ---------------------------------------------------------------------------
// numeric inverse kinematics

TEST(InverseKinematics, CurrentPoseNeedsNoStep)
{
    const Humanoid::TBoneRoute route = leftLeg();
    TJointAngles angles = somePose();
    TBoneMats mats;
    nao().forwardKinematics(route, identity(), angles, mats);
    const TransMatrixf foot = mats[nao().getBoneId(Humanoid::L_FOOT)];

    const TJointAngles before = angles;
    EXPECT_TRUE(nao().inverseKinematics(route, identity(), foot, angles, mats));
    EXPECT_EQ(angles, before);
}

// The solver from the standing pose, where the stretched knee makes the
// Jacobian (nearly) singular, and from the leg stretched to its very longest,
// where the Jacobian cannot move the foot along the leg at all.
TEST(InverseKinematics, ConvergesFromTheStretchedLeg)
{
    const Humanoid::TBoneRoute route = leftLeg();
    TJointAngles target = zeroPose();
    target[Nao::JID_LTHIGH] = 15;
    target[Nao::JID_LSHANK] = -30;
    target[Nao::JID_LANKLE] = 15;
    TBoneMats mats;
    nao().forwardKinematics(route, identity(), target, mats);
    const TransMatrixf foot = mats[nao().getBoneId(Humanoid::L_FOOT)];

    const float longest = math::atan2Deg(0.005f, 0.12f); // thigh joint, knee and ankle in line
    for (float knee : {0.0f, longest}) {
        SCOPED_TRACE(knee);
        TJointAngles angles = zeroPose();
        angles[Nao::JID_LSHANK] = knee;
        ASSERT_TRUE(nao().inverseKinematics(route, identity(), foot, angles, mats));
        EXPECT_TRUE(allFinite(angles));
        const TransMatrixf& reached = mats[nao().getBoneId(Humanoid::L_FOOT)];
        EXPECT_LT((reached.p() - foot.p()).length(), 1e-4f);
        EXPECT_LT(rotationBetweenDeg(reached, foot), 0.05);
    }
}

TEST(InverseKinematics, UnreachableTargetFailsWithinBounds)
{
    const Humanoid::TBoneRoute route = leftLeg();
    TransMatrixf far = identity();
    far.p() = Vector3f(0.3f, 0.4f, -0.9f);
    TJointAngles angles = zeroPose();
    TBoneMats mats;
    EXPECT_FALSE(nao().inverseKinematics(route, identity(), far, angles, mats));
    for (const auto& a : angles) {
        EXPECT_TRUE(std::isfinite(a.second));
        EXPECT_GE(a.second, -180);
        EXPECT_LE(a.second, 180);
    }
    EXPECT_EQ(mats.size(), 6u); // the poses of the last pass
}

TEST(InverseKinematics, RefusesWhatItCannotSolve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Humanoid::TBoneRoute leg = leftLeg();
    TransMatrixf foot = identity();
    foot.p() = Vector3f(-0.055f, 0.0f, -0.3f);

    struct Case
    {
        const char* what;
        Humanoid::TBoneRoute route;
        TransMatrixf base, end;
        unsigned badId;
        float badAngle;
    };
    Humanoid::TBoneRoute shortRoute = leg;
    shortRoute.pop_back();
    Humanoid::TBoneRoute longRoute = leg;
    longRoute.push_front(nao().getBone(Humanoid::TORSO)); // seven bones, one without a joint
    Humanoid::TBoneRoute headRoute;
    ASSERT_TRUE(nao().findRoute(Humanoid::TORSO, Humanoid::HEAD, headRoute));
    TransMatrixf nanEnd = foot;
    nanEnd.p().x() = nan;
    TransMatrixf infBase = identity();
    infBase.R()(1, 1) = inf;

    const Case cases[] = {
        {"five bones", shortRoute, identity(), foot, 0, 0},
        {"seven bones", longRoute, identity(), foot, 0, 0},
        {"two bones", headRoute, identity(), foot, 0, 0},
        {"empty route", Humanoid::TBoneRoute(), identity(), foot, 0, 0},
        {"NaN target", leg, identity(), nanEnd, 0, 0},
        {"infinite base", leg, infBase, foot, 0, 0},
        {"NaN angle", leg, identity(), foot, static_cast<unsigned>(Nao::JID_LSHANK), nan},
        {"infinite angle", leg, identity(), foot, static_cast<unsigned>(Nao::JID_LHIP1), inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TJointAngles angles = zeroPose();
        if (!std::isfinite(c.badAngle))
            angles[c.badId] = c.badAngle;
        const TJointAngles before = angles;
        TBoneMats mats;
        EXPECT_FALSE(nao().inverseKinematics(c.route, c.base, c.end, angles, mats));
        // untouched: no NaN written, nothing moved
        for (const auto& a : before) {
            if (std::isnan(a.second))
                EXPECT_TRUE(std::isnan(angles[a.first]));
            else
                EXPECT_EQ(angles[a.first], a.second) << a.first;
        }
    }
}

// ---------------------------------------------------------------------------
// joint limits

TEST(HumanoidJointLimits, TurnWithinStops)
{
    // the neck turns within [-120, 120]
    EXPECT_FLOAT_EQ(nao().calJointTurnAngle(Nao::JID_NECK, 110, 130), 10);
    EXPECT_FLOAT_EQ(nao().calJointTurnAngle(Nao::JID_NECK, 130, 110), -10);
    // from stop to stop the only way is the direct one, never across the stops
    EXPECT_FLOAT_EQ(nao().calJointTurnAngle(Nao::JID_NECK, -170, 170), 240);
    // the shoulder within [-120, 120]: arms from down (-90) to over the head (90)
    // go up, whichever side of -90 the reading lies
    for (float from : {-90.07f, -90.0f, -89.93f})
        EXPECT_NEAR(nao().calJointTurnAngle(Nao::JID_LSHOULDER, from, 90), 90 - from, 1e-4) << from;
    EXPECT_FLOAT_EQ(nao().calJointTurnAngle(Nao::JID_LSHOULDER, 100, -100), -200);
    // the knee within [-130, 1]
    EXPECT_FLOAT_EQ(nao().calJointTurnAngle(Nao::JID_LSHANK, 0, 20), 1);
    // an id without a record: the plain turn
    EXPECT_FLOAT_EQ(nao().calJointTurnAngle(99, 170, -170), 20);
}

TEST(HumanoidJointLimits, RestrictFillsAndClamps)
{
    TJointAngles angles;
    nao().restricJointAngles(angles);
    EXPECT_EQ(angles.size(), 22u);
    for (const auto& a : angles)
        EXPECT_EQ(a.second, 0) << a.first;

    angles[Nao::JID_LSHANK] = 50;
    angles[Nao::JID_RSHANK] = -200;
    angles[Nao::JID_LHIP2] = -40;
    nao().restricJointAngles(angles);
    EXPECT_EQ(angles[Nao::JID_LSHANK], 1);
    EXPECT_EQ(angles[Nao::JID_RSHANK], -130);
    EXPECT_EQ(angles[Nao::JID_LHIP2], -25);

    // one bone's joint only
    TJointAngles one;
    nao().getBone(Humanoid::L_SHANK)->restricJointAngles(one);
    EXPECT_EQ(one, (TJointAngles{{static_cast<unsigned>(Nao::JID_LSHANK), 0.0f}}));
}
