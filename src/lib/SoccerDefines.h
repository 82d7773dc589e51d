#ifndef LORVANE_SOCCERDEFINES_H
#define LORVANE_SOCCERDEFINES_H

// What the agent knows of the simulation server's rules without being told:
// play modes and team sides with the server's names for them, and the fixed
// field, goal, ball and timing constants.

#include <cstdint>
#include <string>

namespace serversetting {

enum TPlayMode : std::int32_t
{
    PM_BEFORE_KICK_OFF = 0,
    PM_KICK_OFF_LEFT = 1,
    PM_KICK_OFF_RIGHT = 2,
    PM_PLAY_ON = 3,
    PM_KICK_IN_LEFT = 4,
    PM_KICK_IN_RIGHT = 5,
    PM_CORNER_KICK_LEFT = 6,
    PM_CORNER_KICK_RIGHT = 7,
    PM_GOAL_KICK_LEFT = 8,
    PM_GOAL_KICK_RIGHT = 9,
    PM_OFFSIDE_LEFT = 10,
    PM_OFFSIDE_RIGHT = 11,
    PM_GAME_OVER = 12,
    PM_GOAL_LEFT = 13,
    PM_GOAL_RIGHT = 14,
    PM_FREE_KICK_LEFT = 15,
    PM_FREE_KICK_RIGHT = 16,
    PM_NULL = 17
};

enum TTeamIndex : std::int32_t
{
    TI_LEFT = 0,
    TI_RIGHT = 1,
    TI_NULL = 2
};

// field, metres
const float field_length = 21.0f;
const float half_field_length = 10.5f;
const float field_width = 14.0f;
const float half_field_width = 7.0f;
const float field_height = 40.0f;
const float border_size = 10.0f;
const float free_kick_distance = 1.3f;
const float penalty_length = 1.8f;
const float penalty_width = 3.9f;
const float half_penalty_width = 1.95f;
const float goal_width = 2.1f;
const float half_goal_width = 1.05f;
const float goal_height = 0.8f;
const float goal_depth = 0.6f;
const float flag_height = 0.0f;
const float flag_border_size = 2.0f;

// ball
const float ball_radius = 0.042f;
const float ball_mass = 0.026f;
const float ball_angular_drag = 0.00005f;
const float ball_linear_drag = 0.01f;

// time, seconds
const float sim_step = 0.02f;
const float acceleration_of_gravity = 9.81f;
const float rule_goal_pause_time = 3.0f;
const float rule_kick_in_pause_time = 1.0f;
const float rule_half_time = 300.0f;
const float rule_drop_ball_time = 30.0f;
const float wait_before_kick_off = 2.0f;

const unsigned int teammate_nums = 11;
const unsigned int opponent_nums = 11;

namespace detail {
struct PlayModeName
{
    TPlayMode mode;
    const char* name;
};

// in the order the server names are tried when reading
const PlayModeName playModeNames[] = {
    {PM_PLAY_ON, "PlayOn"},
    {PM_BEFORE_KICK_OFF, "BeforeKickOff"},
    {PM_KICK_OFF_LEFT, "KickOff_Left"},
    {PM_KICK_OFF_RIGHT, "KickOff_Right"},
    {PM_KICK_IN_LEFT, "KickIn_Left"},
    {PM_KICK_IN_RIGHT, "KickIn_Right"},
    {PM_CORNER_KICK_LEFT, "corner_kick_left"},
    {PM_CORNER_KICK_RIGHT, "corner_kick_right"},
    {PM_GOAL_KICK_LEFT, "goal_kick_left"},
    {PM_GOAL_KICK_RIGHT, "goal_kick_right"},
    {PM_OFFSIDE_LEFT, "offside_left"},
    {PM_OFFSIDE_RIGHT, "offside_right"},
    {PM_GAME_OVER, "GameOver"},
    {PM_GOAL_LEFT, "Goal_Left"},
    {PM_GOAL_RIGHT, "Goal_Right"},
    {PM_FREE_KICK_LEFT, "free_kick_left"},
    {PM_FREE_KICK_RIGHT, "free_kick_right"},
};
} // namespace detail

/// the play mode of a server name (exact, case-sensitive); PM_NULL if none
template <typename STRING>
TPlayMode getPlayModeByName(const STRING& name)
{
    for (const detail::PlayModeName& entry : detail::playModeNames)
        if (name == entry.name)
            return entry.mode;
    return PM_NULL;
}

/// the server name of a play mode; "unknown" for PM_NULL and any other value
template <typename MODE>
std::string getPlayModeName(MODE pm)
{
    switch (pm) {
    case PM_BEFORE_KICK_OFF:
        return "BeforeKickOff";
    case PM_KICK_OFF_LEFT:
        return "KickOff_Left";
    case PM_KICK_OFF_RIGHT:
        return "KickOff_Right";
    case PM_PLAY_ON:
        return "PlayOn";
    case PM_KICK_IN_LEFT:
        return "KickIn_Left";
    case PM_KICK_IN_RIGHT:
        return "KickIn_Right";
    case PM_CORNER_KICK_LEFT:
        return "corner_kick_left";
    case PM_CORNER_KICK_RIGHT:
        return "corner_kick_right";
    case PM_GOAL_KICK_LEFT:
        return "goal_kick_left";
    case PM_GOAL_KICK_RIGHT:
        return "goal_kick_right";
    case PM_OFFSIDE_LEFT:
        return "offside_left";
    case PM_OFFSIDE_RIGHT:
        return "offside_right";
    case PM_GAME_OVER:
        return "GameOver";
    case PM_GOAL_LEFT:
        return "Goal_Left";
    case PM_GOAL_RIGHT:
        return "Goal_Right";
    case PM_FREE_KICK_LEFT:
        return "free_kick_left";
    case PM_FREE_KICK_RIGHT:
        return "free_kick_right";
    default:
        return "unknown";
    }
}

/// "left" gives TI_LEFT, "right" TI_RIGHT, anything else TI_NULL
template <typename STRING>
TTeamIndex getTeamIndexByName(const STRING& name)
{
    if (name == "left")
        return TI_LEFT;
    if (name == "right")
        return TI_RIGHT;
    return TI_NULL;
}

/// "left", "right" or "unknown"
template <typename INDEX>
std::string getTeamIndexName(INDEX ti)
{
    switch (ti) {
    case TI_LEFT:
        return "left";
    case TI_RIGHT:
        return "right";
    default:
        return "unknown";
    }
}

} // namespace serversetting

#endif
