// The team player: the play-mode handlers, the still pose, the roles and
// positioning. (The start-up over a scripted server is in agent_test.cpp.)

#include <gtest/gtest.h>

#include "soccer_world.h"

#include "action/Actions.h"
#include "action/BeamAction.h"
#include "soccer/TeamPlayer.h"
#include "task/Walk.h"

#include <sstream>

using configuration::Formation;
using math::Vector2f;
using math::Vector3f;
using namespace serversetting;
using namespace soccer_test;

namespace {

class TeamPlayerTest : public SoccerTest
{
protected:
    void SetUp() override
    {
        SoccerTest::SetUp();
        player().resetForTest();
        mEntry = Formation::FormationData();
        mT = 20.0f;
    }
    void TearDown() override
    {
        player().resetForTest();
        SoccerTest::TearDown();
    }
    static soccer::TeamPlayer& player() { return soccer::TeamPlayer::GetSingleton(); }

    /** Play as @p type with number @p unum on the left side. */
    void as(Formation::PlayerType type, unsigned int unum)
    {
        mEntry.type = type;
        mEntry.beforeKickOffBeam = Vector3f(-3.0f, 1.0f, 0.0f);
        mEntry.ourGoalBeam = Vector3f(-4.0f, 0.0f, 0.0f);
        mEntry.oppGoalBeam = Vector3f(-5.0f, 0.0f, 0.0f);
        mEntry.homePos = Vector3f(-2.0f, 0.0f, 0.0f);
        mEntry.attackPos = mEntry.defendPos = mEntry.homePos;
        mEntry.attraction = Vector2f(0.0f, 0.0f);
        mEntry.xRange = Vector2f(-10.0f, 10.0f);
        mEntry.yRange = Vector2f(-5.0f, 5.0f);
        player().setFormationForTest(&mEntry);
        perception::GameState::setUnum(unum);
        perception::GameState::setOurTeamIndex(TI_LEFT);
    }

    /**
     * A new cycle in @p mode, standing; me at (x, y) facing +x; the ball at
     * (bx, by); with @p spread the legs out of the start pose (the right hip
     * rolled as a robot that joined with others comes onto the field).
     */
    void cycle(const std::string& mode, float x, float y, float bx, float by, bool spread = false)
    {
        mT += 0.02f;
        Sense s;
        s.playMode = mode;
        s.at(mT).allJoints(0.0f);
        if (spread)
            s.joint("rlj2", -27.64f);
        s.apply(true);
        placeMe(x, y, 0.0f);
        placeBall(bx, by);
    }

    const task::Walk* walk() const
    {
        return dynamic_cast<const task::Walk*>(player().root().getFirstSubTask().get());
    }

    static const action::BeamAction* beamOf(const boost::shared_ptr<action::Action>& a)
    {
        const action::Actions* acts = dynamic_cast<const action::Actions*>(a.get());
        if (!acts)
            return nullptr;
        for (const auto& part : acts->get())
            if (const action::BeamAction* b = dynamic_cast<const action::BeamAction*>(part.get()))
                return b;
        return nullptr;
    }

    Formation::FormationData mEntry;
    float mT;
};

TEST_F(TeamPlayerTest, BeforeKickOffBeamsToTheOffsetSpot)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("BeforeKickOff", 0.0f, 0.0f, 0.0f, 0.0f);
    const boost::shared_ptr<action::Action> a = player().dispatch();
    const action::BeamAction* beam = beamOf(a);
    ASSERT_TRUE(beam);
    EXPECT_NE(a->command().find("(beam -3.2 1.3 0)"), std::string::npos) << a->command();
}

TEST_F(TeamPlayerTest, BeamsStopOnceTheRobotStandsNearItsSpot)
{
    // the camera sits some centimetres ahead of the torso that the server puts on the spot
    as(Formation::PT_GOALKEEPER, 1);
    cycle("BeforeKickOff", 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(beamOf(player().dispatch()));
    int beams = 0;
    for (int i = 0; i < 200; ++i) { // 4 s standing 0.07 m from the spot
        cycle("BeforeKickOff", -3.2f + 0.07f, 1.3f, 0.0f, 0.0f);
        beams += beamOf(player().dispatch()) ? 1 : 0;
    }
    EXPECT_EQ(beams, 0);
    // a robot moved far away is beamed back, once the estimate had time to settle
    cycle("BeforeKickOff", -1.0f, 1.3f, 0.0f, 0.0f);
    EXPECT_TRUE(beamOf(player().dispatch()));
    cycle("BeforeKickOff", -1.0f, 1.3f, 0.0f, 0.0f);
    EXPECT_FALSE(beamOf(player().dispatch())) << "the estimate lags the beam";
    // an estimate that stays far off (or beams that are lost) gets two beams more, not one a second
    int retries = 0;
    for (int i = 0; i < 500; ++i) { // 10 s
        cycle("BeforeKickOff", -1.0f, 1.3f, 0.0f, 0.0f);
        retries += beamOf(player().dispatch()) ? 1 : 0;
    }
    EXPECT_EQ(retries, 1) << "the second retry of this spot";
    // a spot that was never beamed to in this phase: within 0.05 m is enough
    mT += 1.0f;
    cycle("BeforeKickOff", -3.2f + 0.04f, 1.3f, 0.0f, 0.0f);
    EXPECT_FALSE(beamOf(player().dispatch()));
}

TEST_F(TeamPlayerTest, GoalModesBeamToTheirSpots)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("Goal_Left", 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NE(player().dispatch()->command().find("(beam -4 0 0)"), std::string::npos);
    mT += 1.0f;
    cycle("Goal_Right", 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NE(player().dispatch()->command().find("(beam -5 0 0)"), std::string::npos);
}

// The wait for the legs in the start pose and its beams belong to the
// start-up: a later beaming mode neither waits, nor warns, nor sends beams
// left over from it.
TEST_F(TeamPlayerTest, TheStartUpsWaitEndsWithItsPlayMode)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    const std::string waits = "[WARNING] the legs are out of the start pose after joining (rlj2 27.64 degrees off): "
                              "the squat waits until they are in it\n";
    {
        SCOPED_TRACE("joined during play, the first goal minutes later");
        cycle("PlayOn", 0.0f, 0.0f, 3.0f, 0.0f, true);
        ASSERT_TRUE(beamOf(player().beamAndInit(mEntry.beforeKickOffBeam))); // as the start-up does
        mT += 120.0f;
        cycle("Goal_Left", 0.0f, 0.0f, 0.0f, 0.0f, true);
        ASSERT_TRUE(beamOf(player().dispatch()));
        testing::internal::CaptureStderr();
        int beams = 0;
        for (int i = 0; i < 10; ++i) {
            cycle("Goal_Left", -4.0f, 0.0f, 0.0f, 0.0f, true);
            beams += beamOf(player().dispatch()) ? 1 : 0;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(beams, 0);
    }
    {
        SCOPED_TRACE("the legs came back just before the kick-off");
        player().resetForTest();
        as(Formation::PT_ATTACKER_CENTRAL, 4);
        testing::internal::CaptureStderr();
        cycle("BeforeKickOff", 0.0f, 0.0f, 0.0f, 0.0f, true);
        ASSERT_TRUE(beamOf(player().dispatch()));
        cycle("BeforeKickOff", -3.2f, 1.3f, 0.0f, 0.0f, true);
        EXPECT_FALSE(beamOf(player().dispatch())) << "the wait";
        // the legs back: beamed once more, and the kick-off comes the next cycle
        cycle("BeforeKickOff", -3.2f, 1.3f, 0.0f, 0.0f);
        EXPECT_TRUE(beamOf(player().dispatch()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), waits);
        for (int i = 0; i < 5; ++i) {
            cycle("KickOff_Right", -3.2f, 1.3f, 0.0f, 0.0f);
            EXPECT_FALSE(beamOf(player().dispatch()));
        }
        mT += 60.0f;
        cycle("Goal_Left", -3.2f, 1.3f, 0.0f, 0.0f);
        ASSERT_TRUE(beamOf(player().dispatch()));
        int beams = 0;
        for (int i = 0; i < 10; ++i) {
            cycle("Goal_Left", -4.0f, 0.0f, 0.0f, 0.0f);
            beams += beamOf(player().dispatch()) ? 1 : 0;
        }
        EXPECT_EQ(beams, 0) << "a beam left over from the start-up";
    }
}

TEST_F(TeamPlayerTest, GoalKicksByNumberAndType)
{
    struct Case
    {
        const char* mode;
        Formation::PlayerType type;
        unsigned int unum;
        bool walks;
        Vector2f target; // of the walk
        float tol;
    } cases[] = {
        // our goal kick: number 4 goes for the ball whatever its type ...
        {"goal_kick_left", Formation::PT_GOALKEEPER, 4, true, Vector2f(-6.0f, 0.0f), 0.6f},
        // ... every other number takes its strategic position (home -2, 0)
        {"goal_kick_left", Formation::PT_GOALKEEPER, 1, true, Vector2f(-2.0f, 0.0f), 1e-3f},
        // their goal kick: fixed spots by type, the others play their behaviour
        {"goal_kick_right", Formation::PT_ATTACKER_6, 4, true, Vector2f(7.0f, 0.0f), 1e-3f},
        {"goal_kick_right", Formation::PT_DEFENDER_3, 4, true, Vector2f(-5.0f, -3.0f), 1e-3f},
        {"goal_kick_right", Formation::PT_MIDFIELDER_CENTER, 5, true, Vector2f(-2.0f, 0.0f), 1e-3f},
    };
    for (const Case& c : cases) {
        player().resetForTest();
        as(c.type, c.unum);
        cycle(c.mode, -3.0f, 2.0f, -6.0f, 0.0f);
        player().dispatch();
        const task::Walk* w = walk();
        ASSERT_TRUE(w) << c.mode << " " << c.type << " " << c.unum;
        EXPECT_NEAR(w->getTarget().x(), c.target.x(), c.tol) << c.mode << " " << c.type << " " << c.unum;
        EXPECT_NEAR(w->getTarget().y(), c.target.y(), c.tol) << c.mode << " " << c.type << " " << c.unum;
    }
}

TEST_F(TeamPlayerTest, GameOverWritesOneLinePerCycleAndNoAction)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    for (int i = 0; i < 2; ++i) {
        cycle("GameOver", 0.0f, 0.0f, 0.0f, 0.0f);
        testing::internal::CaptureStderr();
        const boost::shared_ptr<action::Action> a = player().dispatch();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] Player can not hanle playGameOver\n");
        EXPECT_FALSE(a);
    }
}

TEST_F(TeamPlayerTest, TheOpponentsFreeKickIsDefended)
{
    // our free kick: the role's play (the attacker goes for the ball); theirs: the defending position
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("free_kick_left", -3.0f, 2.0f, 1.0f, 1.0f);
    player().dispatch();
    ASSERT_TRUE(walk());
    const Vector2f ours = walk()->getTarget();
    player().resetForTest();
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("free_kick_right", -3.0f, 2.0f, 1.0f, 1.0f);
    player().dispatch();
    ASSERT_TRUE(walk());
    // runDefensePos: on the line from our goal centre to the ball, 0.618 of the way
    const Vector2f g(-10.5f, 0.0f), s(1.0f, 1.0f);
    const Vector2f expected = g + (s - g) * 0.618f;
    EXPECT_NEAR(walk()->getTarget().x(), expected.x(), 0.05f);
    EXPECT_NEAR(walk()->getTarget().y(), expected.y(), 0.05f);
    EXPECT_GT((walk()->getTarget() - ours).length(), 1.0f);
}

TEST_F(TeamPlayerTest, StillPoseSquatsAndDropsTheRoot)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("PlayOn", -3.0f, 0.0f, 0.0f, 0.0f);
    player().dispatch();
    ASSERT_TRUE(walk());
    cycle("KickOff_Right", -3.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(player().dispatch());
    EXPECT_TRUE(player().root().getSubTaskList().empty());
    EXPECT_EQ(motion_test::engine().entryTaskName(), "squat");
}

TEST_F(TeamPlayerTest, AFallenRobotGetsUpBeforeItKeepsStill)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    const char* modes[] = {"KickOff_Right", "BeforeKickOff", "Goal_Left"};
    for (const char* mode : modes) {
        player().resetForTest();
        task::KeepBalance::resetForTest();
        mT += 5.0f;
        // lying on the back for a second
        Sense s;
        s.playMode = mode;
        s.acc = Vector3f(0.0f, 9.5f, 0.5f);
        bool acted = false;
        for (int i = 0; i < 50; ++i) {
            mT += 0.02f;
            s.at(mT).allJoints(0.0f).apply(true);
            placeMe(-3.2f, 1.3f, 0.0f);
            const boost::shared_ptr<action::Action> a = player().dispatch();
            acted = acted || (a && !beamOf(a) && !player().balance().getSubTaskList().empty());
        }
        EXPECT_TRUE(acted) << mode << ": the balance watch started getting up";
        EXPECT_FALSE(player().balance().getSubTaskList().empty()) << mode << ": and was not cleared";
    }
}

TEST_F(TeamPlayerTest, RoleTable)
{
    struct Case
    {
        int type;
        const char* behaviour;
    } cases[] = {
        {Formation::PT_GOALKEEPER, "goalKeeperBehaviour"},
        {Formation::PT_DEFENDER_CENTRAL, "defenderSweeperBehaviour"},
        {Formation::PT_DEFENDER_SWEEPER, "defenderSweeperBehaviour"},
        {Formation::PT_DEFENDER_WING, "attackerCentralBehaviour"},
        {Formation::PT_MIDFIELDER_SWEEPER, "defaultBehaviour"},
        {Formation::PT_MIDFIELDER_CENTER, "attackerCentralBehaviour"},
        {Formation::PT_MIDFIELDER_WING, "defaultBehaviour"},
        {Formation::PT_ATTACKER_WING, "attackerCentralBehaviour"},
        {Formation::PT_ATTACKER_CENTRAL, "attackerCentralBehaviour"},
        {Formation::PT_JOYSTICK, "defaultBehaviour"},
        {Formation::PT_NULL, "defaultBehaviour"},
        {Formation::PT_ATTACKER_9, "attacker9Behaviour"},
        {Formation::PT_ATTACKER_8, "attacker8Behaviour"},
        {Formation::PT_ATTACKER_7, "attacker7Behaviour"},
        {Formation::PT_ATTACKER_6, "attacker6Behaviour"},
        {Formation::PT_ATTACKER_5, "attacker5Behaviour"},
        {Formation::PT_DEFENDER_4, "defender4Behaviour"},
        {Formation::PT_DEFENDER_3, "defender3Behaviour"},
        {Formation::PT_DEFENDER_2, "defender2Behaviour"},
        {42, "defaultBehaviour"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soccer::TeamPlayer::roleBehaviourName(static_cast<Formation::PlayerType>(c.type)), c.behaviour)
            << c.type;
}

TEST_F(TeamPlayerTest, AttackerOffsetTable)
{
    typedef soccer::TeamPlayer T;
    const T::TBehaviour rows[] = {&T::attacker9Behaviour, &T::attacker8Behaviour, &T::attacker7Behaviour,
                                  &T::attacker6Behaviour, &T::attacker5Behaviour, &T::attackerCentralBehaviour};
    // columns: fastest 4, 5, 6, 7, 8, 9, and any other number (3)
    const float table[6][7][2] = {
        {{7, 0}, {1.5f, -1.2f}, {3, -2.4f}, {3, 2.4f}, {1.5f, 1.2f}, {7, 0}, {7, 0}},
        {{6, 0}, {3, -2.4f}, {3, 2.4f}, {1.5f, 1.2f}, {6, 0}, {1.5f, -1.2f}, {6, 0}},
        {{5, 0}, {3, 2.4f}, {1.5f, 1.2f}, {5, 0}, {1.5f, -1.2f}, {3, -2.4f}, {5, 0}},
        {{3, 0}, {1.5f, 1.2f}, {3, 0}, {1.5f, -1.2f}, {3, -2.4f}, {3, 2.4f}, {3, 0}},
        {{4, 0}, {4, 0}, {1.5f, -1.2f}, {3, -2.4f}, {3, 2.4f}, {1.5f, 1.2f}, {4, 0}},
        {{1.5f, 1.2f}, {1.5f, -1.2f}, {1.5f, 0}, {1.5f, 0}, {1.5f, 0}, {1.5f, 0}, {1.5f, 0}},
    };
    const unsigned int fastest[7] = {4, 5, 6, 7, 8, 9, 3};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            const Vector2f d = T::attackerOffset(rows[r], fastest[c]);
            EXPECT_FLOAT_EQ(d.x(), table[r][c][0]) << r << " " << c;
            EXPECT_FLOAT_EQ(d.y(), table[r][c][1]) << r << " " << c;
        }
    for (unsigned int f : {0u, 4u, 9u, 11u}) {
        EXPECT_FLOAT_EQ(T::attackerOffset(&T::attackerWingBehaviour, f).y(), -1.2f);
        EXPECT_FLOAT_EQ(T::attackerOffset(&T::middleFielderBehaviour, f).y(), 1.2f);
    }
}

TEST_F(TeamPlayerTest, TheAttackerWalksToItsSupportSpot)
{
    // nobody is known to be fastest (the player map is empty): the column of any other number
    as(Formation::PT_ATTACKER_6, 6);
    cycle("PlayOn", -3.0f, 2.0f, 1.0f, 1.0f);
    player().dispatch();
    ASSERT_TRUE(walk());
    EXPECT_NEAR(walk()->getTarget().x(), 1.0f - 3.0f, 1e-4f);
    EXPECT_NEAR(walk()->getTarget().y(), 1.0f, 1e-4f);
    EXPECT_NEAR(walk()->getDirection(), 0.0f, 1e-4f);
}

TEST_F(TeamPlayerTest, KeepersAreaGate)
{
    as(Formation::PT_GOALKEEPER, 1);
    struct Case
    {
        Vector2f me, ball;
        bool keep;
    } cases[] = {
        {Vector2f(-9.5f, 0.0f), Vector2f(-8.0f, 1.0f), true},   // the ball 2.7 m from our goal centre
        {Vector2f(-9.5f, 0.0f), Vector2f(-5.0f, 0.0f), false},  // 5.5 m
        {Vector2f(-9.5f, 0.0f), Vector2f(-7.0f, 0.0f), true},   // 3.5 m: inclusive
        {Vector2f(-8.6f, 0.0f), Vector2f(-9.0f, 0.0f), false},  // I stand outside the area (x)
        {Vector2f(-9.5f, 1.96f), Vector2f(-9.0f, 0.0f), false}, // ... (y)
        {Vector2f(-9.5f, -1.9f), Vector2f(-9.0f, 0.0f), true},
    };
    for (const Case& c : cases) {
        cycle("PlayOn", c.me.x(), c.me.y(), c.ball.x(), c.ball.y());
        EXPECT_EQ(player().shouldKeepGoal(), c.keep) << c.me << " " << c.ball;
    }
}

TEST_F(TeamPlayerTest, CoverPoints)
{
    as(Formation::PT_GOALKEEPER, 1);
    struct Case
    {
        Vector2f ball, expected;
        float tol;
    } cases[] = {
        {Vector2f(-5.0f, 0.0f), Vector2f(-10.0f, 0.0f), 0.01f},
        {Vector2f(-10.5f, 0.0f), Vector2f(-10.0f, 0.0f), 0.01f},
        // far to the side: y clamped (x -10.38 before the field clamp below)
        {Vector2f(-10.0f, 6.0f), Vector2f(-10.3f, 0.995f), 0.01f},
        {Vector2f(-10.0f, -6.0f), Vector2f(-10.3f, -0.995f), 0.01f},
        {Vector2f(-8.0f, 3.0f), Vector2f(-9.749f, 0.995f), 0.01f},
        // behind our goal line: the point stays on the field
        {Vector2f(-11.0f, 0.0f), Vector2f(-10.3f, 0.0f), 0.01f},
        {Vector2f(-10.9f, 3.0f), Vector2f(-10.3f, 0.995f), 0.01f},
    };
    for (const Case& c : cases) {
        cycle("PlayOn", -9.5f, 0.0f, c.ball.x(), c.ball.y());
        const Vector2f p = player().calGoalKeeperDefensePos();
        EXPECT_NEAR(p.x(), c.expected.x(), c.tol) << c.ball;
        EXPECT_NEAR(p.y(), c.expected.y(), c.tol) << c.ball;
        EXPECT_GE(p.x(), -10.5f) << c.ball;
    }
}

TEST_F(TeamPlayerTest, OpenPositionIsTheCentreOfMyFreeSpace)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("PlayOn", 0.0f, 0.0f, 0.0f, 0.0f);
    // no other player: the centre of the box x [-5, 5], y [-5, 5]
    player().runOpenPos();
    ASSERT_TRUE(walk());
    EXPECT_NEAR(walk()->getTarget().x(), 0.0f, 1e-3f);
    EXPECT_NEAR(walk()->getTarget().y(), 0.0f, 1e-3f);
    // an opponent at (2, 0) cuts the box at x = 1: x [-5, 1], centre -2
    player().resetForTest();
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("PlayOn", 0.0f, 0.0f, 0.0f, 0.0f);
    wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players({Vector2f(2.0f, 0.0f)}));
    player().runOpenPos();
    ASSERT_TRUE(walk());
    EXPECT_NEAR(walk()->getTarget().x(), -2.0f, 1e-3f);
    EXPECT_NEAR(walk()->getTarget().y(), 0.0f, 1e-3f);
}

TEST_F(TeamPlayerTest, OpenPositionFallsBackToTheStrategicPosition)
{
    // standing beyond the box (the ball's 5 m reach ends at x = 10.5 - ... ): x 10.6 is outside
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("PlayOn", 0.0f, 9.0f, 0.0f, 0.0f); // y 9: beyond the box's top (5)
    player().runOpenPos();
    ASSERT_TRUE(walk());
    EXPECT_NEAR(walk()->getTarget().x(), -2.0f, 1e-3f); // home (-2, 0), attraction 0
    EXPECT_NEAR(walk()->getTarget().y(), 0.0f, 1e-3f);
}

TEST_F(TeamPlayerTest, AllAttackLateInTheGame)
{
    as(Formation::PT_ATTACKER_CENTRAL, 4);
    cycle("PlayOn", 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(player().shouldAllAttack()); // game time 20 s
}

} // namespace
