/*
 * Checks the formation reader and the strategic-position rule. Formation texts are written to a
 * temporary file, loaded through loadFile, and any ClassException<Formation> is caught so that its
 * message and the marker printed on stdout can be compared. The shipped formation.conf is checked
 * twice: once as raw s-expression trees, for its keys, and once through Formation, for the kinds
 * of players and where they stand. A Formation keeps every formation it has read plus an optional
 * selection made by setMyFormation, and a later load clears that selection. calStrategicPosition
 * is static, so it is tested on hand-built FormationData and over a grid of ball positions.
 */
#include <gtest/gtest.h>

#include "ClassException.h"
#include "configuration/Formation.h"
#include "parser/SexpParser.h"

#include "perception_fixtures.h"

#include <sexp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using configuration::Formation;
using math::Vector3f;

namespace {

// A formation file in a temporary place, removed with the object.
class TempFile
{
public:
    // mkstemp fills in the X's and creates the file; the descriptor is closed at once, and the
    // text is written by reopening the file by name.
    explicit TempFile(const std::string& text)
    {
        char name[] = "/tmp/lorvane-formation-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
        }
        mPath = name;
        std::ofstream out(mPath.c_str());
        out << text;
    }
    // Removes the file when the object goes out of scope, so each loadError call leaves no file
    // behind.
    ~TempFile() { std::remove(mPath.c_str()); }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// The thirteen keys that every shipped player entry must hold, each exactly once.
const char* const all_keys[] = {
    "robot",  "type",   "beforeKickOffBeam", "ourGoalBeam", "oppGoalBeam", "oppGoalKick", "home",
    "attack", "defend", "attraction",        "xRange",      "yRange",      "behindBall"};

std::string shippedPath()
{
    // LORVANE_SOURCE_DIR is a macro for the source tree, where the shipped file sits at the top
    // level.
    return std::string(LORVANE_SOURCE_DIR) + "/formation.conf";
}

// The shipped file's text, comments removed as the reader does.
std::string readShippedText()
{
    // Drops everything from ';' onward on each line (a line without ';' is kept whole) and joins
    // the lines with no separator, so a token split across a line end is joined up.
    std::ifstream in(shippedPath().c_str());
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        text += line.substr(0, line.find(';'));
    }
    return text;
}

// Loads a text and gives the formation error's message ("" when it loads);
// what the load printed goes to @p out when given.
std::string loadError(Formation& f, const std::string& text, std::string* out = nullptr)
{
    // The file exists only until this call returns; stdout is captured because a failing load
    // prints a marker line there.
    TempFile file(text);
    testing::internal::CaptureStdout();
    std::string msg;
    try {
        f.loadFile(file.path());
    } catch (const ClassException<Formation>& e) {
        msg = e.what();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    if (out != nullptr)
        *out = printed;
    return msg;
}

// One player entry with all thirteen keys: a keeper whose beams lie in our half.
const std::string full_entry = "(robot rsg/agent/nao/nao.rsg)(type PT_GOALKEEPER)(beforeKickOffBeam -10 0 0)"
                               "(ourGoalBeam -9 0 0)(oppGoalBeam -8 0 0)(oppGoalKick -7 0 0)"
                               "(home -10 0 0)(attack -9 0 0)(defend -10 0 0)(attraction 0.1 0.1)"
                               "(xRange -10.5 -9)(yRange -1 1)(behindBall 0)";

} // namespace

TEST(Formation, ShippedFileHasEveryKeyInEveryEntry)
{
    // Each top-level tree of the joined text is one formation list.
    const perception_test::ParsedMessage trees(readShippedText());
    ASSERT_FALSE(trees.top().empty());
    bool found2v2 = false;
    for (const sexp_t* f : trees.top()) {
        std::string name;
        // parseGivenValue checks that the list's head is "formation" and reads the next atom into
        // name.
        ASSERT_TRUE(parser::SexpParser::parseGivenValue(f, "formation", name));
        found2v2 = found2v2 || name == "2v2";
        // f->list is the head atom and the next element is the name, so the player lists start two
        // steps on; the player loop below skips "player" and the number the same way.
        for (const sexp_t* p = f->list->next->next; p != nullptr; p = p->next) {
            unsigned int num = 0;
            ASSERT_TRUE(parser::SexpParser::parseGivenValue(p, "player", num));
            std::multiset<std::string> keys;
            for (const sexp_t* e = p->list->next->next; e != nullptr; e = e->next) {
                ASSERT_TRUE(parser::SexpParser::isList(e));
                keys.insert(e->list->val);
            }
            for (const char* key : all_keys) {
                EXPECT_EQ(keys.count(key), 1u) << "formation " << name << " player " << num << " key " << key;
            }
            // With each of the thirteen keys counted once, an equal size means no extra key
            // appears.
            EXPECT_EQ(keys.size(), sizeof(all_keys) / sizeof(all_keys[0])) << "player " << num;
        }
    }
    EXPECT_TRUE(found2v2);
}

TEST(Formation, Shipped2v2IsAKeeperAndAFieldPlayerInOurHalf)
{
    Formation f;
    // loadFile throws on error and nothing catches it here, so a broken shipped file fails the
    // test.
    f.loadFile(shippedPath());
    const Formation::TFormationDataMap& all = f.formations();
    ASSERT_EQ(all.count("2v2"), 1u);
    const Formation::TPlayerDataMap& players = all.find("2v2")->second;
    ASSERT_EQ(players.size(), 2u);
    ASSERT_EQ(players.count(1), 1u);
    ASSERT_EQ(players.count(4), 1u);
    EXPECT_EQ(players.find(1)->second.type, Formation::PT_GOALKEEPER);
    EXPECT_NE(players.find(4)->second.type, Formation::PT_GOALKEEPER);
    for (const auto& f2 : all) {
        for (const auto& p : f2.second) {
            const Formation::FormationData& d = p.second;
            SCOPED_TRACE("formation " + f2.first + " player " + std::to_string(p.first));
            EXPECT_EQ(d.robot, "rsg/agent/nao/nao.rsg");
            EXPECT_NE(d.type, Formation::PT_NULL);
            EXPECT_LE(d.xRange[0], d.xRange[1]);
            EXPECT_LE(d.yRange[0], d.yRange[1]);
            // Every beam must lie in our half (x < 0), inside the goal line at -10.5 and within 7
            // of the centre line; 10.5 and 7 are the field half-lengths used throughout these
            // tests.
            for (const Vector3f* beam : {&d.beforeKickOffBeam, &d.ourGoalBeam, &d.oppGoalBeam}) {
                EXPECT_LT(beam->x(), 0.0f);
                EXPECT_GT(beam->x(), -10.5f);
                EXPECT_LT(std::abs(beam->y()), 7.0f);
            }
        }
    }
    // Selecting player 4 of 2v2 makes getMy return that entry.
    f.setMyFormation("2v2", 4);
    EXPECT_EQ(f.getMy().type, players.find(4)->second.type);
}

TEST(Formation, Shipped2v2KeeperStaysInItsAreaAndBeamsAvoidTheCentreCircle)
{
    Formation f;
    f.loadFile(shippedPath());
    const Formation::TPlayerDataMap& players = f.formations().find("2v2")->second;
    // every type in the file is a known name (an unknown one reads as PT_NULL)
    const std::string text = readShippedText();
    // Walks every "(type " in the text; 6 is the length of "(type ", and the name runs from there
    // up to the next ')'.
    for (std::string::size_type at = text.find("(type "); at != std::string::npos;
         at = text.find("(type ", at + 1)) {
        const std::string name = text.substr(at + 6, text.find(')', at) - at - 6);
        EXPECT_NE(f.getPlayerTypeByStr(name), Formation::PT_NULL) << name;
    }
    // before kick-off the robot is beamed 0.2 m back and 0.3 m to the left of its spot
    const Vector3f offset(-0.2f, 0.3f, 0.0f);
    for (const auto& p : players) {
        const Formation::FormationData& d = p.second;
        SCOPED_TRACE("player " + std::to_string(p.first));
        for (const Vector3f& beam :
             {d.beforeKickOffBeam, d.beforeKickOffBeam + offset, d.ourGoalBeam, d.oppGoalBeam}) {
            EXPECT_LT(beam.x(), 0.0f);
            EXPECT_GT(std::hypot(beam.x(), beam.y()), 2.0f) << "outside the centre circle";
        }
        EXPECT_GE(d.behindBall, 0.0f);
    }
    const Formation::FormationData& keeper = players.find(1)->second;
    // Worked example: the area reaches 1.8 m in from the goal line at -10.5, so x must be below
    // -8.7 and |y| below 1.95.
    const float areaX = 1.8f - 10.5f, areaY = 1.95f;
    for (const Vector3f& at : {keeper.beforeKickOffBeam, keeper.beforeKickOffBeam + offset, keeper.ourGoalBeam,
                               keeper.oppGoalBeam, keeper.homePos, keeper.attackPos, keeper.defendPos}) {
        EXPECT_LT(at.x(), areaX) << at;
        EXPECT_GT(at.x(), -10.5f) << at;
        EXPECT_LT(std::abs(at.y()), areaY) << at;
    }
    // the strategic position can't leave the area: its ranges lie inside it
    EXPECT_LT(keeper.xRange[1], areaX);
    EXPECT_GT(keeper.xRange[0], -10.5f);
    EXPECT_LT(std::max(std::abs(keeper.yRange[0]), std::abs(keeper.yRange[1])), areaY);
}

TEST(Formation, ReadsEveryKeyCommentsAndSplitLines)
{
    Formation f;
    // A number split as "1." and "5" across a line end reads as 1.5; text
    // after ';' is dropped.
    const std::string text = "(formation 2v2 (player 3 " + full_entry +
                             ")) ; keeper\n"
                             "(formation 3v3 (player 3 (type PT_DEFENDER_WING)(home 1.\n"
                             "5 2 3))) ; right back\n";
    // The loader must read "1." at a line end followed by "5" as 1.5, and drop the text after each
    // ';'.
    ASSERT_EQ(loadError(f, text), "");
    f.setMyFormation("2v2", 3);
    const Formation::FormationData& d = f.getMy();
    EXPECT_EQ(d.robot, "rsg/agent/nao/nao.rsg");
    EXPECT_EQ(d.type, Formation::PT_GOALKEEPER);
    EXPECT_FLOAT_EQ(d.beforeKickOffBeam.x(), -10);
    EXPECT_FLOAT_EQ(d.ourGoalBeam.x(), -9);
    EXPECT_FLOAT_EQ(d.oppGoalBeam.x(), -8);
    EXPECT_FLOAT_EQ(d.oppGoalKick.x(), -7);
    EXPECT_FLOAT_EQ(d.attackPos.x(), -9);
    EXPECT_FLOAT_EQ(d.attraction.y(), 0.1f);
    EXPECT_FLOAT_EQ(d.xRange[0], -10.5f);
    EXPECT_FLOAT_EQ(d.yRange[1], 1);
    f.setMyFormation("3v3", 3);
    EXPECT_EQ(f.getMy().type, Formation::PT_DEFENDER_WING);
    EXPECT_FLOAT_EQ(f.getMy().homePos.x(), 1.5f);
    // keys left out have defined values
    EXPECT_EQ(f.getMy().robot, "");
    EXPECT_FLOAT_EQ(f.getMy().attackPos.length(), 0);
    EXPECT_FLOAT_EQ(f.getMy().attraction.length(), 0);
    EXPECT_FLOAT_EQ(f.getMy().behindBall, 0);
}

TEST(Formation, PlayerTypeNames)
{
    Formation f;
    // PT_KEEPER is not a known name and reads as PT_NULL without an error, and a player with no
    // type key also reads as PT_NULL.
    ASSERT_EQ(loadError(f, "(formation a (player 1 (type PT_KEEPER)) (player 2 (type PT_GOALKEEPER))"
                           "(player 3 (type PT_DEFENDER_2)) (player 4))"),
              "");
    f.setMyFormation("a", 1);
    EXPECT_EQ(f.getMy().type, Formation::PT_NULL);
    f.setMyFormation("a", 2);
    EXPECT_EQ(f.getMy().type, Formation::PT_GOALKEEPER);
    f.setMyFormation("a", 3);
    EXPECT_EQ(f.getMy().type, Formation::PT_DEFENDER_2);
    f.setMyFormation("a", 4);
    EXPECT_EQ(f.getMy().type, Formation::PT_NULL);
}

TEST(Formation, MalformedFilesAreFormationErrors)
{
    struct Case
    {
        const char* text;
        const char* marker;
        const char* message;
    };
    // Each case gives the marker number printed on stdout and the message the error starts with.
    // The cases cover a wrong head word, a name that is a list, a wrong player head, player
    // numbers that are not unsigned or overflow, an unknown key, a wrong count of values, a bad
    // number, a bare atom in place of a list, and text after the last list.
    const Case cases[] = {
        {"(team 2v2 (player 1))", "ClassException<Formation>2", "can not get the formation name!"},
        {"(formation (x) (player 1))", "ClassException<Formation>2", "can not get the formation name!"},
        {"(formation 2v2 (keeper 1))", "ClassException<Formation>3", " can not get the player "},
        {"(formation 2v2 (player x))", "ClassException<Formation>3", " can not get the player "},
        {"(formation 2v2 (player -1))", "ClassException<Formation>3", " can not get the player "},
        {"(formation 2v2 (player 4x))", "ClassException<Formation>3", " can not get the player "},
        {"(formation 2v2 (player 99999999999))", "ClassException<Formation>3", " can not get the player "},
        {"(formation 2v2 (player 1 (shirt 7)))", "ClassException<Formation>4", " a error in the formation file."},
        {"(formation 2v2 (player 1 (home 1 2)))", "ClassException<Formation>4", " a error in the formation file."},
        {"(formation 2v2 (player 1 (home x 0 0)))", "ClassException<Formation>4",
         " a error in the formation file."},
        {"(formation 2v2 (player 1 (xRange 1 1e999x)))", "ClassException<Formation>4",
         " a error in the formation file."},
        {"(formation 2v2 (player 1 robot))", "ClassException<Formation>4", " a error in the formation file."},
        {"(formation 2v2 (player 1 (home 1 2 3))))(formation 3v3)", "ClassException<Formation>4",
         " a error in the formation file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Formation f;
        std::string out;
        const std::string msg = loadError(f, c.text, &out);
        // The message starts with the expected text and is followed at once by ": "; stdout holds
        // the marker directly followed by the whole message.
        EXPECT_EQ(msg.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(msg.find(": "), std::string(c.message).size()) << msg;
        EXPECT_EQ(out, c.marker + msg);
    }
}

// Hostile files end in a formation error, never in a crash or a beam of nan.
TEST(Formation, HostileFilesAreRefused)
{
    // Builds 200,000 nested lists, a list with 200,000 extra atoms, and a valid entry padded with
    // 1,100,000 spaces to pass 1 MB.
    const std::string deep =
        "(formation 2v2 (player 1 " + std::string(200000, '(') + std::string(200000, ')') + "))";
    std::string longList = "(formation 2v2 (player 1 (home 1 2 3))";
    for (int k = 0; k < 200000; ++k)
        longList += " x";
    longList += ")";
    const std::string large = "(formation 2v2 (player 1 (home 1 2 3)))" + std::string(1100000, ' ');
    const struct
    {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"nan position", "(formation 2v2 (player 1 (home nan 0 0)))",
         " a number in the formation file is not finite."},
        {"infinite beam", "(formation 2v2 (player 1 (beforeKickOffBeam inf -inf 0)))",
         " a number in the formation file is not finite."},
        {"nan range", "(formation 2v2 (player 1 (xRange 0 nan)))",
         " a number in the formation file is not finite."},
        {"nan distance", "(formation 2v2 (player 1 (behindBall -nan)))",
         " a number in the formation file is not finite."},
        {"huge beam", "(formation 2v2 (player 1 (beforeKickOffBeam 1e30 -3e38 1e20)))",
         " a place in the formation file is not on the field: beforeKickOffBeam."},
        {"beam beyond the goal", "(formation 2v2 (player 1 (ourGoalBeam -14 0 0)))",
         " a place in the formation file is not on the field: ourGoalBeam."},
        {"beam beyond the side line", "(formation 2v2 (player 1 (oppGoalBeam -5 10.1 0)))",
         " a place in the formation file is not on the field: oppGoalBeam."},
        {"beam turned by 1e20 degrees", "(formation 2v2 (player 1 (beforeKickOffBeam -5 0 1e20)))",
         " a beam direction in the formation file is more than one turn."},
        {"goal kick spot", "(formation 2v2 (player 1 (oppGoalKick 1e9 0 0)))",
         " a place in the formation file is not on the field: oppGoalKick."},
        {"home", "(formation 2v2 (player 1 (home 0 -1e30 0)))",
         " a place in the formation file is not on the field: home."},
        {"attack", "(formation 2v2 (player 1 (attack 20 0 0)))",
         " a place in the formation file is not on the field: attack."},
        {"defend", "(formation 2v2 (player 1 (defend -3e38 0 0)))",
         " a place in the formation file is not on the field: defend."},
        {"200,000 nested lists", deep, " a error in the formation file."},
        {"200,000 elements in one list", longList, " can not get the player "},
        {"more than 1 MB", large, " the formation file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Formation f;
        const std::string msg = loadError(f, c.text);
        // Only the start of each message is checked, because what follows it depends on the case.
        EXPECT_EQ(msg.substr(0, std::string(c.message).size()), c.message) << msg;
    }
}

// Places a few metres outside the lines, and beams turned by up to one
// turn, are kept: the margin is for the robot's own beam and walk targets.
TEST(Formation, PlacesNearTheFieldAreKept)
{
    // Worked example: -13.4 and 9.9 lie within the margins of 13.5 and 10, while 13.6 and 10.1 are
    // refused in the next test; ±360 is exactly one turn and is kept.
    Formation f;
    ASSERT_EQ(loadError(f, "(formation 2v2 (player 1 (beforeKickOffBeam -13.4 9.9 -360)(ourGoalBeam 13.4 -9.9 360)"
                           "(home -12 0 0)(xRange -13.5 13.5)(yRange -10 10)))"),
              "");
    f.setMyFormation("2v2", 1);
    EXPECT_FLOAT_EQ(f.getMy().beforeKickOffBeam.x(), -13.4f);
    EXPECT_FLOAT_EQ(f.getMy().ourGoalBeam.z(), 360.0f);
}

// A bound of xRange or yRange may lie off the field: with an attraction of
// 0 to 1 the position lies between its base (on the field) and the ball, so
// such a bound never binds while the ball is on the field. A base or a beam
// spot off the field is refused with one line that names its key.
TEST(Formation, RangeBoundsMayLieOffTheFieldPlacesAndBeamSpotsMayNot)
{
    // A valid field player's keys; each case adds or overrides only range, place or beam keys.
    const std::string field_player =
        "(home -2 0 0)(attack 1.5 0 0)(defend -5 0 0)(attraction 0.6 0.5)(behindBall 0.4)";
    const struct
    {
        const char* what;
        std::string keys;
        const char* refused; // the key named in the refusal, "" when the entry is read
    } cases[] = {
        {"x bounds just past the margin", "(xRange -13.6 13.6)(yRange -5 5)", ""},
        {"y bounds just past the margin", "(xRange -8 9)(yRange -10.1 10.1)", ""},
        {"no bounds at all", "(xRange -1e30 1e30)(yRange -3e38 3e38)", ""},
        {"home", "(xRange -20 20)(home -13.6 0 0)", "home"},
        {"attack", "(attack 0 10.1 0)", "attack"},
        {"defend", "(yRange -20 20)(defend 13.6 0 0)", "defend"},
        {"beam before kick-off", "(beforeKickOffBeam 0 -10.1 0)", "beforeKickOffBeam"},
        {"beam after our goal", "(ourGoalBeam 13.6 0 0)", "ourGoalBeam"},
        {"beam after their goal", "(xRange -1e30 1e30)(oppGoalBeam -13.6 0 0)", "oppGoalBeam"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Formation f;
        std::string out;
        const std::string msg = loadError(f, "(formation 2v2 (player 4 " + field_player + c.keys + "))", &out);
        // A refusal is a single line that starts by naming the key followed by ".: ", and stdout
        // carries marker 4 before it.
        if (*c.refused != '\0') {
            const std::string line =
                std::string(" a place in the formation file is not on the field: ") + c.refused + ".: ";
            EXPECT_EQ(msg.substr(0, line.size()), line);
            EXPECT_EQ(msg.find('\n'), std::string::npos);
            EXPECT_EQ(out, "ClassException<Formation>4" + msg);
            continue;
        }
        ASSERT_EQ(msg, "");
        f.setMyFormation("2v2", 4);
        // Read as written; for every ball on the field the position is the
        // one that the bounds cut back to the field's lines give.
        const Formation::FormationData& d = f.getMy();
        // Checks that each accepted case really has a bound off the field, so the comparison below
        // tests something.
        EXPECT_TRUE(std::fabs(d.xRange[0]) > 13.5f || std::fabs(d.yRange[1]) > 10.0f);
        Formation::FormationData onField = d;
        // The same entry with its bounds cut back to the field lines, ±10.5 and ±7.
        onField.xRange = math::Vector2f(std::max(d.xRange[0], -10.5f), std::min(d.xRange[1], 10.5f));
        onField.yRange = math::Vector2f(std::max(d.yRange[0], -7.0f), std::min(d.yRange[1], 7.0f));
        const Formation::FormationType states[] = {Formation::FT_HOME, Formation::FT_ATTACK_MIDDLE,
                                                   Formation::FT_DEFEND_LEFT};
        // For three states and every ball on a 0.5 m grid over the field, the two positions must
        // be exactly equal, since an off-field bound should never take effect.
        for (Formation::FormationType ft : states) {
            for (float bx = -10.5f; bx <= 10.5f; bx += 0.5f) {
                for (float by = -7.0f; by <= 7.0f; by += 0.5f) {
                    const Vector3f ball(bx, by, 0);
                    const Vector3f p = Formation::calStrategicPosition(d, ball, ft);
                    const Vector3f q = Formation::calStrategicPosition(onField, ball, ft);
                    ASSERT_EQ(p.x(), q.x()) << ft << " " << bx << " " << by;
                    ASSERT_EQ(p.y(), q.y()) << ft << " " << bx << " " << by;
                }
            }
        }
    }
}

TEST(Formation, MissingFileAndMissingEntries)
{
    Formation f;
    // loadFile on a missing path throws, and marker 1 is printed on stdout.
    testing::internal::CaptureStdout();
    try {
        f.loadFile("/nonexistent/formation.conf");
        ADD_FAILURE() << "no error";
    } catch (const ClassException<Formation>& e) {
        EXPECT_EQ(std::string(e.what()).find("can not open file: /nonexistent/formation.conf: "), 0u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ClassException<Formation>1can not open file: "), 0u);

    // After a good load, choosing a missing formation (marker 5) or a missing number (marker 6)
    // throws, and the failed choices leave hasMy false.
    ASSERT_EQ(loadError(f, "(formation 2v2 (player 1 " + full_entry + "))"), "");
    testing::internal::CaptureStdout();
    try {
        f.setMyFormation("3v3", 1);
        ADD_FAILURE() << "no error";
    } catch (const ClassException<Formation>& e) {
        EXPECT_EQ(std::string(e.what()).find(" can not find formation 3v3: "), 0u);
    }
    try {
        f.setMyFormation("2v2", 0);
        ADD_FAILURE() << "no error";
    } catch (const ClassException<Formation>& e) {
        EXPECT_EQ(std::string(e.what()).find(" can not find num 0 in the formation: "), 0u);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ClassException<Formation>5"), std::string::npos);
    EXPECT_NE(out.find("ClassException<Formation>6"), std::string::npos);
    EXPECT_FALSE(f.hasMy());
}

TEST(Formation, StoringAFormationAgainClearsTheSelection)
{
    // the selection points into the stored entries: a re-read replaces them
    Formation f;
    ASSERT_EQ(loadError(f, "(formation 2v2 (player 1 " + full_entry + "))"), "");
    f.setMyFormation("2v2", 1);
    EXPECT_TRUE(f.hasMy());
    // The second load replaces the stored entries and clears the earlier selection.
    ASSERT_EQ(loadError(f, "(formation 2v2 (player 4 " + full_entry + "))"), "");
    EXPECT_FALSE(f.hasMy());
    f.setMyFormation("2v2", 4);
    EXPECT_TRUE(f.hasMy());
}

TEST(Formation, StrategicPosition)
{
    Formation::FormationData d;
    d.homePos = Vector3f(0, 0, 0);
    d.attackPos = Vector3f(2, 1, 0);
    d.defendPos = Vector3f(-4, -1, 0);
    d.attraction = math::Vector2f(0.5f, 0.5f);
    d.xRange = math::Vector2f(-10, 10);
    d.yRange = math::Vector2f(-5, 5);
    d.behindBall = 1;

    struct Case
    {
        Formation::FormationType ft;
        float bx, by;
        float x, y;
    };
    // Worked examples: the position is base + attraction * (ball - base), with the attack base for
    // every attack state, the home base for FT_HOME and FT_NULL, and the defend base for defend
    // states; for example (2,1) + 0.5 * ((4,3) - (2,1)) = (3,2). It is then clamped to the ranges,
    // and x may be at most ball.x - behindBall: with the ball at 2.5 the 2.25 becomes 1.5, and
    // with the ball at -9.5 x becomes -10.5, below xRange's -10.
    const Case cases[] = {
        {Formation::FT_ATTACK_MIDDLE, 4, 3, 3, 2},     // attack base
        {Formation::FT_ATTACK_LEFT, 2.5f, 3, 1.5f, 2}, // held 1 m behind the ball
        {Formation::FT_HOME, 4, 3, 2, 1.5f},           // home base
        {Formation::FT_NULL, 4, 3, 2, 1.5f},           {Formation::FT_DEFEND_RIGHT, 4, 3, 0, 1}, // defend base
        {Formation::FT_HOME, 40, 30, 10, 5},          // clamped to the ranges
        {Formation::FT_HOME, -9.5f, -30, -10.5f, -5}, // behind the ball wins over the lower bound
    };
    for (const Case& c : cases) {
        const Vector3f p = Formation::calStrategicPosition(d, Vector3f(c.bx, c.by, 0), c.ft);
        EXPECT_FLOAT_EQ(p.x(), c.x) << c.ft << " " << c.bx;
        EXPECT_FLOAT_EQ(p.y(), c.y) << c.ft << " " << c.by;
        EXPECT_FLOAT_EQ(p.z(), 0);
    }
    // With behindBall 0 the position may be ahead of the ball.
    d.behindBall = 0;
    // Worked example: (2,1) + 0.5 * ((-2,0) - (2,1)) gives x = 0, ahead of the ball at -2, so a
    // behindBall of 0 switches the behind-the-ball cap off.
    EXPECT_FLOAT_EQ(Formation::calStrategicPosition(d, Vector3f(-2, 0, 0), Formation::FT_ATTACK_MIDDLE).x(), 0);

    Formation f;
    // With no formation selected, calMyStrategicPos gives the zero vector.
    const Vector3f none = f.calMyStrategicPos(Vector3f(3, 3, 0));
    EXPECT_EQ(none.x(), 0);
    EXPECT_EQ(none.y(), 0);
    EXPECT_EQ(none.z(), 0);
}
