/*
 * Checks the server-setting names and constants. Each play mode and team side must map to its name
 * and back. Lookup must accept only exact, case-sensitive spellings, and out-of-range values or
 * unknown names must fall to the null members. The enum numbering, and the field, timing and
 * team-size constants with their half and whole pairs, must keep their values.
 */
#include <gtest/gtest.h>

#include <string>

#include "SoccerDefines.h"

using namespace serversetting;

TEST(SoccerDefines, EveryPlayModeNameRoundTrips)
{
    // The loop includes PM_NULL, whose name "unknown" must map back to PM_NULL.
    for (int v = PM_BEFORE_KICK_OFF; v <= PM_NULL; ++v) {
        const TPlayMode pm = static_cast<TPlayMode>(v);
        const std::string name = getPlayModeName(pm);
        EXPECT_EQ(getPlayModeByName(name), pm) << name;
    }
    EXPECT_EQ(getPlayModeName(PM_NULL), "unknown");
    // -1 and 18 lie on either side of the range 0..17, so neither has a name.
    EXPECT_EQ(getPlayModeName(static_cast<TPlayMode>(-1)), "unknown");
    EXPECT_EQ(getPlayModeName(static_cast<TPlayMode>(18)), "unknown");
}

TEST(SoccerDefines, PlayModeNamesAreExactAndCaseSensitive)
{
    // Each real name must match in both directions; each near miss must give PM_NULL.
    const struct
    {
        const char* name;
        TPlayMode mode;
    } cases[] = {
        {"BeforeKickOff", PM_BEFORE_KICK_OFF},
        {"KickOff_Left", PM_KICK_OFF_LEFT},
        {"KickOff_Right", PM_KICK_OFF_RIGHT},
        {"PlayOn", PM_PLAY_ON},
        {"KickIn_Left", PM_KICK_IN_LEFT},
        {"KickIn_Right", PM_KICK_IN_RIGHT},
        {"corner_kick_left", PM_CORNER_KICK_LEFT},
        {"corner_kick_right", PM_CORNER_KICK_RIGHT},
        {"goal_kick_left", PM_GOAL_KICK_LEFT},
        {"goal_kick_right", PM_GOAL_KICK_RIGHT},
        {"offside_left", PM_OFFSIDE_LEFT},
        {"offside_right", PM_OFFSIDE_RIGHT},
        {"GameOver", PM_GAME_OVER},
        {"Goal_Left", PM_GOAL_LEFT},
        {"Goal_Right", PM_GOAL_RIGHT},
        {"free_kick_left", PM_FREE_KICK_LEFT},
        {"free_kick_right", PM_FREE_KICK_RIGHT},
        // near misses
        {"playon", PM_NULL},
        {"PlayOn ", PM_NULL},
        {" PlayOn", PM_NULL},
        {"goal_left", PM_NULL},
        {"Corner_Kick_Left", PM_NULL},
        {"unknown", PM_NULL},
        {"", PM_NULL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getPlayModeByName(std::string(c.name)), c.mode) << '"' << c.name << '"';
        // Near misses are checked one way only, since PM_NULL's name is "unknown", not the case's
        // text.
        if (c.mode != PM_NULL) {
            EXPECT_EQ(getPlayModeName(c.mode), c.name);
        }
    }
    // numbering follows the server's order
    EXPECT_EQ(int(PM_PLAY_ON), 3);
    EXPECT_EQ(int(PM_FREE_KICK_RIGHT), 16);
    EXPECT_EQ(int(PM_NULL), 17);
    EXPECT_EQ(sizeof(TPlayMode), 4u);
}

TEST(SoccerDefines, TeamSides)
{
    EXPECT_EQ(getTeamIndexByName(std::string("left")), TI_LEFT);
    EXPECT_EQ(getTeamIndexByName(std::string("right")), TI_RIGHT);
    // Case and trailing spaces matter, so each of these gives TI_NULL.
    for (const char* other : {"Left", "RIGHT", "unknown", "", "left "})
        EXPECT_EQ(getTeamIndexByName(std::string(other)), TI_NULL) << other;
    EXPECT_EQ(getTeamIndexName(TI_LEFT), "left");
    EXPECT_EQ(getTeamIndexName(TI_RIGHT), "right");
    EXPECT_EQ(getTeamIndexName(TI_NULL), "unknown");
    EXPECT_EQ(getTeamIndexByName(getTeamIndexName(TI_NULL)), TI_NULL);
    EXPECT_EQ(int(TI_RIGHT), 1);
}

TEST(SoccerDefines, FieldConstantsAreConsistent)
{
    EXPECT_EQ(field_length, 21.0f);
    EXPECT_EQ(field_width, 14.0f);
    // The comparisons are exact, and doubling a float is exact, so each half must be exactly half
    // its whole.
    EXPECT_EQ(half_field_length * 2, field_length);
    EXPECT_EQ(half_field_width * 2, field_width);
    EXPECT_EQ(half_goal_width * 2, goal_width);
    EXPECT_EQ(half_penalty_width * 2, penalty_width);
    EXPECT_EQ(half_goal_width, 1.05f);
    EXPECT_EQ(sim_step, 0.02f);
    EXPECT_EQ(ball_radius, 0.042f);
    EXPECT_EQ(rule_half_time, 300.0f);
    EXPECT_EQ(teammate_nums, 11u);
    EXPECT_EQ(opponent_nums, 11u);
}
