/*
 * Tests how Perception and MessageReader turn raw server message text into time, game state,
 * sensors, joints, vision and hear data. Each test builds Perception objects from literal texts or
 * from recorded log lines and checks both the parsed values and the exact text written to standard
 * error. The GameState unum and team index are static, so they carry over from one parse to the
 * next, and several tests depend on the order in which their messages are parsed. Diagnostics are
 * capped per message. MessageReader decides whether sfsexp may read a text or whether the
 * tokeniser must.
 */
#include <gtest/gtest.h>

#include "action/Actions.h"
#include "action/JointAction.h"
#include "action/Say.h"
#include "core/BodyNames.h"
#include "perception/Diagnostics.h"
#include "perception/MessageReader.h"
#include "perception/Perception.h"

#include "message_lists.h"
#include "perception_fixtures.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace perception;
using namespace serversetting;
using message_lists::readAll;
using perception_test::agentLogs;
using perception_test::fixtureLines;

namespace {

// The recorded team talk carries counters where a time stamp belongs, so
// the hear filter reports it as stale or as coming from the future; those
// lines are the filter's own, not parse errors.
std::string withoutHearFilterLines(const std::string& err)
{
    // A line is dropped only when it starts with "nowTime" or with "[Hear Perception] this
    // message". A text with that phrase in the middle of a line is kept.
    std::istringstream in(err);
    std::string line, kept;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "nowTime") == 0 || line.find("[Hear Perception] this message") == 0) {
            continue;
        }
        // Every kept line gets a newline appended, even the last one if it had none. Empty input
        // gives "", which is what the callers compare against.
        kept += line + "\n";
    }
    return kept;
}

// Parses @p msg and gives what it wrote on standard error.
std::string parseErrors(const std::string& msg, Perception* out = nullptr)
{
    // Capture starts before construction, so everything the constructor prints is caught. The
    // assignment into out also happens while capture is on.
    testing::internal::CaptureStderr();
    Perception p(msg);
    if (out != nullptr) {
        *out = p;
    }
    return testing::internal::GetCapturedStderr();
}

} // namespace

// A default-constructed Perception holds no parsed lists: zero time with a 0.02 step, no vision or
// touch, no hear entries, PM_NULL, no joints and zero gyro rates.
TEST(Perception, EmptyRecord)
{
    Perception p;
    EXPECT_EQ(p.time().now(), 0);
    EXPECT_FLOAT_EQ(p.time().step(), 0.02f);
    EXPECT_FALSE(p.vision());
    EXPECT_FALSE(p.touch());
    EXPECT_TRUE(p.hear().empty());
    EXPECT_EQ(p.gameState().gameTime(), 0);
    EXPECT_EQ(p.getPlayMode(), PM_NULL);
    EXPECT_TRUE(p.joints().jointMap().empty());
    EXPECT_FALSE(p.isEnoughFlags());
    EXPECT_EQ(p.gyroRate().rate(0).length(), 0);
}

// Every line of the four agent logs must parse with no diagnostics other than hear-filter lines,
// and must yield a positive time, a known play mode, 22 joints, and accelerometer and gyro entries
// under id 0.
TEST(Perception, EveryRecordedMessageParsesWithoutDiagnostics)
{
    size_t messages = 0;
    for (const std::string& name : agentLogs()) {
        const std::vector<std::string> lines = fixtureLines(name);
        // fixtureLines returns an empty vector when the file cannot be opened. This bound stops a
        // missing fixture from letting the loop pass with nothing checked.
        ASSERT_GT(lines.size(), 50u) << name;
        for (size_t i = 0; i < lines.size(); ++i) {
            Perception p;
            const std::string err = withoutHearFilterLines(parseErrors(lines[i], &p));
            EXPECT_EQ(err, "") << name << " line " << i + 1;
            EXPECT_GT(p.time().now(), 0) << name << " line " << i + 1;
            EXPECT_NE(p.getPlayMode(), PM_NULL) << name << " line " << i + 1;
            EXPECT_EQ(p.joints().jointMap().size(), 22u) << name << " line " << i + 1;
            EXPECT_NE(p.accelerometer().rates().count(0), 0u);
            EXPECT_NE(p.gyroRate().rates().count(0), 0u);
            // both ways of reading agree on real messages
            MessageReader plain(lines[i]);
            EXPECT_TRUE(plain.usesSfsexp());
            // The two modes of readAll must produce the same lists on every recorded line.
            EXPECT_EQ(readAll(lines[i], false), readAll(lines[i], true)) << name << " line " << i + 1;
            ++messages;
        }
    }
    // Over 700 parsed lines across the four logs shows the fixtures were actually read.
    EXPECT_GT(messages, 700u);
}

// Each construction updates the static GameState, and the static checks read it right after that
// construction. Reordering the four Perceptions therefore changes what the test checks.
TEST(Perception, RecordedValues)
{
    const std::vector<std::string> lines = fixtureLines("server-messages-nao.log");
    ASSERT_GE(lines.size(), 200u);
    // line 1: vision, no unum yet
    Perception first(lines[0]);
    EXPECT_FLOAT_EQ(first.time().now(), 0.58f);
    EXPECT_TRUE(first.vision());
    EXPECT_EQ(GameState::unum(), 0u);
    EXPECT_EQ(GameState::getOurTeamIndex(), TI_NULL);
    // line 3: the only GS with unum and team
    Perception third(lines[2]);
    EXPECT_EQ(GameState::unum(), 1u);
    EXPECT_EQ(GameState::getOurTeamIndex(), TI_LEFT);
    EXPECT_EQ(third.getPlayMode(), PM_BEFORE_KICK_OFF);
    EXPECT_EQ(third.gameState().scoreLeft(), 0);
    EXPECT_EQ(third.gameState().scoreRight(), 0);
    EXPECT_FLOAT_EQ(third.accelerometer().rate(0).z(), 29.42f);
    EXPECT_FALSE(third.vision());
    // later messages without team keep the side
    Perception later(lines[150]);
    EXPECT_EQ(GameState::getOurTeamIndex(), TI_LEFT);
    EXPECT_EQ(later.getPlayMode(), PM_PLAY_ON);
    // line 10: feet on the ground
    Perception feet(lines[9]);
    // Ids 16 and 22 are the right and left feet. ExamplesOfTheMessageFormat shows rf landing at
    // feedBack(16) and lf at feedBack(22).
    EXPECT_TRUE(feet.forceResistance().isTouch(16));
    EXPECT_TRUE(feet.forceResistance().isTouch(22));
    EXPECT_TRUE(feet.forceResistance().isDoubleSupport());
    // line 190: joints moving (hj1 at 1 rad/s)
    Perception a(lines[188]);
    Perception b(lines[189]);
    // b is one message after a, so update accepts it and derives joint rates from the change in
    // angle. 1 rad/s is about 57.3 degrees per second, with 3 allowed for rounding in the log.
    ASSERT_TRUE(b.update(a));
    EXPECT_NEAR(b.joints().jointRate(0), 57.3f, 3.0f);
    // An older perception must not take its rates from a newer one.
    EXPECT_FALSE(a.update(b)); // not newer
}

TEST(Perception, ExamplesOfTheMessageFormat)
{
    Perception p;
    EXPECT_EQ(parseErrors("(time (now 12.34))(GS (t 0.00) (pm BeforeKickOff))", &p), "");
    EXPECT_FLOAT_EQ(p.time().now(), 12.34f);
    EXPECT_EQ(p.gameState().gameTime(), 0);
    EXPECT_EQ(p.getPlayMode(), PM_BEFORE_KICK_OFF);
    EXPECT_FALSE(p.vision());

    // Only GS lists that carry unum or team change the static values. The earlier GS left them
    // untouched.
    EXPECT_EQ(parseErrors("(GS (unum 3) (team right) (t 1.00) (pm PlayOn))", &p), "");
    EXPECT_EQ(GameState::unum(), 3u);
    EXPECT_EQ(GameState::getOurTeamIndex(), TI_RIGHT);
    EXPECT_EQ(p.getPlayMode(), PM_PLAY_ON);

    // two FRP lists: both feet; later lists for the same id replace earlier ones
    EXPECT_EQ(parseErrors("(FRP (n lf) (c 1 2 3) (f 4 5 6))(FRP (n rf) (c 0 0 0) (f 0 0 22))"
                          "(FRP (n lf) (c 1 2 3) (f 4 5 7))",
                          &p),
              "");
    // The third list repeats lf with an f z of 7, replacing the first list's 6 at id 22. rf's 22
    // stays at id 16.
    EXPECT_TRUE(p.forceResistance().isDoubleSupport());
    EXPECT_FLOAT_EQ(p.forceResistance().feedBack(22).force.z(), 7);
    EXPECT_FLOAT_EQ(p.forceResistance().feedBack(16).force.z(), 22);
    // The assignment replaces the whole perception, so the rf entry from the previous message is
    // gone and foot 16 no longer touches.
    parseErrors("(FRP (n lf) (c 1 2 3) (f 4 5 6))", &p);
    EXPECT_FALSE(p.forceResistance().isDoubleSupport());
    EXPECT_FALSE(p.forceResistance().isTouch(16));

    // two See lists: the second replaces the first
    parseErrors("(See (B (pol 1 2 3)))(See)", &p);
    EXPECT_TRUE(p.vision());

    // hinge and universal joints (UJ needs a name in the table)
    core::BodyNames names = core::BodyNames::nao();
    names.jointSensors["uj"] = 30;
    core::BodyNames::install(names);
    EXPECT_EQ(parseErrors("(HJ (n hj1) (ax -12.5))(HJ (n hj2) (ax 3) (rt 4))"
                          "(UJ (n uj) (ax1 1) (ax2 2))",
                          &p),
              "");
    // The nao table is restored before the checks so later tests parse with it. Values already
    // parsed into p do not depend on the table.
    core::BodyNames::install(core::BodyNames::nao());
    EXPECT_FLOAT_EQ(p.joints().jointAng(0), -12.5f);
    EXPECT_FLOAT_EQ(p.joints().jointRate(1), 4);
    EXPECT_FLOAT_EQ(p.joints().jointAng(30), 1);
    EXPECT_FLOAT_EQ(p.joints().jointAng(31), 2);

    // hear lists are kept in message order (a side not yet known expects
    // the letter R of team talk)
    EXPECT_EQ(parseErrors("(hear 1.00 self R0,a)(hear 1.00 -35.5 R0,b)", &p), "");
    ASSERT_EQ(p.hear().size(), 2u);
    EXPECT_TRUE(p.hear()[0]->isSelfMsg());
    EXPECT_FLOAT_EQ(p.hear()[1]->direction(), -35.5f);
    EXPECT_EQ(p.hear()[1]->message(), "R0,b");
}

// A message of many bad lists costs a few lines, then one line with the
// count; the next message has its own budget.
TEST(Perception, DiagnosticsOfOneMessageAreCapped)
{
    std::string msg = "(time (now 1.00))";
    for (int k = 0; k < 300000; ++k)
        msg += "(x)";
    msg += "(HJ (n unknown) (ax 1))";
    testing::internal::CaptureStderr();
    const Perception p(msg);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(p.time().now(), 1.0f);
    const int shown = perception::DiagnosticBudget::max_lines;
    // max_lines diagnostics are printed, plus one closing line with the count of the rest.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), shown + 1) << err.substr(0, 500);
    // 26 characters: the leading blank, "Perception unknow name:" and the list name x.
    EXPECT_EQ(err.substr(0, 26), " Perception unknow name: x");
    // 300,000 unknown lists and two lines for the unknown joint
    const std::string last =
        "[Perception] " + std::to_string(300000 + 2 - shown) + " more diagnostics of this message are not shown\n";
    ASSERT_GE(err.size(), last.size());
    EXPECT_EQ(err.substr(err.size() - last.size()), last);

    // A second message gets a fresh budget, so both of its lines appear in full.
    testing::internal::CaptureStderr();
    const Perception q("(time (now 1.02))(y)(z)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Perception unknow name: y\n Perception unknow name: z\n");
}

TEST(Perception, MalformedListsGiveOneLineAndTheRestIsRead)
{
    struct Case
    {
        const char* list;
        const char* errors;
    };
    // Error texts are compared byte for byte, including their spellings and trailing blanks.
    // Rewording any diagnostic breaks these cases. Each list sits between a time list and a GS and
    // HJ pair, so a failure must not spoil its neighbours.
    const Case cases[] = {
        {"(Foo 1)", " Perception unknow name: Foo\n"},
        {"(time)", " Perception update failed: time\n"},
        {"(time 12)", " Perception update failed: time\n"},
        {"(GYR (n torso))", "can not get GYR rt value\n Perception update failed: GYR\n"},
        {"(GYR (n torso) (rt 1 2))", "can not get GYR rt value\n Perception update failed: GYR\n"},
        {"(GYR (n torso) (rt 1 x 2))", "can not get GYR rt value\n Perception update failed: GYR\n"},
        {"(GYR (name torso) (rt 1 2 3))", "can not get the GYR name!\n Perception update failed: GYR\n"},
        {"(GYR (n head) (rt 1 2 3))", "unknown GYR name: head\n Perception update failed: GYR\n"},
        {"(ACC (n torso) (rt 1 2 3))", "can not get ACC a value\n Perception update failed: ACC\n"},
        {"(ACC)", "can not get the ACC name!\n Perception update failed: ACC\n"},
        {"(FRP (n lf) (f 1 2 3) (c 1 2 3))", "can not get the FRP c! \n Perception update failed: FRP\n"},
        {"(FRP (n lf) (c 1 2 3))", "can not get the FRP f! \n Perception update failed: FRP\n"},
        {"(FRP (n xf) (c 1 2 3) (f 1 2 3))", "unknown FRP name: xf\n Perception update failed: FRP\n"},
        {"(TCH (n lf) (val 1))", "unknown TCH name: lf\n Perception update failed: TCH\n"},
        {"(TCH)", "can not get the TCH name! \n Perception update failed: TCH\n"},
        {"(HJ (n xx) (ax 1))", "unknown the HJ name!xx\n Perception update failed: HJ\n"},
        {"(HJ (ax 1))", "can not get the HJ name!\n Perception update failed: HJ\n"},
        {"(UJ (n hj9) (ax1 1) (ax2 1))", "unknown the UJ name!hj9\n Perception update failed: UJ\n"},
        {"(GS (x 1))", "GameState::update unknown name: x\n Perception update failed: GS\n"},
        {"(GS 1)", "GameState::update can not get the name!\n Perception update failed: GS\n"},
        {"(GS (t))", "GameState::update failed get time value\n Perception update failed: GS\n"},
        {"(GS (pm))", "GameState::update failed get play mode value\n Perception update failed: GS\n"},
        {"(GS (unum))", "GameState::update failed get unum value\n Perception update failed: GS\n"},
        {"(GS (team))", "GameState::update failed get team index value\n Perception update failed: GS\n"},
        {"(hear 1.0)", "[Hear Perception] can not get direction\n"},
        {"(hear)", "[Hear Perception] can not get time\n"},
        // skipped silently
        {"atom", ""},
        {"()", ""},
        {"((time (now 3)))", ""},
        {"(GS (sl 1) (sr 2) (k 3))", ""},
        {"(GS (pm NoSuchMode))", ""},
        {"(HJ (n hj1))", ""}, // no angle: stored as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Perception p;
        // llj6 is joint id 21, so jointAng(21) being 7 shows the lists after the bad one were
        // still read.
        const std::string msg =
            std::string("(time (now 1.5))") + c.list + "(GS (t 2.5) (pm PlayOn))(HJ (n llj6) (ax 7))";
        EXPECT_EQ(parseErrors(msg, &p), c.errors);
        EXPECT_FLOAT_EQ(p.time().now(), 1.5f);
        EXPECT_FLOAT_EQ(p.gameState().gameTime(), 2.5f);
        EXPECT_EQ(p.getPlayMode(), PM_PLAY_ON);
        EXPECT_FLOAT_EQ(p.joints().jointAng(21), 7);
    }
    // a TCH list leaves an (empty) touch object even when it fails
    Perception t;
    // The list fails on the unknown name "x", but a touch object is still created with no values.
    parseErrors("(TCH (n x) (val 1))", &t);
    ASSERT_TRUE(t.touch());
    EXPECT_TRUE(t.touch()->vals().empty());
    // a play mode that names none gives PM_NULL
    parseErrors("(GS (pm NoSuchMode))", &t);
    EXPECT_EQ(t.getPlayMode(), PM_NULL);
}

// A team value must be exactly left or right. Any other form leaves the stored side untouched but
// still reports an error.
TEST(Perception, SideIsKeptWhenTeamIsUnreadable)
{
    Perception p;
    parseErrors("(GS (team left))", &p);
    EXPECT_EQ(GameState::getOurTeamIndex(), TI_LEFT);
    // "Left" shows the side name is matched case-sensitively, and "(left)" shows a nested list is
    // not accepted.
    for (const char* gs : {"(GS (team))", "(GS (team Left))", "(GS (team (left)))", "(GS (team unknown))"}) {
        EXPECT_NE(parseErrors(gs, &p), "") << gs;
        EXPECT_EQ(GameState::getOurTeamIndex(), TI_LEFT) << gs;
    }
    parseErrors("(GS (team right))", &p);
    EXPECT_EQ(GameState::getOurTeamIndex(), TI_RIGHT);
}

TEST(Perception, HostileHearTextsLeaveTheRestReadable)
{
    const std::vector<std::string> lines = fixtureLines("server-messages-2agents-left.log");
    ASSERT_GE(lines.size(), 150u);
    // a real message with a hear list; its tail holds time, GS, joints
    std::string base;
    for (const std::string& l : lines) {
        // The base line needs a See list because every variant is expected to keep vision.
        if (l.find("(hear ") != std::string::npos && l.find("(See ") != std::string::npos) {
            base = l;
            break;
        }
    }
    ASSERT_FALSE(base.empty());
    Perception ref(base);
    // The new list goes in before the first existing hear list, so when kept it becomes hear()[0].
    const std::string::size_type at = base.find("(hear ");
    // The server refuses texts with blanks or parentheses; everything else
    // printable may come through.
    const char* const texts[] = {
        "\"", "a\"b", "\"x\"",    "\\",    "a\\",   "\\\"", ";",      "a;b",   ";x",
        "'",  "'x",   "#b#3#abc", "L0,\"", "R1,;;", "x\\",  "\"\"\"", "a'b'c", "\\\\\\",
    };
    for (const char* text : texts) {
        for (const char* source : {"self", "-12.5"}) {
            SCOPED_TRACE(std::string(source) + " " + text);
            std::string msg = base;
            // at 1.01 a text with our (unknown side's) letter R and stamp
            // 1 is fresh team talk; any other text is dropped silently
            msg.insert(at, std::string("(hear 1.01 ") + source + " " + text + ")");
            // Quotes, apostrophes, backslashes and semicolons must steer MessageReader away from
            // sfsexp.
            if (std::strpbrk(text, "\"'\\;") != nullptr) {
                EXPECT_FALSE(MessageReader(msg).usesSfsexp());
            }
            Perception p;
            EXPECT_EQ(parseErrors(msg, &p), "");
            EXPECT_EQ(p.time().now(), ref.time().now());
            EXPECT_EQ(p.gameState().gameTime(), ref.gameState().gameTime());
            EXPECT_EQ(p.getPlayMode(), ref.getPlayMode());
            EXPECT_EQ(p.joints().jointMap().size(), 22u);
            EXPECT_EQ(p.joints().jointAng(21), ref.joints().jointAng(21));
            EXPECT_TRUE(p.vision());
            // Of the texts above, only "R1,;;" starts with R, so only that one adds a hear entry.
            // Every other variant keeps the reference's count.
            const bool teamTalk = text[0] == 'R';
            ASSERT_EQ(p.hear().size(), ref.hear().size() + (teamTalk ? 1 : 0));
            if (teamTalk) {
                EXPECT_EQ(p.hear()[0]->message(), text);
            }
        }
    }
}

TEST(Perception, SfsexpAloneLosesTheListsAfterAQuote)
{
    // What the tokeniser protects against: sfsexp reads a quote as the start
    // of a string that runs to the end of the message.
    const std::string msg = "(hear 1.00 self a\"b)(time (now 5))(GS (t 1) (pm PlayOn))";
    // sfsexp reads the quote as the start of a string running to the end, so the time and GS lists
    // are not returned as their own expressions.
    EXPECT_LT(perception_test::ParsedMessage(msg).size(), 3u);
    EXPECT_EQ(readAll(msg, true).size(), 3u);
    Perception p(msg);
    EXPECT_FLOAT_EQ(p.time().now(), 5);
    EXPECT_EQ(p.getPlayMode(), PM_PLAY_ON);
}

TEST(Perception, ReaderLimitsAndOddInput)
{
    // a list too deep or too long is skipped with one line; the rest is read
    const std::string deep = std::string(40, '(') + std::string(40, ')');
    std::string longList = "(GYR";
    for (int i = 0; i < 5000; ++i) {
        longList += " 1";
    }
    longList += ")";
    for (const std::string& big : {deep, longList}) {
        Perception p;
        const std::string err = parseErrors("(time (now 1))" + big + "(GS (t 3) (pm PlayOn))", &p);
        EXPECT_EQ(err.find("[Perception] a list of "), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        EXPECT_FLOAT_EQ(p.time().now(), 1);
        EXPECT_FLOAT_EQ(p.gameState().gameTime(), 3);
    }
    struct Case
    {
        const char* msg;
        float now;
    };
    // None of these produce diagnostics. The expected time shows which lists survive. An
    // unfinished list gives nothing, a stray ')' is skipped, and for two complete time lists the
    // later wins.
    const Case cases[] = {
        {"", 0},
        {"(time (now 2)", 0},           // unfinished
        {"(time (now 2))(GS (t 1)", 2}, // unfinished last list ignored
        {")(time (now 2))", 2},         // stray ')'
        {"(time (now 2)))(time (now 3))", 3},
        {"x y (time (now 2))", 2},
        {"(time\t(now\n2))", 2},
    };
    for (const Case& c : cases) {
        Perception p;
        EXPECT_EQ(parseErrors(c.msg, &p), "") << c.msg;
        EXPECT_FLOAT_EQ(p.time().now(), c.now) << c.msg;
    }
    Perception nul;
    // The length 29 keeps the embedded NUL: 14 characters, the NUL, then 14 more. Reading
    // continues past it, so the second time list wins.
    parseErrors(std::string("(time (now 2))\0(time (now 3))", 29), &nul);
    EXPECT_FLOAT_EQ(nul.time().now(), 3);
}

// Messages up to max_nodes characters take a shorter check of whether
// sfsexp may read them; padded with blanks beyond that length the same text
// takes the full check, which must decide the same.
TEST(Perception, ShortAndLongMessagesAreCheckedAlike)
{
    // deepest nests exactly max_depth levels and sfsexp may read it. tooDeep adds one level and
    // must not.
    const std::string deepest =
        std::string(MessageReader::max_depth, '(') + std::string(MessageReader::max_depth, ')');
    const std::string tooDeep = "(" + deepest + ")";
    const std::string texts[] = {
        "(time (now 2))",
        "(time (now 2)))(time (now 3))",
        ")(time (now 2))",
        "x y (time (now 2))",
        "(time\t(now\n2))",
        "(hear 1.00 self a\"b)(time (now 5))",
        "(hear 1.00 self a;b)",
        "(hear 1.00 self 'x)",
        "(hear 1.00 self a\\b)",
        std::string("(time (now 2))\0(time (now 3))", 29),
        "(time (now 2)\x7f)",
        "(time (now 2)\x01)",
        "(time (now \xc3\xa9))",
        deepest,
        tooDeep,
        "(a" + deepest + ")",
    };
    // Capture only silences the skip notices for the too-deep lists. They are not checked.
    testing::internal::CaptureStderr(); // the lists too deep are said to be skipped
    for (const std::string& text : texts) {
        // Adding max_nodes blanks makes every text longer than max_nodes, forcing the full check
        // on the same content.
        const std::string padded = text + std::string(MessageReader::max_nodes, ' ');
        EXPECT_EQ(MessageReader(text).usesSfsexp(), MessageReader(padded).usesSfsexp()) << text;
        EXPECT_EQ(readAll(text, false), readAll(padded, false)) << text;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(MessageReader(deepest).usesSfsexp());
    EXPECT_FALSE(MessageReader(tooDeep).usesSfsexp());
    EXPECT_FALSE(MessageReader(")(time (now 2))").usesSfsexp());
}

TEST(Perception, PredictAdvancesTimeOnce)
{
    Perception p;
    // timeRef gives write access to the time, setting the start at 1.0.
    p.timeRef().now() = 1.0f;
    boost::shared_ptr<action::Actions> acts(new action::Actions());
    acts->add(action::ActionPtr(new action::JointAction()));
    acts->add(action::ActionPtr(new action::Say("x", 1.0f, TI_LEFT)));
    // With true, predict adds the 0.04 step once, 1.0 to 1.04, and stores the step.
    EXPECT_TRUE(p.predict(acts, 0.04f, true));
    EXPECT_FLOAT_EQ(p.time().now(), 1.04f);
    EXPECT_FLOAT_EQ(p.time().step(), 0.04f);
    // With false, the time stays at 1.04 rather than moving on to 1.08.
    EXPECT_TRUE(p.predict(acts, 0.04f, false));
    EXPECT_FLOAT_EQ(p.time().now(), 1.04f);
}

TEST(Perception, TextForms)
{
    Perception p;
    // Each sensor is parsed once so its text form can be compared below.
    parseErrors("(time (now 12.5))(GS (unum 4) (team left) (t 3) (pm PlayOn))(GYR (n torso) (rt 1 2 3))"
                "(ACC (n torso) (a 0 0 9.81))(FRP (n rf) (c 0 0.5 0) (f 0 0 22.5))(TCH (n t) (val 1))",
                &p);
    std::ostringstream t, gs, gyr, acc, frp;
    t << p.time();
    gs << p.gameState();
    gyr << p.gyroRate();
    acc << p.accelerometer();
    frp << p.forceResistance();
    EXPECT_EQ(t.str(), "(time (now 12.5))");
    // GS prints t, pm, team and unum in that order, unlike the input order.
    EXPECT_EQ(gs.str(), "(GS (t 3)(pm PlayOn)(team left)(unum 4))");
    // GYR and ACC print "name" where the input used "n", and print the vector without its tag.
    EXPECT_EQ(gyr.str(), "(GYR (name torso)(1 2 3))");
    EXPECT_EQ(acc.str(), "(ACC (name torso)(0 0 9.81))");
    // FRP nests the c and f lists inside the n list.
    EXPECT_EQ(frp.str(), "(FRP (n rf (c 0 0.5 0)(f 0 0 22.5)))");
    std::ostringstream all;
    all << p;
    // The whole perception starts with the time text and a newline: 17 characters plus "\n".
    EXPECT_EQ(all.str().substr(0, 18), "(time (now 12.5))\n");
}
