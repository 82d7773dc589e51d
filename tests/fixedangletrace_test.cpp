// Tests of the key-frame engine on small data files of its own: chain
// timing, switching and restarting, the end-of-chain hold, mirroring, chain
// times, pose checks and the block reader.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "controller/FixedAngleTrace.h"
#include "motion_world.h"
#include "scene_files.h"

#include <cmath>
#include <limits>
#include <sstream>

using controller::FixedAngleTrace;
using motion_test::engine;
using motion_test::jid;
using motion_test::MotionTest;
using motion_test::Sense;

namespace {

// Each block is a chain name followed by the pose, the time in seconds, a flag that lets a plain
// control request take over (1 in chg, mirror, mirrorpart and squat), a fourth field that is 0
// here, the next chain ("null" ends the chain) and the mirror flag. Worked example: a1 to a2 to a3
// takes 0.2 + 0.3 + 0.5 = 1.0 s, while loop1 and loop2 point at each other.
const char* const chains = "# chains of the engine tests\n"
                           "a1\npa 0.2 0 0 a2 0\n\n"
                           "a2\npb 0.3 0 0 a3 0\n\n"
                           "a3\npc 0.5 0 0 null 0\n\n"
                           "chg\npa 0.3 1 0 null 0\n\n"
                           "mirror\npm 0.4 1 0 null 1\n\n"
                           "mirrorpart\npside 0.5 1 0 null 1\n\n"
                           "loop1\npa 0.1 0 0 loop2 0\n\n"
                           "loop2\npa 0.2 0 0 loop1 0\n\n"
                           "squat\npa 0.5 1 0 null 0\n";
// Each pose block is a name followed by tab-separated joint-name and angle pairs; pwrap sits near
// +180 for the wrap-around check, and pempty holds no joints.
const char* const poses = "pa\nllj3 10\trlj3 20\t\n\n"
                          "pb\nllj3 30\t\n\n"
                          "pc\nllj3 -10\t\n\n"
                          "pm\nllj2 5\tllj3 20\trlj3 -4\t\n\n"
                          "pwrap\nllj1 179\t\n\n"
                          "pempty\n\n"
                          "pside\nllj3 20\t\n\n";

// Returns the speed that the action gives the joint; s starts as NaN, so if the action is not a
// JointAction every numeric check on the result fails.
float speed(const boost::shared_ptr<action::Action>& a, const char* name)
{
    float s = std::numeric_limits<float>::quiet_NaN();
    const action::JointAction* ja = dynamic_cast<const action::JointAction*>(a.get());
    if (ja != nullptr)
        ja->getDegree(jid(name), s);
    return s;
}

class FixedAngleTraceTest : public MotionTest
{
protected:
    void SetUp() override
    {
        // Writes both data files into this test's own folder and reloads the shared engine from
        // them, so no state carries over from an earlier test.
        engine().resetForTest(mDir.folder() + mDir.write("nao.txt", chains),
                              mDir.folder() + mDir.write("nao_pose.txt", poses));
    }

    /** The robot with every joint at 0 at time @p t. */
    static void at(float t) { Sense().at(t).allJoints(0.0f).apply(); }

    // The temporary folder that holds the data files written in SetUp; RestartRule and
    // ChangeableFrameGivesWayToAPlainRequest reload from it by name.
    scene_files::SceneDir mDir;
};

TEST_F(FixedAngleTraceTest, FrameTimingAndMovingOn)
{
    at(10.0f);
    boost::shared_ptr<action::Action> a = engine().controlPreferThan("a1", "*");
    EXPECT_EQ(engine().currentTaskName(), "a1");
    EXPECT_EQ(engine().entryTaskName(), "a1");
    // Worked example: with every joint at 0, pa's llj3 of 10 over 0.2 s is 50 deg/s, and rlj3's 20
    // over 0.2 s is 100 deg/s.
    EXPECT_NEAR(speed(a, "llj3"), 50.0f, 1e-2f); // 10 degrees in 0.2 s
    EXPECT_NEAR(speed(a, "rlj3"), 100.0f, 1e-2f);
    EXPECT_FLOAT_EQ(speed(a, "llj1"), 0.0f); // not in the pose

    at(10.1f);
    a = engine().controlPreferThan("a1", "*");
    // At 10.1 there is 0.1 s left, so 10 / 0.1 = 100.
    EXPECT_NEAR(speed(a, "llj3"), 100.0f, 0.1f); // the remaining 0.1 s
    at(10.19f);
    a = engine().controlPreferThan("a1", "*");
    EXPECT_EQ(engine().currentTaskName(), "a1");
    // With 0.01 s left the speed would be 1000; the remaining time is floored at 0.04 s, giving 10
    // / 0.04 = 250.
    EXPECT_NEAR(speed(a, "llj3"), 250.0f, 0.1f); // 0.01 s left: the 0.04 s floor
    EXPECT_FALSE(engine().isStartNextTask());

    at(10.2f);
    a = engine().controlPreferThan("a1", "*");
    // At 10.2 the 0.2 s frame has run out, the chain moves on to a2, and isStartNextTask reports
    // the switch on this call.
    EXPECT_EQ(engine().currentTaskName(), "a2");
    EXPECT_TRUE(engine().isStartNextTask());
    EXPECT_NEAR(speed(a, "llj3"), 100.0f, 0.1f); // 30 degrees in 0.3 s
    EXPECT_FLOAT_EQ(speed(a, "rlj3"), 0.0f);     // pb does not hold rlj3

    // a 0.3 s frame started at 10.2 holds up to 10.495 and moves on after it
    at(10.49f);
    engine().controlPreferThan("a1", "*");
    EXPECT_EQ(engine().currentTaskName(), "a2");
    at(10.5f);
    engine().controlPreferThan("a1", "*");
    EXPECT_EQ(engine().currentTaskName(), "a3");
    // a3 plays pose pc, which holds only llj3 at -10.
    EXPECT_EQ(engine().getCurrentPose(), "pc");
    EXPECT_FALSE(engine().isFinished());

    // end of the chain: the last pose is held over 0.4 s
    at(11.0f);
    // a3 started at 10.5 and has run its 0.5 s, so its next chain is "null" and the chain is
    // finished; pc's -10 held over 0.4 s from 0 gives -25.
    a = engine().control("a1");
    EXPECT_EQ(engine().currentTaskName(), "null");
    EXPECT_TRUE(engine().isFinished());
    EXPECT_NEAR(speed(a, "llj3"), -25.0f, 1e-2f);
    at(11.5f);
    a = engine().control("a1"); // a3 is not changeable: plain control keeps holding
    EXPECT_EQ(engine().currentTaskName(), "null");
    EXPECT_NEAR(speed(a, "llj3"), -25.0f, 1e-2f);

    // any request through controlPreferThan restarts an ended chain
    a = engine().controlPreferThan("a1", "unrelated");
    EXPECT_EQ(engine().currentTaskName(), "a1");
    // Restarting from the entry chain gives the same 50 deg/s as at the very start.
    EXPECT_NEAR(speed(a, "llj3"), 50.0f, 1e-2f);
}

TEST_F(FixedAngleTraceTest, RestartRule)
{
    // Each case gives the requested chain, the old task passed with it, and the chain expected
    // afterwards; the cases show that chg replaces a1 when the old task is "*" or a1, but naming
    // the unrelated a3 leaves a1 playing.
    struct Case
    {
        const char* what;
        const char* task;
        const char* oldTask;
        const char* frameAfter;
    };
    // each case starts with chain a1 playing (not changeable), started by "*"
    const Case cases[] = {
        {"same chain again", "a1", "*", "a1"},
        {"another chain over *", "chg", "*", "chg"},
        {"another chain over the entry chain", "chg", "a1", "chg"},
        {"another chain over some other chain", "chg", "a3", "a1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reloads the engine from the files written in SetUp and starts a1 at 5.0 s, so
        // one case cannot affect the next.
        engine().resetForTest(mDir.folder() + "nao.txt", mDir.folder() + "nao_pose.txt");
        at(5.0f);
        engine().controlPreferThan("a1", "*");
        at(5.1f);
        engine().controlPreferThan(c.task, c.oldTask);
        EXPECT_EQ(engine().currentTaskName(), c.frameAfter);
        // a restart starts the frame's clock anew
        EXPECT_EQ(engine().entryTaskName(), std::string(c.frameAfter));
    }
}

TEST_F(FixedAngleTraceTest, ChangeableFrameGivesWayToAPlainRequest)
{
    at(1.0f);
    engine().controlPreferThan("chg", "*");
    at(1.1f);
    // chg is changeable, so a plain control request 0.1 s into it switches straight to a1 and
    // makes a1 the entry chain.
    engine().control("a1");
    EXPECT_EQ(engine().currentTaskName(), "a1");
    EXPECT_EQ(engine().entryTaskName(), "a1");

    // an ended chain whose last frame is changeable restarts on plain control
    engine().resetForTest(mDir.folder() + "nao.txt", mDir.folder() + "nao_pose.txt");
    at(2.0f);
    engine().controlPreferThan("chg", "*");
    at(2.4f);
    engine().control("chg");
    // At 2.4 the 0.3 s chain still reads as ended; 0.02 s later a plain request restarts it,
    // because its last frame is changeable.
    EXPECT_EQ(engine().currentTaskName(), "null");
    at(2.42f);
    engine().control("chg");
    EXPECT_EQ(engine().currentTaskName(), "chg");
}

TEST_F(FixedAngleTraceTest, MirroredFramePlaysTheOtherSide)
{
    at(3.0f);
    boost::shared_ptr<action::Action> a = engine().controlPreferThan("mirror", "*");
    // The mirror flag of chain mirror sets isFootExchanged.
    EXPECT_TRUE(engine().isFootExchanged());
    // pm: llj2 5, llj3 20, rlj3 -4, played left for right in 0.4 s
    EXPECT_NEAR(speed(a, "rlj3"), 50.0f, 1e-2f);
    EXPECT_NEAR(speed(a, "llj3"), -10.0f, 1e-2f);
    EXPECT_NEAR(speed(a, "rlj2"), -12.5f, 1e-2f); // a roll joint changes sign
    EXPECT_FLOAT_EQ(speed(a, "llj2"), 0.0f);
    // The pose stored in poseMap keeps its original sides, so mirroring happens when the frame is
    // played, not when the pose is stored.
    const perception::JointPerception& stored = engine().poseMap().at("pm");
    EXPECT_FLOAT_EQ(stored.jointAng(jid("llj3")), 20.0f);
    EXPECT_FLOAT_EQ(stored.jointAng(jid("llj2")), 5.0f);
    EXPECT_FLOAT_EQ(stored.jointAng(jid("rlj3")), -4.0f);
}

// A pose that holds only some joints, mirrored: the joints it does not hold
// keep still rather than going to 0.
TEST_F(FixedAngleTraceTest, MirroredPartialPoseMovesOnlyItsOwnJoints)
{
    // The robot starts with llj3 at 10 and rlj3 at 5; mirrored, pside's llj3 of 20 becomes rlj3,
    // so (20 - 5) / 0.5 = 30.
    Sense().at(3.0f).allJoints(0.0f).joint("llj3", 10.0f).joint("rlj3", 5.0f).apply();
    boost::shared_ptr<action::Action> a = engine().controlPreferThan("mirrorpart", "*");
    EXPECT_NEAR(speed(a, "rlj3"), 30.0f, 1e-2f); // 5 -> 20 in 0.5 s
    EXPECT_FLOAT_EQ(speed(a, "llj3"), 0.0f);     // not in the mirrored pose: held
    // The desired pose holds only the one mirrored joint.
    EXPECT_EQ(engine().desiredPose().jointMap().size(), 1u);
}

TEST_F(FixedAngleTraceTest, UnknownChainStandsStillUntilTakenOver)
{
    at(1.0f);
    // An unknown chain gives a speed of 0 for every joint in the action.
    boost::shared_ptr<action::Action> a = engine().controlPreferThan("nosuch", "*");
    for (const auto& e : dynamic_cast<const action::JointAction&>(*a).jointMap())
        EXPECT_FLOAT_EQ(e.second, 0.0f) << e.first;
    at(1.02f);
    engine().control("a1");
    // A plain control request does not leave the unknown chain; the controlPreferThan call with
    // "*" below does.
    EXPECT_NE(engine().currentTaskName().substr(0, 2), "a1"); // not changeable: control does not leave it
    engine().controlPreferThan("a1", "*");
    EXPECT_EQ(engine().currentTaskName(), "a1");
}

TEST_F(FixedAngleTraceTest, ChainTimes)
{
    // A chain's time is the sum of its frame times along the next links: 0.2 + 0.3 + 0.5 = 1.0 for
    // a1. "null" and an unknown name give 0, and asking about an unknown name does not add it to
    // taskMap.
    EXPECT_FLOAT_EQ(engine().calTaskTime("a1"), 1.0f);
    EXPECT_FLOAT_EQ(engine().calTaskTime("a3"), 0.5f);
    EXPECT_FLOAT_EQ(engine().calTaskTime("null"), 0.0f);
    EXPECT_FLOAT_EQ(engine().calTaskTime("nosuch"), 0.0f);
    EXPECT_EQ(engine().taskMap().count("nosuch"), 0u); // not created
    // a chain that loops ends at its first repeated frame
    EXPECT_NEAR(engine().calTaskTime("loop1"), 0.3f, 1e-6f);
    EXPECT_NEAR(engine().calTaskTime("loop2"), 0.3f, 1e-6f);
}

TEST_F(FixedAngleTraceTest, PoseReachedAcrossPlusMinus180)
{
    struct Case
    {
        const char* pose;
        float llj1, llj3, rlj3;
        float angErr;
        bool reached;
    };
    // Worked examples: pa needs llj3 at 10, so 12 passes within 2 but 12.5 does not. pwrap's 179
    // against a sensed -179 differs by 2 across ±180, so it passes at 2 and fails at 1.9, and
    // 176.5 is 2.5 away. An unknown or empty pose counts as reached.
    const Case cases[] = {
        {"nosuch", 0.0f, 0.0f, 0.0f, 1.0f, true},    {"pempty", 0.0f, 0.0f, 0.0f, 1.0f, true},
        {"pa", 0.0f, 10.0f, 20.0f, 0.0f, true},      {"pa", 0.0f, 12.0f, 20.0f, 2.0f, true},
        {"pa", 0.0f, 12.5f, 20.0f, 2.0f, false},     {"pwrap", -179.0f, 0.0f, 0.0f, 2.0f, true},
        {"pwrap", -179.0f, 0.0f, 0.0f, 1.9f, false}, {"pwrap", 176.5f, 0.0f, 0.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        // Only these three joints are sensed, so any other joint a pose names would read as 0.
        Sense().at(1.0f).joint("llj1", c.llj1).joint("llj3", c.llj3).joint("rlj3", c.rlj3).apply();
        EXPECT_EQ(engine().isPoseReached(c.pose, c.angErr), c.reached)
            << c.pose << " " << c.llj1 << " " << c.llj3 << " within " << c.angErr;
    }
    // a joint that the perception lacks counts as 0
    Sense().at(1.0f).apply();
    // With nothing sensed, pa's llj3 and rlj3 are 10 and 20 degrees away, more than 5.
    EXPECT_FALSE(engine().isPoseReached("pa", 5.0f));
}

TEST_F(FixedAngleTraceTest, PresentFrameSurvivesAddingEntries)
{
    at(1.0f);
    engine().controlPreferThan("a1", "*");
    FixedAngleTrace::Task t;
    t.pose = "pb";
    t.time = 1.0f;
    t.next = "null";
    // Two thousand entries are added while a1 plays; the playing frame must keep its own data
    // through all these insertions.
    for (int i = 0; i < 2000; ++i)
        engine().addTask("extra" + std::to_string(i), t);
    // Adding a name that already exists returns false.
    EXPECT_FALSE(engine().addTask("extra0", t));
    at(1.1f);
    boost::shared_ptr<action::Action> a = engine().control("a1");
    // 0.1 s before the end of a1's first frame, llj3 still moves at 10 / 0.1 = 100, so the frame
    // was not disturbed; at 1.2 the chain moves on to a2 as usual.
    EXPECT_NEAR(speed(a, "llj3"), 100.0f, 0.1f); // still a1's pose over its last 0.1 s
    at(1.2f);
    engine().control("a1");
    EXPECT_EQ(engine().currentTaskName(), "a2");
}

TEST_F(FixedAngleTraceTest, ChangeTaskKeepsTheMirrorFlag)
{
    FixedAngleTrace::Task t;
    t.pose = "pa";
    t.time = 0.7f;
    t.next = "null";
    // changeTask refuses an unknown name. On an existing chain it replaces the time, but the
    // mirror flag read from the file stays set even though t does not set changeFoot.
    EXPECT_FALSE(engine().changeTask("nosuch", t));
    EXPECT_TRUE(engine().changeTask("mirror", t));
    EXPECT_FLOAT_EQ(engine().taskMap().at("mirror").time, 0.7f);
    EXPECT_TRUE(engine().taskMap().at("mirror").changeFoot);
}

TEST_F(FixedAngleTraceTest, WrittenFilesReadBackTheSame)
{
    const std::string tf = mDir.folder() + "out.txt", pf = mDir.folder() + "out_pose.txt";
    // The written files are read back into fresh maps; chains are compared through their printed
    // text and poses through their joint angles.
    ASSERT_TRUE(engine().saveToFile(tf, pf));
    FixedAngleTrace::TTaskMap tasks;
    FixedAngleTrace::TPoseMap posesRead;
    ASSERT_TRUE(FixedAngleTrace::loadFile(tf, tasks));
    ASSERT_TRUE(FixedAngleTrace::loadFile(pf, posesRead));
    ASSERT_EQ(tasks.size(), engine().taskMap().size());
    for (const auto& e : engine().taskMap()) {
        std::ostringstream a, b;
        a << e.second;
        b << tasks.at(e.first);
        EXPECT_EQ(a.str(), b.str());
    }
    ASSERT_EQ(posesRead.size(), engine().poseMap().size());
    for (const auto& e : engine().poseMap())
        EXPECT_EQ(posesRead.at(e.first).jointAngles(), e.second.jointAngles()) << e.first;
}

// ---- the block reader ----------------------------------------------------------------

std::string fields(const FixedAngleTrace::Task& t)
{
    // A Task prints as its six fields separated by spaces, the form that the expected strings in
    // the cases use.
    std::ostringstream os;
    os << t;
    return os.str();
}

TEST(FixedAngleTraceReader, BlocksOfFrames)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool ok;
        std::map<std::string, std::string> expected; // name -> the six fields
    };
    // Fields that a block leaves unset print as an empty pose and next with zeros, " 0 0 0  0". A
    // later block with the same name writes over only the fields it holds. A name line at the very
    // end with no line end fails with a "data breaks" line but keeps the blocks before it. A field
    // that fails to read leaves it and every later field at its default.
    const Case cases[] = {
        {"one data line", "a\npa 0.2 1 3 b 1\n", true, {{"a", "pa 0.2 1 3 b 1"}}},
        {"data over lines with a comment between",
         "# head\na\npa 0.2\n# between\n1 3 b 1\n\n",
         true,
         {{"a", "pa 0.2 1 3 b 1"}}},
        {"a later block reads over the fields it has",
         "a\npa 0.2 1 3 b 1\n\na\npq 0.5\n\n",
         true,
         {{"a", "pq 0.5 1 3 b 1"}}},
        {"a last name line with a line end",
         "a\npa 0.2 1 3 b 1\n\nz\n",
         true,
         {{"a", "pa 0.2 1 3 b 1"}, {"z", " 0 0 0  0"}}},
        {"a last name line without a line end", "a\npa 0.2 1 3 b 1\n\nz", false, {{"a", "pa 0.2 1 3 b 1"}}},
        {"carriage returns",
         "a\r\npa 0.2 1 3 b 1\r\n\r\nc\r\npc 1 0 0 null 0\r\n",
         true,
         {{"a", "pa 0.2 1 3 b 1"}, {"c", "pc 1 0 0 null 0"}}},
        {"a separator of blanks",
         "a\npa 0.2 1 3 b 1\n  \t\nc\npc 1 0 0 null 0\n",
         true,
         {{"a", "pa 0.2 1 3 b 1"}, {"c", "pc 1 0 0 null 0"}}},
        {"a field that does not read keeps the rest", "a\npa x 1 3 b 1\n", true, {{"a", "pa 0 0 0  0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        FixedAngleTrace::TTaskMap m;
        testing::internal::CaptureStderr();
        // For each case, load returns true exactly when it printed nothing to stderr.
        EXPECT_EQ(FixedAngleTrace::load(in, "test", m), c.ok);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.empty(), c.ok) << err;
        if (!c.ok) {
            EXPECT_EQ(err, "FixedAngleTrace data breaks: z\n");
        }
        ASSERT_EQ(m.size(), c.expected.size());
        for (const auto& e : c.expected) {
            ASSERT_EQ(m.count(e.first), 1u) << e.first;
            EXPECT_EQ(fields(m.at(e.first)), e.second);
        }
    }
}

TEST(FixedAngleTraceReader, BlocksOfPoses)
{
    // This test runs without the fixture, so useNao is called before the pose text is read; the
    // joint names used below are looked up through jid.
    motion_test::useNao();
    std::istringstream in("p\nllj3 10\t\n# between\nrlj3 -20\t\n\np\nllj3 12\n\nq\n\n");
    FixedAngleTrace::TPoseMap m;
    ASSERT_TRUE(FixedAngleTrace::load(in, "test", m));
    ASSERT_EQ(m.size(), 2u);
    // The second p block replaces llj3 but keeps rlj3 from the first block.
    EXPECT_FLOAT_EQ(m["p"].jointAng(jid("llj3")), 12.0f); // read over
    EXPECT_FLOAT_EQ(m["p"].jointAng(jid("rlj3")), -20.0f);
    // q's block has no joint lines, so it is stored as an empty pose.
    EXPECT_TRUE(m["q"].jointMap().empty());
}

TEST(FixedAngleTraceReader, MissingFile)
{
    FixedAngleTrace::TTaskMap m;
    testing::internal::CaptureStderr();
    // A missing file returns false, prints the path on stderr and leaves the map empty.
    EXPECT_FALSE(FixedAngleTrace::loadFile("/nonexistent/nao.txt", m));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FixedAngleTrace can not open file: /nonexistent/nao.txt\n");
    EXPECT_TRUE(m.empty());
}

} // namespace
