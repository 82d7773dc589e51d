#ifndef PERCEPTION_GAMESTATE_H
#define PERCEPTION_GAMESTATE_H

#include "perception/BasicPerception.h"
#include "SoccerDefines.h"

#include <atomic>
#include <ostream>

namespace perception {

/**
 * The GS list: game time and play mode of this message, and our uniform
 * number and side, which the server sends only once and which are therefore
 * kept process-wide (written by the thread that parses, read by the think
 * thread; both are atomic).
 */
class GameState : public BasicPerception
{
public:
    GameState();

    bool update(const sexp_t* sexp) override;

    static unsigned int unum() { return mUnum.load(); }
    serversetting::TPlayMode getPlayMode() const { return mPlayMode; }
    float gameTime() const { return mGameTime; }

    static serversetting::TTeamIndex getOurTeamIndex() { return mTeamIndex.load(); }

    /** Stores our side and rebuilds the vision's object names for it. */
    static void setOurTeamIndex(serversetting::TTeamIndex ti);

    /** Sets our uniform number (0: not assigned yet). */
    static void setUnum(unsigned int unum) { mUnum.store(unum); }

    /** Goals of the left and right team when the server reports them; -1 otherwise. */
    int scoreLeft() const { return mScoreLeft; }
    int scoreRight() const { return mScoreRight; }

private:
    float mGameTime;
    serversetting::TPlayMode mPlayMode;
    int mScoreLeft;
    int mScoreRight;

    static std::atomic<unsigned int> mUnum;
    static std::atomic<serversetting::TTeamIndex> mTeamIndex;
};

std::ostream& operator<<(std::ostream& os, const GameState& gs);

} // namespace perception

#endif
