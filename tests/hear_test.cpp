// Hearing and the team-talk codec.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "action/Say.h"
#include "perception/GameState.h"
#include "perception/Hear.h"
#include "perception/Message.h"
#include "perception/Perception.h"
#include "perception_fixtures.h"

using configuration::Formation;
using perception::Hear;
using perception_test::ParsedMessage;
using serversetting::TI_LEFT;
using serversetting::TI_NULL;
using serversetting::TI_RIGHT;

namespace {

// One call's outcome: whether Hear::update accepted the list, what it printed to stderr during the
// call, and the time, self flag, direction and message text the Hear object reports afterwards,
// read even when the list was refused.
struct HearResult
{
    bool accepted;
    std::string err;
    float time;
    bool self;
    float direction;
    std::string message;
};

// Runs a fresh Hear on the first list of the parsed text, so no per-object state carries over
// between calls; only the static game-time reader is shared, and the test that sets it resets it.
HearResult hear(const std::string& list, serversetting::TTeamIndex side)
{
    ParsedMessage msg(list);
    Hear h;
    // Capture starts just before update and ends straight after it, so err holds exactly the
    // diagnostics of this one call; gtest allows only one capture at a time.
    testing::internal::CaptureStderr();
    const bool accepted = h.update(msg.first(), side);
    HearResult r;
    r.err = testing::internal::GetCapturedStderr();
    r.accepted = accepted;
    r.time = h.time();
    r.self = h.isSelfMsg();
    r.direction = h.direction();
    r.message = h.message();
    return r;
}

/// the text "S.HH" of a count of hundredths, as the server writes times
std::string timeText(long hundredths)
{
    char buf[32];
    // Whole seconds, a dot, then two zero-padded hundredths: 1234 gives "12.34", 502 gives "5.02",
    // 7 gives "0.07".
    std::snprintf(buf, sizeof buf, "%ld.%02ld", hundredths / 100, hundredths % 100);
    return buf;
}

// The values a new Message holds before any decode succeeds; the codec tests check them after a
// refusal to show that a refused body writes none of these fields.
void expectDefaults(const Message& m)
{
    EXPECT_EQ(Formation::FT_HOME, m.getFormation());
    EXPECT_EQ(-1, m.getZoneX());
    EXPECT_EQ(-1, m.getZoneY());
    EXPECT_EQ(4u, m.getFastestNum());
}

} // namespace

// ------------------------------------------------------------ the codec

TEST(MessageCodec, DirectMessageExamples)
{
    // The body is "SD", a formation digit, then one letter each for zone x, zone y and the fastest
    // player, each 'A' plus the value: zone x 2 gives 'C', zone y 1 gives 'B', fastest 5 gives
    // 'F', and an unknown zone (-1) gives '@'.
    EXPECT_EQ("SD3CBF", Message::MakeDirectMsg(Formation::FT_ATTACK_LEFT, 2, 1, 5));
    EXPECT_EQ("SD5ADL", Message::MakeDirectMsg(Formation::FT_DEFEND_RIGHT, 0, 3, 11));
    EXPECT_EQ("SD0@@E", Message::MakeDirectMsg(Formation::FT_HOME, -1, -1, 4));

    Message m;
    expectDefaults(m);
    // The decoder takes the whole payload (side letter, stamp, comma, body), not the body alone.
    EXPECT_TRUE(m.DestructDirectMsg("L7,SD5ADL"));
    EXPECT_EQ(Formation::FT_DEFEND_RIGHT, m.getFormation());
    EXPECT_EQ(0, m.getZoneX());
    EXPECT_EQ(3, m.getZoneY());
    EXPECT_EQ(11u, m.getFastestNum());
    EXPECT_TRUE(m.isMyTeam());
}

TEST(MessageCodec, EveryDirectMessageInRangeRoundTrips)
{
    // Every combination of formation 0..6, zone x -1..8, zone y -1..5 and fastest 1..11 (5390 in
    // all) must give a six-character body and decode back to the same four values.
    for (int ft = 0; ft <= 6; ++ft) {
        for (int x = -1; x <= 8; ++x) {
            for (int y = -1; y <= 5; ++y) {
                for (unsigned int fastest = 1; fastest <= 11; ++fastest) {
                    const std::string body =
                        Message::MakeDirectMsg(static_cast<Formation::FormationType>(ft), x, y, fastest);
                    ASSERT_EQ(6u, body.size());
                    const std::string payload = Message::makePayload(TI_LEFT, 12.34f, body);
                    Message m;
                    ASSERT_TRUE(m.DestructDirectMsg(payload)) << payload;
                    EXPECT_EQ(ft, static_cast<int>(m.getFormation()));
                    EXPECT_EQ(x, m.getZoneX());
                    EXPECT_EQ(y, m.getZoneY());
                    EXPECT_EQ(fastest, m.getFastestNum());
                }
            }
        }
    }
    // the unknown zone is the character just before 'A'
    EXPECT_EQ('@', Message::MakeDirectMsg(Formation::FT_HOME, -1, 2, 3)[3]);
    // 64 is the code of '@', so an unknown zone y is written with the same character as an unknown
    // zone x.
    EXPECT_EQ(64, static_cast<int>(Message::MakeDirectMsg(Formation::FT_HOME, 2, -1, 3)[4]));
}

// Formation 42 is written as the digit 7, and x -30, y 99, y 6, fastest 0 and fastest 12 all
// become '@'; the decoder still refuses "SD0A@@", because a fastest letter '@' stands for 0,
// outside 1..11.
TEST(MessageCodec, EncoderNeverWritesWhatTheDecoderRefusesAsValid)
{
    // out-of-range values become "unknown" rather than stray characters
    // (a '(' would break the say command)
    EXPECT_EQ("SD7@@@", Message::MakeDirectMsg(static_cast<Formation::FormationType>(42), -30, 99, 0));
    EXPECT_EQ("SD0A@@", Message::MakeDirectMsg(Formation::FT_HOME, 0, 6, 12));
    Message m;
    EXPECT_FALSE(m.DestructDirectMsg("L1,SD0A@@"));
}

TEST(MessageCodec, DecoderRefusesWhatIsNoDirectMessage)
{
    struct Case
    {
        std::string text;
        bool myTeamAfter;
    };
    // Twenty-one characters with no comma, so the body would start at index 21, past the end: an
    // empty body.
    const std::string longNoComma = std::string("L") + std::string(19, '9') + "x";
    // In this table only the two full-length bodies whose first character is not 'S' clear
    // isMyTeam; a wrong second character, a short or empty body, or an out-of-range letter leaves
    // it true. 'J' is 9, '?' is -2, 'G' is 6, 'A' and 'M' as fastest are 0 and 12, and the high
    // bytes lie outside every letter range.
    const Case cases[] = {
        {"", true},
        {",", true},
        {"L7,", true},
        {"L7,S", true},
        {"L7,SD", true},
        {"L7,SD5", true},
        {"L7,SD5AD", true},
        {"L7,SX5ADL", true},
        {"L7,XD5ADL", false},
        {"L7,sd5ADL", false},
        // texts without a comma: the body would start at index 21
        {"LSD5ADL", true},
        {"L12SD5ADL", true},
        {longNoComma, true},
        {longNoComma + "S", true},
        // out of range: zone x 9 and -2, zone y 6 and -2, fastest 0 and 12
        {"L7,SD5JDL", true},
        {"L7,SD5?DL", true},
        {"L7,SD5AGL", true},
        {"L7,SD5A?L", true},
        {"L7,SD5ADA", true},
        {"L7,SD5ADM", true},
        {"L7,SD5AD@", true},
        {std::string("L7,SD5") + static_cast<char>(0xC8) + "DL", true},
        {std::string("L7,SD5A") + static_cast<char>(0x80) + "L", true},
        {std::string("L7,SD5AD") + static_cast<char>(0xFF), true},
    };
    for (const Case& c : cases) {
        Message m;
        EXPECT_FALSE(m.DestructDirectMsg(c.text)) << c.text;
        EXPECT_EQ(c.myTeamAfter, m.isMyTeam()) << c.text;
        expectDefaults(m);
    }
}

// A formation character that is no known state (digits 9 and 7, 'x', '-') still lets the body
// decode, with the formation read as FT_HOME; the rest decodes normally, so 'L' still gives
// fastest 11.
TEST(MessageCodec, FormationDigitOutsideTheStatesReadsAsHome)
{
    for (const char* text : {"L7,SD9ADL", "L7,SD7ADL", "L7,SDxADL", "L7,SD-ADL"}) {
        Message m;
        EXPECT_TRUE(m.DestructDirectMsg(text)) << text;
        EXPECT_EQ(Formation::FT_HOME, m.getFormation()) << text;
        EXPECT_EQ(11u, m.getFastestNum());
    }
}

TEST(MessageCodec, SeparatorIsTheFirstCommaOfTwentyCharactersOrIndexTwenty)
{
    Message m;
    // The first comma, at index 2, ends the header; the second body after a later comma is
    // ignored, so the formation comes from "SD3CBF".
    EXPECT_TRUE(m.DestructDirectMsg("L1,SD3CBF,SD0AAB"));
    EXPECT_EQ(Formation::FT_ATTACK_LEFT, m.getFormation());

    // twenty characters without a comma: index 20 takes its place
    const std::string text = std::string("L") + std::string(19, '1') + "#" + "SD2BCD";
    Message n;
    EXPECT_TRUE(n.DestructDirectMsg(text));
    EXPECT_EQ(Formation::FT_ATTACK_RIGHT, n.getFormation());
    EXPECT_EQ(1, n.getZoneX());
    EXPECT_EQ(2, n.getZoneY());
    EXPECT_EQ(3u, n.getFastestNum());
    EXPECT_EQ(21u, Message::bodyStart(text));
    // bodyStart gives 21 even for a one-character text, so callers must check the length before
    // reading the body.
    EXPECT_EQ(21u, Message::bodyStart("L"));
    EXPECT_EQ(3u, Message::bodyStart("L7,SD"));
}

TEST(MessageCodec, StatusSentenceRoundTrips)
{
    const mVector3f ball = {1.25f, -0.5f, 0.0f};
    const mVector3f robo = {-3.5f, 4.0f, 0.0f};
    // Positions go out in centimetres, three characters each: the last twelve characters hold 125,
    // "A50" for -50, "D50" for -350 and 400; a negative value takes a letter A to J in the
    // hundreds place, 'A' plus its hundreds digit.
    const std::string body = Message::makeSen1(0, 2, false, ball, robo);
    EXPECT_EQ("SCA1125A50D50400", body);
    EXPECT_EQ(Message::SEN1_LENGTH, body.size());

    Message m;
    ASSERT_TRUE(m.DestructSen1("L3," + body));
    EXPECT_EQ(body, m.sentence());
    EXPECT_EQ(2, m.getRecvNum());
    EXPECT_FALSE(m.isFall());
    EXPECT_FLOAT_EQ(1.25f, m.getBallPos().x);
    EXPECT_FLOAT_EQ(-0.5f, m.getBallPos().y);
    EXPECT_FLOAT_EQ(-3.5f, m.getRoboPos().x);
    EXPECT_FLOAT_EQ(4.0f, m.getRoboPos().y);

    // centimetres survive for |v| < 10 m; larger values lose their thousands
    const float values[] = {0.0f, 0.05f, -0.05f, 9.99f, -9.99f, 3.07f, -7.5f, 0.3f};
    for (float v : values) {
        const mVector3f p = {v, -v, 0.0f};
        Message r;
        ASSERT_TRUE(r.DestructSen1("R1," + Message::makeSen1(0, 5, true, p, p))) << v;
        EXPECT_TRUE(r.isFall());
        EXPECT_EQ(5, r.getRecvNum());
        EXPECT_NEAR(v, r.getBallPos().x, 0.0101f) << v;
        EXPECT_NEAR(-v, r.getBallPos().y, 0.0101f) << v;
    }
    const mVector3f far = {12.34f, -12.34f, 0.0f};
    Message f;
    // 12.34 m is 1234 cm; only three digits are kept, so it reads back as 2.34 m (and -2.34 m).
    ASSERT_TRUE(f.DestructSen1("R1," + Message::makeSen1(0, 1, true, far, far)));
    EXPECT_NEAR(2.34f, f.getBallPos().x, 0.0101f);
    EXPECT_NEAR(-2.34f, f.getBallPos().y, 0.0101f);

    // values beyond any field, and NaN, still give sixteen characters
    const mVector3f wild = {1e30f, -1e30f, 0.0f};
    const mVector3f nan = {std::nanf(""), 0.0f, 0.0f};
    // The sentence length is fixed at sixteen even for values far beyond the field and for NaN, so
    // the receiver's length check never fails on what this encoder writes.
    EXPECT_EQ(16u, Message::makeSen1(0, 1, true, wild, nan).size());
}

TEST(MessageCodec, StatusSentenceRefusesMalformedBodies)
{
    const char* texts[] = {
        "",
        "L3,",
        "L3,SCA1125A50D5040",  // fifteen characters
        "L3,XCA1125A50D50400", // not S
        "L3,SCB1125A50D50400", // third not A
        "L3,SCA1K25A50D50400", // hundreds letter beyond J
        "L3,SCA11x5A50D50400", // tens not a digit
        "L3,SCA1125A50D5040x", // units not a digit
        "LSCA1125A50D50400",   // no comma and short: no body at all
    };
    // Each refused sentence must leave sentence() empty, so no part of a bad body is kept.
    for (const char* text : texts) {
        Message m;
        EXPECT_FALSE(m.DestructSen1(text)) << text;
        EXPECT_TRUE(m.sentence().empty()) << text;
    }
}

// ----------------------------------------------------- payload framing

TEST(MessageFraming, StampIsTheHundredthsOfTheGameTime)
{
    struct Case
    {
        float time;
        unsigned int stamp;
    };
    // The stamp is the hundredths part of the time, the whole hundredths modulo 100: 12.345 gives
    // 1234 and so 34, 299.98 gives 29998 and so 98, 5.02 gives 502 and so 2; 5.02, 0.53 and 1.06
    // check that a hundredth is not lost to the float representation.
    const Case cases[] = {{12.345f, 34}, {7.0f, 0}, {5.02f, 2},   {0.53f, 53},  {0.59f, 59},
                          {1.06f, 6},    {0.0f, 0}, {99.99f, 99}, {299.98f, 98}};
    for (const Case& c : cases)
        EXPECT_EQ(c.stamp, Message::timeStamp(c.time)) << c.time;

    EXPECT_EQ('L', Message::sideLetter(TI_LEFT));
    EXPECT_EQ('R', Message::sideLetter(TI_RIGHT));
    // A side of TI_NULL is written as 'R', the same letter a hearer without a side expects.
    EXPECT_EQ('R', Message::sideLetter(TI_NULL));
    // The payload is side letter, the stamp without padding, a comma and the body: 5.02 gives
    // "L2,".
    EXPECT_EQ("L2,xyz", Message::makePayload(TI_LEFT, 5.02f, "xyz"));
    EXPECT_EQ("R34,xyz", Message::makePayload(TI_RIGHT, 12.345f, "xyz"));

    long long h = 0;
    // Times with no whole count of hundredths (NaN, too large, infinite) make timeHundredths
    // return false instead of giving a count.
    EXPECT_FALSE(Message::timeHundredths(std::nanf(""), h));
    EXPECT_FALSE(Message::timeHundredths(1e30f, h));
    EXPECT_FALSE(Message::timeHundredths(-std::numeric_limits<float>::infinity(), h));
}

TEST(MessageFraming, EveryTwoDecimalTimeOfAGameGivesItsExactHundredths)
{
    // the server writes times with two decimals; both ends read them as
    // float and must get the same whole hundredths
    for (long n = 0; n <= 120000; ++n) {
        const float t = static_cast<float>(std::atof(timeText(n).c_str()));
        long long h = -1;
        ASSERT_TRUE(Message::timeHundredths(t, h));
        ASSERT_EQ(n, h) << timeText(n);
    }
}

TEST(MessageFraming, StampReadingIsBounded)
{
    // The stamp is the digits after the side letter up to the comma; no digits gives 0, a leading
    // minus gives a negative stamp, and any overflow is clamped to MAX_STAMP or its negative.
    EXPECT_EQ(34, Message::readStamp("L34,SD0AAB"));
    EXPECT_EQ(0, Message::readStamp("L,SD0AAB"));
    EXPECT_EQ(0, Message::readStamp("Lx,SD0AAB"));
    EXPECT_EQ(0, Message::readStamp("L"));
    EXPECT_EQ(0, Message::readStamp(""));
    EXPECT_EQ(7, Message::readStamp("L7"));
    EXPECT_EQ(-5, Message::readStamp("L-5,x"));
    EXPECT_EQ(Message::MAX_STAMP, Message::readStamp("L" + std::string(5000, '9') + ",SD0AAB"));
    EXPECT_EQ(Message::MAX_STAMP, Message::readStamp("L-" + std::string(40, '9')) * -1);
}

// ------------------------------------------------------------- hearing

TEST(Hear, AgeTableOfTheLeftSide)
{
    // hear time 12.34: stamps 34 down to 22 are ages 0 to 12
    for (int age = 0; age <= 12; ++age) {
        // At hear time 12.34 a stamp s has age (34 - s) modulo 100, so stamps 34 down to 22 are
        // ages 0 to 12.
        const std::string text = "L" + std::to_string(34 - age) + ",SD0AAB";
        const HearResult r = hear("(hear 12.34 self " + text + ")", TI_LEFT);
        EXPECT_TRUE(r.accepted) << text;
        EXPECT_EQ("", r.err) << text;
        EXPECT_TRUE(r.self);
        EXPECT_EQ(text, r.message);
        EXPECT_FLOAT_EQ(12.34f, r.time);
    }

    // age 13: both diagnostic lines, the first with the hear list's time
    // while no world model hands in its clock
    HearResult old = hear("(hear 12.34 -35.5 L21,SD0AAB)", TI_LEFT);
    EXPECT_FALSE(old.accepted);
    EXPECT_EQ("nowTime12.34 hear message : 12.34 0 -35.5 L21,SD0AAB\n"
              "[Hear Perception] this message is too old!!!and t is13\n",
              old.err);

    // counted modulo one second: a stamp of the previous second is old too
    EXPECT_FALSE(hear("(hear 12.34 self L35,SD0AAB)", TI_LEFT).accepted);
    EXPECT_TRUE(hear("(hear 12.05 self L95,SD0AAB)", TI_LEFT).accepted);

    // the other side's talk is dropped without a word
    const HearResult other = hear("(hear 12.34 self R34,SD0AAB)", TI_LEFT);
    EXPECT_FALSE(other.accepted);
    EXPECT_EQ("", other.err);

    // 0.05 is 5 whole hundredths, fewer than the stamp 99, so the message would be from the
    // future; at 12.05 the 1205 hundredths exceed 95 and only the modulo age counts.
    const HearResult future = hear("(hear 0.05 self L99,SD0AAB)", TI_LEFT);
    EXPECT_FALSE(future.accepted);
    EXPECT_EQ("[Hear Perception] this message comes from future\n", future.err);

    // 502 - 95 = 407: age 7
    EXPECT_TRUE(hear("(hear 5.02 self L95,SD0AAB)", TI_LEFT).accepted);
}

namespace {
// A fixed clock, so the diagnostic's nowTime can be told apart from the hear time.
float clockOfTheWorldModel()
{
    return 99.5f;
}
} // namespace

TEST(Hear, StaleDiagnosticShowsTheWorldModelsClock)
{
    // The reader is static for all Hear objects; it is reset to nullptr so later tests print the
    // hear time again.
    Hear::setGameTimeReader(&clockOfTheWorldModel);
    const HearResult old = hear("(hear 12.34 self L21,SD0AAB)", TI_LEFT);
    Hear::setGameTimeReader(nullptr);
    EXPECT_EQ("nowTime99.5 hear message : 12.34 1 0 L21,SD0AAB\n"
              "[Hear Perception] this message is too old!!!and t is13\n",
              old.err);
}

TEST(Hear, SidesAndSources)
{
    // A right-side hearer takes 'R' talk; for a mate the direction number is kept, for "self" the
    // self flag is set instead.
    const HearResult self = hear("(hear 3.00 self R0,SD0AAB)", TI_RIGHT);
    EXPECT_TRUE(self.accepted);
    EXPECT_TRUE(self.self);

    const HearResult mate = hear("(hear 3.00 -35.5 R0,SD0AAB)", TI_RIGHT);
    EXPECT_TRUE(mate.accepted);
    EXPECT_FALSE(mate.self);
    EXPECT_FLOAT_EQ(-35.5f, mate.direction);

    // a hearer that does not know its side yet expects "R"
    EXPECT_TRUE(hear("(hear 3.00 self R0,SD0AAB)", TI_NULL).accepted);
    EXPECT_FALSE(hear("(hear 3.00 self L0,SD0AAB)", TI_NULL).accepted);
}

TEST(Hear, MalformedListsAreDroppedWithTheirDiagnostic)
{
    struct Case
    {
        const char* list;
        const char* err;
    };
    // Each field is checked in order (time, presence of a direction, a finite direction or "self",
    // a message atom) and the first failure names itself on one line.
    const Case cases[] = {
        {"(hear)", "[Hear Perception] can not get time\n"},
        {"(hear (1.0) self L0,x)", "[Hear Perception] can not get time\n"},
        {"(hear nan self L0,x)", "[Hear Perception] can not get time\n"},
        {"(hear 1e30 self L0,x)", "[Hear Perception] can not get time\n"},
        {"(hear 1.00)", "[Hear Perception] can not get direction\n"},
        {"(hear 1.00 (self) L0,x)", "[Hear Perception] can not get direction\n"},
        {"(hear 1.00 left L0,x)", "[Hear Perception] can not parse the direction\n"},
        {"(hear 1.00 12abc L0,x)", "[Hear Perception] can not parse the direction\n"},
        {"(hear 1.00 inf L0,x)", "[Hear Perception] can not parse the direction\n"},
        {"(hear 1.00 self)", "[Hear Perception] can not get the message\n"},
        {"(hear 1.00 20.5 (L0 x))", "[Hear Perception] can not get the message\n"},
    };
    for (const Case& c : cases) {
        const HearResult r = hear(c.list, TI_LEFT);
        EXPECT_FALSE(r.accepted) << c.list;
        EXPECT_EQ(c.err, r.err) << c.list;
    }
}

TEST(Hear, HostileStampsAndTextsAreHarmless)
{
    const std::string digits(5000, '9');
    // 5000 nines clamp to MAX_STAMP, more than the 1234 hundredths of the hear time, so the stamp
    // counts as from the future.
    const HearResult longStamp = hear("(hear 12.34 self L" + digits + ",SD0AAB)", TI_LEFT);
    EXPECT_FALSE(longStamp.accepted);
    EXPECT_EQ("[Hear Perception] this message comes from future\n", longStamp.err);

    const HearResult negative = hear("(hear 12.34 self L-" + digits + ",SD0AAB)", TI_LEFT);
    EXPECT_FALSE(negative.accepted);

    // texts without a stamp or without a comma: stamp 0
    EXPECT_TRUE(hear("(hear 12.00 self L)", TI_LEFT).accepted);
    EXPECT_TRUE(hear("(hear 12.05 self LSD0AAB)", TI_LEFT).accepted);
    EXPECT_FALSE(hear("(hear 12.20 self L,)", TI_LEFT).accepted);
}

TEST(Hear, SaidAtTIsHeardUntilTPlusTwelveHundredths)
{
    // the speaker stamps with its game time; team mates hear the message
    // in a later cycle, the time of which the server writes in the list
    // every 101st hundredth of a game, and the times at which a plain float
    // truncation would be off by one at one of the three ends
    std::vector<long> times;
    int hard = 0;
    // Collects every 101st hundredth up to 600.00 s, plus at most 400 times where truncating 100
    // times the float of the say time, or of that time plus 12 or 13 hundredths, misses the true
    // count; hard keeps counting past the cap and must exceed 100, so these troublesome times are
    // really covered.
    for (long n = 0; n <= 60000; ++n) {
        bool off = false;
        for (long d : {0L, 12L, 13L}) {
            const float t = static_cast<float>(std::atof(timeText(n + d).c_str()));
            off = off || static_cast<long>(100.0f * t) != n + d;
        }
        if ((off && hard++ < 400) || n % 101 == 0)
            times.push_back(n);
    }
    ASSERT_GT(hard, 100);
    for (long said : times) {
        const float sayTime = static_cast<float>(std::atof(timeText(said).c_str()));
        const std::string payload = Message::makePayload(TI_LEFT, sayTime, "SD5ADL");
        const long delays[] = {0, 12, 13};
        for (long delay : delays) {
            const std::string list = "(hear " + timeText(said + delay) + " 12.5 " + payload + ")";
            const HearResult r = hear(list, TI_LEFT);
            // A mate (direction 12.5, not self) must hear the message 0 and 12 hundredths after it
            // was said, and refuse it at 13.
            ASSERT_EQ(delay <= 12, r.accepted) << list;
        }
    }
}

TEST(Hear, RecordKeepsOnlyAcceptedTeamTalk)
{
    // the side comes from the game state, here from the same message
    perception::Perception p("(GS (team right) (t 1.00))(hear 1.00 self R0,SD5ADL)(hear 1.00 20 L0,SD5ADL)"
                             "(hear 1.02 -20 R2,SD1BCD)(hear 1.50 -20 R2,SD1BCD)");
    // The side is static state of GameState, so it is reset before other tests run.
    perception::GameState::setOurTeamIndex(TI_NULL);
    ASSERT_EQ(2u, p.hear().size());
    EXPECT_TRUE(p.hear()[0]->isSelfMsg());
    EXPECT_EQ("R2,SD1BCD", p.hear()[1]->message());
    EXPECT_FLOAT_EQ(-20.0f, p.hear()[1]->direction());

    // a say command is heard by team mates for twelve hundredths
    const std::string say = action::Say("SD5ADL", 5.02f, TI_LEFT).command();
    ASSERT_EQ("(say L2,SD5ADL)", say);
    // Strips "(say " and the closing parenthesis to leave the payload a mate hears; 5.14 is age 12
    // and 5.15 age 13.
    const std::string payload = say.substr(5, say.size() - 6);
    EXPECT_TRUE(hear("(hear 5.02 self " + payload + ")", TI_LEFT).accepted);
    EXPECT_TRUE(hear("(hear 5.14 12.5 " + payload + ")", TI_LEFT).accepted);
    EXPECT_FALSE(hear("(hear 5.15 12.5 " + payload + ")", TI_LEFT).accepted);
    EXPECT_FALSE(hear("(hear 5.02 12.5 " + payload + ")", TI_RIGHT).accepted);
}

// ------------------------------------------------- recorded hear lists

namespace {

/// hundredths of a two-decimal time text, read as digits
long textHundredths(const std::string& text)
{
    // Joins every digit and skips the dot, so "12.34" gives 1234; this relies on the server's two
    // decimals.
    long n = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

TEST(Hear, RecordedHearListsParse)
{
    struct Log
    {
        const char* file;
        serversetting::TTeamIndex side;
        char selfLetter;
        char mateLetter;
        char oppLetter;
    };
    // the left agent's team mate says "M..." so that its talk is heard but
    // not taken for ours; the right agent hears both left players
    const Log logs[] = {{"server-messages-2agents-left.log", TI_LEFT, 'L', 'M', 'R'},
                        {"server-messages-2agents-right.log", TI_RIGHT, 'R', 0, 0}};
    for (const Log& log : logs) {
        const std::vector<std::string> lines = perception_test::fixtureLines(log.file);
        ASSERT_FALSE(lines.empty()) << log.file;
        int heard = 0, selfCount = 0, others = 0, accepted = 0, hearLists = 0;
        for (const std::string& line : lines) {
            // Counts the raw "(hear " openings of each line so that the total can be checked
            // against the lists the parser returned.
            for (size_t at = line.find("(hear "); at != std::string::npos; at = line.find("(hear ", at + 1))
                ++hearLists;
            ParsedMessage msg(line);
            const std::vector<const sexp_t*> lists = msg.lists("hear");
            const std::vector<const sexp_t*> gs = msg.lists("GS");
            for (const sexp_t* list : lists) {
                ++heard;
                // The first element of the list is the "hear" atom; time, source and text follow
                // it, and update is handed the time node.
                const sexp_t* timeNode = list->list->next;
                const std::string timeAtom = perception_test::atomText(timeNode);
                const std::string source = perception_test::atomText(timeNode->next);
                const std::string text = perception_test::atomText(timeNode->next->next);

                Hear h;
                testing::internal::CaptureStderr();
                const bool ok = h.update(timeNode, log.side);
                const std::string err = testing::internal::GetCapturedStderr();

                // the list's time is the game time of its frame
                ASSERT_EQ(1u, gs.size());
                bool sameTime = false;
                for (const sexp_t* e = gs[0]->list->next; e != nullptr; e = e->next) {
                    if (e->ty == SEXP_LIST && perception_test::atomText(e->list) == "t")
                        sameTime = perception_test::atomText(e->list->next) == timeAtom;
                }
                EXPECT_TRUE(sameTime) << line;
                EXPECT_FLOAT_EQ(static_cast<float>(std::atof(timeAtom.c_str())), h.time());
                EXPECT_EQ(text, h.message());
                EXPECT_EQ(source == "self", h.isSelfMsg());
                if (source == "self") {
                    ++selfCount;
                    EXPECT_EQ(log.selfLetter, text[0]) << line;
                } else {
                    ++others;
                    EXPECT_FLOAT_EQ(static_cast<float>(std::atof(source.c_str())), h.direction());
                }

                // accepted exactly when it carries our letter and a stamp of
                // at most 12 hundredths ago, counted in whole digits here
                const long now = textHundredths(timeAtom);
                // atol starts after the side letter and stops at the comma, so a text with no
                // digits gives stamp 0, as readStamp does.
                const long stamp = std::atol(text.c_str() + 1);
                const bool ours = text[0] == log.selfLetter;
                // The same rule as Hear's: not from the future in whole hundredths, and the age
                // modulo 100 at most 12.
                const bool fresh = now >= stamp && (now - stamp) % 100 <= 12;
                EXPECT_EQ(ours && fresh, ok) << line;
                // Talk of another letter is dropped silently, while our own refused talk must
                // leave a diagnostic.
                if (!ours) {
                    EXPECT_EQ("", err) << line;
                } else if (!ok) {
                    EXPECT_FALSE(err.empty()) << line;
                }
                accepted += ok ? 1 : 0;

                // the body of our own side's talk is a direct message
                Message m;
                // Only bodies containing ",SD5ADL" are expected to decode; any other text must be
                // refused and leave the defaults.
                if (text.find(",SD5ADL") != std::string::npos) {
                    EXPECT_TRUE(m.DestructDirectMsg(text));
                    EXPECT_EQ(Formation::FT_DEFEND_RIGHT, m.getFormation());
                    EXPECT_EQ(0, m.getZoneX());
                    EXPECT_EQ(3, m.getZoneY());
                    EXPECT_EQ(11u, m.getFastestNum());
                } else {
                    EXPECT_FALSE(m.DestructDirectMsg(text)) << text;
                    expectDefaults(m);
                }
            }
        }
        EXPECT_EQ(hearLists, heard) << log.file;
        EXPECT_GT(selfCount, 0) << log.file;
        EXPECT_GT(others, 0) << log.file;
        EXPECT_GT(accepted, 0) << log.file;
    }
}
