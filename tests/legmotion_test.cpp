// Tests of the leg motion primitives on the real Nao: the targets of the
// swing phases, the blend of one leaf into the next (also when the next
// leaf's solver misses), and the body shift that fixes its targets at its
// first cycle.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "controller/Timing.h"
#include "expect_math.h"
#include "motion_world.h"
#include "task/MoveCoM.h"
#include "task/MoveFoot.h"
#include "task/SwingFoot.h"
#include "task/SwingFootSlow.h"

#include <boost/make_shared.hpp>

#include <cmath>

using expect_math::expectVec;
using math::TransMatrixf;
using math::Vector2f;
using math::Vector3f;
using motion_test::MotionTest;
using motion_test::nao;
using motion_test::Sense;
using motion_test::wm;
using task::LowerLimbsMotion;
using task::MoveCoM;
using task::SwingFoot;
using task::SwingFootSlow;
using task::Task;

namespace {

typedef LowerLimbsMotion::TJointAngleMap TAngles;
typedef boost::shared_ptr<action::Action> TAction;

const std::map<unsigned int, float>& speeds(const TAction& a)
{
    return dynamic_cast<const action::JointAction&>(*a).jointMap();
}

void expectSameSpeeds(const TAction& a, const TAction& b)
{
    ASSERT_TRUE(a && b);
    const auto& sa = speeds(a);
    const auto& sb = speeds(b);
    ASSERT_EQ(sa.size(), sb.size());
    for (const auto& e : sa) {
        ASSERT_TRUE(sb.count(e.first)) << "joint " << e.first;
        EXPECT_NEAR(e.second, sb.at(e.first), 1e-4f) << "joint " << e.first;
    }
}

bool sameSpeeds(const TAction& a, const TAction& b)
{
    for (const auto& e : speeds(a))
        if (std::fabs(e.second - speeds(b).at(e.first)) > 1e-4f)
            return false;
    return true;
}

/** The n axis of a transform pitched -10 degrees about x and then turned by @p yaw about its own z. */
void expectBodyFacing(const TransMatrixf& body, float yaw)
{
    const float c = std::cos(-10.0f * M_PI / 180), s = std::sin(-10.0f * M_PI / 180);
    const float cy = std::cos(yaw * M_PI / 180), sy = std::sin(yaw * M_PI / 180);
    expectVec(body.n(), cy, sy * c, sy * s, 1e-4f);
    expectVec(body.a(), 0.0f, -s, c, 1e-4f);
}

/** A swing phase whose standing foot is turned too, to look at the body's yaw alone. */
class TurnedFeet : public task::MoveFoot
{
public:
    TurnedFeet(bool isLeft, float moveYaw, float standYaw)
        : MoveFoot(isLeft, Vector3f(0, 0, 0), moveYaw, 0.04f, nullptr)
    {
        (isLeft ? mDesiredFootR : mDesiredFootL).rotateLocalZ(standYaw);
        setSwingTargets(0.0f, 0.0f, 0.35f);
    }
};

class LegMotionTest : public MotionTest
{
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        h = nao().getHalfFeetWidth();
        f = nao().getMinFootHeight();
        stand(1.0f);
    }
    /** The robot standing straight at time @p t. */
    void stand(float t) { Sense().at(t).allJoints(0.0f).apply(); }

    float h = 0, f = 0;
};

struct SwingCase
{
    bool isLeft;
    Vector2f p;
    float footHeight;
    float ang;
    float rotateFoot;
    float bodyYaw;
    bool tilted;
};

TEST_F(LegMotionTest, SwingFootTargets)
{
    const SwingCase cases[] = {
        // nothing to do: both feet at their places, the body straight above
        {true, Vector2f(0, 0), 0.0f, 0.0f, 10.0f, 0.0f, false},
        // a forward step of the left foot, turned 20 degrees, toe tilted
        {true, Vector2f(0.05f, 0.08f), 0.02f, 20.0f, 10.0f, 10.0f, true},
        // backward and sideways steps never tilt the toe
        {false, Vector2f(-0.03f, -0.05f), 0.01f, -30.0f, 10.0f, -15.0f, false},
        {false, Vector2f(0.04f, 0.0f), 0.015f, 0.0f, 2.5f, 0.0f, false},
        {false, Vector2f(0.0f, 0.1f), 0.03f, -10.0f, 2.5f, -5.0f, true},
    };
    for (const SwingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.isLeft ? "left" : "right") << " p " << c.p.x() << "," << c.p.y());
        for (int slow = 0; slow < 2; ++slow) {
            boost::shared_ptr<task::MoveFoot> m;
            if (slow)
                m.reset(
                    new SwingFootSlow(c.isLeft, c.p, c.footHeight, c.ang, c.rotateFoot, 0.35f, 0.04f, nullptr));
            else
                m.reset(
                    new SwingFoot(c.isLeft, true, c.p, c.footHeight, c.ang, c.rotateFoot, 0.35f, 0.04f, nullptr));
            const TransMatrixf& move = c.isLeft ? m->getDesiredFootL() : m->getDesiredFootR();
            const TransMatrixf& standing = c.isLeft ? m->getDesiredFootR() : m->getDesiredFootL();
            const float side = c.isLeft ? -h : h;
            expectVec(move.p(), c.p.x() + side, c.p.y(), c.footHeight + f);
            EXPECT_NEAR(move.rotatedAngZ(), c.ang, 1e-3f);
            EXPECT_NEAR(move.o().z(), c.tilted ? std::sin(c.rotateFoot * M_PI / 180) : 0.0f, 1e-5f);
            expectVec(standing.p(), -side, 0.0f, f);
            expectVec(standing.n(), 1, 0, 0);
            expectVec(standing.a(), 0, 0, 1);
            const Vector3f mid = (move.p() + standing.p()) * 0.5f;
            expectVec(m->getDesiredBody().p(), mid.x(), mid.y(), 0.35f);
            expectBodyFacing(m->getDesiredBody(), c.bodyYaw);
        }
    }
}

TEST_F(LegMotionTest, BodyYawIsTheBisectorOfTheFootYaws)
{
    // feet turned 10 and -20 degrees: the body faces -5, whichever swings
    expectBodyFacing(TurnedFeet(true, 10.0f, -20.0f).getDesiredBody(), -5.0f);
    expectBodyFacing(TurnedFeet(false, -20.0f, 10.0f).getDesiredBody(), -5.0f);
    expectBodyFacing(TurnedFeet(true, -20.0f, 10.0f).getDesiredBody(), -5.0f);
}

TEST_F(LegMotionTest, DoneWhenItsTimeIsOut)
{
    auto m = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0), 0, 0, 0, 0.35f, 0.04f, nullptr);
    EXPECT_FALSE(m->isDone());
    m->perform();
    stand(1.02f);
    EXPECT_FALSE(m->isDone());
    stand(1.04f);
    EXPECT_TRUE(m->isDone());
    EXPECT_FALSE(m->revise(boost::shared_ptr<Task>(m)));
}

TEST_F(LegMotionTest, StandingTargetsAreSolved)
{
    SwingFoot m(true, false, Vector2f(0, 0.04f), 0.02f, 5.0f, 2.5f, 0.35f, 0.04f, nullptr);
    TAngles a = wm().predictedPerception().joints().jointAngles();
    EXPECT_TRUE(m.calJoints(a));
    EXPECT_EQ(m.solveJoints(a), LowerLimbsMotion::SOLVED);
    // the answer puts both feet where they were asked to be
    for (int leg = 0; leg < 2; ++leg) {
        float pos, ang;
        LowerLimbsMotion::legMiss(leg == 0, m.getDesiredBody(),
                                  leg == 0 ? m.getDesiredFootL() : m.getDesiredFootR(), a, pos, ang);
        EXPECT_LE(pos, 0.001f);
        EXPECT_LE(ang, 0.5f);
    }
}

TEST_F(LegMotionTest, BlendsIntoTheNextLeaf)
{
    Task root(-1.0f, nullptr);
    auto a = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.02f), 0.01f, 0, 2.5f, 0.35f, 0.04f, &root);
    auto b = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.06f), 0.02f, 0, 2.5f, 0.35f, 0.08f, &root);
    root.append(a);
    root.append(b);
    const TAction got = root.perform();

    const perception::JointPerception& now = wm().predictedPerception().joints();
    TAngles mine = now.jointAngles(), next;
    ASSERT_TRUE(a->calJoints(mine));
    next = mine;
    ASSERT_TRUE(b->calJoints(next));
    EXPECT_EQ(a->getDesiredJoints(), mine);
    // into the follower after its whole duration, as it has not started
    expectSameSpeeds(got, controller::Timing().control(now, mine, 0.04f, next, 0.08f));
    EXPECT_FALSE(sameSpeeds(got, controller::Timing().control(now, mine, 0.04f, TAngles(), -1.0f)));
}

TEST_F(LegMotionTest, LastLeafComesToRest)
{
    Task root(-1.0f, nullptr);
    auto a = boost::make_shared<SwingFoot>(false, false, Vector2f(0, 0.02f), 0.01f, 0, 2.5f, 0.35f, 0.04f, &root);
    root.append(a);
    root.append(boost::make_shared<Task>(0.5f, &root)); // not a leg motion: no blend
    const TAction got = root.perform();
    TAngles mine = wm().predictedPerception().joints().jointAngles();
    a->calJoints(mine);
    expectSameSpeeds(
        got, controller::Timing().control(wm().predictedPerception().joints(), mine, 0.04f, TAngles(), -1));
}

TEST_F(LegMotionTest, NoBlendIntoAFollowerTheSolverMisses)
{
    Task root(-1.0f, nullptr);
    auto a = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.02f), 0.01f, 0, 2.5f, 0.35f, 0.04f, &root);
    // a foot turned round: out of the hip's reach
    auto b =
        boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.02f), 0.01f, 170.0f, 2.5f, 0.35f, 0.04f, &root);
    TAngles probe = wm().predictedPerception().joints().jointAngles();
    ASSERT_EQ(b->solveJoints(probe), LowerLimbsMotion::MISSED);
    root.append(a);
    root.append(b);
    const TAction got = root.perform();
    expectSameSpeeds(got, controller::Timing().control(wm().predictedPerception().joints(), a->getDesiredJoints(),
                                                       0.04f, TAngles(), -1));
}

/** The real Nao whose right leg answers a little off its target (2 degrees of ankle roll) and says so. */
class NearMissNao : public robot::humanoid::Nao
{
public:
    using Nao::Nao;
    bool legInverseKinematics(bool isLeft, const TransMatrixf& torso, const TransMatrixf& foot,
                              robot::humanoid::TJointAngles& angles) const override
    {
        const bool ok = Nao::legInverseKinematics(isLeft, torso, foot, angles);
        if (isLeft)
            return ok;
        angles[motion_test::jid("rlj6")] += 2.0f;
        return false;
    }
};

TEST_F(LegMotionTest, NearMissStillBlends)
{
    robot::Robot::init<NearMissNao>(robot::humanoid::Nao::SCENE, scene_files::realDataFolder());
    struct RealNaoAgain
    {
        ~RealNaoAgain()
        {
            robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE, scene_files::realDataFolder());
        }
    } restore;
    stand(1.0f);

    Task root(-1.0f, nullptr);
    auto a = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.02f), 0.01f, 0, 2.5f, 0.35f, 0.04f, &root);
    auto b = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.06f), 0.02f, 0, 2.5f, 0.35f, 0.08f, &root);
    TAngles next = wm().predictedPerception().joints().jointAngles();
    EXPECT_FALSE(b->calJoints(next));
    next = wm().predictedPerception().joints().jointAngles();
    ASSERT_EQ(b->solveJoints(next), LowerLimbsMotion::NEAR_MISS);
    root.append(a);
    root.append(b);
    const TAction got = root.perform();

    // the present leaf drives to its own near answer and on into the follower's
    const perception::JointPerception& now = wm().predictedPerception().joints();
    TAngles mine = now.jointAngles();
    EXPECT_FALSE(a->calJoints(mine));
    EXPECT_EQ(a->getDesiredJoints(), mine);
    next = mine;
    EXPECT_EQ(b->solveJoints(next), LowerLimbsMotion::NEAR_MISS); // the answer kept from above
    expectSameSpeeds(got, controller::Timing().control(now, mine, 0.04f, next, 0.08f));
}

TEST_F(LegMotionTest, TheSolverAnswerIsKeptForTheSameTargets)
{
    Task root(-1.0f, nullptr);
    auto a = boost::make_shared<SwingFoot>(true, false, Vector2f(0, 0.02f), 0.01f, 0, 2.5f, 0.35f, 0.08f, &root);
    root.append(a);
    root.perform();
    const TAngles first = a->getDesiredJoints();
    // the next cycle starts from another pose; the legs and arms keep their answer
    Sense s;
    s.at(1.02f).allJoints(0.0f).joint("llj3", 20).joint("llj4", -40).joint("hj1", 30).apply();
    root.perform();
    const TAngles& second = a->getDesiredJoints();
    EXPECT_EQ(second.at(motion_test::jid("llj3")), first.at(motion_test::jid("llj3")));
    EXPECT_EQ(second.at(motion_test::jid("rlj4")), first.at(motion_test::jid("rlj4")));
    EXPECT_EQ(second.at(motion_test::jid("laj1")), first.at(motion_test::jid("laj1")));
    EXPECT_EQ(second.at(motion_test::jid("hj1")), 30.0f); // the rest is this cycle's
}

/** A leg motion whose subclass moves its body target after construction. */
class Raised : public SwingFoot
{
public:
    using SwingFoot::SwingFoot;
    void raise(float dz) { mDesiredBody.p().z() += dz; }
};

TEST_F(LegMotionTest, ChangedTargetsAreSolvedAnew)
{
    Raised m(true, false, Vector2f(0, 0.02f), 0.01f, 0, 2.5f, 0.33f, 0.08f, nullptr);
    TAngles low = wm().predictedPerception().joints().jointAngles();
    ASSERT_EQ(m.solveJoints(low), LowerLimbsMotion::SOLVED);
    m.raise(0.03f);
    TAngles high = wm().predictedPerception().joints().jointAngles();
    ASSERT_EQ(m.solveJoints(high), LowerLimbsMotion::SOLVED);
    TAngles fresh = wm().predictedPerception().joints().jointAngles();
    m.calJoints(fresh);
    EXPECT_NE(high.at(motion_test::jid("llj4")), low.at(motion_test::jid("llj4"))); // the knee straightens
    EXPECT_NEAR(high.at(motion_test::jid("llj4")), fresh.at(motion_test::jid("llj4")), 1e-3f);
}

TEST_F(LegMotionTest, MoveCoMFixesItsTargetsAtItsFirstCycle)
{
    TransMatrixf origin;
    origin.rotationZ(30.0f);
    origin.p() = Vector3f(1.0f, 2.0f, 0.0f);
    wm().setTestOrigin(origin);
    TransMatrixf torso;
    torso.rotationX(5.0f);
    torso.rotateLocalZ(40.0f);
    torso.p() = Vector3f(1.1f, 2.0f, 0.4f);
    wm().setTestBoneTrans(robot::humanoid::Humanoid::TORSO, torso);
    TransMatrixf footL, footR;
    footL.rotationY(8.0f); // a tilt that the target drops
    footL.rotateLocalZ(0.0f);
    footL.p() = Vector3f(1.0f, 2.1f, 0.05f);
    footR.rotationZ(45.0f);
    footR.p() = Vector3f(1.1f, 1.95f, 0.03f);
    wm().setTestBoneTrans(robot::humanoid::Humanoid::L_FOOT, footL);
    wm().setTestBoneTrans(robot::humanoid::Humanoid::R_FOOT, footR);

    Task root(-1.0f, nullptr);
    auto m = boost::make_shared<MoveCoM>(Vector3f(0.01f, 0.02f, 0.3f), 0.2f, &root);
    TAngles blended = wm().predictedPerception().joints().jointAngles();
    m->solveJoints(blended); // as the follower of a leaf before it
    // before it starts: the targets a preceding leaf blends into
    expectVec(m->getDesiredFootL().p(), -h, 0, f);
    expectVec(m->getDesiredFootR().p(), h, 0, f);
    expectVec(m->getDesiredBody().p(), 0.01f, 0.02f, 0.3f);
    expectBodyFacing(m->getDesiredBody(), 0.0f);
    EXPECT_FALSE(m->isStarted());

    root.append(m);
    root.perform();
    ASSERT_TRUE(m->isStarted());
    const TransMatrixf back = !origin;
    TransMatrixf body = back;
    body.transfer(torso);
    body.p() = Vector3f(0.01f, 0.02f, 0.3f);
    expect_math::expectSamePose(m->getDesiredBody(), body, 1e-5f);
    // the feet keep their place and yaw, flat on the ground
    expectVec(m->getDesiredFootL().p(), back.transform(footL.p()).x(), back.transform(footL.p()).y(), f);
    EXPECT_NEAR(m->getDesiredFootL().rotatedAngZ(), -30.0f, 1e-3f);
    EXPECT_NEAR(m->getDesiredFootL().a().z(), 1.0f, 1e-6f);
    expectVec(m->getDesiredFootR().p(), back.transform(footR.p()).x(), back.transform(footR.p()).y(), f);
    EXPECT_NEAR(m->getDesiredFootR().rotatedAngZ(), 15.0f, 1e-3f);

    // its joints follow the fixed targets, not the ones a leaf before it blended into
    TAngles fixedJoints = wm().predictedPerception().joints().jointAngles();
    m->calJoints(fixedJoints);
    EXPECT_EQ(m->getDesiredJoints(), fixedJoints);

    // later cycles keep them, wherever the body has gone since
    const TransMatrixf fixedL = m->getDesiredFootL();
    wm().setTestBoneTrans(robot::humanoid::Humanoid::L_FOOT, footR);
    stand(1.02f);
    wm().setTestOrigin(origin);
    root.perform();
    expect_math::expectSamePose(m->getDesiredFootL(), fixedL);
}

} // namespace
