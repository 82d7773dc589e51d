/*
 * Writes the init command from the uniform number and team name.
 */
#include "action/InitAction.h"

namespace action {

std::string InitAction::command() const
{
    return "(init (unum " + std::to_string(mUnum) + ")(teamname " + mTeamname + "))";
}

} // namespace action
