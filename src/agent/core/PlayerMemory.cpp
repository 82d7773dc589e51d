/*
 * Keeps the players seen lately across visions: see() merges each vision into mPlayers (position
 * and time, by uniform number) and then rebuilds mPositions, the map that positions() hands out,
 * from it. inView judges whether a remembered place lay well inside the camera's view, so that an
 * absent player there counts as gone.
 */
#include "core/PlayerMemory.h"

#include "math/Angle.h"

#include <cmath>

namespace core {

using math::Vector3f;

void PlayerMemory::see(const TPlayerPosMap& seen, const math::TransMatrixf& camera, float now)
{
    // A sighting stamped later than now means the clock went back: everything is forgotten before
    // this vision is merged.
    for (const auto& s : mPlayers)
        if (now < s.second.time) {
            mPlayers.clear();
            break;
        }
    for (auto it = mPlayers.begin(); it != mPlayers.end();) {
        // A player in this vision always stays; an absent one stays only while younger than
        // keep_time and outside the view.
        const bool gone = seen.find(it->first) == seen.end() &&
                          (now - it->second.time > keep_time || inView(camera, it->second.pos));
        it = gone ? mPlayers.erase(it) : ++it;
    }
    for (const auto& s : seen)
        mPlayers[s.first] = Sighting{s.second, now};
    mPositions.clear();
    for (const auto& s : mPlayers)
        mPositions[s.first] = s.second.pos;
}

float PlayerMemory::lastSeen(unsigned int unum) const
{
    const auto it = mPlayers.find(unum);
    return it == mPlayers.end() ? -1.0f : it->second.time;
}

bool PlayerMemory::inView(const math::TransMatrixf& camera, const Vector3f& p)
{
    const Vector3f local = camera.inverseTransform(p);
    const float ahead = local.y();
    // Points level with or behind the camera, or NaN, are never in view.
    if (!(ahead > 0.0f))
        return false;
    const float across = std::fabs(math::atan2Deg(local.x(), ahead));
    const float upDown = std::fabs(math::atan2Deg(local.z(), std::hypot(local.x(), ahead)));
    return across < in_view_angle && upDown < in_view_angle;
}

} // namespace core
