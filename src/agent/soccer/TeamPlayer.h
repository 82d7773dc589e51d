#ifndef SOCCER_TEAMPLAYER_H
#define SOCCER_TEAMPLAYER_H

// STAND-IN for the team player: the player's start-up handshake (scene,
// first perception, init command), then the wait for the uniform number and
// one beam; in every cycle the player's decision cycle (the goalkeeper's team
// talk, the head camera) with the same stance for every play mode: the
// key-frame chain "init" until it has played once after the beam and
// "squat" from then on. The team player's play-mode handlers replace this
// file.

#include "Singleton.h"
#include "soccer/Player.h"

namespace soccer {

class TeamPlayer : public Player, public Singleton<TeamPlayer>
{
public:
    TeamPlayer();

    bool init() override;

    /** The stance chain has played since the beam. */
    bool isInitDone() const { return mInitDone; }
    /** Tests only: back to the state before the first cycle. */
    void resetForTest() { mInitDone = false; }

protected:
    TActionPtr playPlayOn() override { return stance(); }
    TActionPtr playBeforeKickOff() override { return stance(); }
    TActionPtr playOurKickOff() override { return stance(); }
    TActionPtr playOppKickOff() override { return stance(); }
    TActionPtr playOurKickIn() override { return stance(); }
    TActionPtr playOppKickIn() override { return stance(); }
    TActionPtr playOurCornerKick() override { return stance(); }
    TActionPtr playOppCornerKick() override { return stance(); }
    TActionPtr playOurGoalKick() override { return stance(); }
    TActionPtr playOppGoalKick() override { return stance(); }
    TActionPtr playOurOffSide() override { return stance(); }
    TActionPtr playOppOffSide() override { return stance(); }
    TActionPtr playGameOver() override { return stance(); }
    TActionPtr playOurGoal() override { return stance(); }
    TActionPtr playOppGoal() override { return stance(); }
    TActionPtr playOurFreeKick() override { return stance(); }
    TActionPtr playOppFreeKick() override { return stance(); }

private:
    /** "init" until it has played once, then "squat". */
    TActionPtr stance();

    bool mInitDone;
};

} // namespace soccer

#endif
