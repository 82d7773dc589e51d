#ifndef CORE_PLAYERMEMORY_H
#define CORE_PLAYERMEMORY_H

// Players seen lately, for the walk's obstacles: the world model's player
// maps hold only the newest vision, and a camera that follows the ball loses
// a team mate standing in the way long before the robot gets there.
// Positions are field coordinates in metres (x towards the opponents' goal,
// z up), times simulation seconds; the camera transform maps the camera frame
// (x to the right, y forward along the view, z up) into the field.

#include "math/TransMatrix.h"
#include "math/TVector.h"

#include <map>

namespace core {

class PlayerMemory
{
public:
    typedef std::map<unsigned int, math::Vector3f> TPlayerPosMap;

    /** A player not seen again is forgotten after this long, s. */
    static constexpr float keep_time = 5.0f;
    /**
     * A remembered player whose place lies within this angle (degrees) of
     * the view's middle, both across and up and down, would have been seen
     * there (the camera sees 60 degrees to each side) and is forgotten.
     */
    static constexpr float in_view_angle = 45.0f;

    /**
     * One vision: the players it showed (@p seen, by uniform number) are
     * remembered where they were seen; of the others, those whose time is up
     * and those whose remembered place the camera @p camera looked at are
     * forgotten. A clock that goes back (a new run) forgets everything first.
     */
    void see(const TPlayerPosMap& seen, const math::TransMatrixf& camera, float now);
    /** Forgets everyone. */
    void clear()
    {
        mPlayers.clear();
        mPositions.clear();
    }
    /** The players remembered, by uniform number. */
    const TPlayerPosMap& positions() const { return mPositions; }
    /** When the player @p unum was seen last (s), or -1 when not remembered. */
    float lastSeen(unsigned int unum) const;

    /** The field point @p p lies well inside the view of the camera @p camera. */
    static bool inView(const math::TransMatrixf& camera, const math::Vector3f& p);

private:
    struct Sighting
    {
        math::Vector3f pos;
        float time;
    };
    std::map<unsigned int, Sighting> mPlayers;
    TPlayerPosMap mPositions;
};

} // namespace core

#endif
