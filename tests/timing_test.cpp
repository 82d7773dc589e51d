// Tests of the joint speed controllers: the constant-speed and the cubic
// forms worked out from their formulas, the single-joint forms and the arm
// swing, on the real Nao.

#include <gtest/gtest.h>

#include "action/BeamAction.h"
#include "action/JointAction.h"
#include "controller/Timing.h"
#include "motion_world.h"
#include "robot/humanoid/SoccerBot.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>

using controller::ArmMotion;
using controller::Timing;
using motion_test::jid;
using motion_test::MotionTest;
using motion_test::nao;
using motion_test::Sense;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

/** The speed (degrees per second) of joint @p name; NaN when the action has none. */
float speed(const boost::shared_ptr<action::Action>& a, const char* name)
{
    const action::JointAction* ja = dynamic_cast<const action::JointAction*>(a.get());
    float s = NaN;
    if (ja == nullptr || !ja->getDegree(jid(name), s))
        return NaN;
    return s;
}

float speed(const boost::shared_ptr<action::JointAction>& a, const char* name)
{
    return speed(boost::static_pointer_cast<action::Action>(a), name);
}

bool hasHead(const boost::shared_ptr<action::Action>& a)
{
    const action::JointAction* ja = dynamic_cast<const action::JointAction*>(a.get());
    float s;
    return ja->get(0, s) || ja->get(1, s);
}

bool allFinite(const boost::shared_ptr<action::Action>& a)
{
    for (const auto& e : dynamic_cast<const action::JointAction&>(*a).jointMap())
        if (!std::isfinite(e.second))
            return false;
    return true;
}

class TimingTest : public MotionTest
{};

TEST_F(TimingTest, ConstantSpeedOverTheRemainingTimeWithTheTwoCycleFloor)
{
    const perception::Perception p = *Sense().joint("llj3", 10.0f).joint("rlj3", -5.0f).perception();
    struct Case
    {
        float dt, llj3;
    };
    // 10 -> 30 degrees
    const Case cases[] = {{0.5f, 40.0f},  {0.04f, 500.0f}, {0.02f, 500.0f},
                          {0.0f, 500.0f}, {-1.0f, 500.0f}, {NaN, 500.0f}};
    for (const Case& c : cases) {
        Timing::TJointAngleMap want = {{jid("llj3"), 30.0f}, {jid("laj1"), 50.0f}, {0, 40.0f}, {1, -40.0f}};
        boost::shared_ptr<action::Action> a = Timing().control(p, want, c.dt);
        SCOPED_TRACE(c.dt);
        EXPECT_NEAR(speed(a, "llj3"), c.llj3, 1e-2f);
        EXPECT_FLOAT_EQ(speed(a, "laj1"), 0.0f); // not in the perception: speed 0
        EXPECT_FLOAT_EQ(speed(a, "rlj3"), 0.0f); // not desired: speed 0
        EXPECT_FALSE(hasHead(a));
        EXPECT_TRUE(allFinite(a));
    }
}

TEST_F(TimingTest, ConstantSpeedTurnsWithinTheStops)
{
    const robot::device::joint::Joint::DegreeOfFreedom& dof = nao().getDOFs().at(jid("llj4"));
    const perception::Perception p = *Sense().joint("llj4", dof.highStopDeg).perception();
    // a target beyond the stop is the stop: no turn
    Timing::TJointAngleMap want = {{jid("llj4"), dof.highStopDeg + 30.0f}};
    EXPECT_FLOAT_EQ(speed(Timing().control(p, want, 1.0f), "llj4"), 0.0f);
    // the same pose as the present one: speed 0
    EXPECT_FLOAT_EQ(speed(Timing().control(p, p.joints(), 1.0f), "llj4"), 0.0f);
}

// Cubic profile with T = 0.18 + 0.02 = 0.2 s and t = 0.04 s:
//   a = 3D/T^2 - (2 rt0 + rtf)/T, b = -2D/T^3 + (rt0 + rtf)/T^2, v = rt0 + a t + b t^2.
TEST_F(TimingTest, CubicProfileFromTheFormula)
{
    struct Case
    {
        const char* what;
        float angle, rate; // present
        float target, after, tff;
        float expected;
    };
    const Case cases[] = {
        // D = 20, rt0 = 0, rtf = 0: a = 1500, b = -5000: 60 - 8
        {"to rest", 0.0f, 0.0f, 20.0f, 0.0f, -1.0f, 52.0f},
        // the follower turns on the same way: rtf = (20/0.2 + 20/0.2)/2 = 100: a = 1000, b = -2500
        {"into a follower", 0.0f, 0.0f, 20.0f, 40.0f, 0.2f, 36.0f},
        // the follower turns back: rtf = 0
        {"follower turns back", 0.0f, 0.0f, 20.0f, 10.0f, 0.2f, 52.0f},
        // D = 0: rt0 (1 - 0.04/T)^2
        {"still moving, no turn", 0.0f, 50.0f, 0.0f, 0.0f, -1.0f, 32.0f},
        {"at rest, no turn", 7.0f, 0.0f, 7.0f, 0.0f, -1.0f, 0.0f},
        // rt0 = -500 against D = 20 would start the wrong way: D/T
        {"sign guard", 0.0f, -500.0f, 20.0f, 0.0f, -1.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const perception::JointPerception p0 = Sense().joint("llj3", c.angle, c.rate).perception()->joints();
        Timing::TJointAngleMap pf = {{jid("llj3"), c.target}, {0, 30.0f}};
        Timing::TJointAngleMap pff = {{jid("llj3"), c.after}};
        boost::shared_ptr<action::Action> a = Timing().control(p0, pf, 0.18f, pff, c.tff);
        EXPECT_NEAR(speed(a, "llj3"), c.expected, 1e-2f);
        EXPECT_FALSE(hasHead(a));
    }
}

TEST_F(TimingTest, CubicTimeFloorAndBadTimes)
{
    const perception::JointPerception p0 = Sense().joint("llj3", 0.0f).perception()->joints();
    Timing::TJointAngleMap pf = {{jid("llj3"), 20.0f}};
    // tf at or below one step: T = 0.04, so the cubic ends with this command: a = 37500, b = -625000: 1500 - 1000
    for (float tf : {0.02f, 0.0f, -3.0f, NaN}) {
        boost::shared_ptr<action::Action> a = Timing().control(p0, pf, tf, pf, NaN);
        EXPECT_NEAR(speed(a, "llj3"), 500.0f, 1e-1f) << tf;
        EXPECT_TRUE(allFinite(a));
    }
}

TEST_F(TimingTest, SingleJointForms)
{
    boost::shared_ptr<action::Action> act(new action::JointAction());
    Timing tm;
    struct Case
    {
        float a0, a1, t, expected;
    };
    const Case cases[] = {
        {0.0f, 90.0f, 0.5f, 180.0f},      {170.0f, -170.0f, 1.0f, 20.0f}, // across 180
        {10.0f, 20.0f, 0.0f, 250.0f},     {10.0f, 10.0f, 0.0f, 0.0f},     // zero time: 0.04 s, never NaN
        {10.0f, 20.0f, -1.0f, 250.0f},    {0.0f, 170.0f, 0.01f, 8900.0f}, // bounded
        {0.0f, -170.0f, 0.01f, -8900.0f}, {0.0f, 20.0f, NaN, 500.0f},
    };
    for (const Case& c : cases) {
        tm.controlJointAngle(act, jid("rlj4"), c.a0, c.a1, c.t);
        EXPECT_NEAR(speed(act, "rlj4"), c.expected, 1e-2f) << c.a0 << " -> " << c.a1 << " in " << c.t;
    }
    // the elevation of the o axis is the present angle: 30 -> 60 in 1 s
    math::TransMatrixf m;
    m.identity();
    m.rotationX(30.0f); // o = (0, cos 30, sin 30)
    tm.controlJointToAngleY(act, jid("rlj4"), m, 60.0f, 1.0f);
    EXPECT_NEAR(speed(act, "rlj4"), 30.0f, 1e-2f);
    // the head is never set; another kind of action is left alone
    tm.controlJointAngle(act, 0, 0.0f, 90.0f, 1.0f);
    EXPECT_FALSE(hasHead(act));
    boost::shared_ptr<action::Action> beam(new action::BeamAction(math::Vector3f(-1.0f, 0.0f, 0.0f)));
    const std::string before = beam->command();
    tm.controlJointAngle(beam, jid("rlj4"), 0.0f, 90.0f, 1.0f);
    EXPECT_EQ(beam->command(), before);
}

TEST_F(TimingTest, ArmSwingFollowsTheOppositeFoot)
{
    struct Case
    {
        float leftY, rightY;
        float laj1, raj1, laj4, raj4;
    };
    const Case cases[] = {
        {0.0f, 0.0f, -90.0f, -90.0f, -15.0f, 15.0f},
        // left foot 2 cm ahead: ly = 0.01, ry = -0.01
        {0.02f, 0.0f, -102.0f, -78.0f, -9.0f, 21.0f},
    };
    for (const Case& c : cases) {
        ArmMotion::TJointAngleMap angles;
        ArmMotion().control(angles, math::Vector3f(-0.055f, c.leftY, 0.0f), math::Vector3f(0.055f, c.rightY, 0.0f),
                            math::Vector3f(0.0f, 0.0f, 0.3f));
        EXPECT_EQ(angles.size(), 8u);
        EXPECT_NEAR(angles[jid("laj1")], c.laj1, 1e-3f);
        EXPECT_NEAR(angles[jid("raj1")], c.raj1, 1e-3f);
        EXPECT_NEAR(angles[jid("laj4")], c.laj4, 1e-3f);
        EXPECT_NEAR(angles[jid("raj4")], c.raj4, 1e-3f);
        EXPECT_FLOAT_EQ(angles[jid("laj2")], 0.0f);
        EXPECT_FLOAT_EQ(angles[jid("raj2")], 0.0f);
        EXPECT_FLOAT_EQ(angles[jid("laj3")], -90.0f);
        EXPECT_FLOAT_EQ(angles[jid("raj3")], 90.0f);
    }
}

TEST_F(TimingTest, ArmFormsFromTheHipPitch)
{
    ArmMotion::TJointAngleMap angles = {{jid("llj3"), 10.0f}, {jid("rlj3"), 50.0f}};
    ArmMotion().control(angles);
    EXPECT_FLOAT_EQ(angles[jid("laj1")], -60.0f); // -(10 - 30) - 80
    EXPECT_FLOAT_EQ(angles[jid("raj1")], -100.0f);
    EXPECT_FLOAT_EQ(angles[jid("laj4")], -30.0f); // -(120 - 60) / 2
    EXPECT_FLOAT_EQ(angles[jid("raj4")], 10.0f);

    auto ja = boost::make_shared<action::JointAction>();
    ja->set(jid("llj3"), 10.0f);
    ArmMotion().control(ja);
    EXPECT_NEAR(speed(ja, "laj1"), -10.0f, 1e-3f);
    EXPECT_NEAR(speed(ja, "laj4"), -10.0f, 1e-3f);
    EXPECT_NEAR(speed(ja, "raj1"), 0.0f, 1e-3f); // rlj3 had speed 0
}

TEST_F(TimingTest, FeetForceSwingNeverGivesNaN)
{
    // no feet force and no support foot yet: nothing moves, nothing is NaN
    boost::shared_ptr<action::JointAction> ja = ArmMotion().control();
    EXPECT_FLOAT_EQ(speed(ja, "laj1"), 0.0f);
    EXPECT_TRUE(allFinite(ja));
    // a speed that is not a number goes out as 0
    action::JointAction direct;
    Timing::setSpeed(direct, jid("laj1"), NaN);
    Timing::setSpeed(direct, jid("raj1"), std::numeric_limits<float>::infinity());
    float s = 1.0f;
    ASSERT_TRUE(direct.getDegree(jid("laj1"), s));
    EXPECT_FLOAT_EQ(s, 0.0f);
    ASSERT_TRUE(direct.getDegree(jid("raj1"), s));
    EXPECT_FLOAT_EQ(s, 0.0f);
}

} // namespace

namespace {

// A model without arm dimensions (no shoulder width, no arm mass): the arm
// forms write nothing that is not a number. The Nao is the robot again after.
TEST(ArmMotionOtherModel, NoArmDimensionsGiveNoNaN)
{
    robot::Robot::init<robot::humanoid::SoccerBot056>(scene_files::realDataFolder());
    const robot::humanoid::Humanoid& bot = robot::humanoid::Humanoid::getSingleton();
    EXPECT_FLOAT_EQ(bot.getArmMass() * bot.getShoulderWidth(), 0.0f);
    boost::shared_ptr<action::JointAction> ja = ArmMotion().control();
    ArmMotion::TJointAngleMap angles;
    ArmMotion().control(angles, math::Vector3f(0, 0, 0), math::Vector3f(0, 0, 0), math::Vector3f(0, 0, 0));
    ArmMotion().control(angles);
    robot::Robot::destrut();
    motion_test::useNao();
    EXPECT_TRUE(allFinite(ja));
    for (const auto& e : angles)
        EXPECT_TRUE(std::isfinite(e.second)) << e.first;
}

} // namespace
