// Tests of the walking step and the slow step on the real Nao: size, turn
// and change limits, the start point, the duration rules, the lift and the
// sub-step pattern, the motion timing's bounds and the stop predicate.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "motion_world.h"
#include "task/Step.h"
#include "task/StepSlow.h"
#include "task/SwingFoot.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <vector>

using math::Vector2f;
using motion_test::MotionTest;
using motion_test::nao;
using motion_test::Sense;
using motion_test::wm;
using task::LowerLimbsMotion;
using task::Step;
using task::StepSlow;

namespace {

class StepTest : public MotionTest
{
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        Step::resetForTest();
        Sense().at(1.0f).allJoints(0.0f).apply();
        math::TransMatrixf camera;
        camera.identity(); // facing +y: 90 degrees
        wm().setTestVisionTrans(camera);
    }
    void TearDown() override
    {
        Step::resetForTest();
        MotionTest::TearDown();
    }

    static boost::shared_ptr<Step> step(bool isLeft, Vector2f size, float dir, boost::shared_ptr<Step> pre,
                                        bool shouldback, bool isTuring = false, bool sideWalk = false)
    {
        return boost::make_shared<Step>(isLeft, false, size, dir, pre, 0.35f, shouldback, Vector2f(0, 0), isTuring,
                                        sideWalk, false, nullptr);
    }

    /** The swing foot's lift of each sub-step, and its target point. */
    static std::vector<float> lifts(const task::Task& s, bool isLeft)
    {
        std::vector<float> out;
        for (const auto& sub : s.getSubTaskList()) {
            const LowerLimbsMotion& m = dynamic_cast<const LowerLimbsMotion&>(*sub);
            out.push_back((isLeft ? m.getDesiredFootL() : m.getDesiredFootR()).p().z() - nao().getMinFootHeight());
        }
        return out;
    }
    static math::Vector3f lastTarget(const task::Task& s, bool isLeft)
    {
        const LowerLimbsMotion& m = dynamic_cast<const LowerLimbsMotion&>(*s.getSubTaskList().back());
        return (isLeft ? m.getDesiredFootL() : m.getDesiredFootR()).p();
    }
};

void expectLifts(const std::vector<float>& got, const std::vector<float>& factors, float height)
{
    ASSERT_EQ(got.size(), factors.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], factors[i] * height, 1e-5f) << "sub-step " << i + 1;
}

TEST_F(StepTest, FirstStepTurnsAndGrowsWithinItsLimits)
{
    // a left step asked for 0.3 m ahead and 60 degrees: the turn grows by
    // 40, the size by at most (0.04, 0.05) scaled by cos 40, with the turn's
    // own shift; a short step, lifted low, stretched for the large turn
    auto s = step(true, Vector2f(0, 0.3f), 60.0f, nullptr, true);
    EXPECT_NEAR(s->dir(), 40.0f, 1e-4f);
    EXPECT_NEAR(s->size().x(), 0.019714f, 1e-5f);
    EXPECT_NEAR(s->size().y(), 0.038302f, 1e-5f);
    EXPECT_NEAR(s->getSwingHeight(), 0.0105f, 1e-6f);
    EXPECT_NEAR(s->getTotalTime(), 0.161f, 1e-5f);
    EXPECT_TRUE(s->getTimeControl());
    EXPECT_EQ(s->getSubSize(), 4.0f); // 5 sub-steps without the landing one
}

TEST_F(StepTest, StepsTurnOnlyTowardsTheirOwnSide)
{
    auto l = step(true, Vector2f(0, 0.04f), -30.0f, nullptr, false);
    EXPECT_EQ(l->dir(), 0.0f);
    EXPECT_NEAR(l->size().y(), 0.04f, 1e-6f);
    EXPECT_NEAR(l->getTotalTime(), 0.14f, 1e-6f); // short and hardly changing
    EXPECT_EQ(l->getSubSize(), 4.0f);
    auto r = step(false, Vector2f(0, 0.04f), 30.0f, nullptr, false);
    EXPECT_EQ(r->dir(), 0.0f);
    auto r2 = step(false, Vector2f(0, 0.04f), -30.0f, nullptr, false);
    EXPECT_NEAR(r2->dir(), -30.0f, 1e-4f);
}

TEST_F(StepTest, StraightWalkSubStepsWithAndWithoutTheLandingOne)
{
    auto a = step(true, Vector2f(0, 0.04f), 0.0f, nullptr, false);
    // the right foot starts 0.04 m behind the new stance
    auto b = step(false, Vector2f(0, 0.3f), 0.0f, a, false);
    EXPECT_NEAR(b->size().x(), 0.0f, 1e-6f);
    EXPECT_NEAR(b->size().y(), 0.09f, 1e-6f);         // 0.04 + 0.05
    EXPECT_NEAR(b->getSwingHeight(), 0.0155f, 1e-6f); // 0.0105 raised by at most 0.005
    EXPECT_NEAR(b->getTotalTime(), 0.18f, 1e-6f);     // 0.14 changed by at most 0.04
    expectLifts(lifts(*b, false), {0.64f, 0.96f, 0.96f, 0.64f, 0.0f}, 0.0155f);
    const math::Vector3f land = lastTarget(*b, false);
    EXPECT_NEAR(land.x(), nao().getHalfFeetWidth(), 1e-6f);
    EXPECT_NEAR(land.y(), 0.09f, 1e-6f);
    const auto& first = dynamic_cast<const LowerLimbsMotion&>(*b->getSubTaskList().front());
    EXPECT_NEAR(first.getDesiredFootR().p().y(), -0.04f + 0.13f / 5, 1e-6f);

    // facing the way ahead: longer, taller and the foot still lifted at the end
    auto c = step(true, Vector2f(0, 0.3f), 0.0f, b, true);
    EXPECT_NEAR(c->size().y(), 0.14f, 1e-6f);
    EXPECT_NEAR(c->getSwingHeight(), 0.0205f, 1e-6f);
    EXPECT_NEAR(c->getTotalTime(), 0.22f, 1e-6f);
    expectLifts(lifts(*c, true), {0.75f, 1.2f, 1.35f, 1.2f, 0.75f}, 0.0205f);
}

TEST_F(StepTest, SidewaysGait)
{
    auto s = step(false, Vector2f(0.2f, 0.0f), 0.0f, nullptr, false);
    EXPECT_NEAR(s->size().x(), 0.04f, 1e-6f);
    EXPECT_EQ(s->size().y(), 0.0f);
    EXPECT_NEAR(s->getTotalTime(), 0.14f, 1e-6f);
    // a side-walk wish drops its forward part
    auto t = step(true, Vector2f(-0.02f, 0.5f), 0.0f, nullptr, false, false, true);
    EXPECT_EQ(t->size().y(), 0.0f);
}

TEST_F(StepTest, AfterALongStepTheTurnStaysWithin40)
{
    boost::shared_ptr<Step> s;
    bool left = true;
    for (int i = 0; i < 20 && !(s && s->size().y() > 0.2f); ++i, left = !left)
        s = step(left, Vector2f(0, 1.0f), 0.0f, s, true);
    ASSERT_GT(s->size().y(), 0.2f);
    EXPECT_EQ(Step::getMaxDir(), 50.0f);
    auto t = step(left, Vector2f(0, 0.0f), left ? 80.0f : -80.0f, s, true);
    EXPECT_EQ(Step::getMaxDir(), 40.0f);
    EXPECT_LE(std::fabs(t->dir()), 40.0f);
    // for good: also a later step after a short one
    auto u = step(!left, Vector2f(0, 0.0f), left ? -80.0f : 80.0f, nullptr, true);
    EXPECT_LE(std::fabs(u->dir()), 40.0f);
}

TEST_F(StepTest, LongWishRescaledToTwoBeforeTheLimits)
{
    // the change limits make a 5 m wish and a 2 m wish of the same direction
    // the same step
    auto a = step(false, Vector2f(3.0f, 4.0f), 0.0f, nullptr, true);
    auto b = step(false, Vector2f(1.2f, 1.6f), 0.0f, nullptr, true);
    EXPECT_FLOAT_EQ(a->size().x(), b->size().x());
    EXPECT_FLOAT_EQ(a->size().y(), b->size().y());
}

TEST_F(StepTest, LongestStraightStepIs022ForwardAnd025Back)
{
    // a straight wish of 1 m ahead or back, step after step: the size grows
    // by 0.05 m a step up to the straight gait's limits, 0.22 m forward and
    // 0.25 m back, and never beyond them
    struct Case
    {
        const char* what;
        float wish, limit;
    } cases[] = {
        {"forward", 1.0f, 0.22f},
        {"backward", -1.0f, -0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step::resetForTest();
        boost::shared_ptr<Step> s;
        bool left = true;
        for (int i = 0; i < 10; ++i, left = !left) {
            s = step(left, Vector2f(0, c.wish), 0.0f, s, true);
            EXPECT_LE(std::fabs(s->size().y()), std::fabs(c.limit) + 1e-6f) << "step " << i + 1;
            EXPECT_EQ(s->dir(), 0.0f) << "step " << i + 1;
        }
        // the last steps follow one of full size and stay at it
        EXPECT_NEAR(s->size().y(), c.limit, 1e-5f);
        EXPECT_NEAR(s->size().x(), 0.0f, 1e-6f);
    }
}

TEST_F(StepTest, SubStepTimingIsBoundedAndRoundsConsistently)
{
    EXPECT_EQ(Step::subStepCount(0.2f, 0.04f, 4), 5);
    EXPECT_EQ(Step::subStepCount(0.22f, 0.04f, 4), 6);
    EXPECT_EQ(Step::subStepCount(0.14f, 0.04f, 4), 4);
    EXPECT_EQ(Step::subStepCount(0.2f * 1.15f, 0.04f, 4), 6);
    EXPECT_EQ(Step::subStepCount(0.2f, 0.0f, 3), 3);
    EXPECT_EQ(Step::subStepCount(0.2f, 0.12f, 3), 3);
    EXPECT_FLOAT_EQ(Step::subStepTime(0.02f), 0.04f);
    EXPECT_FLOAT_EQ(Step::subStepTime(0.04f), 0.08f);
    EXPECT_FLOAT_EQ(Step::subStepTime(0.06f), 0.12f);

    // one perception: the regular cycle
    EXPECT_FLOAT_EQ(Step::motionStepTime(), 0.02f);
    // joined a server whose clock runs: the history spans 50 s in one interval
    Sense().at(0.0f).allJoints(0).apply();
    Sense().at(50.0f).allJoints(0).apply(true);
    EXPECT_FLOAT_EQ(Step::motionStepTime(), 0.06f);
    auto s = step(true, Vector2f(0, 0.04f), 0.0f, nullptr, false);
    EXPECT_EQ(s->getSubSize(), 4.0f); // 0.14 s in sub-steps of 0.12 s: still at least 4
    const auto& sub = *s->getSubTaskList().front();
    EXPECT_FLOAT_EQ(sub.getDuration(), 0.12f);
    // all perceptions at one time
    Sense().at(3.0f).allJoints(0).apply();
    Sense().at(3.0f).allJoints(0).apply(true);
    EXPECT_GE(Step::motionStepTime(), 0.02f);
}

TEST_F(StepTest, NeverTerminableOnTheRealFootSensors)
{
    auto s = step(true, Vector2f(0, 0.04f), 0.0f, nullptr, false);
    // both feet on the ground, as the server reports them
    const std::string text = Sense().at(1.0f).allJoints(0).text() +
                             "(FRP (n lf) (c 0 0 0) (f 0 0 20))(FRP (n rf) (c 0 0 0) (f 0 0 20))";
    wm().setTestPerception(boost::make_shared<perception::Perception>(text));
    ASSERT_TRUE(wm().isDoubleSupport());
    task::Task root(-1.0f, nullptr);
    EXPECT_FALSE(s->isTerminable()); // four sub-steps left
    // down to one sub-step: still not, the test asks for the sensor ids 0 and 1
    float t = 1.0f;
    while (s->getSubSize() > 1.0f && t < 3.0f) {
        s->perform();
        t += 0.02f;
        wm().setTestPerception(boost::make_shared<perception::Perception>(
            Sense().at(t).allJoints(0).text() +
            "(FRP (n lf) (c 0 0 0) (f 0 0 20))(FRP (n rf) (c 0 0 0) (f 0 0 20))"));
    }
    ASSERT_EQ(s->getSubSize(), 1.0f);
    EXPECT_FALSE(s->isTerminable());
}

TEST_F(StepTest, PerformGivesRestWhenNothingIsLeft)
{
    auto s = step(true, Vector2f(0, 0.04f), 0.0f, nullptr, false);
    float t = 1.0f;
    while (!s->getSubTaskList().empty() && t < 3.0f) {
        EXPECT_TRUE(s->perform());
        t += 0.02f;
        Sense().at(t).allJoints(0).apply();
    }
    EXPECT_TRUE(s->isDone());
    const auto act = s->perform();
    ASSERT_TRUE(act);
    for (const auto& e : dynamic_cast<const action::JointAction&>(*act).jointMap())
        EXPECT_EQ(e.second, 0.0f);
}

// ---- slow step -------------------------------------------------------------

TEST_F(StepTest, SlowStepLimits)
{
    // the change is clamped to (0.02, 0.07), then scaled to the length
    // |(0.03, 0.05)| and the forward part clamped to 0.05
    auto a = boost::make_shared<StepSlow>(true, Vector2f(0.3f, 0.3f), 0.0f, nullptr, 0.35f, nullptr);
    const float scale = Vector2f(0.03f, 0.05f).length() / Vector2f(0.02f, 0.07f).length();
    EXPECT_NEAR(a->size().x(), 0.02f * scale, 1e-6f);
    EXPECT_NEAR(a->size().y(), 0.05f, 1e-6f);
    EXPECT_LE(a->size().length(), Vector2f(0.03f, 0.05f).length() + 1e-6f);
    // a left step crosses at most 0.03 m to the right, a right one 0.03 m to the left
    auto b = boost::make_shared<StepSlow>(false, Vector2f(-0.3f, 0.0f), 0.0f, a, 0.35f, nullptr);
    EXPECT_GE(b->size().x(), -0.03f - 1e-6f);
    auto c = boost::make_shared<StepSlow>(true, Vector2f(0.3f, 0.0f), 0.0f, b, 0.35f, nullptr);
    EXPECT_LE(c->size().x(), 0.03f + 1e-6f);
    // forward: 0.05 cos(turn) at most, whatever the wish
    auto d = boost::make_shared<StepSlow>(false, Vector2f(0.0f, 0.5f), -20.0f, c, 0.35f, nullptr);
    EXPECT_LE(d->size().length(), Vector2f(0.05f, 0.05f * std::cos(d->dir() * M_PI / 180)).length() + 1e-6f);
    EXPECT_LE(d->dir(), 0.0f);
    // the turn may change by 50 at most, halved at most by the size before
    EXPECT_GE(d->dir(), -50.0f);
    // every slow step: 5 sub-steps of 0.04 s, landing included
    for (const auto& s : {a, b, c, d}) {
        EXPECT_EQ(s->getSubTaskList().size(), 5u);
        EXPECT_FLOAT_EQ(s->getSubTaskList().front()->getDuration(), 0.04f);
        const auto& last = dynamic_cast<const LowerLimbsMotion&>(*s->getSubTaskList().back());
        EXPECT_NEAR((s->isLeft() ? last.getDesiredFootL() : last.getDesiredFootR()).p().z(),
                    nao().getMinFootHeight(), 1e-6f);
    }
}

TEST_F(StepTest, SlowStepTurnAndLift)
{
    auto a = boost::make_shared<StepSlow>(true, Vector2f(0, 0), 70.0f, nullptr, 0.35f, nullptr);
    EXPECT_NEAR(a->dir(), 50.0f, 1e-4f);
    // short: lifted to the foot height, else 1.8 times that
    const auto& mid = dynamic_cast<const LowerLimbsMotion&>(**std::next(a->getSubTaskList().begin(), 2));
    const float lift = mid.getDesiredFootL().p().z() - nao().getMinFootHeight();
    const float top = 4.0f * 3 / 5 - 4.0f * 9 / 25; // h(3) of 5 over the swing height
    EXPECT_NEAR(lift, top * (a->size().length() < 0.03f ? 1.0f : 1.8f) * 0.015f, 1e-6f);
}

TEST_F(StepTest, ShortStepsForwardAndBackBesideAnOpponent)
{
    // a first step asked for 0.3 m ahead or back grows by at most 0.05 m;
    // an opponent seen within 1.5 m keeps it to 0.02 m, whatever its side,
    // and a team mate does not
    const Vector2f me = wm().getMyGlobalPos2D();
    struct Case
    {
        const char* what;
        Vector2f offset;
        bool opponent;
        float wish, size;
    } cases[] = {
        {"nobody", Vector2f(0, 0), false, 0.3f, 0.05f},
        {"opponent 0.6 m ahead", Vector2f(0.6f, 0), true, 0.3f, 0.02f},
        {"opponent 0.6 m ahead, stepping back", Vector2f(0.6f, 0), true, -0.3f, -0.02f},
        {"opponent 1.4 m behind", Vector2f(-1.4f, 0), true, 0.3f, 0.02f},
        {"opponent 1.6 m to the side", Vector2f(0, 1.6f), true, 0.3f, 0.05f},
        {"team mate 0.6 m ahead", Vector2f(0.6f, 0), false, 0.3f, 0.05f},
    };
    for (const Case& c : cases) {
        core::WorldModel::TPlayerPosMap none,
            at{{2, math::Vector3f(me.x() + c.offset.x(), me.y() + c.offset.y(), 0)}};
        if (c.offset.length() == 0.0f)
            wm().setTestPlayers(none, none);
        else
            wm().setTestPlayers(c.opponent ? none : at, c.opponent ? at : none);
        auto s = step(false, Vector2f(0, c.wish), 0.0f, nullptr, true);
        EXPECT_NEAR(s->size().y(), c.size, 1e-5f) << c.what;
    }
}

TEST_F(StepTest, AsideNotOnWhenChestToChestWithAnOpponent)
{
    // the robot faces +y; an opponent within 0.4 m and 60 degrees of that
    // stops the step forward and turns it 0.05 m aside, away from the
    // opponent's side; farther, wider or behind only the short steps hold
    const Vector2f me = wm().getMyGlobalPos2D();
    const float c20 = 0.25f * math::cosDeg(20.0f);
    const float s20 = 0.25f * math::sinDeg(20.0f);
    struct Case
    {
        const char* what;
        Vector2f offset;
        bool opponent;
        float wish;
        Vector2f size;
    } cases[] = {
        // first: an opponent seen is remembered for a while
        {"team mate 0.25 m ahead", Vector2f(0, 0.25f), false, 0.3f, Vector2f(0, 0.05f)},
        {"0.25 m ahead, a little right", Vector2f(0.05f, 0.25f), true, 0.3f, Vector2f(-0.05f, 0)},
        {"0.25 m ahead, a little left", Vector2f(-0.05f, 0.25f), true, 0.3f, Vector2f(0.05f, 0)},
        {"0.25 m ahead, a little right, stepping back", Vector2f(0.05f, 0.25f), true, -0.3f, Vector2f(-0.05f, -0.02f)},
        {"0.35 m ahead, a little left", Vector2f(-0.05f, 0.35f), true, 0.3f, Vector2f(0.05f, 0)},
        {"0.45 m ahead", Vector2f(0, 0.45f), true, 0.3f, Vector2f(0, 0.02f)},
        {"0.25 m at 70 degrees right", Vector2f(c20, s20), true, 0.3f, Vector2f(0, 0.02f)},
        {"0.25 m behind", Vector2f(0, -0.25f), true, 0.3f, Vector2f(0, 0.02f)},
    };
    for (const Case& c : cases) {
        core::WorldModel::TPlayerPosMap none,
            at{{2, math::Vector3f(me.x() + c.offset.x(), me.y() + c.offset.y(), 0)}};
        wm().setTestPlayers(c.opponent ? none : at, c.opponent ? at : none);
        auto s = step(false, Vector2f(0, c.wish), 0.0f, nullptr, true);
        EXPECT_NEAR(s->size().x(), c.size.x(), 1e-5f) << c.what;
        EXPECT_NEAR(s->size().y(), c.size.y(), 1e-5f) << c.what;
    }

    // the opponent chest to chest ahead counts, not a nearer one behind
    core::WorldModel::TPlayerPosMap none, two{{2, math::Vector3f(me.x() - 0.05f, me.y() - 0.15f, 0)},
                                              {5, math::Vector3f(me.x() - 0.05f, me.y() + 0.25f, 0)}};
    wm().setTestPlayers(none, two);
    EXPECT_NEAR(step(false, Vector2f(0, 0.3f), 0.0f, nullptr, true)->size().x(), 0.05f, 1e-5f);

    // the bearing is taken across the +-180 degree seam
    EXPECT_FLOAT_EQ(Step::sideStepAround(Vector2f(-0.2f, -0.05f), 180.0f), 0.05f); // on my left
    EXPECT_FLOAT_EQ(Step::sideStepAround(Vector2f(-0.2f, 0.02f), -170.0f), -0.05f); // on my right
    EXPECT_FLOAT_EQ(Step::sideStepAround(Vector2f(0.2f, 0.0f), 0.0f), -0.05f);     // straight ahead
}

TEST_F(StepTest, AsideTimedFromTheStepTaken)
{
    // the aside replaces the step the limits made, so its change from the
    // previous step, and with it the duration and the time control, is that
    // of the aside: outwards 0.05 m a foot swings out and takes 1.15 times
    // as long, across it does not, and after a step 0.04 m to the same side
    // it is a small step, quick
    const Vector2f me = wm().getMyGlobalPos2D();
    struct Case
    {
        const char* what;
        bool sidewaysBefore; // after a left step 0.04 m to the left
        bool isLeft;
        float opponentX;     // 0.25 m ahead, this far to the right
        float sizeX, totalTime;
        bool timeControl;
    } cases[] = {
        {"right foot outwards", false, false, -0.05f, 0.05f, 0.23f, true},
        {"left foot outwards", false, true, 0.05f, -0.05f, 0.23f, true},
        {"right foot across", false, false, 0.05f, -0.05f, 0.2f, false},
        {"right foot across after a step aside", true, false, 0.05f, -0.05f, 0.14f, false},
    };
    for (const Case& c : cases) {
        core::WorldModel::TPlayerPosMap none;
        wm().setTestPlayers(none, none);
        const auto pre = c.sidewaysBefore ? step(true, Vector2f(-0.2f, 0), 0.0f, nullptr, false) : nullptr;
        const Vector2f preSize = pre ? pre->size() : Vector2f(0, 0);
        core::WorldModel::TPlayerPosMap at{{2, math::Vector3f(me.x() + c.opponentX, me.y() + 0.25f, 0)}};
        wm().setTestPlayers(none, at);
        auto s = step(c.isLeft, Vector2f(0, 0.3f), 0.0f, pre, false);
        EXPECT_NEAR(s->size().x(), c.sizeX, 1e-6f) << c.what;
        EXPECT_EQ(s->size().y(), 0.0f) << c.what;
        EXPECT_NEAR(s->sizeAcc().x(), s->size().x() - preSize.x(), 1e-6f) << c.what;
        EXPECT_NEAR(s->sizeAcc().y(), s->size().y() - preSize.y(), 1e-6f) << c.what;
        EXPECT_NEAR(s->getTotalTime(), c.totalTime, 1e-6f) << c.what;
        EXPECT_EQ(s->getTimeControl(), c.timeControl) << c.what;
    }
}

} // namespace
