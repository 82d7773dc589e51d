/*
 * Parses the server's See list into a Vision, and keeps the process-wide tables that map object
 * and body-part names to ids and give each static flag its field position. update walks the list:
 * P elements go to readPlayer, and other names are looked up in the side-dependent object table.
 * Polar readings that pass a plausibility check are stored both as raw values and as
 * camera-relative positions, and then the enough-flags verdict is set. setupObjectsVision has to
 * run before parsing for the right side's renaming to apply. The localisation helpers score
 * candidate camera positions against the distances of the seen flags.
 */
#include "perception/Vision.h"

#include "perception/Diagnostics.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>
#include <string_view>

#include "Template.h"
#include "math/Angle.h"
#include "parser/SexpParser.h"

namespace perception {

namespace {

typedef Vision::TObjectNameMap TObjectTable;
typedef std::map<std::string, Vision::PID> TPlayerTable;
typedef std::map<Vision::FID, math::Vector3f> TFlagTable;

// For any side but TI_RIGHT each name maps to itself; for TI_RIGHT, for example, a seen F1L is
// stored as F2R.
TObjectTable makeObjectTable(serversetting::TTeamIndex side)
{
    const bool right = side == serversetting::TI_RIGHT;
    TObjectTable t;
    // a half turn of the field about its centre swaps 1L with 2R and 2L
    // with 1R, for flags and goal posts alike
    t["F1L"] = right ? Vision::F2R : Vision::F1L;
    t["F2L"] = right ? Vision::F1R : Vision::F2L;
    t["F1R"] = right ? Vision::F2L : Vision::F1R;
    t["F2R"] = right ? Vision::F1L : Vision::F2R;
    t["G1L"] = right ? Vision::G2R : Vision::G1L;
    t["G2L"] = right ? Vision::G1R : Vision::G2L;
    t["G1R"] = right ? Vision::G2L : Vision::G1R;
    t["G2R"] = right ? Vision::G1L : Vision::G2R;
    // L is in the table so that its elements are recognised, but update reads nothing from them.
    t["L"] = Vision::L;
    t["B"] = Vision::BALL;
    t["mypos"] = Vision::MYPOS;
    t["myMatrix"] = Vision::MYMATRIX;
    t["mytrans"] = Vision::MYTRANS;
    t["vision_null"] = Vision::FID_NULL;
    return t;
}

TPlayerTable makePlayerTable()
{
    TPlayerTable t;
    // Two names share L_HAND and two share R_HAND, so the lookup from a PID back to a name cannot
    // tell which one was sent.
    t["pol"] = Vision::TORSO;
    t["head"] = Vision::HEAD;
    t["llowerarm"] = Vision::L_HAND;
    t["rlowerarm"] = Vision::R_HAND;
    t["lhand"] = Vision::L_HAND;
    t["rhand"] = Vision::R_HAND;
    t["lfoot"] = Vision::L_FOOT;
    t["rfoot"] = Vision::R_FOOT;
    t["vision_player_null"] = Vision::PID_NULL;
    return t;
}

// Positions are in metres, with flags on the ground and posts at goal height; the 1 flags and
// posts have positive y.
TFlagTable makeFlagTable()
{
    using namespace serversetting;
    TFlagTable t;
    t[Vision::F1L] = math::Vector3f(-half_field_length, half_field_width, 0.0f);
    t[Vision::F2L] = math::Vector3f(-half_field_length, -half_field_width, 0.0f);
    t[Vision::F1R] = math::Vector3f(half_field_length, half_field_width, 0.0f);
    t[Vision::F2R] = math::Vector3f(half_field_length, -half_field_width, 0.0f);
    t[Vision::G1L] = math::Vector3f(-half_field_length, half_goal_width, goal_height);
    t[Vision::G2L] = math::Vector3f(-half_field_length, -half_goal_width, goal_height);
    t[Vision::G1R] = math::Vector3f(half_field_length, half_goal_width, goal_height);
    t[Vision::G2R] = math::Vector3f(half_field_length, -half_goal_width, goal_height);
    return t;
}

const math::Vector3f& zeroVector()
{
    // A function-local static, so callers may keep the returned reference after the call.
    static const math::Vector3f zero(0.0f, 0.0f, 0.0f);
    return zero;
}

// The vector stored under fid, or the zero vector when there is none.
const math::Vector3f& vectorOf(const Vision::TIDVecMap& map, Vision::FID fid)
{
    const Vision::TIDVecMap::const_iterator it = map.find(fid);
    return it == map.end() ? zeroVector() : it->second;
}

// Copies vectorOf(map, fid) to out; true when one is stored.
bool copyVectorOf(const Vision::TIDVecMap& map, Vision::FID fid, math::Vector3f& out)
{
    const Vision::TIDVecMap::const_iterator it = map.find(fid);
    // out is written in every case, so a missing reading replaces any earlier content of out with
    // zero.
    out = it == map.end() ? zeroVector() : it->second;
    return it != map.end();
}

const std::string& unknownName()
{
    static const std::string name("unknown");
    return name;
}

/// a list whose first element is an atom: that atom's text, else null
const char* headName(const sexp_t* node)
{
    if (node == nullptr || node->ty != SEXP_LIST || node->list == nullptr || node->list->ty != SEXP_VALUE ||
        node->list->val == nullptr)
        return nullptr;
    return node->list->val;
}

bool isFinite(const math::Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

/// three numbers from the atoms starting at node; a malformed number (which
/// the strict reader throws for) or a non-finite one reads as nothing
bool readThree(const sexp_t* node, math::Vector3f& v)
{
    math::Vector3f read;
    try {
        if (!parser::SexpParser::parseValue(node, read))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // A NaN or an infinity is rejected here so that it never reaches the maps or the trigonometry;
    // v is left untouched on any failure.
    if (!isFinite(read))
        return false;
    v = read;
    return true;
}

/// Whether a polar reading can come from the camera: a distance on or near
/// the field (its diagonal is 25 m) and angles within one turn (horizontal)
/// or a half turn (vertical), with room for the sensor's noise.
bool isPossibleReading(const math::Vector3f& pol)
{
    // Example: (pol 5 -30 -20) passes, while a negative distance, (pol 120 0 0) or (pol 5 190 0)
    // fails.
    return pol[0] >= 0.0f && pol[0] <= 100.0f && std::fabs(pol[1]) <= 185.0f && std::fabs(pol[2]) <= 95.0f;
}

/// (pol D H V); a reading that can't be real is refused with a diagnostic
bool readPolar(const sexp_t* node, const char* what, math::Vector3f& pol)
{
    const char* name = headName(node);
    // Anything but a pol list is refused silently; only a well-formed reading that cannot be real
    // gets a diagnostic.
    if (name == nullptr || std::strcmp(name, "pol") != 0)
        return false;
    math::Vector3f read;
    if (!readThree(node->list->next, read))
        return false;
    if (!isPossibleReading(read)) {
        diag() << "Vision refuses a reading of " << what << " that can not be real: (pol " << read[0] << " "
               << read[1] << " " << read[2] << ")" << std::endl;
        return false;
    }
    pol = read;
    return true;
}

} // namespace

// These tables are shared by every Vision; the object table starts with the mapping used for the
// left side.
std::string Vision::mOurTeamName("Pelk");
Vision::TObjectNameMap Vision::mObjectsVision(makeObjectTable(serversetting::TI_NULL));
std::map<std::string, Vision::PID> Vision::mPlayerVision(makePlayerTable());
std::map<Vision::FID, math::Vector3f> Vision::mFlagGlobalPos(makeFlagTable());

// No object counts as seen and the flags are not enough until update runs; the debug matrix starts
// as the identity.
Vision::Vision() : mIsEnoughFlags(false)
{
    mMyDebugMat.identity();
}

bool Vision::update(const sexp_t* node)
{
    // node starts at the first element after the See tag; elements without an atom head, and names
    // missing from the table, are skipped.
    for (; node != nullptr; node = node->next) {
        const char* name = headName(node);
        if (name == nullptr)
            continue;
        const sexp_t* afterName = node->list->next;

        if (std::strcmp(name, "P") == 0) {
            readPlayer(afterName);
            continue;
        }

        const TObjectTable::const_iterator it = mObjectsVision.find(std::string_view(name));
        if (it == mObjectsVision.end())
            continue;

        switch (it->second) {
        // L elements are recognised, but their contents are not read.
        case L:
            break;
        case MYPOS: {
            math::Vector3f v;
            // MYPOS is three plain numbers rather than a polar reading, so it skips the
            // plausibility check and gets no entry in the position map.
            if (readThree(afterName, v))
                mPolMap[MYPOS] = v;
            break;
        }
        case MYTRANS: {
            math::TransMatrixf m;
            // A transform that fails to read keeps the matrix already held, which is the identity
            // from the constructor unless an earlier element set it.
            if (parser::SexpParser::parseValue(afterName, m))
                mMyDebugMat = m;
            break;
        }
        default: {
            math::Vector3f v;
            // Flags, goal posts, the ball, myMatrix and vision_null all arrive here; the
            // diagnostic shows the name as sent, even on the right side.
            if (readPolar(afterName, name, v))
                storeReading(it->second, v);
            break;
        }
        }
    }

    // two static flags at least (each FID once in the map)
    int flags = 0;
    // Counting stops once two flags are found, since the verdict needs no more than that.
    for (TIDVecMap::const_iterator it = mPolMap.begin(); it != mPolMap.end() && flags < 2; ++it) {
        if (isStaticFlag(it->first))
            ++flags;
    }
    mIsEnoughFlags = flags > 1;
    return true;
}

void Vision::storeReading(FID fid, const math::Vector3f& pol)
{
    // Both maps are written together, so pol and pos agree on which objects were seen.
    mPolMap[fid] = pol;
    mPosMap[fid] = calLocalRelPos(pol);
}

void Vision::readPlayer(const sexp_t* afterName)
{
    // (P (team NAME) (id N) PART...)
    const sexp_t* teamNode = afterName;
    std::string team;
    if (!parser::SexpParser::parseGivenValue(teamNode, "team", team)) {
        diag() << "Vision can not get the Player's team" << std::endl;
        team.clear();
    }
    const bool ourTeam = team == mOurTeamName;

    // The id is expected right after the team element; a missing id files the player under number
    // 0.
    const sexp_t* idNode = teamNode != nullptr ? teamNode->next : nullptr;
    unsigned int unum = 0;
    if (!parser::SexpParser::parseGivenValue(idNode, "id", unum)) {
        diag() << "Vision can not get Player's id" << std::endl;
        unum = 0;
    }

    const sexp_t* part = idNode != nullptr ? idNode->next : nullptr;
    for (; part != nullptr; part = part->next) {
        const char* partName = headName(part);
        // Only head parts are read; every other body part is passed over.
        if (partName == nullptr || std::strcmp(partName, "head") != 0)
            continue;

        const sexp_t* reading = part->list->next;
        if (headName(reading) == nullptr)
            return; // a head without a reading ends this player

        math::Vector3f v;
        // An implausible head reading is skipped and later head parts are still tried; a later
        // valid reading overwrites an earlier one.
        if (!readPolar(reading, "a player's head", v))
            continue;
        // the head reading is what the world model takes as the player's
        TTeamPolMap& side = ourTeam ? mOurPol : mOppPol;
        side[unum][TORSO] = v;
    }
}

const math::Vector3f& Vision::pol(FID fid) const
{
    return vectorOf(mPolMap, fid);
}

bool Vision::pol(FID fid, math::Vector3f& reading) const
{
    return copyVectorOf(mPolMap, fid, reading);
}

const math::Vector3f& Vision::pos(FID fid) const
{
    return vectorOf(mPosMap, fid);
}

bool Vision::pos(FID fid, math::Vector3f& position) const
{
    return copyVectorOf(mPosMap, fid, position);
}

bool Vision::isSeen(FID fid) const
{
    return mPolMap.find(fid) != mPolMap.end();
}

math::Vector3f Vision::calLocalRelPos(const math::Vector3f& pol)
{
    // Example: (pol 2 90 0) gives about (-2, 0, 0), because cos 90 is 0 and sin 90 is 1, which
    // puts the object to the left.
    const float d = pol[0];
    const float cosV = math::cosDeg(pol[2]);
    return math::Vector3f(-d * cosV * math::sinDeg(pol[1]), d * cosV * math::cosDeg(pol[1]),
                          d * math::sinDeg(pol[2]));
}

void Vision::setOurTeamName(const std::string& name)
{
    mOurTeamName = name;
}

const std::string& Vision::ourTeamName()
{
    return mOurTeamName;
}

void Vision::setupObjectsVision(serversetting::TTeamIndex side)
{
    mObjectsVision.clear();
    mObjectsVision = makeObjectTable(side);
}

void Vision::setupPlayerVision()
{
    mPlayerVision = makePlayerTable();
}

void Vision::setupStaticObjectsGlobalPos()
{
    mFlagGlobalPos = makeFlagTable();
}

Vision::FID Vision::getObjectVisionID(const std::string& name)
{
    const TObjectTable::const_iterator it = mObjectsVision.find(name);
    return it == mObjectsVision.end() ? FID_NULL : it->second;
}

const std::string& Vision::getObjectVisionName(FID fid)
{
    // The search runs by value; the name returned for a missing id is a static, so the reference
    // stays valid.
    const TObjectTable::const_iterator it = findMapBySecondValue(mObjectsVision, fid);
    return it == mObjectsVision.end() ? unknownName() : it->first;
}

Vision::PID Vision::getPlayerVisionID(const std::string& name)
{
    const TPlayerTable::const_iterator it = mPlayerVision.find(name);
    return it == mPlayerVision.end() ? PID_NULL : it->second;
}

const std::string& Vision::getPlayerVisionName(PID pid)
{
    const TPlayerTable::const_iterator it = findMapBySecondValue(mPlayerVision, pid);
    return it == mPlayerVision.end() ? unknownName() : it->first;
}

const math::Vector3f& Vision::getFlagGlobalPos(FID fid)
{
    // This check comes first, so ids outside 0 to 7 never reach the table.
    if (!isStaticFlag(fid))
        return zeroVector();
    const TFlagTable::const_iterator it = mFlagGlobalPos.find(fid);
    return it == mFlagGlobalPos.end() ? zeroVector() : it->second;
}

std::set<Vision::FID> Vision::getStaticFlagSet() const
{
    std::set<FID> flags;
    for (TIDVecMap::const_iterator it = mPolMap.begin(); it != mPolMap.end(); ++it) {
        if (isStaticFlag(it->first))
            flags.insert(it->first);
    }
    return flags;
}

float Vision::getThingNumIsee() const
{
    float n = 0.0f;
    for (TIDVecMap::const_iterator it = mPolMap.begin(); it != mPolMap.end(); ++it) {
        // Readings with ids 0 to 11 are counted, so a reading stored under FID_NULL by a
        // vision_null element is left out.
        if (it->first >= F1L && it->first <= MYTRANS)
            n += 1.0f;
    }
    return n;
}

bool Vision::isPossibleVisionSensor(const math::Vector3f& p) const
{
    // The tolerance is in metres. Example: a flag seen at 5 m accepts squared distances from about
    // 24.934 to 25.066, that is 4.9934² to 5.0066².
    const float tolerance = 0.0066f;
    for (TIDVecMap::const_iterator it = mPolMap.begin(); it != mPolMap.end(); ++it) {
        if (!isStaticFlag(it->first))
            continue;
        const float d = it->second[0];
        const float r2 = (p - getFlagGlobalPos(it->first)).squareLength();
        const float lo = d - tolerance;
        const float hi = d + tolerance;
        // Squares are compared to avoid a square root. One flag out of range rejects the position,
        // and with no flags seen every position is accepted.
        if (r2 < lo * lo || r2 > hi * hi)
            return false;
    }
    return true;
}

float Vision::calcPossibilityVisionSensor(const math::Vector3f& p) const
{
    // s is about -53.69, the exponent factor of a Gaussian with a spread of 0.0965.
    static const float s = 1.0f / (-2.0f * 0.0965f * 0.0965f);
    float possibility = 1.0f;
    for (TIDVecMap::const_iterator it = mPolMap.begin(); it != mPolMap.end(); ++it) {
        if (!isStaticFlag(it->first))
            continue;
        const float d = it->second[0];
        if (!(d > 0.0f))
            continue; // no flag is seen at distance 0
        const float r = (p - getFlagGlobalPos(it->first)).length();
        // Example: with d = 10 m and r = 10.035 m, off is about 3.5 and truncates toward zero to
        // 3. The ratio 0.3 then gives a factor of exp(-53.69 × 0.09), about 0.008. A point less
        // than 1 cm off gives a factor of 1.
        const float off = (r - d) * 100.0f;
        // truncated to whole centimetres; a reading that far off is
        // impossible anyway, so bound the conversion
        const float cm = std::fabs(off) < 1.0e9f ? static_cast<float>(static_cast<long long>(off)) : off;
        const float ratio = cm / d;
        possibility *= std::exp(s * ratio * ratio);
    }
    // With no usable flag the result stays 1.
    return possibility;
}

std::ostream& operator<<(std::ostream& os, const Vision& vision)
{
    os << "(Vision \n";
    const Vision::TIDVecMap& pols = vision.polMap();
    for (Vision::TIDVecMap::const_iterator it = pols.begin(); it != pols.end(); ++it)
        os << '(' << Vision::getObjectVisionName(it->first) << ' ' << it->second << ")\n";

    // Team mates print as PT and opponents as PO, each followed by the player's parts by name.
    const char* heads[2] = {"(PT ", "(PO "};
    const Vision::TTeamPolMap* teams[2] = {&vision.ourPolMap(), &vision.oppPolMap()};
    for (int side = 0; side < 2; ++side) {
        for (Vision::TTeamPolMap::const_iterator p = teams[side]->begin(); p != teams[side]->end(); ++p) {
            os << heads[side] << p->first << ' ';
            for (Vision::TPlayerPolMap::const_iterator b = p->second.begin(); b != p->second.end(); ++b)
                os << '(' << Vision::getPlayerVisionName(b->first) << ' ' << b->second << ')';
            os << ")\n";
        }
    }
    os << ')';
    return os;
}

} // namespace perception
