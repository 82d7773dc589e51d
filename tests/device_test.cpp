// Tests of the device classes: defaults, setters with a rule, joint limits
// and joint kinematics.

#include <gtest/gtest.h>

#include "robot/device/Body.h"
#include "robot/device/Device.h"
#include "robot/device/Transform.h"
#include "robot/device/collider/Collider.h"
#include "robot/device/effector/Effector.h"
#include "robot/device/joint/Joint.h"
#include "robot/device/sensor/Sensor.h"

#include "expect_math.h"

#include <cmath>
#include <memory>
#include <string>

using namespace robot::device;
using expect_math::expectSamePose;
using expect_math::expectVec;
using math::TransMatrixf;
using math::Vector3f;

namespace {

// Builds a default-constructed T and returns its name, so one line per type can check the default;
// T must be default-constructible and provide getName().
template <class T>
std::string defaultName()
{
    return T().getName();
}

// The expected names are not always the class's own name: Device, Space, Body and
// HingeJointEffector keep "?Device", AgentAspect reads "Transform", AgentState reads
// "AgentAspect", the sensors end in "Perceptor" and both init effectors share "InitEffector".
TEST(Device, DefaultNames)
{
    EXPECT_EQ(defaultName<Device>(), "?Device");
    EXPECT_EQ(defaultName<Transform>(), "Transform");
    EXPECT_EQ(defaultName<AgentAspect>(), "Transform");
    EXPECT_EQ(defaultName<AgentState>(), "AgentAspect");
    EXPECT_EQ(defaultName<Space>(), "?Device");
    EXPECT_EQ(defaultName<Body>(), "?Device");
    EXPECT_EQ(defaultName<DragController>(), "DragController");
    EXPECT_EQ(defaultName<collider::BoxCollider>(), "BoxCollider");
    EXPECT_EQ(defaultName<collider::SphereCollider>(), "SphereCollider");
    EXPECT_EQ(defaultName<collider::CCylinderCollider>(), "CCylinderCollider");
    EXPECT_EQ(defaultName<collider::ContactJointHandler>(), "ContactJointHandler");
    EXPECT_EQ(defaultName<effector::SingleMatInitEffector>(), "InitEffector");
    EXPECT_EQ(defaultName<effector::StaticMeshInitEffector>(), "InitEffector");
    EXPECT_EQ(defaultName<effector::BeamEffector>(), "BeamEffector");
    EXPECT_EQ(defaultName<effector::SayEffector>(), "SayEffector");
    EXPECT_EQ(defaultName<effector::AgentSyncEffector>(), "AgentSyncEffector");
    EXPECT_EQ(defaultName<effector::HingeJointEffector>(), "?Device");
    EXPECT_EQ(defaultName<sensor::TimeSensor>(), "TimePerceptor");
    EXPECT_EQ(defaultName<sensor::GameStateSensor>(), "GameStatePerceptor");
    EXPECT_EQ(defaultName<sensor::HearSensor>(), "HearPerceptor");
    EXPECT_EQ(defaultName<sensor::Camera>(), "Camera");
    EXPECT_EQ(defaultName<sensor::VisionSensor>(), "VisionPerceptor");
    EXPECT_EQ(defaultName<sensor::RestrictedVisionSensor>(), "RestrictedVisionSensor");
    EXPECT_EQ(defaultName<joint::HingeJoint>(), "HingeJoint");
    EXPECT_EQ(defaultName<joint::UniversalJoint>(), "UniversalJoint");
    EXPECT_EQ(defaultName<joint::FixedJoint>(), "FixedJoint");
}

// Every field that the scene may leave unset starts at a defined value.
TEST(Device, FieldsStartDefined)
{
    // The reference pose is set to the identity explicitly, so the check does not depend on what
    // TransMatrixf's constructor leaves in it.
    TransMatrixf id;
    id.identity();

    Transform t;
    // A tolerance of 0 requires the default pose to be exactly the identity, not merely close to
    // it.
    expectSamePose(t.getLocalMat(), id, 0);
    expectSamePose(t.getGlobalMat(), id, 0);
    EXPECT_FALSE(Space().isInnerCollisionDisabled());

    Body b;
    EXPECT_EQ(b.mass(), 0);
    expectVec(b.size(), 0, 0, 0, 0);
    expectVec(b.massTrans(), 0, 0, 0, 0);

    DragController d;
    EXPECT_EQ(d.getLinearDrag(), 0);
    EXPECT_EQ(d.getAngularDrag(), 0);

    expectVec(collider::BoxCollider().size(), 0, 0, 0, 0);
    expectVec(collider::SphereCollider().size(), 0, 0, 0, 0);
    collider::CCylinderCollider cc;
    EXPECT_EQ(cc.radius(), 0);
    EXPECT_EQ(cc.length(), 0);
    expectSamePose(cc.getLocalMat(), id, 0);

    collider::ContactJointHandler h;
    // The five values are summed so one check covers them all; because the expected defaults are
    // all 0, a failure does not say which field is off.
    EXPECT_FALSE(h.bounceMode() || h.slipMode() || h.softERPMode() || h.softCFMMode());
    EXPECT_EQ(h.bounceValue() + h.minBounceVel() + h.slip() + h.softERP() + h.softCFM(), 0);

    sensor::RestrictedVisionSensor v;
    EXPECT_FALSE(v.senseMyPos() || v.senseMyTrans() || v.senseLine() || v.staticSenseAxis() || v.noise());
    EXPECT_EQ(v.getMaxHorizotalAngle(), 90);
    EXPECT_EQ(v.getMaxVerticalAngle(), 90);
    // The base Sensor's interval starts at 1, not 0.
    EXPECT_EQ(sensor::Sensor().getInterval(), 1u);

    joint::UniversalJoint u;
    expectVec(u.getAnchor(), 0, 0, 0, 0);
    // ASSERT rather than EXPECT, because the loop below reads DOF(0) and DOF(1) and must not run
    // if the joint has fewer degrees of freedom.
    ASSERT_EQ(u.numDOF(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const joint::Joint::DegreeOfFreedom& r = u.DOF(i);
        EXPECT_EQ(r.id, 0u);
        expectVec(r.axis, 0, 0, 0, 0);
        EXPECT_EQ(r.maxMotorForce + r.lowStopDeg + r.highStopDeg + r.CFM + r.stopCFM + r.stopERP + r.fudgeFactor +
                      r.bounce + r.maxSpeed,
                  0);
    }
    // A hinge has one degree of freedom and a fixed joint has none; the limit and kinematics tests
    // below rely on these counts.
    EXPECT_EQ(joint::HingeJoint().numDOF(), 1u);
    EXPECT_EQ(joint::FixedJoint().numDOF(), 0u);
}

// setLocalRotation must keep the translation part whichever of the two setters runs first, and the
// three Euler angles are applied about x, then about the turned y, then about the turned z.
TEST(Transform, RotationKeepsAPositionSetBeforeOrAfter)
{
    Transform before;
    before.setLocalPos(Vector3f(1, 2, 3));
    before.setLocalRotation(Vector3f(0, 0, 90));
    expectVec(before.getLocalMat().p(), 1, 2, 3);

    Transform after;
    after.setLocalRotation(Vector3f(0, 0, 90));
    after.setLocalPos(Vector3f(1, 2, 3));
    expectSamePose(before.getLocalMat(), after.getLocalMat());

    // x first, then the turned y, then the turned z
    TransMatrixf expected;
    expected.rotationX(-90);
    expected.rotateLocalY(0);
    expected.rotateLocalZ(180);
    Transform t;
    t.setLocalRotation(Vector3f(-90, 0, 180));
    expectSamePose(t.getLocalMat(), expected);
    // Worked example: -90 about x followed by 180 about the local z leaves the first column n
    // pointing along -x.
    expectVec(t.getLocalMat().n(), -1, 0, 0);

    collider::BoxCollider c;
    c.setLocalPosition(Vector3f(4, 5, 6));
    // The collider's own setters follow the same rule: the position stays at (4,5,6), and a 90
    // degree turn about x takes the a column to (0,-1,0).
    c.setRotation(Vector3f(90, 0, 0));
    expectVec(c.getLocalMat().p(), 4, 5, 6);
    expectVec(c.getLocalMat().a(), 0, -1, 0);
}

TEST(Body, ShapesSetMassAndSize)
{
    Body b;
    // The Total setters take the whole mass; size() holds the box's three lengths.
    b.setBoxTotal(2, Vector3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(b.mass(), 2);
    expectVec(b.size(), 0.1f, 0.2f, 0.3f);
    // setSphere puts the radius in all three size components; the mass is not checked after this
    // call.
    b.setSphere(1, 0.05f);
    expectVec(b.size(), 0.05f, 0.05f, 0.05f);
    b.setCappedCylinderTotal(3, 0.1f, 0.4f);
    EXPECT_EQ(b.mass(), 3);
    // For a capped cylinder size() is (radius, radius, length).
    expectVec(b.size(), 0.1f, 0.1f, 0.4f);

    Body a;
    // Worked example: mass 1 at (2,0,0) and mass 3 at (-2,4,0) give x = (1*2 + 3*-2)/4 = -1 and y
    // = (3*4)/4 = 3.
    a.addBox(1, Vector3f(1, 1, 1), Vector3f(2, 0, 0), Vector3f(0, 0, 0));
    a.addBox(3, Vector3f(1, 1, 1), Vector3f(-2, 4, 0), Vector3f(0, 0, 0));
    EXPECT_EQ(a.mass(), 4);
    expectVec(a.massTrans(), -1, 3, 0); // the mass-weighted mean
    // addBox accumulates mass and centre of mass but leaves size() at zero.
    expectVec(a.size(), 0, 0, 0);
}

TEST(Collider, SizesAndNotCollideSet)
{
    collider::SphereCollider s;
    s.setRadius(0.05f);
    expectVec(s.size(), 0.05f, 0.05f, 0.05f);
    collider::CCylinderCollider c;
    c.setParams(1, 2);
    // setParams on a capped cylinder does not change size(), which stays zero.
    expectVec(c.size(), 0, 0, 0);
    collider::BoxCollider b;
    b.setBoxLengths(Vector3f(1, 2, 3));
    // size() is read through a Collider reference, so the box lengths must be reachable through
    // the base class.
    const collider::Collider& asBase = b;
    expectVec(asBase.size(), 1, 2, 3);

    b.addNotCollideWithColliderName("Torso", true);
    b.addNotCollideWithColliderName("Head", true);
    // Passing false removes a name: Torso is added and then removed, so only Head is left in the
    // set.
    b.addNotCollideWithColliderName("Torso", false);
    EXPECT_EQ(b.notCollideWith(), (std::set<std::string>{"Head"}));
}

class JointLimitsTest : public ::testing::Test
{
protected:
    // The hinge's only axis gets stops from -130 to 1 degrees and the id 7; every test in this
    // fixture starts from this state.
    void SetUp() override
    {
        hinge.setLowStopDeg(0, -130);
        hinge.setHighStopDeg(0, 1);
        hinge.setDegreeOfFreedomId(0, 7);
    }
    joint::HingeJoint hinge;
};

TEST_F(JointLimitsTest, InRangeHasAThreeDegreeMargin)
{
    // Worked example: the margin widens the range by 3 degrees at each end with strict bounds, so
    // -133 and 4 fall outside while -132.9 and 3.9 lie inside.
    EXPECT_TRUE(hinge.inRange(0, -132.9f));
    EXPECT_FALSE(hinge.inRange(0, -133));
    EXPECT_TRUE(hinge.inRange(0, 3.9f));
    EXPECT_FALSE(hinge.inRange(0, 4));
    // A hinge has no axis 1, and asking about it gives false.
    EXPECT_FALSE(hinge.inRange(1, 0)); // no such axis
}

TEST_F(JointLimitsTest, RestrictClampsAndInsertsMissingIds)
{
    // TJointAngles maps a degree-of-freedom id to an angle in degrees; -200 is clamped up to the
    // low stop of -130, and 50 down to the high stop of 1.
    joint::TJointAngles angles = {{7, -200}};
    hinge.restricJointAngles(angles);
    EXPECT_EQ(angles[7], -130);
    angles[7] = 50;
    hinge.restricJointAngles(angles);
    EXPECT_EQ(angles[7], 1);

    joint::TJointAngles empty;
    // The id is missing from the map, so it is inserted at 0; 0 lies within -130..1 and is left as
    // it is.
    hinge.restricJointAngles(empty);
    ASSERT_EQ(empty.count(7), 1u);
    EXPECT_EQ(empty[7], 0);
}

TEST_F(JointLimitsTest, SettersIgnoreMissingAxesAndGettersReadZero)
{
    // The hinge has no axis 1 and no second axis, so these two writes are dropped and the matching
    // getters read 0.
    hinge.setLowStopDeg(1, 99);
    hinge.setJointMaxSpeed2(5);
    hinge.setJointMaxSpeed1(6.1395f);
    EXPECT_EQ(hinge.getLowStopDeg(0), -130);
    EXPECT_EQ(hinge.getLowStopDeg(1), 0);
    EXPECT_EQ(hinge.getJointMaxSpeed2(), 0);
    EXPECT_FLOAT_EQ(hinge.getJointMaxSpeed1(), 6.1395f);
    // Worked example: the bisector is (-130 + 1) / 2 = -64.5.
    EXPECT_FLOAT_EQ(hinge.getRangeBisector(0), -64.5f);

    joint::FixedJoint fixed;
    fixed.setLowStopDeg(0, 1);
    fixed.setDegreeOfFreedomId(0, 3);
    // A fixed joint has no axes: the setters are ignored and the id read through DOF(0) stays 0.
    EXPECT_EQ(fixed.DOF(0).id, 0u);
}

TEST(Joint, MapAxis)
{
    // mapAxis turns the indices 0, 1 and 2 into the unit vectors x, y and z.
    expectVec(joint::Joint::mapAxis(0), 1, 0, 0, 0);
    expectVec(joint::Joint::mapAxis(1), 0, 1, 0, 0);
    expectVec(joint::Joint::mapAxis(2), 0, 0, 1, 0);
    // An index of 3 gives the zero vector and writes an error line to stderr; the capture pins its
    // exact text.
    testing::internal::CaptureStderr();
    expectVec(joint::Joint::mapAxis(3), 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Joint Error] : do not know the mean of axis 3\n");

    joint::HingeJoint h;
    // setAxis takes either an index, mapped through mapAxis, or a vector.
    h.setAxis(1);
    expectVec(h.DOF(0).axis, 0, 1, 0, 0);
    h.setAxis(Vector3f(0, 0, 1));
    expectVec(h.DOF(0).axis, 0, 0, 1, 0);
}

TEST(Joint, KinematicsTurnAboutTheAxesAndUndo)
{
    joint::UniversalJoint u;
    u.setAxis1(Vector3f(1, 0, 0));
    u.setAxis2(Vector3f(0, 1, 0));
    u.setDegreeOfFreedomId(0, 3);
    u.setDegreeOfFreedomId(1, 4);
    // Angles are looked up by degree-of-freedom id, not by axis index: id 3 is the x axis and id 4
    // the y axis.
    const joint::TJointAngles angles = {{3, 30}, {4, -50}};

    TransMatrixf start;
    start.rotationZ(20);
    start.p() = Vector3f(1, 2, 3);
    TransMatrixf m = start;
    // forwardKinematics turns m about the joint's axes in its local frame, axis 1 first, and keeps
    // the position unchanged.
    u.forwardKinematics(m, angles);
    TransMatrixf expected = start;
    expected.rotateLocalX(30);
    expected.rotateLocalY(-50);
    expectSamePose(m, expected);
    // backwardKinematics applies the same turns in reverse, bringing m back to start.
    u.backwardKinematics(m, angles);
    expectSamePose(m, start);

    joint::HingeJoint h;
    h.setAxis(Vector3f(0, 0, 1));
    h.setDegreeOfFreedomId(0, 9);
    m = start;
    h.forwardKinematics(m, {{9, 90}});
    expected = start;
    expected.rotateLocalZ(90);
    expectSamePose(m, expected);

    joint::FixedJoint f;
    m = start;
    f.forwardKinematics(m, angles);
    f.backwardKinematics(m, angles);
    // A tolerance of 0: the fixed joint must leave the matrix exactly as it was.
    expectSamePose(m, start, 0);
}

TEST(Joint, KinematicsReadAMissingAngleAsZero)
{
    joint::UniversalJoint u;
    u.setAxis1(Vector3f(1, 0, 0));
    u.setAxis2(Vector3f(0, 1, 0));
    u.setDegreeOfFreedomId(0, 3);
    u.setDegreeOfFreedomId(1, 4);
    TransMatrixf start;
    start.identity();
    TransMatrixf m = start;
    // The missing angle for id 4 is read as 0, so only the turn about x is applied.
    u.forwardKinematics(m, {{3, 40}}); // no entry for id 4
    TransMatrixf expected = start;
    expected.rotateLocalX(40);
    expectSamePose(m, expected);
    // With an empty map both angles read 0, so the backward step leaves m as it is.
    u.backwardKinematics(m, joint::TJointAngles());
    expectSamePose(m, expected);
}

TEST(Joint, AttachKeepsBothBodies)
{
    auto b1 = std::make_shared<Body>();
    auto b2 = std::make_shared<Body>();
    joint::HingeJoint h;
    // attach stores both shared pointers, so each getter returns the same object that was passed
    // in.
    h.attach(b1, b2);
    EXPECT_EQ(h.getBody1(), b1);
    EXPECT_EQ(h.getBody2(), b2);
    // A second attach replaces both bodies, and a null first body is accepted.
    h.attach(nullptr, b1);
    EXPECT_EQ(h.getBody1(), nullptr);
}

TEST(DeviceTree, GetTheOneChildNamesTheDeviceType)
{
    // The node is named lshank and gets two Body children and one HingeJoint child.
    TDeviceNodePtr bone = TDeviceNode::create(std::make_shared<Transform>());
    bone->data()->setName("lshank");
    TDeviceNodePtr first = TDeviceNode::create(std::make_shared<Body>());
    bone->addChild(first);
    bone->addChild(TDeviceNode::create(std::make_shared<Body>()));
    bone->addChild(TDeviceNode::create(std::make_shared<joint::HingeJoint>()));

    testing::internal::CaptureStderr();
    // With two matches the first child is returned, and a line names the node, the count and the
    // type as typeid spells it, so the expected text depends on the compiler's name mangling.
    EXPECT_EQ(bone->getTheOneChild<Body>(false), first);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "getTheOneChild lshank has 2 N5robot6device4BodyE\n");
    testing::internal::CaptureStderr();
    // The HingeJoint is found through its Joint base as the one match, with no message; a type
    // with no child returns nullptr, also silently.
    EXPECT_NE(bone->getTheOneChild<joint::Joint>(false), nullptr);
    EXPECT_EQ(bone->getTheOneChild<sensor::Sensor>(false), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
