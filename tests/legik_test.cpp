// Tests of the Nao's leg solver on the real model: round trips over in-range
// poses of both legs, targets out of reach, and the answers it must refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "math/Angle.h"
#include "robot/humanoid/Nao.h"

#include "nao_model.h"

using namespace robot::humanoid;
using math::TransMatrixf;
using math::Vector3f;
using nao_model::leftFootWithAnkleAt;
using nao_model::firstLegId;
using nao_model::footOf;
using nao_model::nao;
using nao_model::withLeg;
using nao_model::rotationBetweenDeg;
using nao_model::zeroPose;

namespace {

/** The six leg angles (hip yaw-pitch, hip roll, hip pitch, knee, ankle pitch, ankle roll). */
struct LegPose
{
    // Printed in SCOPED_TRACE, so a failure names the pose it came from.
    const char* name;
    // Degrees in the order of the struct's comment; withLeg writes them into a whole-body pose for
    // the chosen leg.
    float a[6];
};

// Other tests pick entries by index: [1] (the squat) is the second start pose and [6] (the stride)
// is the start in ZeroPoseSolvesToZero, so reordering this table changes those tests.
const LegPose IN_RANGE_POSES[] = {
    {"straight", {0, 0, 0, 0, 0, 0}},        {"squat", {0, 0, 15, -30, 15, 0}},
    {"hip yaw-pitch", {-20, 0, 0, 0, 0, 0}}, {"roll +10", {0, 10, 0, 0, 0, -10}},
    {"roll -10", {0, -10, 0, 0, 0, 10}},     {"deep squat", {0, 0, 40, -80, 40, 0}},
    {"stride", {-10, 5, 30, -60, 25, -5}},   {"kick back", {0, 0, -15, -50, 30, 0}},
};

::testing::AssertionResult reaches(bool isLeft, const TransMatrixf& torso, const TJointAngles& angles,
                                   const TransMatrixf& target)
{
    // The foot frame that the angles give under this torso. It is compared with the target both by
    // position and by the rotation between the two frames.
    const TransMatrixf foot = footOf(isLeft, torso, angles);
    const float dist = (foot.p() - target.p()).length();
    const double turn = rotationBetweenDeg(foot, target);
    // Both bounds must hold, 1 mm and 0.5 degrees: a foot 0.8 mm off but turned 0.6 degrees fails.
    if (dist <= 0.001f && turn <= 0.5)
        return ::testing::AssertionSuccess();
    // The distance is in metres, so it is scaled to millimetres: 0.0012 prints as 1.2 mm.
    return ::testing::AssertionFailure() << "foot " << dist * 1000 << " mm and " << turn << " deg off";
}

// False as soon as one of the six leg ids is missing or not finite. A solver that drops an entry
// therefore fails here as well as one that writes NaN or infinity.
bool legFinite(bool isLeft, const TJointAngles& angles)
{
    for (int i = 0; i < 6; ++i) {
        auto it = angles.find(firstLegId(isLeft) + i);
        if (it == angles.end() || !std::isfinite(it->second))
            return false;
    }
    return true;
}

// The upright origin frame and a frame turned 30 degrees, leaning 8 degrees and placed off the
// origin, so the solver is also tried away from the identity.
std::vector<TransMatrixf> torsoFrames()
{
    TransMatrixf upright;
    upright.identity();
    TransMatrixf walking; // a torso somewhere on the field, turned and leaning
    walking.rotationZ(30);
    walking.rotateLocalX(8);
    walking.p() = Vector3f(-3.0f, 1.5f, 0.35f);
    return {upright, walking};
}

} // namespace

// Every target comes from forward kinematics of an in-range pose, so some leg reaches it. Each is
// solved from two starts and must then pass reaches().
TEST(LegInverseKinematics, RoundTripOverInRangePoses)
{
    for (const TransMatrixf& torso : torsoFrames()) {
        for (bool isLeft : {true, false}) {
            for (const LegPose& pose : IN_RANGE_POSES) {
                SCOPED_TRACE(std::string(isLeft ? "left " : "right ") + pose.name);
                const TransMatrixf target = footOf(isLeft, torso, withLeg(zeroPose(), isLeft, pose.a));
                // from standing, as a step starts
                TJointAngles angles = zeroPose();
                EXPECT_TRUE(nao().legInverseKinematics(isLeft, torso, target, angles));
                EXPECT_TRUE(reaches(isLeft, torso, angles, target));
                // and from the squat, as a walk goes on
                angles = withLeg(zeroPose(), isLeft, IN_RANGE_POSES[1].a);
                EXPECT_TRUE(nao().legInverseKinematics(isLeft, torso, target, angles));
                EXPECT_TRUE(reaches(isLeft, torso, angles, target));
            }
        }
    }
}

// Starting from the stride, the solver must come back to the straight leg within 0.5 degrees
// without touching the other leg.
TEST(LegInverseKinematics, ZeroPoseSolvesToZero)
{
    TransMatrixf torso;
    torso.identity();
    for (bool isLeft : {true, false}) {
        SCOPED_TRACE(isLeft ? "left" : "right");
        const TransMatrixf target = footOf(isLeft, torso, zeroPose());
        TJointAngles angles = withLeg(zeroPose(), isLeft, IN_RANGE_POSES[6].a);
        ASSERT_TRUE(nao().legInverseKinematics(isLeft, torso, target, angles));
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(angles[firstLegId(isLeft) + i], 0, 0.5) << i;
        // the other leg is left alone
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(angles[firstLegId(!isLeft) + i], 0) << i;
        // The solver adds no ids to the map and removes none.
        EXPECT_EQ(angles.size(), 22u);
    }
}

// A target far beyond the leg's reach still gets a true answer: the leg is stretched toward it
// rather than refused.
TEST(LegInverseKinematics, FootOutOfReachIsPulledIn)
{
    TransMatrixf torso;
    torso.identity();
    for (bool isLeft : {true, false}) {
        SCOPED_TRACE(isLeft ? "left" : "right");
        const TransMatrixf hip = nao_model::hipJoint(isLeft);
        TransMatrixf target;
        target.identity();
        target.p() = hip.p() + Vector3f(0, 0, -1); // a metre below the hip

        TJointAngles angles = zeroPose();
        ASSERT_TRUE(nao().legInverseKinematics(isLeft, torso, target, angles));
        const TransMatrixf foot = footOf(isLeft, torso, angles);
        // the same orientation, the ankle joint on the hip-ankle line at the
        // longest reach of the leg
        EXPECT_LT(rotationBetweenDeg(foot, target), 0.5);
        TransMatrixf ankle = foot;
        TransMatrixf wanted = target;
        const std::shared_ptr<const Bone> footBone = nao().getBone(isLeft ? Humanoid::L_FOOT : Humanoid::R_FOOT);
        // Both frames are carried to the foot bone's joint, so the check below concerns the ankle
        // joint and not the foot body.
        footBone->calcJointGlobalMatFromBody(ankle);
        footBone->calcJointGlobalMatFromBody(wanted);
        const Vector3f reach = ankle.p() - hip.p();
        const Vector3f line = wanted.p() - hip.p();
        // The stretched hip-to-ankle distance must equal the longest leg length within 1 mm.
        EXPECT_NEAR(reach.length(), nao().getMaxLegLength(), 0.001f);
        // The cosine of the angle between the reached and the wanted direction. A cosine of 1 -
        // 1e-4 already allows about 0.8 degrees off the line.
        EXPECT_NEAR(reach.dot(line) / (reach.length() * line.length()), 1.0f, 1e-4f);
    }
}

// A foot that only an out-of-range hip yaw-pitch can reach: the hip repair
// flips the joint into range, after which the leg ends elsewhere. It used to
// be answered true.
TEST(LegInverseKinematics, NoSuccessForALegThatEndsElsewhere)
{
    TransMatrixf torso;
    torso.identity();
    for (bool isLeft : {true, false}) {
        SCOPED_TRACE(isLeft ? "left" : "right");
        // A hip yaw-pitch of +20, while every in-range pose above keeps it at or below 0. The
        // target still comes from forward kinematics, so a leg with these angles does reach it.
        const float yaw[6] = {20, 0, 30, -60, 20, 0};
        const TransMatrixf target = footOf(isLeft, torso, withLeg(zeroPose(), isLeft, yaw));
        TJointAngles angles = zeroPose();
        // Refused, the leg does not reach the target, and yet the angles it leaves are finite.
        EXPECT_FALSE(nao().legInverseKinematics(isLeft, torso, target, angles));
        EXPECT_FALSE(reaches(isLeft, torso, angles, target));
        EXPECT_TRUE(legFinite(isLeft, angles));
    }
}

// Whatever the target, a true answer reaches it and no answer holds NaN.
TEST(LegInverseKinematics, TrueOnlyWhenReached)
{
    TransMatrixf torso;
    torso.identity();
    // The sweep takes values beyond the joint ranges (yaw -100, roll -50, knee -140 and +10). Both
    // outcomes are counted so the grid is known to exercise each of them.
    int solved = 0, refused = 0;
    for (bool isLeft : {true, false}) {
        for (float yaw : {-100.0f, -45.0f, 0.0f, 20.0f}) {
            for (float roll : {-50.0f, 0.0f, 30.0f}) {
                for (float knee : {-140.0f, -60.0f, 0.0f, 10.0f}) {
                    // The ankle roll follows the hip roll at half its size and with the opposite
                    // sign: a roll of 30 gives -15.
                    const float a[6] = {yaw, roll, 30, knee, 20, -roll * 0.5f};
                    const TransMatrixf target = footOf(isLeft, torso, withLeg(zeroPose(), isLeft, a));
                    TJointAngles angles = zeroPose();
                    const bool ok = nao().legInverseKinematics(isLeft, torso, target, angles);
                    SCOPED_TRACE(::testing::Message() << (isLeft ? "left" : "right") << " yaw " << yaw << " roll "
                                                      << roll << " knee " << knee);
                    EXPECT_TRUE(legFinite(isLeft, angles));
                    if (ok) {
                        EXPECT_TRUE(reaches(isLeft, torso, angles, target));
                        ++solved;
                    } else {
                        ++refused;
                    }
                }
            }
        }
    }
    // If every target were solved, or every one refused, the checks inside the loop would only
    // have tested one branch.
    EXPECT_GT(solved, 0);
    EXPECT_GT(refused, 0);
}

TEST(LegInverseKinematics, DegenerateAndNonFiniteTargets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TransMatrixf torso;
    torso.identity();

    // the ankle joint right at the hip: no leg geometry at all
    const TransMatrixf atHip = leftFootWithAnkleAt(Vector3f(0, 0, 0));
    TJointAngles angles = zeroPose();
    // The answer is false, yet the leg's angles stay finite.
    EXPECT_FALSE(nao().legInverseKinematics(true, torso, atHip, angles));
    EXPECT_TRUE(legFinite(true, angles));

    TransMatrixf nanFoot = atHip;
    nanFoot.p().z() = nan;
    TransMatrixf nanTorso = torso;
    // NaN in the rotation part alone, to test that the torso's orientation is checked as well as
    // its position.
    nanTorso.R()(0, 0) = nan;
    TJointAngles nanAngles = zeroPose();
    nanAngles[Nao::JID_LANKLE] = nan;
    const TransMatrixf fine = footOf(true, torso, zeroPose());

    struct Case
    {
        const char* what;
        TransMatrixf torso, foot;
        TJointAngles angles;
    };
    // Each case must be refused and must leave every start angle as it was.
    const Case cases[] = {
        {"NaN foot", torso, nanFoot, zeroPose()},
        {"NaN torso", nanTorso, fine, zeroPose()},
        {"NaN start angle", torso, fine, nanAngles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TJointAngles a = c.angles;
        EXPECT_FALSE(nao().legInverseKinematics(true, c.torso, c.foot, a));
        for (const auto& e : c.angles) {
            // A NaN never compares equal to itself, so a NaN start angle is checked by staying
            // NaN.
            if (std::isnan(e.second))
                EXPECT_TRUE(std::isnan(a[e.first]));
            else
                EXPECT_EQ(a[e.first], e.second);
        }
    }
}

// ---- the closed-form variant ------------------------------------------------

namespace {

// Forward kinematics along the route from the torso to the foot. It returns the frame of the
// route's third bone; for the left leg the route is lhip1, lhip2, lthigh, so that is the thigh.
TransMatrixf thighOf(bool isLeft, const TransMatrixf& torso, const TJointAngles& angles)
{
    Humanoid::TBoneRoute route;
    EXPECT_TRUE(nao().findRoute(Humanoid::TORSO, isLeft ? Humanoid::L_FOOT : Humanoid::R_FOOT, route));
    TBoneMats mats;
    nao().forwardKinematics(route, torso, angles, mats);
    return mats[(*std::next(route.begin(), 2))->getId()];
}

} // namespace

// The hip-only solver gets the thigh frame of an in-range pose. It must recover the first three
// angles within 1 degree, leave the knee and the foot at 0, and give back a thigh frame within 1
// degree of the one asked for.
TEST(LegInverseKinematics, InverseHipFindsTheHipOfAThighFrame)
{
    for (const TransMatrixf& torso : torsoFrames()) {
        for (bool isLeft : {true, false}) {
            for (const LegPose& pose : IN_RANGE_POSES) {
                SCOPED_TRACE(std::string(isLeft ? "left " : "right ") + pose.name);
                const TJointAngles wanted = withLeg(zeroPose(), isLeft, pose.a);
                const TransMatrixf thigh = thighOf(isLeft, torso, wanted);
                TJointAngles angles = zeroPose();
                EXPECT_TRUE(nao().inverseHip(isLeft, torso, thigh, angles));
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(angles[firstLegId(isLeft) + i], pose.a[i], 1.0) << i;
                // the knee and the foot are not the hip's business
                for (int i = 3; i < 6; ++i)
                    EXPECT_EQ(angles[firstLegId(isLeft) + i], 0) << i;
                EXPECT_LT(rotationBetweenDeg(thighOf(isLeft, torso, angles), thigh), 1.0);
            }
        }
    }
    // a thigh beyond the hip roll's stop: the roll stays at the stop, no answer
    TransMatrixf torso;
    torso.identity();
    // A hip roll of 80 degrees, which the test takes as beyond the roll's stop.
    const float wide[6] = {0, 80, 0, 0, 0, 0};
    const TransMatrixf thigh = thighOf(true, torso, withLeg(zeroPose(), true, wide));
    TJointAngles angles = zeroPose();
    EXPECT_FALSE(nao().inverseHip(true, torso, thigh, angles));
    // The stops come from the model's DOF records. Each hip angle must lie within them, with 1e-3
    // degrees of slack.
    const Humanoid::TDOFMap& dofs = nao().getDOFs();
    for (int i = 0; i < 3; ++i) {
        const unsigned id = firstLegId(true) + i;
        const auto& dof = dofs.at(id);
        EXPECT_GE(angles[id], dof.lowStopDeg - 1e-3f) << i;
        EXPECT_LE(angles[id], dof.highStopDeg + 1e-3f) << i;
    }
}

// The closed-form solver is held to looser bounds than reaches(): 3 mm and 0.6 degrees, as the
// comment below explains.
TEST(LegInverseKinematics, ClosedFormVariantReachesInRangeFeet)
{
    for (const TransMatrixf& torso : torsoFrames()) {
        for (bool isLeft : {true, false}) {
            for (const LegPose& pose : IN_RANGE_POSES) {
                SCOPED_TRACE(std::string(isLeft ? "left " : "right ") + pose.name);
                const TransMatrixf target = footOf(isLeft, torso, withLeg(zeroPose(), isLeft, pose.a));
                TJointAngles angles = zeroPose();
                EXPECT_TRUE(nao().legIK2(isLeft, torso, target, angles));
                // within what the hip iteration's stop allows (some 0.57 degrees);
                // the geometry puts the foot within 2 mm
                const TransMatrixf foot = footOf(isLeft, torso, angles);
                EXPECT_LT((foot.p() - target.p()).length(), 0.003f);
                EXPECT_LT(rotationBetweenDeg(foot, target), 0.6);
                EXPECT_TRUE(legFinite(isLeft, angles));
            }
        }
    }
}
