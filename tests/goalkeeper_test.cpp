// The goalkeeper's save: the vote histories, the fall direction, the dive
// and the hold on the side of the dive.

#include <gtest/gtest.h>

#include "soccer_world.h"

#include "task/Fall.h"

using math::Vector3f;
using namespace soccer_test;

namespace {

class GoalKeeperSave : public SoccerTest
{
protected:
    void SetUp() override
    {
        SoccerTest::SetUp();
        mT = 10.0f;
    }

    /** A new cycle, standing upright; me at (x, y) facing +x (torso and camera), the ball rolling. */
    void cycle(const Vector3f& ball, const Vector3f& vel, float meX = -10.0f, float meY = 0.0f)
    {
        mT += 0.02f;
        Sense().at(mT).allJoints(0.0f).apply();
        placeMe(meX, meY, 0.0f);
        math::TransMatrixf torso;
        torso.identity();
        torso.rotationZ(-90.0f);
        torso.p() = Vector3f(meX, meY, 0.35f);
        wm().setTestBoneTrans(robot::humanoid::Humanoid::TORSO, torso);
        wm().setTestBall(ball, vel);
    }

    /** The ball 2.5 m in front of our goal, shot at 4 m/s at a point of the keeper's reach line (y = aimY). */
    static const Vector3f shot_from;
    static Vector3f shotAt(float aimY)
    {
        const math::Vector2f aim(-10.0f + soccer::Player::keeperReach(), aimY);
        const math::Vector2f dir = (aim - shot_from.xy()) / (aim - shot_from.xy()).length();
        return Vector3f(4.0f * dir.x(), 4.0f * dir.y(), 0.0f);
    }

    template <class T>
    static const T* front(RecordingPlayer& p)
    {
        return dynamic_cast<const T*>(p.root().getFirstSubTask().get());
    }

    float mT;
};

const Vector3f GoalKeeperSave::shot_from(-8.0f, 0.0f, 0.042f);

TEST_F(GoalKeeperSave, ReachBandFromTheFootLength)
{
    EXPECT_NEAR(soccer::Player::keeperReach(), 0.5f * 0.16f + 0.042f + 0.03f, 1e-5f);
}

TEST_F(GoalKeeperSave, BallInVotesOncePerCycleMoreThanTwoOfFive)
{
    RecordingPlayer p;
    const Vector3f in(-9.0f, 0.3f, 0.042f), fast(-4.0f, 0.0f, 0.0f), still(0.0f, 0.0f, 0.0f);
    // the votes of five cycles: in, in, (twice in one cycle), in, out, out, out
    cycle(in, fast);
    EXPECT_FALSE(p.isBallWillInAfterNSteps(65)) << "one vote";
    cycle(in, fast);
    EXPECT_FALSE(p.isBallWillInAfterNSteps(65)) << "two votes";
    EXPECT_FALSE(p.isBallWillInAfterNSteps(65)) << "the same cycle adds no vote";
    cycle(in, fast);
    EXPECT_TRUE(p.isBallWillInAfterNSteps(65)) << "three of five";
    cycle(in, still);
    EXPECT_TRUE(p.isBallWillInAfterNSteps(65)) << "3 of the last 5 still";
    cycle(in, still);
    EXPECT_TRUE(p.isBallWillInAfterNSteps(65));
    cycle(in, still);
    EXPECT_FALSE(p.isBallWillInAfterNSteps(65)) << "the first vote dropped out";
}

TEST_F(GoalKeeperSave, CrossMeVotesOncePerCycle)
{
    RecordingPlayer p;
    // 2 m in front of me, rolling at me: it will be inside the reach band in 1.3 s
    const Vector3f ball(-8.0f, 0.5f, 0.042f), vel(-3.0f, 0.0f, 0.0f);
    cycle(ball, vel);
    EXPECT_FALSE(p.isBallWillCrossMeAfterNStps(65));
    cycle(ball, vel);
    EXPECT_FALSE(p.isBallWillCrossMeAfterNStps(65));
    EXPECT_FALSE(p.isBallWillCrossMeAfterNStps(65));
    cycle(ball, vel);
    EXPECT_TRUE(p.isBallWillCrossMeAfterNStps(65));
    // a ball moving away from me never crosses
    RecordingPlayer q;
    for (int i = 0; i < 5; ++i) {
        cycle(ball, Vector3f(3.0f, 0.0f, 0.0f));
        EXPECT_FALSE(q.isBallWillCrossMeAfterNStps(65)) << i;
    }
}

TEST_F(GoalKeeperSave, FallDirectionBySideOfTheCrossing)
{
    const float band = soccer::Player::keeperReach();
    struct Case
    {
        const char* what;
        float crossY; // field y where the ball crosses my tangent line (I face +x at y 0)
        task::Direction expected;
    } cases[] = {
        {"0.5 m to my right", -0.5f, task::RIGHT},
        {"0.5 m to my left", 0.5f, task::LEFT},
        {"0.1 m to my left: straight at me", 0.1f, task::UNKNOWN},
        {"0.1 m to my right", -0.1f, task::UNKNOWN},
    };
    for (const Case& c : cases) {
        RecordingPlayer p;
        // from 2 m out, aimed through the point (-10 + band, crossY) and on into the goal
        const Vector3f ball(-8.0f, 0.0f, 0.042f);
        const math::Vector2f aim(-10.0f + band, c.crossY);
        const math::Vector2f dir = (aim - ball.xy()) / (aim - ball.xy()).length();
        const Vector3f vel(3.0f * dir.x(), 3.0f * dir.y(), 0.0f);
        task::Direction d = task::UNKNOWN;
        for (int i = 0; i < 3; ++i) {
            cycle(ball, vel);
            d = p.calFallDirection(65);
        }
        EXPECT_EQ(d, c.expected) << c.what;
    }
}

// The save's other reading: isGoal() votes on the ball heading between the
// points (-9, +-1.05) and coming nearer than the band in front of me within
// the prediction, and the side comes from the line from the ball to its
// prediction. I stand at (-10, 0) facing +x.
TEST_F(GoalKeeperSave, IsGoalAndItsFallDirection)
{
    const float reach = soccer::Player::keeperReach();
    struct Case
    {
        const char* what;
        Vector3f ball;
        math::Vector2f aim; // the ball rolls towards this field point
        float speed;
        int cycles;
        bool goal;
        task::Direction side;
    } cases[] = {
        {"crossing 0.5 m to my right",
         Vector3f(-8, 0, 0.042f),
         {-10 + reach - 0.03f, -0.5f},
         4,
         3,
         true,
         task::RIGHT},
        {"crossing 0.5 m to my left",
         Vector3f(-8, 0, 0.042f),
         {-10 + reach - 0.03f, 0.5f},
         4,
         3,
         true,
         task::LEFT},
        {"straight at me", Vector3f(-8, 0.3f, 0.042f), {-10 + reach - 0.03f, 0.1f}, 4, 3, true, task::UNKNOWN},
        {"two cycles are not enough", Vector3f(-8, 0, 0.042f), {-10, -0.5f}, 4, 2, false, task::UNKNOWN},
        {"wide of the post", Vector3f(-8, 0, 0.042f), {-9, 2.0f}, 4, 5, false, task::UNKNOWN},
        {"rolling away", Vector3f(-8, 0, 0.042f), {0, 0}, 4, 5, false, task::UNKNOWN},
        {"stops short of me", Vector3f(-6, 0, 0.042f), {-10, 0}, 0.5f, 5, false, task::UNKNOWN},
        {"at rest", Vector3f(-8, 0, 0.042f), {-10, 0}, 0, 5, false, task::UNKNOWN},
        {"already within my reach", Vector3f(-9.9f, 0.4f, 0.042f), {-10.5f, 0.4f}, 2, 5, false, task::UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPlayer p;
        const math::Vector2f d = c.aim - c.ball.xy();
        const Vector3f vel(c.speed * d.x() / d.length(), c.speed * d.y() / d.length(), 0.0f);
        bool goal = false;
        task::Direction side = task::UNKNOWN;
        for (int i = 0; i < c.cycles; ++i) {
            cycle(c.ball, vel);
            goal = p.isGoal();
            // asked again in the same cycle: no second vote
            EXPECT_EQ(p.isGoal(), goal);
            side = p.calFallDirection();
        }
        EXPECT_EQ(goal, c.goal);
        EXPECT_EQ(side, c.side);
        // the newest vote's prediction is kept
        Vector3f pos = c.ball, v = vel;
        for (int i = 0; i < soccer::Player::keep_goal_steps; ++i)
            wm().predictBall(pos, v);
        EXPECT_NEAR((p.getBallPredictedPos() - pos).length(), 0.0f, 1e-5f) << p.getBallPredictedPos();
    }
}

TEST_F(GoalKeeperSave, ABallAlongMyTangentLineHasNoCrossingAndNoDive)
{
    // I stand at (-10, -0.5) facing +y; my tangent line runs along x, 'band' ahead of me
    const float band = soccer::Player::keeperReach();
    RecordingPlayer p;
    auto facingUp = [&](const Vector3f& ball, const Vector3f& vel) {
        mT += 0.02f;
        Sense().at(mT).allJoints(0.0f).apply();
        placeMe(-10.0f, -0.5f, 90.0f);
        math::TransMatrixf torso;
        torso.identity();
        torso.p() = Vector3f(-10.0f, -0.5f, 0.35f);
        wm().setTestBoneTrans(robot::humanoid::Humanoid::TORSO, torso);
        wm().setTestBall(ball, vel);
    };
    // three cycles of a ball coming at me from the front: it will pass into my reach
    for (int i = 0; i < 3; ++i) {
        facingUp(Vector3f(-10.3f, 1.0f, 0.042f), Vector3f(0.0f, -3.0f, 0.0f));
        p.isBallWillCrossMeAfterNStps(65);
    }
    // now it rolls along the tangent line into our goal: the lines never meet, and the
    // field origin (10 m to my right) must not be taken for the crossing point
    facingUp(Vector3f(-8.0f, -0.5f + band, 0.042f), Vector3f(-3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(p.isBallWillCrossMeAfterNStps(65)) << "the earlier votes hold";
    ASSERT_TRUE(wm().isBallToOurGoal());
    EXPECT_EQ(p.calFallDirection(65), task::UNKNOWN);
}

TEST_F(GoalKeeperSave, RightDiveOnTheThirdCycle)
{
    RecordingPlayer p;
    const Vector3f ball = shot_from;
    const Vector3f vel = shotAt(-0.5f);
    for (int i = 0; i < 2; ++i) {
        cycle(ball, vel);
        p.keepGoal();
        EXPECT_TRUE(p.root().getSubTaskList().empty()) << "cycle " << i;
    }
    cycle(ball, vel);
    EXPECT_TRUE(p.keepGoal());
    const task::Fall* fall = front<task::Fall>(p);
    ASSERT_TRUE(fall);
    EXPECT_EQ(fall->getDirection(), task::RIGHT);
    EXPECT_EQ(p.lastDiveDirection(), task::RIGHT);
    EXPECT_EQ(p.root().getSubTaskList().size(), 1u);
}

TEST_F(GoalKeeperSave, NoDiveOnAVelocityTheEstimateHasJustRestartedWith)
{
    // the same shot as above, but in the third cycle the ball estimate has
    // just restarted from vision: the dive waits for the next sighting
    RecordingPlayer p;
    const Vector3f ball = shot_from;
    const Vector3f vel = shotAt(-0.5f);
    for (int i = 0; i < 2; ++i) {
        cycle(ball, vel);
        p.keepGoal();
    }
    cycle(ball, vel);
    wm().setTestBallSightings(0);
    p.keepGoal();
    EXPECT_FALSE(front<task::Fall>(p)) << "a velocity from two sightings";
    cycle(ball, vel);
    wm().setTestBallSightings(1);
    EXPECT_TRUE(p.keepGoal());
    const task::Fall* fall = front<task::Fall>(p);
    ASSERT_TRUE(fall) << "confirmed by the next sighting";
    EXPECT_EQ(fall->getDirection(), task::RIGHT);
}

TEST_F(GoalKeeperSave, VotesOfAnEarlierBallDoNotCount)
{
    // three cycles of a shot going in past me, then no save for 2 s (another
    // play mode), then a ball at rest 2 m ahead whose estimate only moves up
    RecordingPlayer p;
    const Vector3f shot(-8.0f, 0.5f, 0.042f), shotVel(-4.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        cycle(shot, shotVel);
        p.isBallWillCrossMeAfterNStps(65);
        p.isBallWillInAfterNSteps(65);
    }
    ASSERT_TRUE(p.isBallWillCrossMeAfterNStps(65));
    ASSERT_TRUE(p.isBallWillInAfterNSteps(65));
    mT += 2.0f;
    const Vector3f still(-8.0f, 0.5f, 0.042f), lifting(-0.003f, -0.001f, 0.2f);
    cycle(still, lifting);
    EXPECT_FALSE(wm().isBallToOurGoal()) << "no x-y speed, no direction";
    EXPECT_FALSE(p.isBallWillCrossMeAfterNStps(65));
    EXPECT_FALSE(p.isBallWillInAfterNSteps(65));
    EXPECT_TRUE(p.root().getSubTaskList().empty());
    p.keepGoal();
    EXPECT_FALSE(front<task::Fall>(p));
}

TEST_F(GoalKeeperSave, HoldsOnTheSideOfTheDiveAndLetsGoWhenTheBallIsOut)
{
    // dive left (the ball passes 0.5 m to my left), then lie on the front with the ball still going in
    RecordingPlayer p;
    const Vector3f ball = shot_from;
    const Vector3f vel = shotAt(0.5f);
    for (int i = 0; i < 3; ++i) {
        cycle(ball, vel);
        p.keepGoal();
    }
    ASSERT_EQ(p.lastDiveDirection(), task::LEFT);
    p.root().clear(); // the dive has played through

    // lying on the front: the watch accepts it after 0.09 s
    Sense s;
    s.acc = Vector3f(0.0f, -9.0f, 1.0f);
    for (int i = 0; i < 8; ++i) {
        mT += 0.02f;
        s.at(mT).allJoints(0.0f).apply();
        wm().setTestBall(ball, vel);
        p.isBallWillInAfterNSteps(65); // asked in every cycle, as the save does first
        p.updateGoalKeeperState();
    }
    ASSERT_EQ(task::KeepBalance::getCurrentState(), task::KeepBalance::DIVED_STATE);
    mT += 0.02f;
    s.at(mT).apply();
    wm().setTestBall(ball, vel);
    EXPECT_TRUE(p.keepGoal());
    const task::KeepFall* hold = front<task::KeepFall>(p);
    ASSERT_TRUE(hold);
    EXPECT_EQ(hold->getDirection(), task::LEFT) << "the hold keeps to the side of the dive";

    // the ball stops: no longer going in, the root is cleared and the watch takes over
    for (int i = 0; i < 5; ++i) {
        mT += 0.02f;
        s.at(mT).apply();
        wm().setTestBall(ball, Vector3f(0.0f, 0.0f, 0.0f));
        p.keepGoal();
    }
    EXPECT_FALSE(front<task::KeepFall>(p));
}

TEST_F(GoalKeeperSave, WithoutADiveTheHoldKeepsToTheSideILieOn)
{
    RecordingPlayer p;
    const Vector3f ball(-9.0f, 0.3f, 0.042f), vel(-4.0f, 0.0f, 0.0f);
    Sense s;
    s.acc = Vector3f(-9.0f, 0.0f, 2.0f); // on the right side
    for (int i = 0; i < 8; ++i) {
        mT += 0.02f;
        s.at(mT).allJoints(0.0f).apply();
        wm().setTestBall(ball, vel);
        p.isBallWillInAfterNSteps(65);
        p.updateGoalKeeperState();
    }
    ASSERT_EQ(task::KeepBalance::getCurrentState(), task::KeepBalance::RIGHTFALL_STATE);
    p.keepGoal();
    const task::KeepFall* hold = front<task::KeepFall>(p);
    ASSERT_TRUE(hold);
    EXPECT_EQ(hold->getDirection(), task::RIGHT);
}

} // namespace
