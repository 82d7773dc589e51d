// Vision perception: object tables, polar readings, players and the real
// See lists of the recorded server messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "perception/Vision.h"
#include "perception_fixtures.h"

using math::Vector3f;
using perception::Vision;
using perception_test::ParsedMessage;
using serversetting::TI_LEFT;
using serversetting::TI_NULL;
using serversetting::TI_RIGHT;

namespace {

/// the object tables as the world model builds them, for one side
class VisionTest : public testing::Test
{
protected:
    // Each test starts from the no-side tables; the side tests show these give every name the same
    // id as the left side's.
    void SetUp() override { setSide(TI_NULL); }
    // Team name, side and tables are static Vision state that tests change (another team name, the
    // right side), so they are reset here before the next test reads them.
    void TearDown() override
    {
        Vision::setOurTeamName("Pelk");
        Vision::setupObjectsVision(TI_NULL);
    }

    // Rebuilds all the static tables for one side, so a test can switch sides between See lists;
    // it also puts the team name back to "Pelk".
    static void setSide(serversetting::TTeamIndex side)
    {
        Vision::setOurTeamName("Pelk");
        Vision::setupObjectsVision(side);
        Vision::setupPlayerVision();
        Vision::setupStaticObjectsGlobalPos();
    }

    /// a Vision of the contents of one See list; stderr is captured
    static Vision see(const std::string& contents, std::string* err = nullptr)
    {
        // Wrapping the contents in a See list lets afterTag give the first element after the tag,
        // which is where update starts reading.
        ParsedMessage msg("(See " + contents + ")");
        Vision v;
        // Anything update writes to stderr is caught, so tests can compare the diagnostics text
        // exactly; with a null err it is dropped.
        testing::internal::CaptureStderr();
        // update is expected to report success even for malformed contents, which must instead
        // store nothing.
        EXPECT_TRUE(v.update(msg.afterTag("See")));
        const std::string text = testing::internal::GetCapturedStderr();
        if (err != nullptr)
            *err = text;
        return v;
    }
};

// A tolerance of 0 asks for exact equality, because EXPECT_NEAR passes only while the difference
// is at most the tolerance.
void expectVec(const Vector3f& expected, const Vector3f& actual, float tolerance, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << what << " element " << i;
}

// Indexed by FID value, so it holds only while F1L to G2R are the ids 0 to 7 in this order.
const char* const FLAG_NAMES[] = {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"};

} // namespace

TEST_F(VisionTest, FlagTable)
{
    // Corner flags lie on the ground at x ±10.5 and y ±7; goal posts are at y ±1.05 and 0.8 m
    // high.
    const Vector3f expected[] = {{-10.5f, 7.0f, 0.0f}, {-10.5f, -7.0f, 0.0f}, {10.5f, 7.0f, 0.0f},
                                 {10.5f, -7.0f, 0.0f}, {-10.5f, 1.05f, 0.8f}, {-10.5f, -1.05f, 0.8f},
                                 {10.5f, 1.05f, 0.8f}, {10.5f, -1.05f, 0.8f}};
    for (int id = Vision::F1L; id <= Vision::G2R; ++id) {
        const Vision::FID fid = static_cast<Vision::FID>(id);
        EXPECT_TRUE(Vision::isStaticFlag(fid));
        expectVec(expected[id], Vision::getFlagGlobalPos(fid), 0.0f, FLAG_NAMES[id]);
    }
    // no other object has a field position
    EXPECT_FALSE(Vision::isStaticFlag(Vision::BALL));
    expectVec(Vector3f(0, 0, 0), Vision::getFlagGlobalPos(Vision::BALL), 0.0f, "BALL");
    expectVec(Vector3f(0, 0, 0), Vision::getFlagGlobalPos(Vision::FID_NULL), 0.0f, "FID_NULL");
}

TEST_F(VisionTest, RightSideSeesTheFieldTurnedByHalfATurn)
{
    // right[i] is the id that the name FLAG_NAMES[i] maps to for the right side; for example F1L
    // becomes F2R.
    const Vision::FID right[] = {Vision::F2R, Vision::F1R, Vision::F2L, Vision::F1L,
                                 Vision::G2R, Vision::G1R, Vision::G2L, Vision::G1L};
    for (int i = 0; i < 8; ++i) {
        const std::string name = FLAG_NAMES[i];
        const std::string list = "(" + name + " (pol 2 0 0))";
        const Vision::FID own = static_cast<Vision::FID>(i);

        // The left side and the no-side tables both map a name to its own id.
        for (serversetting::TTeamIndex side : {TI_LEFT, TI_NULL}) {
            setSide(side);
            EXPECT_EQ(own, Vision::getObjectVisionID(name));
            const Vision v = see(list);
            EXPECT_TRUE(v.isSeen(own)) << name;
            EXPECT_EQ(1u, v.getStaticFlagSet().size());
        }

        setSide(TI_RIGHT);
        EXPECT_EQ(right[i], Vision::getObjectVisionID(name)) << name;
        const Vision v = see(list);
        EXPECT_TRUE(v.isSeen(right[i])) << name;
        EXPECT_EQ(1u, v.getStaticFlagSet().size());
        // the flag we are told of stands where the seen one stands in the
        // right team's frame: the same place turned about the centre
        const Vector3f& seenAt = Vision::getFlagGlobalPos(own);
        // Turning by half a turn negates x and y and keeps the height: F1L at (-10.5, 7, 0)
        // becomes F2R at (10.5, -7, 0).
        expectVec(Vector3f(-seenAt[0], -seenAt[1], seenAt[2]), Vision::getFlagGlobalPos(right[i]), 0.0f, name);
    }

    // G1R seen by the right team is our G2L, at (-10.5, -1.05, 0.8)
    setSide(TI_RIGHT);
    const Vision v = see("(G1R (pol 2 0 0))");
    EXPECT_TRUE(v.isSeen(Vision::G2L));
    // The reading is stored unchanged; only the id it is stored under follows the side.
    expectVec(Vector3f(2, 0, 0), v.pol(Vision::G2L), 0.0f, "pol");
    expectVec(Vector3f(-10.5f, -1.05f, 0.8f), Vision::getFlagGlobalPos(Vision::G2L), 0.0f, "G2L");
    // The name table follows the side too, giving back the name the server used.
    EXPECT_EQ("G1R", Vision::getObjectVisionName(Vision::G2L));
}

TEST_F(VisionTest, CameraRelativePosition)
{
    struct Case
    {
        Vector3f pol;
        Vector3f pos;
    };
    // A reading is (distance, horizontal degrees, vertical degrees), and the cases fit x = -d·cos
    // v·sin h, y = d·cos v·cos h, z = d·sin v. For (2, -30, 10): x = -2·0.98481·(-0.5) = 0.98481,
    // y = 2·0.98481·0.86603 = 1.70574, z = 2·0.17365 = 0.34730. At distance 0 the angles do not
    // matter.
    const Case cases[] = {
        {{2, 0, 0}, {0, 2, 0}},    {{2, 90, 0}, {-2, 0, 0}},
        {{2, 0, 90}, {0, 0, 2}},   {{2, -30, 10}, {0.98481f, 1.70574f, 0.34730f}},
        {{2, 180, 0}, {0, -2, 0}}, {{0, 45, 45}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::ostringstream what;
        what << c.pol;
        expectVec(c.pos, Vision::calLocalRelPos(c.pol), 1e-5f, what.str());
    }

    // the See list stores both
    const Vision v = see("(B (pol 2 -30 10))");
    expectVec(Vector3f(2, -30, 10), v.pol(Vision::BALL), 0.0f, "pol");
    expectVec(Vector3f(0.98481f, 1.70574f, 0.34730f), v.pos(Vision::BALL), 1e-5f, "pos");
}

TEST_F(VisionTest, ObjectsNotSeenReadAsNotSeen)
{
    // only the ball: no flag lookup may return the ball's reading
    const Vision v = see("(B (pol 3 10 -5))");
    EXPECT_TRUE(v.canISeeBall());
    EXPECT_TRUE(v.getStaticFlagSet().empty());
    expectVec(Vector3f(3, 10, -5), v.pol(Vision::BALL), 0.0f, "ball");
    for (int id = Vision::F1L; id <= Vision::G2R; ++id) {
        const Vision::FID fid = static_cast<Vision::FID>(id);
        expectVec(Vector3f(0, 0, 0), v.pol(fid), 0.0f, FLAG_NAMES[id]);
        expectVec(Vector3f(0, 0, 0), v.pos(fid), 0.0f, FLAG_NAMES[id]);
        // Starting at 9 shows whether the out-argument forms write zero when they fail, not only
        // whether they return false.
        Vector3f reading(9, 9, 9), position(9, 9, 9);
        EXPECT_FALSE(v.pol(fid, reading));
        EXPECT_FALSE(v.pos(fid, position));
        expectVec(Vector3f(0, 0, 0), reading, 0.0f, FLAG_NAMES[id]);
        expectVec(Vector3f(0, 0, 0), position, 0.0f, FLAG_NAMES[id]);
        EXPECT_FALSE(v.isSeen(fid));
    }

    // a flag with a greater id than the ball's is no stand-in either
    const Vision w = see("(F1L (pol 5 1 1)) (G2R (pol 6 2 2))");
    EXPECT_FALSE(w.canISeeBall());
    Vector3f ball(9, 9, 9);
    EXPECT_FALSE(w.pol(Vision::BALL, ball));
    expectVec(Vector3f(0, 0, 0), ball, 0.0f, "ball");
    expectVec(Vector3f(0, 0, 0), w.pol(Vision::G1L), 0.0f, "G1L");
    Vector3f g2r;
    EXPECT_TRUE(w.pol(Vision::G2R, g2r));
    expectVec(Vector3f(6, 2, 2), g2r, 0.0f, "G2R");

    // an empty See list
    const Vision e = see("");
    for (int id = Vision::F1L; id < Vision::FID_NULL; ++id) {
        expectVec(Vector3f(0, 0, 0), e.pol(static_cast<Vision::FID>(id)), 0.0f, "empty pol");
        expectVec(Vector3f(0, 0, 0), e.pos(static_cast<Vision::FID>(id)), 0.0f, "empty pos");
    }
    EXPECT_FALSE(e.isEnoughFlags());
    EXPECT_FLOAT_EQ(0.0f, e.getThingNumIsee());
}

TEST_F(VisionTest, EnoughFlagsNeedsTwoDistinctStaticFlags)
{
    struct Case
    {
        const char* contents;
        bool enough;
    };
    // isEnoughFlags needs two distinct static flags. A repeated F1L counts once, the ball is no
    // static flag, and a G1L reading with two numbers stores nothing.
    const Case cases[] = {
        {"(F1L (pol 5 1 1))", false},
        {"(F1L (pol 5 1 1)) (G1L (pol 5 2 1))", true},
        {"(F1L (pol 5 1 1)) (F1L (pol 6 1 1))", false},
        {"(F1L (pol 5 1 1)) (B (pol 1 1 1))", false},
        {"(F1L (pol 5 1 1)) (G1L (pol 5 2))", false},
        {"(G2R (pol 5 1 1)) (F1R (pol 7 2 1)) (F2R (pol 7 2 1))", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.enough, see(c.contents).isEnoughFlags()) << c.contents;

    // a later reading of the same object replaces the earlier one
    const Vision v = see("(F1L (pol 5 1 1)) (F1L (pol 6 1 1))");
    EXPECT_FLOAT_EQ(6.0f, v.pol(Vision::F1L)[0]);
}

TEST_F(VisionTest, PlayersAreSplitByTeamAndOnlyTheHeadIsKept)
{
    // Matching is on the exact name: "Tarvikx" counts as an opponent, not a prefix match.
    Vision::setOurTeamName("Tarvik");
    std::string err;
    const Vision v =
        see("(P (team Tarvik) (id 3) (rlowerarm (pol 1 2 3)) (head (pol 5 10 -2)) (lfoot (pol 4 4 4)))"
            "(P (team Other) (id 7) (head (pol 6 -10 -1)))"
            "(P (team Tarvik) (id 4) (rlowerarm (pol 0.19 -35.48 -21.89)) (llowerarm (pol 1 1 1)))"
            "(P (team Tarvikx) (id 3) (head (pol 9 9 9)))",
            &err);
    EXPECT_EQ("", err);

    // Mate 4 has no head and is left out, and mate 3 keeps only its head, stored under TORSO.
    ASSERT_EQ(1u, v.ourPolMap().size());
    const Vision::TPlayerPolMap& mate = v.ourPolMap().at(3);
    ASSERT_EQ(1u, mate.size());
    expectVec(Vector3f(5, 10, -2), mate.at(Vision::TORSO), 0.0f, "mate 3");

    ASSERT_EQ(2u, v.oppPolMap().size());
    expectVec(Vector3f(6, -10, -1), v.oppPolMap().at(7).at(Vision::TORSO), 0.0f, "opponent 7");
    // Opponents have a map of their own, so opponent 3 and mate 3 coexist.
    expectVec(Vector3f(9, 9, 9), v.oppPolMap().at(3).at(Vision::TORSO), 0.0f, "opponent 3");
    // players are no objects
    EXPECT_TRUE(v.polMap().empty());
}

TEST_F(VisionTest, MalformedPlayersAreSkipped)
{
    struct Case
    {
        const char* contents;
        size_t mates;
        const char* err;
    };
    // Each case gives the mates kept and the exact stderr text. A missing id drops the player. A
    // bad head reading goes on to the next part, while a head part with no reading list ends the
    // player.
    const Case cases[] = {
        // no team: an empty name, so an opponent
        {"(P (id 3) (head (pol 5 1 1)))", 0,
         "Vision can not get the Player's team\nVision can not get Player's id\n"},
        {"(P (team Pelk) (head (pol 5 1 1)))", 0, "Vision can not get Player's id\n"},
        {"(P)", 0, "Vision can not get the Player's team\nVision can not get Player's id\n"},
        // a head with another reading goes on with the next part
        {"(P (team Pelk) (id 2) (head (xyz 5 1 1)) (head (pol 6 1 1)))", 1, ""},
        {"(P (team Pelk) (id 2) (head (pol 5 x 1)) (head (pol 6 1 1)))", 1, ""},
        {"(P (team Pelk) (id 2) (head (pol 5 1)) (head (pol 6 1 1)))", 1, ""},
        // a head without a reading ends the player
        {"(P (team Pelk) (id 2) (head) (head (pol 6 1 1)))", 0, ""},
        {"(P (team Pelk) (id 2) (head 5 1 1) (head (pol 6 1 1)))", 0, ""},
        {"(P (team Pelk) (id 2) head (head (pol 6 1 1)))", 1, ""},
    };
    for (const Case& c : cases) {
        std::string err;
        const Vision v = see(c.contents, &err);
        EXPECT_EQ(c.mates, v.ourPolMap().size()) << c.contents;
        EXPECT_EQ(c.err, err) << c.contents;
        if (c.mates == 1) {
            // Where a player survives, the second head's distance of 6 is the one stored.
            EXPECT_FLOAT_EQ(6.0f, v.ourPolMap().at(2).at(Vision::TORSO)[0]) << c.contents;
        }
    }
}

TEST_F(VisionTest, MalformedObjectsStoreNothing)
{
    // Each entry is too short, not numeric, not finite, an unknown tag or name, a line, a bare
    // atom or wrongly nested, and must store nothing and print nothing.
    const char* contents[] = {
        "(B)",
        "(B (pol))",
        "(B (pol 1 2))",
        "(B (pol 1 x 3))",
        "(B (pol nan 1 1))",
        "(B (pol 1 inf 1))",
        "(B (abc 1 2 3))",
        "(B 1 2 3)",
        "(Unknown (pol 1 2 3))",
        "(L (pol 1 2 3) (pol 4 5 6))",
        "B",
        "()",
        "((B) (pol 1 2 3))",
        "(mypos 1 2)",
        "(mypos 1 x 3)",
    };
    for (const char* c : contents) {
        std::string err;
        const Vision v = see(c, &err);
        EXPECT_TRUE(v.polMap().empty()) << c;
        EXPECT_TRUE(v.posMap().empty()) << c;
        EXPECT_EQ("", err) << c;
    }
    // the object table is not extended by lookups
    EXPECT_EQ(Vision::FID_NULL, Vision::getObjectVisionID("Unknown"));
    EXPECT_EQ(Vision::FID_NULL, Vision::getObjectVisionID("Unknown"));
}

TEST_F(VisionTest, DebugObjects)
{
    // mypos is kept as a reading; mytrans goes to the debug matrix, whose position comes from the
    // 13th to 15th numbers. Only mypos counts as a thing seen.
    const Vision v = see("(mypos 1 2 3) (mytrans 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1)");
    expectVec(Vector3f(1, 2, 3), v.pol(Vision::MYPOS), 0.0f, "mypos");
    EXPECT_FALSE(v.isSeen(Vision::MYTRANS));
    expectVec(Vector3f(5, 6, 7), v.myDebugMatrix().p(), 0.0f, "mytrans");
    EXPECT_FLOAT_EQ(1.0f, v.getThingNumIsee());
}

TEST_F(VisionTest, TextForm)
{
    const Vision v = see("(B (pol 1 2 3)) (G1L (pol 4 5 6)) (P (team Pelk) (id 2) (head (pol 7 8 9)))"
                         "(P (team X) (id 5) (head (pol 1 1 1)))");
    std::ostringstream os;
    os << v;
    // Objects are printed in id order, so G1L comes before B even though B was listed first; then
    // team mates (PT) and then opponents (PO).
    EXPECT_EQ("(Vision \n(G1L 4 5 6)\n(B 1 2 3)\n(PT 2 (pol 7 8 9))\n(PO 5 (pol 1 1 1))\n)", os.str());
}

TEST_F(VisionTest, PlausibilityOfACameraPosition)
{
    // flags seen from (-3, 0, 0.8) at their true distances
    const Vector3f camera(-3.0f, 0.0f, 0.8f);
    const float dG1R = (Vision::getFlagGlobalPos(Vision::G1R) - camera).length();
    const float dG2R = (Vision::getFlagGlobalPos(Vision::G2R) - camera).length();
    std::ostringstream contents;
    // Only the distances match the true ones; the angles are left arbitrary.
    contents << "(G1R (pol " << dG1R << " 0 0)) (G2R (pol " << dG2R << " 5 0))";
    const Vision v = see(contents.str());
    EXPECT_TRUE(v.isPossibleVisionSensor(camera));
    EXPECT_NEAR(1.0f, v.calcPossibilityVisionSensor(camera), 1e-6f);
    // Moving the camera 0.1 m already makes it implausible, and 0.5 m brings the score below one
    // half.
    EXPECT_FALSE(v.isPossibleVisionSensor(Vector3f(-3.1f, 0.0f, 0.8f)));
    EXPECT_LT(v.calcPossibilityVisionSensor(Vector3f(-3.5f, 0.0f, 0.8f)), 0.5f);

    // a flag at distance 0 is no division by zero
    const Vision z = see("(G1R (pol 0 0 0))");
    EXPECT_TRUE(std::isfinite(z.calcPossibilityVisionSensor(camera)));
}

// ------------------------------------------------ recorded See lists

namespace {

struct LogCase
{
    const char* file;
    serversetting::TTeamIndex side;
    const char* team;
    /// lines (1-based, inclusive) in which the robot stands at (-3, 0)
    /// after its beam, in our own frame
    int standFrom;
    int standTo;
};

// standFrom and standTo are 1-based message lines of each fixture; the ball log counts from its
// first line.
const LogCase LOGS[] = {
    {"server-messages-nao.log", TI_LEFT, "Test", 66, 171},
    {"server-messages-2agents-left.log", TI_LEFT, "Test", 75, 229},
    {"server-messages-2agents-right.log", TI_RIGHT, "Other", 67, 221},
    {"server-messages-ball.log", TI_LEFT, "Test", 1, 75},
};

/// the z part of a x b: positive when b lies counter-clockwise of a
float cross2(const Vector3f& a, const Vector3f& b)
{
    // Only x and y are used. For example a = (1, 0) and b = (0, 1) give 1.
    return a[0] * b[1] - a[1] * b[0];
}

/// the side the server reported in the first GS list that names one
serversetting::TTeamIndex reportedSide(const std::vector<std::string>& lines)
{
    // The first line that names either side decides, in file order; a log naming neither gives
    // TI_NULL.
    for (const std::string& line : lines) {
        if (line.find("(team left)") != std::string::npos)
            return TI_LEFT;
        if (line.find("(team right)") != std::string::npos)
            return TI_RIGHT;
    }
    return TI_NULL;
}

} // namespace

TEST_F(VisionTest, RecordedSeeListsFitTheField)
{
    for (const LogCase& log : LOGS) {
        const std::vector<std::string> lines = perception_test::fixtureLines(log.file);
        ASSERT_FALSE(lines.empty()) << log.file;
        // the ball log starts after the game state named the side
        if (std::string(log.file) != "server-messages-ball.log") {
            EXPECT_EQ(log.side, reportedSide(lines)) << log.file;
        }
        setSide(log.side);
        // This follows setSide because setSide puts the team name back to "Pelk".
        Vision::setOurTeamName(log.team);

        int seeLists = 0, standing = 0, flagsChecked = 0, pairsChecked = 0, turnsChecked = 0;
        float worstPair = 0.0f, worstDistance = 0.0f;
        for (size_t i = 0; i < lines.size(); ++i) {
            ParsedMessage msg(lines[i]);
            const std::vector<const sexp_t*> sees = msg.lists("See");
            if (sees.empty())
                continue;
            // Each server message is expected to carry at most one See list.
            ASSERT_EQ(1u, sees.size());
            ++seeLists;

            Vision v;
            testing::internal::CaptureStderr();
            // The element after the See atom, the same starting point that see() gets from
            // afterTag.
            EXPECT_TRUE(v.update(sees[0]->list->next));
            EXPECT_EQ("", testing::internal::GetCapturedStderr()) << log.file << ":" << i + 1;

            // every object of the list with a reading is there
            size_t objects = 0;
            for (const sexp_t* e = sees[0]->list->next; e != nullptr; e = e->next) {
                const std::string name = perception_test::atomText(e->list);
                // Players and lines are not objects. Counting the others also requires that no
                // object name repeats within a recorded list, since a repeat replaces the earlier
                // reading.
                if (name != "P" && name != "L")
                    ++objects;
            }
            EXPECT_EQ(objects, v.polMap().size()) << log.file << ":" << i + 1;
            EXPECT_EQ(v.getStaticFlagSet().size() > 1, v.isEnoughFlags());

            // the camera frame is a rigid turn of the field frame: the
            // distance between two seen flags is their distance on the field
            const std::set<Vision::FID> flags = v.getStaticFlagSet();
            for (Vision::FID a : flags) {
                for (Vision::FID b : flags) {
                    // Skipping a >= b visits each unordered pair once.
                    if (a >= b)
                        continue;
                    const float seen = (v.pos(a) - v.pos(b)).length();
                    const float field = (Vision::getFlagGlobalPos(a) - Vision::getFlagGlobalPos(b)).length();
                    const float off = std::fabs(seen - field);
                    worstPair = std::max(worstPair, off);
                    EXPECT_LT(off, 0.3f) << log.file << ":" << i + 1 << " flags " << a << " " << b;
                    ++pairsChecked;
                }
            }

            // standing at (-3, 0) after the beam: every flag at its distance
            const int lineNo = static_cast<int>(i) + 1;
            if (lineNo < log.standFrom || lineNo > log.standTo)
                continue;
            ++standing;
            // The camera is taken 0.5 m above (-3, 0) during the standing window, and each flag
            // distance must be within 0.12 m.
            const Vector3f camera(-3.0f, 0.0f, 0.5f);
            for (Vision::FID f : flags) {
                const float expected = (Vision::getFlagGlobalPos(f) - camera).length();
                const float off = std::fabs(v.pol(f)[0] - expected);
                worstDistance = std::max(worstDistance, off);
                EXPECT_LT(off, 0.12f) << log.file << ":" << lineNo << " flag " << Vision::getObjectVisionName(f);
                ++flagsChecked;
            }

            // distances alone would not tell a mirrored frame: seen from
            // above, two flags lie in the same turning order around the
            // camera (about level) as around its place on the field
            for (Vision::FID a : flags) {
                for (Vision::FID b : flags) {
                    if (!(a < b))
                        continue;
                    const Vector3f fa = Vision::getFlagGlobalPos(a) - camera;
                    const Vector3f fb = Vision::getFlagGlobalPos(b) - camera;
                    const float field = cross2(fa, fb);
                    // This skips pairs whose sine of separation, seen from above and divided by
                    // the full 3D lengths, is under 0.05. There the sign of the cross product is
                    // too uncertain to test.
                    if (std::fabs(field) < 0.05f * fa.length() * fb.length())
                        continue; // too close to one line of sight
                    // A positive product means the same turning order; a mirrored camera frame
                    // flips the sign.
                    EXPECT_GT(field * cross2(v.pos(a), v.pos(b)), 0.0f) << log.file << ":" << lineNo;
                    ++turnsChecked;
                }
            }
        }
        // Minimum counts keep a fixture that yields few See lists or standing lines from passing
        // with almost nothing checked.
        EXPECT_GT(seeLists, 20) << log.file;
        EXPECT_GT(standing, 10) << log.file;
        EXPECT_GT(flagsChecked, 20) << log.file;
        EXPECT_GT(pairsChecked, 20) << log.file;
        EXPECT_GT(turnsChecked, 5) << log.file;
        // RecordProperty puts the worst offsets into the test report for reading, without any pass
        // or fail limit.
        RecordProperty(std::string(log.file) + " worst pair", std::to_string(worstPair));
        RecordProperty(std::string(log.file) + " worst distance", std::to_string(worstDistance));
    }
}

TEST_F(VisionTest, RecordedPlayersOfTheOtherTeam)
{
    // the right agent sees both left players with their heads
    setSide(TI_RIGHT);
    Vision::setOurTeamName("Other");
    bool sawBoth = false;
    for (const std::string& line : perception_test::fixtureLines("server-messages-2agents-right.log")) {
        ParsedMessage msg(line);
        // afterTag gives null for messages with no See list, and those are skipped.
        const sexp_t* see = msg.afterTag("See");
        if (see == nullptr)
            continue;
        Vision v;
        v.update(see);
        // No player is ever sorted into the right agent's own team in this log.
        EXPECT_TRUE(v.ourPolMap().empty());
        if (v.oppPolMap().count(1) && v.oppPolMap().count(2)) {
            sawBoth = true;
            for (const auto& p : v.oppPolMap()) {
                // Each opponent keeps just its head entry, at least 0.5 m from the camera.
                EXPECT_EQ(1u, p.second.size());
                EXPECT_GT(p.second.at(Vision::TORSO)[0], 0.5f);
            }
        }
    }
    EXPECT_TRUE(sawBoth);
}
