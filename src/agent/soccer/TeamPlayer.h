#ifndef SOCCER_TEAMPLAYER_H
#define SOCCER_TEAMPLAYER_H

// STAND-IN for the team player: the start-up handshake (scene, first
// perception, init command, wait for the uniform number, one beam) and an
// all-zero joint command in every cycle. The player's decision cycle and the
// team player's play-mode handlers replace this file.

#include "Singleton.h"
#include "core/Agent.h"

namespace soccer {

class TeamPlayer : public core::Agent, public Singleton<TeamPlayer>
{
public:
    TeamPlayer();

    bool init() override;

    boost::shared_ptr<action::Action> think() override;
};

} // namespace soccer

#endif
