/*
 * Checks the SexpParser readers against small hand-written S-expressions and against a recorded
 * log of server messages. Each test builds a ParsedMessage from text and takes its top-level lists
 * by index or with front(). It then hands lists or atoms to isList and isVal, to parseValue, which
 * reads one atom or a run of atoms for vectors and matrices, and to parseGivenValue, which reads
 * the value after a matching name. The expectations fix how each reader handles lists, null,
 * out-of-range numbers, short input and words among numbers. A reader either returns false,
 * leaving its output untouched or partly written, or throws boost::bad_lexical_cast.
 */
#include <gtest/gtest.h>

#include <sexp.h>

#include <boost/lexical_cast.hpp>

#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "SoccerDefines.h"
#include "math/Angle.h"
#include "parser/SexpParser.h"

#include "perception_fixtures.h"

using parser::SexpParser;
using perception_test::ParsedMessage;

namespace {

// the atom holding the value of "(name value...)"
const sexp_t* valueOf(const sexp_t* list)
{
    // For "(pos 1 2)", list->list is the head atom "pos" and its next is the atom "1"; neither
    // pointer is checked, so the caller must pass a list that has a head.
    return list->list->next;
}

// Gives an independent count of the top-level lists in a line, so it can be compared with how many
// lists the parser produced; "(a (b))(c)" gives 2.
size_t countTopLevelLists(const std::string& text)
{
    size_t n = 0;
    int depth = 0;
    for (char c : text) {
        // The post-increment tests the depth before this bracket, so only a bracket opening from
        // depth 0 is counted and nested ones just raise the depth; quote characters get no special
        // handling.
        if (c == '(' && depth++ == 0)
            ++n;
        else if (c == ')')
            --depth;
    }
    return n;
}

} // namespace

TEST(SexpParser, KindTests)
{
    // "(a (b) ())" is one top-level list whose children are the atom a, the list (b) and the empty
    // list; the empty list still counts as a list, and null is neither kind.
    ParsedMessage s("(a (b) ())");
    ASSERT_EQ(s.size(), 1u);
    const sexp_t* a = s.front()->list;
    EXPECT_TRUE(SexpParser::isList(s.front()));
    EXPECT_FALSE(SexpParser::isVal(s.front()));
    EXPECT_TRUE(SexpParser::isVal(a));
    EXPECT_TRUE(SexpParser::isList(a->next));
    EXPECT_TRUE(SexpParser::isList(a->next->next));
    EXPECT_FALSE(SexpParser::isVal(nullptr));
    EXPECT_FALSE(SexpParser::isList(nullptr));
}

TEST(SexpParser, NamedSingleValues)
{
    // Four separate top-level lists, reached as s[0] to s[3]; each named read must match the head
    // of the list it is given.
    ParsedMessage s("(now 12.34)(unum -1)(team Test)(id 7)");
    float f = -1;
    EXPECT_TRUE(SexpParser::parseGivenValue(s[0], "now", f));
    EXPECT_FLOAT_EQ(f, 12.34f);
    f = -1;
    EXPECT_FALSE(SexpParser::parseGivenValue(s[0], "time", f));
    // "no" is a prefix of "now" and still fails; f stays -1 through both failed reads, so a failed
    // named read leaves its output alone.
    EXPECT_FALSE(SexpParser::parseGivenValue(s[0], "no", f)); // whole name only
    EXPECT_EQ(f, -1);

    unsigned int u = 0;
    EXPECT_TRUE(SexpParser::parseGivenValue(s[1], "unum", u));
    // "-1" read into an unsigned int is accepted and wraps to 4294967295 instead of failing; the
    // same atom read into an int gives -1.
    EXPECT_EQ(u, 4294967295u);
    int i = 0;
    EXPECT_TRUE(SexpParser::parseGivenValue(s[1], "unum", i));
    EXPECT_EQ(i, -1);

    std::string team;
    EXPECT_TRUE(SexpParser::parseGivenValue(s[2], "team", team));
    EXPECT_EQ(team, "Test");
    EXPECT_TRUE(SexpParser::parseGivenValue(s[3], "id", i));
    EXPECT_EQ(i, 7);

    // an atom, an empty list, a list headed by a list, a name with no value
    ParsedMessage odd("atom () ((now) 1) (now)");
    // The four inputs are a bare atom, an empty list, a list headed by a list, and a name with no
    // value; each must fail for float, string and vector, and the failed string read keeps "kept".
    ASSERT_EQ(odd.size(), 4u);
    for (size_t k = 0; k < odd.size(); ++k) {
        f = -1;
        EXPECT_FALSE(SexpParser::parseGivenValue(odd[k], "now", f)) << k;
        std::string str = "kept";
        EXPECT_FALSE(SexpParser::parseGivenValue(odd[k], "now", str)) << k;
        EXPECT_EQ(str, "kept");
        math::Vector3f v(1, 1, 1);
        EXPECT_FALSE(SexpParser::parseGivenValue(odd[k], "now", v)) << k;
    }
    // The cast selects the const sexp_t* overload, so null reaches the same named reader as a real
    // list.
    EXPECT_FALSE(SexpParser::parseGivenValue(static_cast<const sexp_t*>(nullptr), "now", f));
}

TEST(SexpParser, LenientNumbersReadLeadingNumberOrZero)
{
    // Lenient reads take the leading number and give 0 when there is none, returning true either
    // way; int stops at a point or exponent, so "3.75" gives 3 and "-0.5e1" gives 0, while float
    // reads "-0.5e1" whole as -5.
    const struct
    {
        const char* text;
        int i;
        float f;
    } cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"+3", 3, 3},
        {"12abc", 12, 12},
        {"x", 0, 0},
        {"3.75", 3, 3.75f},
        {"-0.5e1", 0, -5},
        {"1e3", 1, 1000},
        {"2147483647", INT_MAX, 2147483647.0f},
        {"-2147483648", INT_MIN, -2147483648.0f},
    };
    // Every case is wrapped as "(v text)" so valueOf yields the atom, and i and f start at 99 so a
    // read that writes nothing is caught.
    for (const auto& c : cases) {
        ParsedMessage s(std::string("(v ") + c.text + ")");
        int i = 99;
        float f = 99;
        EXPECT_TRUE(SexpParser::parseValue(valueOf(s.front()), i)) << c.text;
        EXPECT_EQ(i, c.i) << c.text;
        EXPECT_TRUE(SexpParser::parseValue(valueOf(s.front()), f)) << c.text;
        EXPECT_FLOAT_EQ(f, c.f) << c.text;
    }
}

TEST(SexpParser, OutOfRangeNumbersAreNotRead)
{
    // too large for the type: not read, output untouched (no overflow)
    const char* ints[] = {"2147483648", "-2147483649", "99999999999999999999999", "-99999999999999999999"};
    for (const char* text : ints) {
        ParsedMessage s(std::string("(v ") + text + ")");
        int i = 5;
        EXPECT_FALSE(SexpParser::parseValue(valueOf(s.front()), i)) << text;
        EXPECT_EQ(i, 5);
    }
    // For unsigned int, "-2147483648" is accepted and wraps to 2147483648, while "-2147483649" and
    // "4294967296" are refused with u left at 5.
    const struct
    {
        const char* text;
        bool ok;
        unsigned int value;
    } uints[] = {
        {"4294967295", true, 4294967295u}, {"-2147483648", true, 2147483648u},  {"4294967296", false, 5},
        {"-2147483649", false, 5},         {"184467440737095516160", false, 5},
    };
    for (const auto& c : uints) {
        ParsedMessage s(std::string("(v ") + c.text + ")");
        unsigned int u = 5;
        EXPECT_EQ(SexpParser::parseValue(valueOf(s.front()), u), c.ok) << c.text;
        EXPECT_EQ(u, c.value) << c.text;
    }
    // 1e39 and beyond lie outside the float range, so the read fails and f keeps 5; the underflow
    // below is instead accepted and rounds to 0.
    for (const char* text : {"1e39", "-1e39", "1e400"}) {
        ParsedMessage s(std::string("(v ") + text + ")");
        float f = 5;
        EXPECT_FALSE(SexpParser::parseValue(valueOf(s.front()), f)) << text;
        EXPECT_EQ(f, 5);
    }
    ParsedMessage tiny("(v 1e-50)");
    float f = 5;
    EXPECT_TRUE(SexpParser::parseValue(valueOf(tiny.front()), f));
    EXPECT_EQ(f, 0.0f);
}

TEST(SexpParser, Booleans)
{
    // The table expects true for "true", "T1" and "t" and false for the other four atoms, and
    // every read returns true.
    ParsedMessage s("(v true T1 t false 1 F \"\")");
    const bool expected[] = {true, true, true, false, false, false, false};
    const sexp_t* atom = valueOf(s.front());
    for (bool e : expected) {
        ASSERT_NE(atom, nullptr);
        // b starts at the opposite of the expected value, so a reader that left b unwritten would
        // fail the comparison.
        bool b = !e;
        EXPECT_TRUE(SexpParser::parseValue(atom, b)) << atom->val;
        EXPECT_EQ(b, e) << '"' << atom->val << '"';
        atom = atom->next;
    }
}

TEST(SexpParser, SingleReadersRefuseListsAndNull)
{
    // s.front()->list is the inner list (a), which each single-value reader must refuse.
    ParsedMessage s("((a) b)");
    const sexp_t* list = s.front()->list;
    int i = 3;
    float f = 3;
    bool b = true;
    std::string str = "kept";
    EXPECT_FALSE(SexpParser::parseValue(list, i));
    EXPECT_FALSE(SexpParser::parseValue(list, f));
    EXPECT_FALSE(SexpParser::parseValue(list, b));
    EXPECT_FALSE(SexpParser::parseValue(list, str));
    // A null atom is refused as well; the checks below show that no refused read touched i, f, b
    // or str.
    EXPECT_FALSE(SexpParser::parseValue(static_cast<const sexp_t*>(nullptr), i));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 3);
    EXPECT_TRUE(b);
    EXPECT_EQ(str, "kept");
}

TEST(SexpParser, Vectors)
{
    // The six lists are four numbers for a 3-vector, two numbers, a word among numbers, an integer
    // pair, a fraction for integers, and a nested list in the middle.
    ParsedMessage s("(pos 1 2.5 -3 9)(pos 1 2)(pos 1 x 3)(ver 0 1)(ver 0 1.5)(pos 4 (5) 6)");
    math::Vector3f v(0, 0, 0);
    // The fourth atom "9" is ignored: only as many atoms as the vector has elements are read.
    EXPECT_TRUE(SexpParser::parseGivenValue(s[0], "pos", v));
    EXPECT_FLOAT_EQ(v[1], 2.5f);
    EXPECT_FLOAT_EQ(v[2], -3);

    // too few atoms: false, with the elements before the gap written
    v.set(7, 7, 7);
    EXPECT_FALSE(SexpParser::parseGivenValue(s[1], "pos", v));
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_FLOAT_EQ(v[2], 7);
    math::Vector2f v2(0, 0);
    // The same two-atom list fills a Vector2f completely, so the read succeeds.
    EXPECT_TRUE(SexpParser::parseGivenValue(s[1], "pos", v2));
    EXPECT_FLOAT_EQ(v2[1], 2);

    // a word among the numbers: the strict reader throws, a single read gives 0
    EXPECT_THROW(SexpParser::parseGivenValue(s[2], "pos", v), boost::bad_lexical_cast);
    float f = -1;
    // valueOf(s[2])->next is the atom "x"; read alone by the lenient reader it gives true with 0,
    // unlike the vector read, which throws.
    EXPECT_TRUE(SexpParser::parseValue(valueOf(s[2])->next, f));
    EXPECT_EQ(f, 0);

    math::Vector2i ver(5, 5);
    EXPECT_TRUE(SexpParser::parseGivenValue(s[3], "ver", ver));
    EXPECT_EQ(ver[0], 0);
    EXPECT_EQ(ver[1], 1);
    // "1.5" is no integer for a Vector2i element, so the strict conversion throws where a lenient
    // int read would give 1.
    EXPECT_THROW(SexpParser::parseGivenValue(s[4], "ver", ver), boost::bad_lexical_cast);

    v.set(7, 7, 7);
    // The nested list (5) stops the read: false, with element 0 set to 4 and element 1 still 7.
    EXPECT_FALSE(SexpParser::parseGivenValue(s[5], "pos", v));
    EXPECT_FLOAT_EQ(v[0], 4);
    EXPECT_FLOAT_EQ(v[1], 7);

    // out of range for the element type: a conversion failure, not overflow
    ParsedMessage big("(pos 1 1e39 2)(ver 0 99999999999)");
    // Element values outside their type's range make the strict conversion throw instead of
    // wrapping as the single unsigned read does.
    EXPECT_THROW(SexpParser::parseGivenValue(big[0], "pos", v), boost::bad_lexical_cast);
    EXPECT_THROW(SexpParser::parseGivenValue(big[1], "ver", ver), boost::bad_lexical_cast);
}

TEST(SexpParser, TransformsAreColumnsOfHomogeneousMatrix)
{
    // The 16 numbers fill the matrix column by column; in the first, column n is (0, 1, 0) and o
    // is (-1, 0, 0), a 90 degree turn about z, and p is (5, 6, 7); the third list has only 14
    // numbers.
    ParsedMessage s("(m 0 1 0 0 -1 0 0 0 0 0 1 0 5 6 7 1)(m 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1)"
                    "(m 1 0 0 0 0 1 0 0 0 0 1 0 5 6)");
    math::TransMatrixf t;
    ASSERT_TRUE(SexpParser::parseValue(valueOf(s[0]), t));
    math::TransMatrixf expected;
    // Only the 3x3 rotation parts are compared, within 1e-6, against a matrix built with
    // rotationZ(90).
    expected.rotationZ(90);
    for (size_t row = 0; row < 3; ++row)
        for (size_t col = 0; col < 3; ++col)
            EXPECT_NEAR(t.R()(row, col), expected.R()(row, col), 1e-6f) << row << ", " << col;
    EXPECT_FLOAT_EQ(t.p()[0], 5);
    EXPECT_FLOAT_EQ(t.p()[1], 6);
    EXPECT_FLOAT_EQ(t.p()[2], 7);
    EXPECT_NEAR(t.rotatedAngZ(), 90, 1e-4f);

    ASSERT_TRUE(SexpParser::parseValue(valueOf(s[1]), t));
    // The second matrix has an identity rotation, so n, o and a each carry a 1 on their own axis.
    EXPECT_FLOAT_EQ(t.n()[0], 1);
    EXPECT_FLOAT_EQ(t.o()[1], 1);
    EXPECT_FLOAT_EQ(t.a()[2], 1);
    EXPECT_FLOAT_EQ(t.p()[2], 7);

    // cut short: false, the entries before the gap written
    t.identity();
    // The 15th number, p's z, never comes, so the read returns false and p.z keeps the 0 that
    // identity() put there.
    EXPECT_FALSE(SexpParser::parseValue(valueOf(s[2]), t));
    EXPECT_FLOAT_EQ(t.p()[0], 5);
    EXPECT_FLOAT_EQ(t.p()[1], 6);
    EXPECT_FLOAT_EQ(t.p()[2], 0);
}

TEST(SexpParser, RecordedServerMessages)
{
    // The fixture path is built from LORVANE_SHARED_DIR, and the test stops at once if the file
    // cannot be opened.
    const std::string path = std::string(LORVANE_SHARED_DIR) + "/fixtures/server-messages-nao.log";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "can not open " << path;

    // Only these seven tags may head a top-level list anywhere in the log.
    const std::set<std::string> tags = {"time", "GS", "GYR", "ACC", "HJ", "FRP", "See"};
    std::string line;
    size_t lines = 0, lists = 0;
    float lastNow = -1;
    std::set<serversetting::TPlayMode> modes;
    while (std::getline(in, line)) {
        ++lines;
        ParsedMessage msg(line);
        // The parser must yield exactly as many top-level lists as the bracket count finds, so no
        // list was dropped or merged.
        ASSERT_EQ(msg.size(), countTopLevelLists(line)) << "line " << lines;
        for (size_t k = 0; k < msg.size(); ++k) {
            const sexp_t* list = msg[k];
            ASSERT_TRUE(SexpParser::isList(list));
            std::string tag;
            // The head atom read as a string is the list's tag.
            ASSERT_TRUE(SexpParser::parseValue(list->list, tag));
            EXPECT_EQ(tags.count(tag), 1u) << tag;
            if (tag == "time") {
                float now = 0;
                // list->list->next is the (now ...) entry; times must rise strictly from line to
                // line, starting above -1.
                ASSERT_TRUE(SexpParser::parseGivenValue(list->list->next, "now", now));
                EXPECT_GT(now, lastNow);
                lastNow = now;
            } else if (tag == "GS") {
                std::string pm;
                bool found = false;
                // The (pm ...) entry is searched for among all entries of GS, and || skips further
                // reads once one has matched.
                for (const sexp_t* e = list->list->next; e; e = e->next)
                    found = found || SexpParser::parseGivenValue(e, "pm", pm);
                ASSERT_TRUE(found);
                // Names go through getPlayModeByName, and the set keeps each mode once.
                modes.insert(serversetting::getPlayModeByName(pm));
            } else if (tag == "GYR") {
                math::Vector3f rt;
                // The test expects (rt ...) as the third element of GYR, after the head and one
                // more entry.
                ASSERT_TRUE(SexpParser::parseGivenValue(list->list->next->next, "rt", rt));
            }
        }
        lists += msg.size();
    }
    // These counts tie the test to this exact log: 231 lines, more than six lists per line on
    // average, and exactly three play modes.
    EXPECT_EQ(lines, 231u);
    EXPECT_GT(lists, 231u * 6);
    EXPECT_EQ(modes,
              (std::set<serversetting::TPlayMode>{serversetting::PM_BEFORE_KICK_OFF,
                                                  serversetting::PM_KICK_OFF_LEFT, serversetting::PM_PLAY_ON}));

    // the first message in detail: the ball's polar reading in its vision
    std::ifstream again(path);
    // The first loop has consumed the stream, so the file is opened again to get its first line
    // back.
    std::getline(again, line);
    ParsedMessage first(line);
    bool sawBall = false;
    for (size_t k = 0; k < first.size(); ++k) {
        std::string tag;
        // The return value is ignored: a list headed by a list leaves tag empty and the list is
        // skipped by the check below.
        SexpParser::parseValue(first[k]->list, tag);
        if (tag != "See")
            continue;
        // Each entry after See is a list headed by an object's name; only the one named B is
        // checked.
        for (const sexp_t* obj = first[k]->list->next; obj; obj = obj->next) {
            std::string name;
            if (SexpParser::parseValue(obj->list, name) && name == "B") {
                math::Vector3f pol;
                ASSERT_TRUE(SexpParser::parseGivenValue(obj->list->next, "pol", pol));
                EXPECT_FLOAT_EQ(pol[0], 1.89f);
                EXPECT_FLOAT_EQ(pol[1], 0.02f);
                EXPECT_FLOAT_EQ(pol[2], -57.86f);
                sawBall = true;
            }
        }
    }
    EXPECT_TRUE(sawBall);
}
