#ifndef LORVANE_PERCEPTION_HEAR_H
#define LORVANE_PERCEPTION_HEAR_H

// One heard message: the contents of a server list (hear TIME SOURCE TEXT),
// where SOURCE is "self" for our own message or the direction of the speaker
// in degrees. The reader also filters: only team talk of our own side that
// was said at most 0.12 s ago (counted in hundredths, modulo one second) is
// accepted.

#include <atomic>
#include <string>

#include <sexp.h>

#include "SoccerDefines.h"
#include "math/Angle.h"
#include "perception/BasicPerception.h"

namespace perception {

class Hear : public BasicPerception
{
public:
    /// a message is accepted while its age in hundredths is below this
    static constexpr long long MAX_AGE = 13;

    /// where the "too old" diagnostic takes the agent's game time from
    typedef float (*GameTimeReader)();

    Hear();

    /// reads a hear list (node: the element after the tag) and tells
    /// whether the message is team talk of our side fresh enough to keep;
    /// our side is the one the game state reported
    virtual bool update(const sexp_t* node);

    /// the same with our side given
    bool update(const sexp_t* node, serversetting::TTeamIndex ourSide);

    float time() const { return mTime; }
    bool isSelfMsg() const { return mSelf; }
    math::AngDeg direction() const { return mDirection; }
    const std::string& message() const { return mMsg; }

    /// The world model hands in its game time here (for the diagnostic of a
    /// stale message only). Until then, and after a null reader, the
    /// diagnostic shows the hear list's own time, which the server takes
    /// from the same game clock.
    static void setGameTimeReader(GameTimeReader reader);

private:
    float mTime;
    bool mSelf;
    math::AngDeg mDirection;
    std::string mMsg;

    static std::atomic<GameTimeReader> sGameTimeReader;
};

} // namespace perception

#endif // LORVANE_PERCEPTION_HEAR_H
