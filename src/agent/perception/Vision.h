#ifndef LORVANE_PERCEPTION_VISION_H
#define LORVANE_PERCEPTION_VISION_H

// What the camera saw in one cycle, from the server's See list: polar
// readings (distance in metres, horizontal and vertical angle in degrees) of
// the field flags, the goal posts and the ball, and the head reading of each
// other player, split into team mates and opponents.
//
// Object names are mapped through a process-wide table that depends on our
// side: for the right side every flag and post is renamed to the one a half
// turn of the field puts in its place, so that our own goal is always
// G1L/G2L at x = -10.5.

#include <map>
#include <ostream>
#include <set>
#include <string>

#include <sexp.h>

#include "NameOrder.h"
#include "SoccerDefines.h"
#include "math/Matrix.h"
#include "math/TVector.h"
#include "perception/BasicPerception.h"

namespace perception {

class Vision : public BasicPerception
{
public:
    /// object ids; 0 to 7 are the static flags and goal posts
    enum FID
    {
        F1L = 0,
        F2L = 1,
        F1R = 2,
        F2R = 3,
        G1L = 4,
        G2L = 5,
        G1R = 6,
        G2R = 7,
        BALL = 8,
        MYPOS = 9,
        MYMATRIX = 10,
        MYTRANS = 11,
        L = 12,
        FID_NULL = 13
    };

    /// body parts of a seen player
    enum PID
    {
        TORSO = 0,
        HEAD = 1,
        L_HAND = 2,
        R_HAND = 3,
        L_FOOT = 4,
        R_FOOT = 5,
        PID_NULL = 6
    };

    typedef std::map<FID, math::Vector3f> TIDVecMap;
    /// object name -> FID, looked up by the name's text without a copy
    typedef std::map<std::string, FID, NameLess> TObjectNameMap;
    typedef std::map<PID, math::Vector3f> TPlayerPolMap;
    typedef std::map<unsigned int, TPlayerPolMap> TTeamPolMap;

    Vision();

    /// reads a See list (node: the element after the tag); malformed
    /// elements are skipped one by one, so the result is always true
    virtual bool update(const sexp_t* node);

    /// the polar reading of an object, or a zero vector when it was not seen
    const math::Vector3f& pol(FID fid) const;
    /// the polar reading of an object; false (and a zero reading) when it
    /// was not seen
    bool pol(FID fid, math::Vector3f& reading) const;

    /// the camera-relative position of a seen object, or a zero vector when
    /// it was not seen
    const math::Vector3f& pos(FID fid) const;
    bool pos(FID fid, math::Vector3f& position) const;

    /// whether the object is in this cycle's readings
    bool isSeen(FID fid) const;

    const TTeamPolMap& ourPolMap() const { return mOurPol; }
    const TTeamPolMap& oppPolMap() const { return mOppPol; }
    const TIDVecMap& polMap() const { return mPolMap; }
    const TIDVecMap& posMap() const { return mPosMap; }
    const math::TransMatrixf& myDebugMatrix() const { return mMyDebugMat; }

    /// camera-relative position of a polar reading (d, h, v): y along the
    /// line of sight, x to its right, z up; a positive h is to the left
    static math::Vector3f calLocalRelPos(const math::Vector3f& pol);

    static void setOurTeamName(const std::string& name);
    static const std::string& ourTeamName();

    static void setupObjectsVision(serversetting::TTeamIndex side);
    static void setupPlayerVision();
    static void setupStaticObjectsGlobalPos();

    /// FID_NULL for a name the table lacks
    static FID getObjectVisionID(const std::string& name);
    static const std::string& getObjectVisionName(FID fid);
    /// PID_NULL for a name the table lacks
    static PID getPlayerVisionID(const std::string& name);
    static const std::string& getPlayerVisionName(PID pid);

    /// the field position of a static flag; a zero vector for any other id
    static const math::Vector3f& getFlagGlobalPos(FID fid);
    static bool isStaticFlag(FID fid) { return fid >= F1L && fid <= G2R; }

    std::set<FID> getStaticFlagSet() const;
    bool canISeeBall() const { return isSeen(BALL); }
    bool isEnoughFlags() const { return mIsEnoughFlags; }
    /// the number of readings with an id from 0 to 11
    float getThingNumIsee() const;

    /// plausibility of a camera position against the seen static flags
    bool isPossibleVisionSensor(const math::Vector3f& p) const;
    float calcPossibilityVisionSensor(const math::Vector3f& p) const;

private:
    void readPlayer(const sexp_t* afterName);
    void storeReading(FID fid, const math::Vector3f& pol);

    TIDVecMap mPolMap;
    TIDVecMap mPosMap;
    TTeamPolMap mOurPol;
    TTeamPolMap mOppPol;
    math::TransMatrixf mMyDebugMat;
    bool mIsEnoughFlags;

    static std::string mOurTeamName;
    static TObjectNameMap mObjectsVision;
    static std::map<std::string, PID> mPlayerVision;
    static std::map<FID, math::Vector3f> mFlagGlobalPos;
};

std::ostream& operator<<(std::ostream& os, const Vision& vision);

} // namespace perception

#endif // LORVANE_PERCEPTION_VISION_H
