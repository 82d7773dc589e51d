// Tests of the walk and the slow walk: the planner's obstacles and way, the
// heading table, the stop test, the mended divisions, the head-search
// memory, the planner's bounds and revise, on the real Nao.

#include <gtest/gtest.h>

#include "motion_world.h"
#include "perception/GameState.h"
#include "task/MoveCoM.h"
#include "task/PathPlanner.h"
#include "task/Step.h"
#include "task/StepSlow.h"
#include "task/Walk.h"
#include "task/WalkSlow.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <cmath>
#include <limits>

using math::AngDeg;
using math::Segment2f;
using math::Vector2f;
using math::Vector3f;
using motion_test::MotionTest;
using motion_test::Sense;
using motion_test::wm;
using task::PathPlanner;
using task::Step;
using task::Walk;
using task::WalkSlow;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

template <std::size_t N>
bool same(const math::TVector<float, N>& a, const math::TVector<float, N>& b)
{
    for (std::size_t i = 0; i < N; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

class WalkTest : public MotionTest
{
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        Step::resetForTest();
        Sense().at(1.0f).allJoints(0.0f).apply();
        place(Vector2f(0, 0), 90.0f);
        wm().setTestBall(Vector3f(5, 5, 0.04f), Vector3f(0, 0, 0));
    }
    void TearDown() override
    {
        Step::resetForTest();
        MotionTest::TearDown();
    }

    /** The robot at @p pos, walking (and facing) towards @p walkDir. */
    static void place(const Vector2f& pos, AngDeg walkDir)
    {
        math::TransMatrixf t;
        t.rotationZ(walkDir - 90.0f);
        t.p() = Vector3f(pos.x(), pos.y(), 0.0f);
        wm().setTestOrigin(t);
        t.p().z() = 0.5f;
        wm().setTestVisionTrans(t);
    }

    static boost::shared_ptr<Walk> walk(const Vector2f& target, AngDeg dir, bool yuandi = false)
    {
        return boost::make_shared<Walk>(target, dir, false, false, false, Vector3f(0.01f, 0.01f, 3.0f), 0, false,
                                        yuandi, nullptr);
    }
};

// ---- planner ----------------------------------------------------------------

TEST_F(WalkTest, NoObstaclesTheWayIsTheTarget)
{
    auto w = walk(Vector2f(2, 0), 0.0f);
    w->planPath();
    EXPECT_TRUE(w->getBlocks().empty());
    EXPECT_FLOAT_EQ(w->getPlanTarget().x(), 2.0f);
    EXPECT_FLOAT_EQ(w->getPlanTarget().y(), 0.0f);
    EXPECT_FLOAT_EQ(w->getPlanDir(), 0.0f);
}

TEST_F(WalkTest, AroundATeamMateInTheWay)
{
    wm().setTestPlayers({{2, Vector3f(1, 0, 0.5f)}}, {});
    auto w = walk(Vector2f(2, 0), 0.0f);
    w->planPath();
    ASSERT_EQ(w->getBlocks().size(), 1u);
    const float r = 0.5f * 0.206f + 0.2f + 0.5f * 0.206f; // own body plus a standing player
    const Segment2f& b = w->getBlocks()[0];
    EXPECT_NEAR(b.p0().y(), -r, 1e-5f); // across the final direction
    EXPECT_NEAR(b.p1().y(), r, 1e-5f);
    // the first end found, moved on 1 m from the robot; facing the target from that end
    const Vector2f end(1.0f, -r);
    const Vector2f expect = end + end / end.length();
    EXPECT_NEAR(w->getPlanTarget().x(), expect.x(), 1e-4f);
    EXPECT_NEAR(w->getPlanTarget().y(), expect.y(), 1e-4f);
    EXPECT_NEAR(w->getPlanDir(), (Vector2f(2, 0) - end).angle(), 1e-3f);
}

// Two ends of nearly the same cost: the way round chosen first is kept while
// it is not clearly longer, so noise in the position does not swap it.
TEST_F(WalkTest, TheWayRoundAnObstacleIsHeldWhileNotClearlyLonger)
{
    wm().setTestPlayers({{2, Vector3f(1, 0, 0.5f)}}, {});
    auto w = walk(Vector2f(2, 0), 0.0f);
    const float r = 0.5f * 0.206f + 0.2f + 0.5f * 0.206f;
    struct
    {
        Vector2f me;
        float side; // sign of y of the end gone round
    } const cases[] = {
        {Vector2f(0.0f, 0.05f), 1.0f},   // the upper end is nearer: chosen
        {Vector2f(0.1f, -0.05f), 1.0f},  // now the lower is a little nearer: held
        {Vector2f(0.2f, -0.2f), 1.0f},   // still within the margin
        {Vector2f(0.8f, -0.35f), -1.0f}, // clearly longer: given up
        {Vector2f(0.1f, 0.05f), -1.0f},  // and the lower end is held in turn
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        place(cases[i].me, 0.0f);
        w->planPath();
        const Vector2f end(1.0f, cases[i].side * r);
        const Vector2f away = end - cases[i].me;
        const Vector2f expect = end + away / away.length();
        EXPECT_NEAR(w->getPlanTarget().x(), expect.x(), 1e-4f) << i;
        EXPECT_NEAR(w->getPlanTarget().y(), expect.y(), 1e-4f) << i;
    }
    // a new walk remembers nothing: the search's own choice
    auto fresh = walk(Vector2f(2, 0), 0.0f);
    place(Vector2f(0.1f, -0.05f), 0.0f);
    fresh->planPath();
    EXPECT_LT(fresh->getPlanTarget().y(), 0.0f);
}

TEST_F(WalkTest, OnlyFallenOpponentsBlock)
{
    wm().setTestPlayers({}, {{3, Vector3f(1, 0, 0.5f)}});
    auto w = walk(Vector2f(2, 0), 0.0f);
    w->planPath();
    EXPECT_TRUE(w->getBlocks().empty());
    EXPECT_FLOAT_EQ(w->getPlanTarget().x(), 2.0f);

    wm().setTestPlayers({}, {{3, Vector3f(1, 0, 0.1f)}});
    w->planPath();
    ASSERT_EQ(w->getBlocks().size(), 1u);
    EXPECT_NEAR(w->getBlocks()[0].length(), 2 * (0.303f + 0.28625f), 1e-4f);
    EXPECT_GT(w->getPlanTarget().x(), 1.5f);
    EXPECT_GT(std::fabs(w->getPlanTarget().y()), 0.5f);
}

TEST_F(WalkTest, TheRobotItselfIsNoBlock)
{
    perception::GameState::setUnum(4);
    wm().setTestPlayers({{4, Vector3f(1, 0, 0.5f)}}, {});
    auto w = walk(Vector2f(2, 0), 0.0f);
    w->planPath();
    perception::GameState::setUnum(0);
    EXPECT_TRUE(w->getBlocks().empty());
}

// A team mate the camera turned away from stays an obstacle for a while; the
// world model's own map of team mates keeps only the newest vision.
struct SightingCase
{
    const char* what;
    float time;                       // simulation time of the vision, s
    AngDeg look;                      // where the camera looks (the robot stands at the origin)
    core::WorldModel::TPlayerPosMap seen;
    int blocks;                       // obstacles of a walk to (2, 0) afterwards
    float blockY;                     // the obstacle's centre across the way
};

TEST_F(WalkTest, ATeamMateOutOfViewStaysAnObstacleForAWhile)
{
    const float keep = core::PlayerMemory::keep_time;
    const SightingCase cases[] = {
        {"seen ahead", 1.0f, 0.0f, {{2, Vector3f(1, 0, 0.5f)}}, 1, 0.0f},
        {"camera turned away: still there", 1.5f, 90.0f, {}, 1, 0.0f},
        {"still there just before its time is up", 1.0f + keep - 0.1f, 180.0f, {}, 1, 0.0f},
        {"its time is up", 1.0f + keep + 0.1f, 180.0f, {}, 0, 0.0f},
        {"seen again", 7.0f, 0.0f, {{2, Vector3f(1, 0.1f, 0.5f)}}, 1, 0.1f},
        {"seen moved aside: one obstacle, moved", 7.5f, 60.0f, {{2, Vector3f(1, 1.5f, 0.5f)}}, 1, 1.5f},
        {"seen moved back", 8.0f, 0.0f, {{2, Vector3f(1, -0.2f, 0.5f)}}, 1, -0.2f},
        {"its place in view, not there: gone", 8.5f, 20.0f, {}, 0, 0.0f},
        {"seen once more", 9.0f, 0.0f, {{2, Vector3f(1, 0, 0.5f)}}, 1, 0.0f},
        {"a clock gone back (a new run) forgets", 0.5f, 180.0f, {}, 0, 0.0f},
    };
    for (const SightingCase& c : cases) {
        SCOPED_TRACE(c.what);
        wm().setTestSimTime(c.time);
        place(Vector2f(0, 0), c.look);
        wm().setTestPlayers(c.seen, {});
        // the newest vision alone for every other reader
        EXPECT_EQ(wm().getOurGlobalPos().size(), c.seen.size());
        auto w = walk(Vector2f(2, 0), 0.0f);
        w->setupBlocks();
        ASSERT_EQ(static_cast<int>(w->getBlocks().size()), c.blocks);
        if (c.blocks == 1) {
            const Segment2f& b = w->getBlocks()[0];
            EXPECT_NEAR(0.5f * (b.p0().y() + b.p1().y()), c.blockY, 1e-5f);
        }
    }
}

TEST_F(WalkTest, AFallenOpponentOutOfViewStaysAnObstacle)
{
    wm().setTestSimTime(1.0f);
    wm().setTestPlayers({}, {{3, Vector3f(1, 0, 0.1f)}});
    wm().setTestSimTime(2.0f);
    place(Vector2f(0, 0), 180.0f);
    wm().setTestPlayers({}, {});
    EXPECT_TRUE(wm().getOppGlobalPos().empty());
    auto w = walk(Vector2f(2, 0), 0.0f);
    w->setupBlocks();
    EXPECT_EQ(w->getBlocks().size(), 1u);
}

struct GoalCase
{
    Vector2f from, to;
    std::size_t blocks;
};

TEST_F(WalkTest, GoalFramesBlockOnlyAWayIntoThem)
{
    const GoalCase cases[] = {
        {Vector2f(-9, 0), Vector2f(-10.8f, 0.2f), 7}, // into our goal
        {Vector2f(-12, 0.5f), Vector2f(-9, 0.5f), 7}, // out of it from behind
        {Vector2f(-10, 2), Vector2f(-10, -2), 0},     // along its mouth
        {Vector2f(9, 0), Vector2f(10.8f, -0.2f), 7},  // into theirs
        {Vector2f(-9, 3), Vector2f(-11.0f, 3.0f), 0}, // past its side
    };
    for (const GoalCase& c : cases) {
        place(c.from, 0.0f);
        auto w = walk(c.to, 0.0f);
        w->setupBlocks();
        EXPECT_EQ(w->getBlocks().size(), c.blocks) << c.from.x() << "," << c.from.y();
    }
    // the posts: ours at the corners, theirs at the lengthened side ends
    place(Vector2f(-9, 0), 0.0f);
    auto ours = walk(Vector2f(-10.8f, 0.2f), 0.0f);
    ours->setupBlocks();
    const float bias = 0.303f;
    EXPECT_NEAR(ours->getBlocks()[0].p0().x(), -10.5f + bias, 1e-5f);
    EXPECT_NEAR(ours->getBlocks()[0].p1().x(), -11.1f - bias, 1e-5f);
    const Segment2f& post = ours->getBlocks()[3];
    EXPECT_NEAR((post.p0() + post.p1()).x() * 0.5f, -10.5f, 1e-5f);
    EXPECT_NEAR((post.p0() + post.p1()).y() * 0.5f, 1.05f, 1e-5f);
    place(Vector2f(9, 0), 0.0f);
    auto theirs = walk(Vector2f(10.8f, -0.2f), 0.0f);
    theirs->setupBlocks();
    const Segment2f& tpost = theirs->getBlocks()[3];
    EXPECT_NEAR((tpost.p0() + tpost.p1()).x() * 0.5f, 10.5f - bias, 1e-5f);
    EXPECT_NEAR((tpost.p0() + tpost.p1()).y() * 0.5f, -1.05f, 1e-5f);
    // a way from behind our goal goes round its frame
    place(Vector2f(-12, 0.5f), 0.0f);
    auto behind = walk(Vector2f(-9, 0.5f), 0.0f);
    behind->planPath();
    EXPECT_GT(std::fabs(behind->getPlanTarget().y()), 1.0f);
}

TEST_F(WalkTest, FaultyBlocksCannotStallThePlanner)
{
    PathPlanner::TBlocks blocks;
    for (int i = 0; i < 30; ++i)
        blocks.push_back(Segment2f(Vector2f(NaN, 0.1f * i), Vector2f(1, NaN)));
    for (int i = 0; i < 30; ++i)
        blocks.push_back(Segment2f(Vector2f(0.5f + 0.01f * i, -1), Vector2f(0.5f + 0.01f * i, 1)));
    const auto begin = std::chrono::steady_clock::now();
    PathPlanner::TStateList res, un;
    PathPlanner::generatePossibleState(blocks, task::WalkState(Vector2f(0, 0), 0, 2),
                                       task::WalkState(Vector2f(2, 0), 2, 0),
                                       task::WalkState(Vector2f(2, 0), 2, 0), res, un);
    Vector2f planTarget;
    AngDeg planDir;
    PathPlanner::planPath(blocks, Vector2f(2, 0), 0.0f, planTarget, planDir);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(ms, 2000.0);
    EXPECT_LE(res.size() + un.size(), static_cast<std::size_t>(PathPlanner::max_generate_calls));
}

// ---- heading --------------------------------------------------------------------

struct HeadingCase
{
    const char* what;
    AngDeg targetDir; // where the target lies, field direction from the robot
    bool yuandi;
    bool shouldback;
    AngDeg dir;
    bool turning;
};

TEST_F(WalkTest, HeadingTable)
{
    // the robot faces +y (90 degrees); a left step comes first
    const HeadingCase cases[] = {
        {"ahead", 90.0f, false, true, 0.0f, false},
        {"30 to the left", 120.0f, false, true, 30.0f, false},
        {"straight behind: back up", -90.0f, false, false, 0.0f, false},
        {"100 to the right on a left step: back, then turn on the spot", -10.0f, false, false, 80.0f, true},
        {"100 to the left on a left step: face it, turn on the spot", -170.0f, false, true, 100.0f, true},
        {"60 to the left: more than the step's direction, turn on the spot", 150.0f, false, true, 60.0f, true},
        {"always on the spot", 100.0f, true, true, 10.0f, true},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Step::resetForTest();
        const Vector2f target(5 * math::cosDeg(c.targetDir), 5 * math::sinDeg(c.targetDir));
        auto w = walk(target, c.targetDir, c.yuandi);
        w->perform();
        ASSERT_TRUE(w->lastWish().planned);
        EXPECT_TRUE(w->lastWish().isLeft);
        EXPECT_EQ(w->getShouldBack(), c.shouldback);
        EXPECT_NEAR(w->lastWish().dir, c.dir, 1e-3f);
        EXPECT_EQ(w->lastWish().isTuring, c.turning);
        if (c.turning) {
            EXPECT_EQ(w->lastWish().size.length(), 0.0f);
        } else {
            // half the way, in the walking frame
            const AngDeg a = c.targetDir - 0.0f;
            EXPECT_NEAR(w->lastWish().size.x(), 2.5f * math::cosDeg(a), 1e-4f);
            EXPECT_NEAR(w->lastWish().size.y(), 2.5f * math::sinDeg(a), 1e-4f);
        }
        EXPECT_EQ(w->getSubTaskList().size(), 1u);
    }
}

// ---- stop and the mended divisions ------------------------------------------------

TEST_F(WalkTest, StopsAtTheTarget)
{
    auto w = walk(Vector2f(0.005f, -0.005f), 91.0f);
    EXPECT_FALSE(w->isDone()); // never done before it has planned
    w->perform();
    EXPECT_FALSE(w->lastWish().planned);
    EXPECT_TRUE(w->getSubTaskList().empty());
    EXPECT_TRUE(w->isDone());
}

TEST_F(WalkTest, AfterALargeStepOneMoreStepBeforeStopping)
{
    auto w = walk(Vector2f(0, 2), 90.0f);
    w->perform(); // a first step towards the target
    ASSERT_EQ(w->getSubTaskList().size(), 1u);
    auto first = boost::dynamic_pointer_cast<Step>(w->getFirstSubTask());
    ASSERT_TRUE(first);
    // run the step to its last sub-step, standing at the target all along
    place(Vector2f(0, 2), 90.0f);
    ASSERT_GE(first->size().length(), 0.01f);
    float t = 1.0f;
    while (w->getSubTaskList().size() == 1 && w->getFirstSubTask() == first && t < 3) {
        t += 0.02f;
        Sense().at(t).allJoints(0).apply();
        w->perform();
    }
    EXPECT_EQ(w->getSubTaskList().size(), 2u); // one more, small step
    EXPECT_LT(w->lastWish().size.length(), 0.01f);
}

TEST_F(WalkTest, AtThePlannedPointTheTurnTestDividesByNothing)
{
    // right at the target, facing 90 degrees off: the turn towards the
    // final direction, no size and no side walk; the gait flag as at the start
    auto w = walk(Vector2f(0, 0), 0.0f);
    ASSERT_TRUE(w->getShouldBack());
    w->perform();
    ASSERT_TRUE(w->lastWish().planned);
    EXPECT_NEAR(w->lastWish().dir, -90.0f, 1e-4f);
    EXPECT_EQ(w->lastWish().size.length(), 0.0f);
    EXPECT_FALSE(w->lastWish().sideWalk);
    EXPECT_FALSE(w->lastWish().isTuring);
    EXPECT_TRUE(w->getShouldBack());
    auto s = boost::dynamic_pointer_cast<Step>(w->getFirstSubTask());
    ASSERT_TRUE(s);
    EXPECT_TRUE(std::isfinite(s->size().x()) && std::isfinite(s->size().y()) && std::isfinite(s->dir()));
}

TEST_F(WalkTest, PureSidewaysWishWalksSideways)
{
    // close to the side, keeping the heading: no turn, a side step
    auto w = walk(Vector2f(0.2f, 0), 90.0f);
    w->perform();
    EXPECT_TRUE(w->lastWish().sideWalk);
    EXPECT_FALSE(w->lastWish().isTuring);
    EXPECT_NEAR(w->lastWish().dir, 0.0f, 1e-5f);
    EXPECT_NEAR(w->lastWish().size.x(), 0.1f, 1e-5f);
    EXPECT_NEAR(w->lastWish().size.y(), 0.0f, 1e-5f);
    auto s = boost::dynamic_pointer_cast<Step>(w->getFirstSubTask());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size().y(), 0.0f);
    // farther away the walk turns to face the point instead
    auto far = walk(Vector2f(1, 0), 90.0f);
    far->perform();
    EXPECT_FALSE(far->lastWish().sideWalk);
    EXPECT_TRUE(far->lastWish().isTuring);
}

// ---- head-search memory -------------------------------------------------------------

TEST_F(WalkTest, SearchMemorySkippedBeforeAnyVision)
{
    wm().setLastBallPol(Vector3f(3, 20, -10));
    wm().setLastG2RPol(Vector3f(8, -30, -2));
    walk(Vector2f(0, 2), 90.0f)->perform();
    EXPECT_TRUE(same(wm().getTestLastBallPol(), Vector3f(3, 20, -10)));
    EXPECT_TRUE(same(wm().getTestLastG2RPol(), Vector3f(8, -30, -2)));

    // with a vision of the ball and the post: their readings
    Sense s;
    s.at(1.02f).allJoints(0).ball(2.0f, 10.0f, -20.0f).see("G2R", Vector3f(9, -25, -3));
    s.apply();
    wm().setTestLatestVision(wm().lastPerception().vision());
    walk(Vector2f(0, 2), 90.0f)->perform();
    EXPECT_NEAR(wm().getTestLastBallPol().x(), 2.0f, 1e-4f);
    EXPECT_NEAR(wm().getTestLastG2RPol().y(), -25.0f, 1e-4f);
}

// ---- revise -------------------------------------------------------------------------

TEST_F(WalkTest, ReviseTakesOverTheGoalOfAWalkOnly)
{
    auto w = walk(Vector2f(0, 2), 90.0f);
    w->perform();
    const std::size_t steps = w->getSubTaskList().size();
    auto newer = boost::make_shared<Walk>(Vector2f(3, 3), 45.0f, true, false, true, Vector3f(0.05f, 0.05f, 5), 1,
                                          true, true, nullptr);
    EXPECT_TRUE(w->revise(newer));
    EXPECT_TRUE(same(w->getTarget(), Vector2f(3, 3)));
    EXPECT_EQ(w->getDirection(), 45.0f);
    EXPECT_EQ(w->getSubTaskList().size(), steps);
    EXPECT_FALSE(w->revise(boost::make_shared<task::Task>(1.0f, nullptr)));
    EXPECT_TRUE(same(w->getTarget(), Vector2f(3, 3)));
    EXPECT_FALSE(w->revise(boost::make_shared<WalkSlow>(Vector2f(1, 1), 0.0f, false, nullptr)));
}

// ---- slow walk ------------------------------------------------------------------------

TEST_F(WalkTest, SlowWalkStartedAtItsTargetIsDoneAtOnce)
{
    // the body-lowering tasks queued by the first planning are cleared with it
    auto w = boost::make_shared<WalkSlow>(Vector2f(0.01f, 0.01f), 90.0f, false, nullptr);
    EXPECT_FALSE(w->isDone());
    w->perform();
    EXPECT_FALSE(w->lastWish().planned);
    EXPECT_TRUE(w->getSubTaskList().empty());
    EXPECT_TRUE(w->isDone());
    // the same 0.04 m away: it lowers the body and steps
    auto near = boost::make_shared<WalkSlow>(Vector2f(0.0f, 0.04f), 90.0f, false, nullptr);
    near->perform();
    EXPECT_EQ(near->getSubTaskList().size(), 3u);
    EXPECT_FALSE(near->isDone());
}

TEST_F(WalkTest, SlowWalkLowersTheBodyThenStepsLeft)
{
    auto w = boost::make_shared<WalkSlow>(Vector2f(0, 1), 90.0f, false, nullptr);
    w->perform();
    const auto& list = w->getSubTaskList();
    ASSERT_EQ(list.size(), 3u);
    auto it = list.begin();
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::MoveCoM>(*it));
    EXPECT_FLOAT_EQ((*it)->getDuration(), 0.2f);
    ++it;
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::MoveCoM>(*it));
    ++it;
    auto s = boost::dynamic_pointer_cast<task::StepSlow>(*it);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isLeft());
    EXPECT_NEAR(w->lastWish().size.y(), 0.5f, 1e-5f);
    // the lowering time follows the bounded perception interval
    Sense().at(0.0f).allJoints(0).apply();
    Sense().at(40.0f).allJoints(0).apply(true);
    auto late = boost::make_shared<WalkSlow>(Vector2f(0, 1), 90.0f, false, nullptr);
    late->perform();
    EXPECT_FLOAT_EQ(late->getFirstSubTask()->getDuration(), 0.6f);
}

TEST_F(WalkTest, SlowWalkBallBlockIsSmaller)
{
    wm().setTestBall(Vector3f(1, 0, 0.04f), Vector3f(0, 0, 0));
    auto fast = boost::make_shared<Walk>(Vector2f(2, 0), 0.0f, true, false, false, Vector3f(0.01f, 0.01f, 3), 0,
                                         false, false, nullptr);
    auto slow = boost::make_shared<WalkSlow>(Vector2f(2, 0), 0.0f, true, nullptr);
    fast->setupBlocks();
    slow->setupBlocks();
    ASSERT_EQ(fast->getBlocks().size(), 1u);
    ASSERT_EQ(slow->getBlocks().size(), 1u);
    EXPECT_NEAR(slow->getBlocks()[0].length() * 1.2f, fast->getBlocks()[0].length(), 1e-5f);
    EXPECT_NEAR(fast->getBlocks()[0].length(), 2 * 1.2f * (0.042f + 0.203f), 1e-5f);
}

} // namespace
