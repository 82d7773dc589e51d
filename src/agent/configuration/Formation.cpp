#include "configuration/Formation.h"

#include "ClassException.h"
#include "SoccerDefines.h"
#include "core/WorldModel.h"
#include "parser/SexpHolder.h"
#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <exception>
#include <fstream>
#include <iostream>
#include <vector>

namespace configuration {

using math::Vector2f;
using math::Vector3f;
using parser::ContinuationHolder;
using parser::SexpHolder;
using parser::SexpParser;

namespace {

// A formation file larger than this is refused rather than parsed (ours is
// some 2 kB; the parser would take minutes over a file of 100 MB).
const std::streamoff MAX_FILE_SIZE = 1024 * 1024;

// How far (m) a place of the file may lie outside the field's lines.
const float off_field_margin = 3.0f;

// Writes the numbered marker and throws the formation error.
[[noreturn]] void fail(int marker, const std::string& message)
{
    std::cout << "ClassException<Formation>" << marker;
    throw ClassException<Formation>(message, true);
}

// Clamp of v to [lo, hi]; hi wins when lo > hi.
float clampTo(float v, float lo, float hi)
{
    if (v > hi) {
        return hi;
    }
    if (v < lo) {
        return lo;
    }
    return v;
}

// A uniform number: decimal digits only.
bool isDecimal(const char* text)
{
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

Formation::FormationData::FormationData() : type(PT_NULL), behindBall(0.0f)
{
    beforeKickOffBeam.zero();
    ourGoalBeam.zero();
    oppGoalBeam.zero();
    oppGoalKick.zero();
    homePos.zero();
    attackPos.zero();
    defendPos.zero();
    attraction.zero();
    xRange.zero();
    yRange.zero();
}

Formation::Formation() : mMyDataPtr(nullptr)
{
    setupStrPlayerTypeMap();
}

void Formation::setupStrPlayerTypeMap()
{
    mStrPlayerTypeMap.clear();
    mStrPlayerTypeMap["PT_GOALKEEPER"] = PT_GOALKEEPER;
    mStrPlayerTypeMap["PT_DEFENDER_CENTRAL"] = PT_DEFENDER_CENTRAL;
    mStrPlayerTypeMap["PT_DEFENDER_SWEEPER"] = PT_DEFENDER_SWEEPER;
    mStrPlayerTypeMap["PT_DEFENDER_WING"] = PT_DEFENDER_WING;
    mStrPlayerTypeMap["PT_MIDFIELDER_SWEEPER"] = PT_MIDFIELDER_SWEEPER;
    mStrPlayerTypeMap["PT_MIDFIELDER_CENTER"] = PT_MIDFIELDER_CENTER;
    mStrPlayerTypeMap["PT_MIDFIELDER_WING"] = PT_MIDFIELDER_WING;
    mStrPlayerTypeMap["PT_ATTACKER_WING"] = PT_ATTACKER_WING;
    mStrPlayerTypeMap["PT_ATTACKER_CENTRAL"] = PT_ATTACKER_CENTRAL;
    mStrPlayerTypeMap["PT_JOYSTICK"] = PT_JOYSTICK;
    mStrPlayerTypeMap["PT_NULL"] = PT_NULL;
    mStrPlayerTypeMap["PT_ATTACKER_9"] = PT_ATTACKER_9;
    mStrPlayerTypeMap["PT_ATTACKER_8"] = PT_ATTACKER_8;
    mStrPlayerTypeMap["PT_ATTACKER_7"] = PT_ATTACKER_7;
    mStrPlayerTypeMap["PT_ATTACKER_6"] = PT_ATTACKER_6;
    mStrPlayerTypeMap["PT_ATTACKER_5"] = PT_ATTACKER_5;
    mStrPlayerTypeMap["PT_DEFENDER_4"] = PT_DEFENDER_4;
    mStrPlayerTypeMap["PT_DEFENDER_3"] = PT_DEFENDER_3;
    mStrPlayerTypeMap["PT_DEFENDER_2"] = PT_DEFENDER_2;
}

Formation::PlayerType Formation::getPlayerTypeByStr(const std::string& str) const
{
    TStrPlayerTypeMap::const_iterator it = mStrPlayerTypeMap.find(str);
    return it == mStrPlayerTypeMap.end() ? PT_NULL : it->second;
}

void Formation::loadFile(const std::string& filename)
{
    std::ifstream in(filename.c_str());
    if (!in) {
        fail(1, "can not open file: " + filename);
    }
    const std::string tooLarge = " the formation file " + filename + " is larger than 1 MB.";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > MAX_FILE_SIZE) {
        fail(4, tooLarge);
    }
    in.clear(); // a stream without a size (a pipe) is read to its end
    in.seekg(0, std::ios::beg);
    in.clear();

    // Everything from the first ';' of a line is a comment; the rest of all
    // lines is joined with nothing between.
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type semi = line.find(';');
        if (semi != std::string::npos) {
            line.erase(semi);
        }
        text += line;
        if (static_cast<std::streamoff>(text.size()) > MAX_FILE_SIZE) {
            fail(4, tooLarge); // a file that grew while read, or one without a size
        }
    }
    if (in.bad()) {
        fail(1, "can not open file: " + filename);
    }

    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    ContinuationHolder cc(init_continuation(buf.data()));
    if (cc.cont == nullptr) {
        fail(4, " a error in the formation file.");
    }
    for (;;) {
        sexp_t* s = iparse_sexp(buf.data(), text.size(), cc.cont);
        if (s == nullptr) {
            break;
        }
        SexpHolder holder(s);
        parseOneFormation(s);
    }
    // An unfinished last expression is ignored; a misplaced ')' is not.
    if (cc.cont->error != SEXP_ERR_OK && cc.cont->error != SEXP_ERR_INCOMPLETE) {
        fail(4, " a error in the formation file.");
    }
}

void Formation::parseOneFormation(const sexp_t* sexp)
{
    std::string name;
    if (!SexpParser::parseGivenValue(sexp, "formation", name)) {
        fail(2, "can not get the formation name!");
    }
    TPlayerDataMap players;
    for (const sexp_t* p = sexp->list->next->next; p != nullptr; p = p->next) {
        unsigned int num = 0;
        if (!SexpParser::parseGivenValue(p, "player", num) || !isDecimal(p->list->next->val)) {
            fail(3, " can not get the player ");
        }
        players[num] = parseFormationData(p->list->next->next);
    }
    mDatas[name] = players;
    // The selection, if any, pointed into the replaced formation.
    mMyDataPtr = nullptr;
}

Formation::FormationData Formation::parseFormationData(const sexp_t* sexp) const
{
    FormationData data;
    std::string typeText;
    for (const sexp_t* e = sexp; e != nullptr; e = e->next) {
        bool read = false;
        try {
            read = SexpParser::parseGivenValue(e, "robot", data.robot) ||
                   SexpParser::parseGivenValue(e, "type", typeText) ||
                   SexpParser::parseGivenValue(e, "beforeKickOffBeam", data.beforeKickOffBeam) ||
                   SexpParser::parseGivenValue(e, "ourGoalBeam", data.ourGoalBeam) ||
                   SexpParser::parseGivenValue(e, "oppGoalBeam", data.oppGoalBeam) ||
                   SexpParser::parseGivenValue(e, "oppGoalKick", data.oppGoalKick) ||
                   SexpParser::parseGivenValue(e, "home", data.homePos) ||
                   SexpParser::parseGivenValue(e, "attack", data.attackPos) ||
                   SexpParser::parseGivenValue(e, "defend", data.defendPos) ||
                   SexpParser::parseGivenValue(e, "attraction", data.attraction) ||
                   SexpParser::parseGivenValue(e, "xRange", data.xRange) ||
                   SexpParser::parseGivenValue(e, "yRange", data.yRange) ||
                   SexpParser::parseGivenValue(e, "behindBall", data.behindBall);
        } catch (const boost::bad_lexical_cast&) {
            // a malformed number in a vector, e.g. (home x 0 0)
            read = false;
        }
        if (!read) {
            fail(4, " a error in the formation file.");
        }
    }
    // no beam or position can be made of inf or nan
    const Vector3f* const vectors[] = {&data.beforeKickOffBeam, &data.ourGoalBeam, &data.oppGoalBeam,
                                       &data.oppGoalKick,       &data.homePos,     &data.attackPos,
                                       &data.defendPos};
    bool finite = std::isfinite(data.behindBall);
    for (const Vector3f* v : vectors) {
        finite = finite && std::isfinite(v->x()) && std::isfinite(v->y()) && std::isfinite(v->z());
    }
    const Vector2f* const pairs[] = {&data.attraction, &data.xRange, &data.yRange};
    for (const Vector2f* v : pairs) {
        finite = finite && std::isfinite(v->x()) && std::isfinite(v->y());
    }
    if (!finite) {
        fail(4, " a number in the formation file is not finite.");
    }
    // Beam spots and positions lie on the field, up to a margin; a beam turns
    // the robot by at most one turn either way. The bounds of xRange and
    // yRange may lie off the field: with an attraction of 0 to 1 the
    // strategic position lies between its base position and the ball, so a
    // bound beyond the lines never binds while the ball is on the field.
    const struct
    {
        const char* key;
        float x, y;
    } spots[] = {{"beforeKickOffBeam", data.beforeKickOffBeam.x(), data.beforeKickOffBeam.y()},
                 {"ourGoalBeam", data.ourGoalBeam.x(), data.ourGoalBeam.y()},
                 {"oppGoalBeam", data.oppGoalBeam.x(), data.oppGoalBeam.y()},
                 {"oppGoalKick", data.oppGoalKick.x(), data.oppGoalKick.y()},
                 {"home", data.homePos.x(), data.homePos.y()},
                 {"attack", data.attackPos.x(), data.attackPos.y()},
                 {"defend", data.defendPos.x(), data.defendPos.y()}};
    for (const auto& s : spots) {
        if (std::fabs(s.x) > serversetting::half_field_length + off_field_margin ||
            std::fabs(s.y) > serversetting::half_field_width + off_field_margin) {
            fail(4, std::string(" a place in the formation file is not on the field: ") + s.key + ".");
        }
    }
    for (const Vector3f* beam : {&data.beforeKickOffBeam, &data.ourGoalBeam, &data.oppGoalBeam}) {
        if (std::fabs(beam->z()) > 360.0f) {
            fail(4, " a beam direction in the formation file is more than one turn.");
        }
    }
    data.type = getPlayerTypeByStr(typeText);
    return data;
}

void Formation::setMyFormation(const std::string& formationName, unsigned int num)
{
    TFormationDataMap::const_iterator f = mDatas.find(formationName);
    if (f == mDatas.end()) {
        fail(5, " can not find formation " + formationName);
    }
    TPlayerDataMap::const_iterator p = f->second.find(num);
    if (p == f->second.end()) {
        fail(6, " can not find num " + std::to_string(num) + " in the formation");
    }
    mMyDataPtr = &p->second;
}

Vector3f Formation::calStrategicPosition(const FormationData& data, const Vector3f& ballPos)
{
    return calStrategicPosition(data, ballPos, Singleton<core::WorldModel>::GetSingleton().getNowFormation());
}

Vector3f Formation::calStrategicPosition(const FormationData& data, const Vector3f& ballPos, FormationType ft)
{
    const Vector3f* base = &data.homePos;
    if (ft >= FT_ATTACK_MIDDLE && ft <= FT_ATTACK_LEFT) {
        base = &data.attackPos;
    } else if (ft >= FT_DEFEND_MIDDLE && ft <= FT_DEFEND_LEFT) {
        base = &data.defendPos;
    }
    float x = base->x() + data.attraction.x() * (ballPos.x() - base->x());
    float y = base->y() + data.attraction.y() * (ballPos.y() - base->y());
    x = clampTo(x, data.xRange[0], data.xRange[1]);
    y = clampTo(y, data.yRange[0], data.yRange[1]);
    if (data.behindBall > 0) {
        x = clampTo(x, data.xRange[0], ballPos.x() - data.behindBall);
    }
    return Vector3f(x, y, 0.0f);
}

Vector3f Formation::calMyStrategicPos(const Vector3f& ballPos) const
{
    if (mMyDataPtr == nullptr) {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    return calStrategicPosition(*mMyDataPtr, ballPos);
}

} // namespace configuration
