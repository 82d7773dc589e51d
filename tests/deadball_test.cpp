// Dead-ball plays of the team player: the kicker's receiver and its
// fallback when that player is missing, when the kicker keeps walking to its
// run-up point, the passing flag across play modes, the late-game all-attack
// predicate, the opponent's dead ball, and a root task list that stays short
// through a long dead ball.

#include <gtest/gtest.h>

#include "soccer/TeamPlayer.h"
#include "soccer_world.h"
#include "task/BasicKick.h"
#include "task/Walk.h"
#include "task/WalkSlow.h"

#include <algorithm>
#include <string>
#include <vector>

using configuration::Formation;
using math::Vector2f;
using math::Vector3f;
using soccer::TeamPlayer;
using namespace soccer_test;

namespace {

void expectAt(const Vector2f& v, float x, float y, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x(), x, tol);
    EXPECT_NEAR(v.y(), y, tol);
}

class DeadBall : public SoccerTest
{
protected:
    void SetUp() override
    {
        SoccerTest::SetUp();
        player().resetForTest();
        perception::GameState::setUnum(4);
        perception::GameState::setOurTeamIndex(serversetting::TI_LEFT);
        kicker.type = Formation::PT_ATTACKER_CENTRAL;
        player().setFormationForTest(&kicker);
        mTime = 10.0f;
    }
    void TearDown() override
    {
        player().resetForTest();
        SoccerTest::TearDown();
    }

    static TeamPlayer& player() { return TeamPlayer::GetSingleton(); }

    /** The next cycle's perception (20 ms on) in play mode @p mode, added to the history. */
    void cycle(const char* mode)
    {
        mTime += 0.02f;
        Sense s;
        s.playMode = mode;
        s.at(mTime).allJoints(0.0f).apply(true);
    }

    /** The team mates the world model holds (z 0.4), the opponents none. */
    static void team(const std::vector<std::pair<unsigned int, Vector2f>>& ours)
    {
        core::WorldModel::TPlayerPosMap m;
        for (const auto& p : ours)
            m[p.first] = Vector3f(p.second.x(), p.second.y(), 0.4f);
        wm().setTestPlayers(m, core::WorldModel::TPlayerPosMap());
    }

    static boost::shared_ptr<task::Walk> frontWalk()
    {
        return boost::dynamic_pointer_cast<task::Walk>(player().root().getFirstSubTask());
    }
    static boost::shared_ptr<task::WalkSlow> frontWalkSlow()
    {
        return boost::dynamic_pointer_cast<task::WalkSlow>(player().root().getFirstSubTask());
    }
    /** Where a kick to @p goal has the robot stand, as kickTo walks there. */
    static Vector2f standFor(const Vector2f& goal, bool maxForce)
    {
        task::KickParameter kp = player().chooseKickType(goal, maxForce)->calKickParameter();
        return kp.movePos - Vector2f(0.03f * math::cosDeg(kp.bodyAng), 0.03f * math::sinDeg(kp.bodyAng));
    }

    Formation::FormationData kicker;
    float mTime;
};

core::WorldModel::TPlayerPosMap posMap(const std::vector<std::pair<unsigned int, Vector2f>>& at)
{
    core::WorldModel::TPlayerPosMap m;
    for (const auto& p : at)
        m[p.first] = Vector3f(p.second.x(), p.second.y(), 0.4f);
    return m;
}

// ---- the receiver -------------------------------------------------------------------------

TEST(DeadBallReceiver, Table)
{
    typedef std::vector<std::pair<unsigned int, Vector2f>> Team;
    const struct
    {
        const char* what;
        unsigned int me;
        Team ours;
        unsigned int expected;
    } cases[] = {
        {"the most advanced ahead of me", 4, {{1, {-9, 0}}, {4, {0, 0}}, {7, {3, 1}}, {9, {5, -1}}}, 9},
        {"the lowest number among equals", 4, {{4, {0, 0}}, {7, {5, 1}}, {9, {5, -1}}}, 7},
        {"level with me is not ahead: number 5", 4, {{4, {0, 0}}, {5, {-2, 0}}, {7, {0, 2}}}, 5},
        {"nobody ahead, I am 5: number 6", 5, {{1, {-9, 0}}, {5, {0, 0}}, {6, {-3, 0}}}, 6},
        {"nobody ahead and no 5: the shot", 4, {{1, {-9.5f, 0}}, {4, {0, 0}}, {7, {-1, 2}}}, 0},
        {"two players, keeper behind: the shot", 4, {{1, {-9.5f, 0}}, {4, {2, 6}}}, 0},
        {"I am 5 and 6 is missing: the shot", 5, {{1, {-9.5f, 0}}, {5, {0, 0}}}, 0},
        {"my own entry missing changes nothing", 4, {{9, {1, 0}}}, 9},
        {"nobody at all: the shot", 4, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TeamPlayer::deadBallReceiver(c.me, Vector2f(0, 0), posMap(c.ours)), c.expected);
    }
}

TEST(DeadBallReceiver, AnUnknownPositionIsNeverTheReceiver)
{
    core::WorldModel::TPlayerPosMap ours;
    ours[9] = core::WorldModel::mIllegalPos; // "far ahead", but nowhere
    EXPECT_EQ(TeamPlayer::deadBallReceiver(4, Vector2f(0, 0), ours), 0u);
    ours[5] = core::WorldModel::mIllegalPos;
    EXPECT_EQ(TeamPlayer::deadBallReceiver(4, Vector2f(0, 0), ours), 0u);
    ours[5] = Vector3f(-1, 1, 0.4f);
    EXPECT_EQ(TeamPlayer::deadBallReceiver(4, Vector2f(0, 0), ours), 5u);
}

// ---- keep walking to the run-up point ----------------------------------------------------------

TEST(DeadBallKeepWalking, Table)
{
    const struct
    {
        const char* what;
        Vector2f ball, me;
        float walkDir;
        bool isPassing, hasWalk, expected;
    } cases[] = {
        {"not wider than the ball: walk on", {3, 6.9f}, {2, 5}, 0, false, true, true},
        {"not wider: the kick has started", {3, 6.9f}, {2, 5}, 0, true, true, false},
        {"not wider: arrived (no walk action)", {3, 6.9f}, {2, 5}, 0, false, false, false},
        {"within the 0.1 m margin counts as not wider", {3, 5}, {2, 5.05f}, -90, false, true, true},
        {"wide, walking to the axis: kick now", {2, 5.5f}, {2, 6}, -90, false, true, false},
        {"wide, 60 degrees off the axis: kick now", {2, 5.5f}, {2, 6}, -30, false, true, false},
        {"wide, 61 degrees off: walk on", {2, 5.5f}, {2, 6}, -29, false, true, true},
        {"wide, walking along the touchline: walk on", {2, 5.5f}, {2, 6}, 0, false, true, true},
        {"wide, along the line, kick started", {2, 5.5f}, {2, 6}, 0, true, true, false},
        {"wide on the other side, to the axis", {2, -5.5f}, {2, -6}, 90, false, true, false},
        {"wide on the other side, away from it", {2, -5.5f}, {2, -6}, -90, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TeamPlayer::keepWalkingToRunUp(c.ball, c.me, c.walkDir, c.isPassing, c.hasWalk), c.expected);
    }
}

// ---- the kicker in the world --------------------------------------------------------------------

TEST_F(DeadBall, TheKickerWalksToTheRunUpPointBehindTheBall)
{
    // team mate 9 ahead: the run-up lies 0.7 m behind the ball on the line from 9's pass point
    placeMe(-1, 0, 0);
    placeBall(1, 6.9f);
    team({{1, {-9.5f, 0}}, {4, {-1, 0}}, {9, {4, 2}}});
    wm().setTestOurFastest(4);
    cycle("PlayOn");
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_FALSE(player().isPassing());
    ASSERT_TRUE(frontWalk());
    const Vector2f ball(1, 6.9f);
    const Vector2f aim = player().calPassPoint(9);
    const Vector2f runUp = ball + (ball - aim) / (ball - aim).length() * 0.7f;
    expectAt(frontWalk()->getTarget(), runUp.x(), runUp.y());
    EXPECT_NEAR(math::calClipAng(frontWalk()->getDirection(), (ball - runUp).angle()), 0.0f, 1e-2f);
}

TEST_F(DeadBall, NotTheFastestTheKickerRunsToOpenSpace)
{
    placeMe(-1, 0, 0);
    placeBall(1, 6.9f);
    team({{1, {-9.5f, 0}}, {4, {-1, 0}}, {9, {1, 6}}});
    wm().setTestOurFastest(9);
    cycle("PlayOn");
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_FALSE(player().isPassing());
    ASSERT_TRUE(frontWalk());
    // the open-space spot: not the run-up point, and not at the ball
    EXPECT_GT((frontWalk()->getTarget() - Vector2f(1, 6.9f)).length(), 0.75f);
}

TEST_F(DeadBall, TwoPlayersTheKickerShootsAndNeverAimsAtAMissingPlayer)
{
    // the 2v2 team: the keeper behind, nobody ahead, no number 5 on the field
    placeMe(-1, 2, 0);
    placeBall(1, 6.9f);
    team({{1, {-9.5f, 0}}, {4, {-1, 2}}});
    wm().setTestOurFastest(4);
    cycle("PlayOn");
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    ASSERT_TRUE(frontWalk());
    const Vector2f ball(1, 6.9f);
    const Vector2f shot = TeamPlayer::dead_ball_shot_point;
    const Vector2f runUp = ball + (ball - shot) / (ball - shot).length() * 0.7f;
    expectAt(frontWalk()->getTarget(), runUp.x(), runUp.y());

    // wide of the ball and walking towards the axis: the kick starts at once, at the goal
    placeMe(1, 7.4f, -90);
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_TRUE(player().isPassing());
    ASSERT_TRUE(frontWalkSlow() ||
                boost::dynamic_pointer_cast<task::WalkSlow>(player().root().getSecondSubTask()));
    const boost::shared_ptr<task::WalkSlow> approach =
        frontWalkSlow() ? frontWalkSlow()
                        : boost::dynamic_pointer_cast<task::WalkSlow>(player().root().getSecondSubTask());
    const Vector2f stand = standFor(shot, true);
    expectAt(approach->getTarget(), stand.x(), stand.y(), 1e-3f);

    // with number 5 on the field the kicker passes to it instead
    player().resetForTest();
    player().setFormationForTest(&kicker);
    team({{1, {-9.5f, 0}}, {4, {1, 7.4f}}, {5, {-3, 1}}});
    cycle("PlayOn");
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_TRUE(player().isPassing());
    const boost::shared_ptr<task::WalkSlow> toPass = frontWalkSlow();
    ASSERT_TRUE(toPass);
    EXPECT_GT((toPass->getTarget() - stand).length(), 1e-3f) << "aims at the pass point, not the goal";
    const Vector2f passStand = standFor(player().lastPassPoint(), false);
    expectAt(toPass->getTarget(), passStand.x(), passStand.y(), 1e-3f);
}

TEST_F(DeadBall, ThePassingFlagResetsAfterPlayOnAndKeepsAcrossDeadBalls)
{
    // wide of the ball at y 6, the ball at y 5.5, walking towards the axis: kicks at once
    placeMe(2, 6, -90);
    placeBall(2.2f, 5.5f);
    team({{1, {-9.5f, 0}}, {4, {2, 6}}});
    wm().setTestOurFastest(4);
    cycle("PlayOn");
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_TRUE(player().isPassing());

    // the same kick-in: the flag keeps, the kicker kicks on even where it would walk
    placeMe(-2, 0, 0);
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_TRUE(player().isPassing());
    EXPECT_FALSE(frontWalk()) << "no walk to the run-up point once the kick has started";

    // one dead ball after another without play-on in between: the flag keeps
    cycle("corner_kick_left");
    player().dispatch();
    EXPECT_TRUE(player().isPassing());
    cycle("free_kick_left");
    player().dispatch();
    EXPECT_TRUE(player().isPassing());

    // play-on in between: a new phase, and from here the kicker walks first
    cycle("PlayOn");
    player().dispatch();
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    EXPECT_FALSE(player().isPassing());
    EXPECT_TRUE(frontWalk());
}

TEST_F(DeadBall, RolesOnOurDeadBall)
{
    placeMe(-3, 0, 0);
    placeBall(1, 6.9f);
    team({{1, {-9.5f, 0}}, {4, {-3, 0}}});
    wm().setTestOurFastest(1);
    // the keeper walks to its cover point, facing the ball
    Formation::FormationData keeper;
    keeper.type = Formation::PT_GOALKEEPER;
    player().setFormationForTest(&keeper);
    placeMe(-9.5f, 0, 0);
    cycle("PlayOn");
    cycle("KickIn_Left");
    ASSERT_TRUE(player().dispatch());
    ASSERT_TRUE(frontWalk());
    const Vector2f cover = player().calGoalKeeperDefensePos();
    expectAt(frontWalk()->getTarget(), cover.x(), cover.y());
}

// ---- the opponent's dead ball ---------------------------------------------------------------------

TEST_F(DeadBall, OpponentsDeadBallFastestStandsGoalSideOthersCover)
{
    placeMe(-2, 3, 0);
    placeBall(-4, 6.9f);
    team({{1, {-9.5f, 0}}, {4, {-2, 3}}});
    wm().setTestOurFastest(4);
    cycle("PlayOn");
    cycle("KickIn_Right");
    ASSERT_TRUE(player().dispatch());
    ASSERT_TRUE(frontWalk());
    const Vector2f ball(-4, 6.9f), goal(-10.5f, 0);
    const Vector2f spot = ball + (goal - ball) / (goal - ball).length() * 1.8f;
    expectAt(frontWalk()->getTarget(), spot.x(), spot.y());
    EXPECT_NEAR(math::calClipAng(frontWalk()->getDirection(), (ball - spot).angle()), 0.0f, 1e-2f);

    // not the fastest: the covering position between the ball and our goal
    player().resetForTest();
    player().setFormationForTest(&kicker);
    wm().setTestOurFastest(1);
    cycle("corner_kick_right");
    ASSERT_TRUE(player().dispatch());
    ASSERT_TRUE(frontWalk());
    EXPECT_GT((frontWalk()->getTarget() - spot).length(), 0.1f);
    EXPECT_LT(frontWalk()->getTarget().x(), ball.x()) << "goal-side of the ball";
}

// ---- the late game ----------------------------------------------------------------------------------

TEST_F(DeadBall, ShouldAllAttackTable)
{
    const struct
    {
        const char* what;
        float gameTime;
        int ours, opps;
        float ballAvgX;
        bool expected;
    } cases[] = {
        {"451 s, 0:0, ball average x 2.5", 451, 0, 0, 2.5f, true},
        {"449 s, 0:0, ball average x 2.5", 449, 0, 0, 2.5f, false},
        {"exactly 150 s left", 450, 0, 0, 2.5f, false},
        {"behind: the ball does not matter", 451, 0, 1, -5, true},
        {"behind after scoring", 500, 1, 2, -5, true},
        {"level after scoring: no", 451, 1, 1, 5, false},
        {"goalless, ball average not beyond x 2", 451, 0, 0, 2, false},
        {"ahead: no", 451, 2, 1, 5, false},
        {"the time comes first: behind at 449 s", 449, 0, 1, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sense().at(c.gameTime).allJoints(0.0f).apply();
        wm().setTestGoals(c.ours, c.opps);
        placeBall(c.ballAvgX, 0);
        EXPECT_EQ(player().shouldAllAttack(), c.expected);
    }
}

TEST_F(DeadBall, DefenseIsStableWithTwoTeamMatesBetweenGoalAndBall)
{
    placeBall(-3, 2);
    team({{1, {-9.5f, 0}}, {2, {-5, 3}}}); // 2 is wider than the ball
    EXPECT_FALSE(player().isDefenseStable());
    team({{1, {-9.5f, 0}}, {2, {-5, 1}}});
    EXPECT_TRUE(player().isDefenseStable());
    team({{1, {-9.5f, 0}}, {2, {-5, 2}}, {3, {-2, 0}}, {4, {-4, -2}}}); // on the edges, beyond the ball
    EXPECT_FALSE(player().isDefenseStable());
    team({{2, {-5, 1}}, {3, {-4, -1.5f}}, {4, {-10.5f, 0}}}); // 4 on the goal line
    EXPECT_TRUE(player().isDefenseStable());
}

// ---- a long dead ball -----------------------------------------------------------------------------------

TEST_F(DeadBall, TheRootTaskListStaysShortThroughALongDeadBall)
{
    // 15 s of one dead ball, the server's limit, in three situations; the
    // world stands still, so nothing ends the dead ball
    const int cycles = 750;
    const struct
    {
        const char* what;
        const char* mode;
        Vector2f me;
        float dir;
        bool kickRunning;
    } cases[] = {
        {"our kick-in, the kicker kicks at once (wide, towards the axis)", "KickIn_Left", {2, 6}, -90, false},
        {"our kick-in, a kick from play-on still running, the kicker walks", "KickIn_Left", {-2, 0}, 0, true},
        {"their kick-in, a kick from play-on still running", "KickIn_Right", {-2, 0}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player().resetForTest();
        player().setFormationForTest(&kicker);
        placeMe(c.me.x(), c.me.y(), c.dir);
        placeBall(2.2f, 5.5f);
        team({{1, {-9.5f, 0}}, {4, c.me}});
        wm().setTestOurFastest(4);
        cycle("PlayOn");
        if (c.kickRunning) {
            player().root().append(player().chooseKickType(Vector2f(10.5f, 0), true));
            player().root().perform();
        }
        std::size_t longest = 0;
        for (int i = 0; i < cycles; ++i) {
            cycle(c.mode);
            placeMe(c.me.x(), c.me.y(), c.dir);
            player().dispatch();
            longest = std::max(longest, player().root().getSubTaskList().size());
        }
        EXPECT_LE(longest, 3u);
    }
}

TEST_F(DeadBall, TheKickerKicksOnceAtTheRunUpPointAndOnFromTheStandPoint)
{
    // arrived at the run-up point, facing the ball: the kick starts; on its
    // stand point the kick itself runs, and through the rest of the dead ball
    // the list holds no walks behind it
    const Vector2f ball(-1, 6.9f);
    placeBall(ball.x(), ball.y());
    team({{1, {-9.5f, 0}}, {4, {-2, 6}}});
    wm().setTestOurFastest(4);
    const Vector2f shot = TeamPlayer::dead_ball_shot_point;
    const Vector2f runUp = ball + (ball - shot) / (ball - shot).length() * 0.7f;
    placeMe(runUp.x(), runUp.y(), (ball - runUp).angle());
    cycle("PlayOn");
    cycle("KickIn_Left");
    player().dispatch();
    EXPECT_TRUE(player().isPassing());
    task::KickParameter kp = player().chooseKickType(shot, true)->calKickParameter();
    const Vector2f stand =
        kp.movePos - Vector2f(0.03f * math::cosDeg(kp.bodyAng), 0.03f * math::sinDeg(kp.bodyAng));
    bool kicked = false;
    std::size_t longest = 0;
    for (int i = 0; i < 200; ++i) {
        cycle("KickIn_Left");
        placeMe(stand.x(), stand.y(), kp.bodyAng);
        player().dispatch();
        kicked = kicked || boost::dynamic_pointer_cast<task::BasicKick>(player().root().getFirstSubTask());
        longest = std::max(longest, player().root().getSubTaskList().size());
    }
    EXPECT_TRUE(player().isPassing());
    EXPECT_TRUE(kicked);
    EXPECT_LE(longest, 3u);
}

} // namespace
