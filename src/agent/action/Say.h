#ifndef ACTION_SAY_H
#define ACTION_SAY_H

#include "action/Action.h"
#include "SoccerDefines.h"

namespace action {

/**
 * A team-talk message. The side letter and the time stamp come from the game
 * time and our side, taken when the Say is built (on the think thread), so
 * the act thread that turns it into text reads nothing that changes.
 */
class Say : public Action
{
public:
    /** Takes the game time and our side from the world model now. */
    explicit Say(const std::string& msg);

    /** Uses the given game time (seconds) and side. */
    Say(const std::string& msg, float gameTime, serversetting::TTeamIndex side);

    const std::string& message() const { return mMsg; }

    std::string command() const override;

private:
    std::string mMsg;
    float mGameTime;
    serversetting::TTeamIndex mSide;
};

} // namespace action

#endif
