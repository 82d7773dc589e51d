// The player's decision cycle: team talk, head action, play-mode dispatch and
// the order of the cycle's parts; the formation choice.

#include <gtest/gtest.h>

#include "action/Actions.h"
#include "action/JointAction.h"
#include "action/Say.h"
#include "perception/Message.h"
#include "soccer_world.h"

#include <string>
#include <vector>

using configuration::Formation;
using math::Vector2f;
using namespace serversetting;
using namespace soccer_test;

namespace {

// Helpers shared by the cycle tests. Each test sets the world model's perception through perceive
// before calling think or myhear.
class PlayerCycle : public SoccerTest
{
protected:
    static const action::Actions::TActionPtrs& parts(const boost::shared_ptr<action::Action>& a)
    {
        // The cast is on a reference, so an action that is not an Actions throws std::bad_cast
        // instead of returning null.
        return dynamic_cast<const action::Actions&>(*a).get();
    }
    static Formation::FormationData entry(Formation::PlayerType type)
    {
        // Value-initialisation zeroes every other field, so only the player type differs between
        // entries.
        Formation::FormationData d = Formation::FormationData();
        d.type = type;
        return d;
    }
    /** A perception at time @p t with vision or not, and the hear lists given. */
    static void perceive(float t, bool vision, const std::string& hears = "", const std::string& mode = "PlayOn")
    {
        // All joints are set to 0 at time t, with the given play mode. The hear lists are appended
        // after the Sense text so they arrive in the same message.
        Sense s;
        s.at(t).allJoints(0.0f);
        s.playMode = mode;
        if (vision)
            s.ball(2.0f, 0.0f, -20.0f).flags(4);
        wm().setTestPerception(boost::make_shared<perception::Perception>(s.text() + hears));
    }
};

TEST_F(PlayerCycle, GoalkeeperSaysFirstThenHeadThenHandler)
{
    // The test sets the side to left so the team talk of the goalkeeper has a side.
    perception::GameState::setOurTeamIndex(TI_LEFT);
    struct Case
    {
        Formation::PlayerType type;
        bool vision;
        std::size_t parts;
    } cases[] = {{Formation::PT_GOALKEEPER, true, 3},
                 {Formation::PT_GOALKEEPER, false, 3},
                 {Formation::PT_ATTACKER_CENTRAL, true, 2},
                 {Formation::PT_NULL, false, 2}};
    // A goalkeeper's action has three parts: say, head and handler mark. Other types have only
    // head and mark, with or without vision.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + (c.vision ? " with vision" : " without"));
        RecordingPlayer player;
        const Formation::FormationData d = entry(c.type);
        player.setFormationForTest(&d);
        perceive(20.04f, c.vision);
        boost::shared_ptr<action::Action> a = player.think();
        ASSERT_EQ(parts(a).size(), c.parts);
        // i walks the parts in order, so a say out of first place fails the head or mark cast.
        std::size_t i = 0;
        if (c.type == Formation::PT_GOALKEEPER) {
            EXPECT_TRUE(dynamic_cast<const action::Say*>(parts(a)[i++].get()));
        }
        const action::JointAction* head = dynamic_cast<const action::JointAction*>(parts(a)[i++].get());
        ASSERT_TRUE(head);
        // the head action holds every body joint at 0 as well: the handler's
        // speeds come later in the text and win
        float speed = 1.0f;
        // rlj3 is a leg joint. Its speed of 0 shows the head action also holds the body.
        EXPECT_TRUE(head->getDegree(motion_test::jid("rlj3"), speed));
        EXPECT_EQ(speed, 0.0f);
        const Mark* mark = dynamic_cast<const Mark*>(parts(a)[i++].get());
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->name(), "playPlayOn");
        EXPECT_EQ(player.handlers, std::vector<std::string>{"playPlayOn"});

        const std::string text = a->command();
        const std::size_t say = text.find("(say "), he1 = text.find("(he1 "), rle3 = text.find("(rle3 "),
                          handler = text.find("(mark ");
        ASSERT_NE(he1, std::string::npos);
        ASSERT_NE(handler, std::string::npos);
        // The handler's joint commands come after the head's in the command text, which is why the
        // handler's speeds win.
        EXPECT_LT(he1, handler);
        EXPECT_LT(rle3, handler);
        if (c.type == Formation::PT_GOALKEEPER) {
            // The goalkeeper's say opens the command text, at offset 0.
            EXPECT_EQ(say, 0u) << text;
        } else {
            EXPECT_EQ(say, std::string::npos) << text;
        }
    }
}

TEST_F(PlayerCycle, GoalkeeperRebuildsThePassZonesOnWholeSecondsAndSpeaksEveryCycle)
{
    RecordingPlayer player;
    const Formation::FormationData d = entry(Formation::PT_GOALKEEPER);
    player.setFormationForTest(&d);
    // Each cycle starts with the zone seeded at (2, 2) and the fastest teammate at 9, so any
    // rebuild shows.
    placeBall(6.0f, 0.0f); // zone (7, 3); nobody on the field: attack scores, best (7, 1)
    wm().setBestZone(2, 2);
    wm().setHearOurFastestToBallNum(9);
    struct Case
    {
        float t;
        int zx, zy;
    } cases[] = {{12.02f, 2, 2}, {12.0f, 7, 1}, {12.5f, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        perceive(c.t, false);
        // The ball is placed again after each new perception so every case sees it at (6, 0).
        placeBall(6.0f, 0.0f);
        boost::shared_ptr<action::Action> a = player.think();
        EXPECT_EQ(wm().getNowFormation(), Formation::FT_ATTACK_MIDDLE);
        EXPECT_EQ(wm().getBestZoneX(), c.zx);
        EXPECT_EQ(wm().getBestZoneY(), c.zy);
        // The fastest teammate becomes 4 in every case, whether or not the zones were rebuilt.
        EXPECT_EQ(wm().getHearOurFastestToBallNum(), 4u);
        const action::Say* say = dynamic_cast<const action::Say*>(parts(a).at(0).get());
        ASSERT_TRUE(say);
        // The say carries the formation, the zone and the fastest teammate of this cycle, so it
        // changes along with the zone.
        EXPECT_EQ(say->message(), Message::MakeDirectMsg(Formation::FT_ATTACK_MIDDLE, c.zx, c.zy, 4));
    }
}

TEST_F(PlayerCycle, HeadActionWithoutVisionKeepsTheSearchSpeeds)
{
    RecordingPlayer player;
    // Joint 0 should run at -120 and joint 1 at 30 while nothing is seen.
    wm().setSearchSpeedX(-120.0f);
    wm().setSearchSpeedY(30.0f);
    perceive(3.02f, false);
    boost::shared_ptr<action::Action> a = player.think();
    const action::JointAction* head = dynamic_cast<const action::JointAction*>(parts(a).at(0).get());
    ASSERT_TRUE(head);
    float speed = 0.0f;
    ASSERT_TRUE(head->getDegree(0, speed));
    EXPECT_NEAR(speed, -120.0f, 1e-3f);
    ASSERT_TRUE(head->getDegree(1, speed));
    EXPECT_NEAR(speed, 30.0f, 1e-3f);

    // with vision of the ball and the flags the camera holds the head still
    perceive(3.04f, true);
    a = player.think();
    head = dynamic_cast<const action::JointAction*>(parts(a).at(0).get());
    ASSERT_TRUE(head);
    ASSERT_TRUE(head->getDegree(0, speed));
    // With vision, joint 0 gets speed 0 even though the search speeds are still set.
    EXPECT_EQ(speed, 0.0f);
}

TEST_F(PlayerCycle, DispatchOfEveryPlayModeForBothSides)
{
    struct Case
    {
        TPlayMode mode;
        const char* left;  // handler when we play on the left
        const char* right; // when we play on the right
    } cases[] = {
        {PM_BEFORE_KICK_OFF, "playBeforeKickOff", "playBeforeKickOff"},
        {PM_KICK_OFF_LEFT, "playOurKickOff", "playOppKickOff"},
        {PM_KICK_OFF_RIGHT, "playOppKickOff", "playOurKickOff"},
        {PM_PLAY_ON, "playPlayOn", "playPlayOn"},
        {PM_KICK_IN_LEFT, "playOurKickIn", "playOppKickIn"},
        {PM_KICK_IN_RIGHT, "playOppKickIn", "playOurKickIn"},
        {PM_CORNER_KICK_LEFT, "playOurCornerKick", "playOppCornerKick"},
        {PM_CORNER_KICK_RIGHT, "playOppCornerKick", "playOurCornerKick"},
        {PM_GOAL_KICK_LEFT, "playOurGoalKick", "playOppGoalKick"},
        {PM_GOAL_KICK_RIGHT, "playOppGoalKick", "playOurGoalKick"},
        {PM_OFFSIDE_LEFT, "playOurOffSide", "playOppOffSide"},
        {PM_OFFSIDE_RIGHT, "playOppOffSide", "playOurOffSide"},
        {PM_GAME_OVER, "playGameOver", "playGameOver"},
        {PM_GOAL_LEFT, "playOurGoal", "playOppGoal"},
        {PM_GOAL_RIGHT, "playOppGoal", "playOurGoal"},
        {PM_FREE_KICK_LEFT, "playOurFreeKick", "playOppFreeKick"},
        {PM_FREE_KICK_RIGHT, "playOppFreeKick", "playOurFreeKick"},
    };
    // The table must stay at exactly 17 modes so no play mode is missed.
    ASSERT_EQ(sizeof cases / sizeof cases[0], 17u);
    const TTeamIndex sides[] = {TI_LEFT, TI_RIGHT, TI_NULL};
    for (const Case& c : cases) {
        for (TTeamIndex side : sides) {
            SCOPED_TRACE(getPlayModeName(c.mode) + " side " + std::to_string(side));
            perception::GameState::setOurTeamIndex(side);
            // getPlayModeName gives the text that the parser turns back into the mode, as the
            // ASSERT below checks.
            perceive(5.0f, false, "", getPlayModeName(c.mode));
            ASSERT_EQ(wm().getPlayMode(), c.mode);
            RecordingPlayer player;
            testing::internal::CaptureStderr();
            boost::shared_ptr<action::Action> a = player.think();
            // No known mode may print a warning, whatever the side.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            // an unknown side is never ours: the opponent's handler of a pair
            const char* expected = side == TI_LEFT ? c.left : side == TI_RIGHT ? c.right : c.right;
            if (side == TI_NULL && std::string(c.left) != c.right)
                expected = std::string(c.left).find("Opp") != std::string::npos ? c.left : c.right;
            ASSERT_EQ(player.handlers.size(), 1u);
            EXPECT_EQ(player.handlers[0], expected);
            // The last part of the action is the handler's mark, and it must match the recorded
            // handler.
            EXPECT_EQ(dynamic_cast<const Mark&>(*parts(a).back()).name(), expected);
        }
    }
}

TEST_F(PlayerCycle, UnknownPlayModeWarnsAndPlaysOn)
{
    perception::GameState::setOurTeamIndex(TI_LEFT);
    perceive(5.0f, false, "", "no_such_mode");
    // An unknown mode name parses to PM_NULL without a parse error.
    ASSERT_EQ(wm().getPlayMode(), PM_NULL);
    RecordingPlayer player;
    testing::internal::CaptureStderr();
    player.think();
    // Only this warning is printed, and playPlayOn is the fallback handler.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WARNING] Player can not handle this Play Mode!\n");
    EXPECT_EQ(player.handlers, std::vector<std::string>{"playPlayOn"});
}

TEST_F(PlayerCycle, HearWritesTheTeamPictureLastMessageWins)
{
    perception::GameState::setOurTeamIndex(TI_LEFT);
    const std::string direct1 = Message::MakeDirectMsg(Formation::FT_DEFEND_MIDDLE, 2, 3, 1);
    const std::string direct2 = Message::MakeDirectMsg(Formation::FT_ATTACK_LEFT, 6, 0, 5);
    auto hear = [](const std::string& body) {
        // Every payload is stamped with the hear time 12.34 on the left side, so the hear filter
        // keeps it.
        return "(hear 12.34 -30.5 " + Message::makePayload(TI_LEFT, 12.34f, body) + ")";
    };
    struct Case
    {
        const char* what;
        std::string hears;
        Formation::FormationType ft;
        int zx, zy;
        unsigned int fastest;
    } cases[] = {
        {"one direct message", hear(direct1), Formation::FT_DEFEND_MIDDLE, 2, 3, 1},
        {"no direct message: the defaults", hear("hello"), Formation::FT_HOME, -1, -1, 4},
        {"two messages: the second", hear(direct1) + hear(direct2), Formation::FT_ATTACK_LEFT, 6, 0, 5},
        {"a direct message, then none", hear(direct2) + hear("xyz"), Formation::FT_HOME, -1, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The seeds differ from every expected value so each field's change is visible.
        wm().setNowFormation(Formation::FT_ATTACK_RIGHT);
        wm().setBestZone(5, 5);
        wm().setHearOurFastestToBallNum(9);
        perceive(12.34f, false, c.hears);
        ASSERT_FALSE(wm().lastPerception().hear().empty());
        RecordingPlayer player;
        player.myhear();
        EXPECT_EQ(wm().getNowFormation(), c.ft);
        EXPECT_EQ(wm().getBestZoneX(), c.zx);
        EXPECT_EQ(wm().getBestZoneY(), c.zy);
        EXPECT_EQ(wm().getHearOurFastestToBallNum(), c.fastest);
    }
    // nothing heard: nothing changes
    wm().setBestZone(5, 5);
    perceive(12.36f, false);
    RecordingPlayer().myhear();
    EXPECT_EQ(wm().getBestZoneX(), 5);
}

TEST_F(PlayerCycle, AHeardMessageOverridesTheGoalkeepersOwnPicture)
{
    perception::GameState::setOurTeamIndex(TI_LEFT);
    RecordingPlayer player;
    const Formation::FormationData d = entry(Formation::PT_GOALKEEPER);
    player.setFormationForTest(&d);
    perceive(
        12.34f, false,
        "(hear 12.34 self " +
            Message::makePayload(TI_LEFT, 12.34f, Message::MakeDirectMsg(Formation::FT_DEFEND_LEFT, 1, 2, 3)) +
            ")");
    // The goalkeeper builds its own picture in think, yet the heard FT_DEFEND_LEFT and fastest 3
    // are what remain afterward.
    player.think();
    EXPECT_EQ(wm().getNowFormation(), Formation::FT_DEFEND_LEFT);
    EXPECT_EQ(wm().getHearOurFastestToBallNum(), 3u);
}

TEST_F(PlayerCycle, ChooseFormationFromTheOpponents)
{
    struct Case
    {
        std::vector<float> xs;
        Formation::FormationType ft;
    } cases[] = {
        {{}, Formation::FT_ATTACK_MIDDLE},
        {{-3, -3, -3}, Formation::FT_ATTACK_MIDDLE},
        {{1, 1, 7, 7, 7, 7, 7}, Formation::FT_DEFEND_MIDDLE},
        {{1, 1, 1, 1, 7}, Formation::FT_HOME},
        // strict bounds: -2, 0 and 6.5 count in no group
        {{-2, -2, -2, 1, 1, 1, 1}, Formation::FT_HOME},
        {{-2.01f, -2.01f, -2.01f, 1, 1, 1, 1}, Formation::FT_ATTACK_MIDDLE},
        {{0, 0, 0, 0, 1, 1, 1}, Formation::FT_ATTACK_MIDDLE},
        {{0.01f, 0.01f, 0.01f, 0.01f}, Formation::FT_HOME},
        {{6.5f, 6.5f, 6.5f, 6.5f, 6.5f}, Formation::FT_HOME},
        {{6.51f, 6.51f, 6.51f, 6.51f, 6.51f}, Formation::FT_DEFEND_MIDDLE},
        {{6.51f, 6.51f, 6.51f, 6.51f}, Formation::FT_HOME},
    };
    RecordingPlayer player;
    for (const Case& c : cases) {
        std::vector<Vector2f> at;
        std::string trace;
        for (float x : c.xs) {
            // y is fixed at 1, so only x decides the group.
            at.push_back(Vector2f(x, 1.0f));
            trace += std::to_string(x) + " ";
        }
        SCOPED_TRACE(trace);
        // The first map is left empty. Only the players built from at are set before each choice.
        wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players(at));
        EXPECT_EQ(player.chooseFormation(), c.ft);
    }
}

} // namespace
