#ifndef SOCCER_TEAMPLAYER_H
#define SOCCER_TEAMPLAYER_H

// STAND-IN for the team player: the start-up handshake (scene, first
// perception, init command, wait for the uniform number, one beam), then in
// every cycle the key-frame chain "init" until it has played once after the
// beam and "squat" from then on, with the head camera. The player's decision
// cycle and the team player's play-mode handlers replace this file.

#include "Singleton.h"
#include "core/Agent.h"

namespace soccer {

class TeamPlayer : public core::Agent, public Singleton<TeamPlayer>
{
public:
    TeamPlayer();

    bool init() override;

    boost::shared_ptr<action::Action> think() override;

    /** The head action of the cycle: the head camera with vision, else the stored search speeds. */
    static boost::shared_ptr<action::Action> headAction();

    /** The stance chain has played since the beam. */
    bool isInitDone() const { return mInitDone; }
    /** Tests only: back to the state before the first cycle. */
    void resetForTest() { mInitDone = false; }

private:
    bool mInitDone;
};

} // namespace soccer

#endif
