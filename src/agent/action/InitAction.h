#ifndef ACTION_INITACTION_H
#define ACTION_INITACTION_H

#include "action/Action.h"

namespace action {

/** Tells the server our uniform number and team name. */
class InitAction : public Action
{
public:
    InitAction(const std::string& teamname, unsigned int unum) : mTeamname(teamname), mUnum(unum) {}

    std::string command() const override;

private:
    std::string mTeamname;
    unsigned int mUnum;
};

} // namespace action

#endif
