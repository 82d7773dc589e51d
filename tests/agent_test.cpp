// The agent program end to end: the real binary against a scripted server on
// the loopback interface, plus the act-timing rule on its own.
#include <gtest/gtest.h>

#include "ClassException.h"
#include "action/JointAction.h"
#include "core/Agent.h"
#include "core/WorldModel.h"
#include "scripted_server.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <random>

using e2e::AgentProcess;
using e2e::Clock;
using e2e::ScriptedServer;
using e2e::TempDir;

namespace {

std::string repoPath(const std::string& rel)
{
    return std::string(LORVANE_SOURCE_DIR) + "/" + rel;
}

std::vector<std::string> recordedLines()
{
    std::vector<std::string> lines;
    std::ifstream in(repoPath("data/replay/server-messages-nao.log").c_str());
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (std::string::size_type at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

/// A recorded message with its simulation time set to @p now.
std::string withTime(const std::string& msg, float now)
{
    const std::string key = "(now ";
    const std::string::size_type at = msg.find(key);
    const std::string::size_type end = msg.find(')', at);
    char num[32];
    std::snprintf(num, sizeof(num), "%.2f", now);
    return msg.substr(0, at + key.size()) + num + msg.substr(end);
}

const char* const body_effectors[] = {"rae1", "rae2", "rae3", "rae4", "lae1", "lae2", "lae3",
                                      "lae4", "rle1", "rle2", "rle3", "rle4", "rle5", "rle6",
                                      "lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};

/**
 * Whether @p frame is what the player sends every cycle before kick-off: the
 * head action (one or both head joints, every body joint at 0), then, when it
 * beams, the beam, then the key-frame engine's joint speeds of every body
 * joint.
 */
bool isPlayerCommand(const std::string& frame)
{
    std::vector<std::pair<std::string, std::string>> items;
    std::string::size_type at = 0;
    while (at < frame.size()) {
        const std::string::size_type close = frame.find(')', at);
        const std::string::size_type blank = frame.find(' ', at);
        if (frame[at] != '(' || close == std::string::npos || blank == std::string::npos || blank > close)
            return false;
        items.push_back(
            std::make_pair(frame.substr(at + 1, blank - at - 1), frame.substr(blank + 1, close - blank - 1)));
        at = close + 1;
    }
    size_t i = 0;
    if (i < items.size() && items[i].first == "he1")
        ++i;
    if (i < items.size() && items[i].first == "he2")
        ++i;
    if (i == 0)
        return false;
    for (int part = 0; part < 2; ++part) {
        if (part == 1 && i < items.size() && items[i].first == "beam")
            ++i;
        for (const char* name : body_effectors) {
            if (i >= items.size() || items[i].first != name)
                return false;
            char* end = nullptr;
            const float v = std::strtof(items[i].second.c_str(), &end);
            if (*end != '\0' || !std::isfinite(v) || (part == 0 && v != 0.0f))
                return false;
            ++i;
        }
    }
    return i == items.size();
}

/// A folder to run the agent in, with the key-frame data files that it reads.
void addKeyFrames(const TempDir& dir)
{
    dir.mkdirs("data");
    for (const char* f : {"data/nao.txt", "data/nao_pose.txt"})
        e2e::writeFile(dir.path() + "/" + f, e2e::readFile(repoPath(f)));
}

/// Runs the agent as player 4 of team Tarvik against @p server.
std::vector<std::string> playerArgs(const ScriptedServer& server, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {"-s", "127.0.0.1", "-p", std::to_string(server.port()), "-u", "4",
                                     "-t", "Tarvik",    "-f", repoPath("formation.conf")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

/**
 * @p err without the think thread's report of its stop: the line
 * "[Think Thread] the generatored perception @ T is failed." ends the
 * standard error of a run that stopped while the think thread waited for a
 * perception (when the stop finds it in a cycle it has nothing to report).
 */
std::string withoutStopReport(const std::string& err)
{
    const std::string head = "[Think Thread] the generatored perception @ ";
    const std::string tail = " is failed.\n";
    const std::string::size_type at = err.rfind(head);
    if (at == std::string::npos || (at > 0 && err[at - 1] != '\n') || err.size() < tail.size() ||
        err.compare(err.size() - tail.size(), tail.size(), tail) != 0 || err.find('\n', at) != err.size() - 1) {
        return err;
    }
    return err.substr(0, at);
}

int slow(int ms)
{
    return (e2e::emulated() || e2e::sanitized()) ? ms * 5 : ms;
}

/**
 * The start-up as the server sees it: scene, first message, init, then
 * messages until one names the uniform number, then the beam. With @p watchEarlyBeam it also checks
 * that nothing comes back before the number is known.
 */
/** Accepts the agent's link, takes its scene command, answers with @p first and takes its init command. */
void joinScene(ScriptedServer& server, const std::string& first)
{
    ASSERT_TRUE(server.accept(slow(10000)));
    std::string frame;
    ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
    EXPECT_EQ(frame, "(scene rsg/agent/nao/nao.rsg)");
    ASSERT_TRUE(server.sendFrame(first));
    ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
    EXPECT_EQ(frame, "(init (unum 4)(teamname Tarvik))");
}

void handshake(ScriptedServer& server, const std::vector<std::string>& lines, bool watchEarlyBeam = true)
{
    ASSERT_NO_FATAL_FAILURE(joinScene(server, lines[0]));
    std::string frame;
    // No uniform number yet: the agent waits without beaming.
    ASSERT_TRUE(server.sendFrame(lines[1]));
    if (watchEarlyBeam) {
        EXPECT_FALSE(server.recvFrame(frame, slow(150))) << frame;
    }
    ASSERT_TRUE(server.sendFrame(replaceAll(lines[2], "(unum 1)", "(unum 4)")));
    ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
    // the beam to the formation spot, with the start pose's joint speeds
    EXPECT_EQ(frame.substr(0, 17), "(beam -2.5 0.4 0)");
    EXPECT_EQ(frame.substr(17, 5), "(rae1");
}

} // namespace

TEST(Agent, NextActTimeRule)
{
    const Clock::time_point t = Clock::now();
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    // sends finishing soon after: 10 ms after the arrival
    EXPECT_EQ(core::Agent::nextActTime(t, t - milliseconds(9)), t + milliseconds(10));
    EXPECT_EQ(core::Agent::nextActTime(t, t + milliseconds(1)), t + milliseconds(10));
    // equal is not earlier
    EXPECT_EQ(core::Agent::nextActTime(t, t + milliseconds(10)), t + milliseconds(10));
    // a later send moves it on in 20 ms steps
    EXPECT_EQ(core::Agent::nextActTime(t, t + milliseconds(10) + nanoseconds(1)), t + milliseconds(30));
    EXPECT_EQ(core::Agent::nextActTime(t, t + milliseconds(25)), t + milliseconds(30));
    EXPECT_EQ(core::Agent::nextActTime(t, t + milliseconds(30)), t + milliseconds(30));
    EXPECT_EQ(core::Agent::nextActTime(t, t + milliseconds(71)), t + milliseconds(90));
}

namespace {

/// A player whose think() fails as it is told to.
class FailingPlayer : public core::Agent
{
public:
    enum Failure
    {
        NONE,
        STD_EXCEPTION,
        OTHER
    };
    Failure failure = NONE;

    boost::shared_ptr<action::Action> think() override
    {
        if (failure == STD_EXCEPTION) {
            const std::map<int, int> none;
            (void)none.at(3);
        }
        if (failure == OTHER) {
            throw 42;
        }
        return boost::shared_ptr<action::Action>(new action::JointAction());
    }

    using core::Agent::currentAction;
    using core::Agent::thinkCycle;
};

boost::shared_ptr<perception::Perception> perceptionAt(float now)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(time (now %.2f))(GS (t %.2f) (pm PlayOn))", now, now);
    return boost::make_shared<perception::Perception>(text);
}

} // namespace

// A cycle that fails, with any exception, is reported in one line; the
// current action stays and the next perception gets its cycle.
TEST(Agent, FailedThinkCycleIsReportedAndTheNextOneRuns)
{
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    wm.reset();
    FailingPlayer player;
    player.thinkCycle(perceptionAt(1.00f));
    const boost::shared_ptr<action::Action> first = player.currentAction();
    ASSERT_TRUE(first);

    const struct
    {
        FailingPlayer::Failure failure;
        float now;
        const char* line;
    } cases[] = {
        {FailingPlayer::STD_EXCEPTION, 1.02f,
         "[Think Thread] the cycle of the perception @ 1.02 failed: map::at\n"},
        {FailingPlayer::OTHER, 1.04f,
         "[Think Thread] the cycle of the perception @ 1.04 failed: an unknown failure\n"},
    };
    for (const auto& c : cases) {
        player.failure = c.failure;
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(player.thinkCycle(perceptionAt(c.now)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(player.currentAction(), first);
        EXPECT_FLOAT_EQ(wm.getSimTime(), c.now); // the update itself was done
    }
    player.failure = FailingPlayer::NONE;
    player.thinkCycle(perceptionAt(1.06f));
    EXPECT_NE(player.currentAction(), first);
    EXPECT_EQ(wm.getSimCycle(), 4u);
}

// The class exception is a std::exception with its own text.
TEST(Agent, ClassExceptionIsAStdException)
{
    try {
        throw ClassException<core::Agent>("a failure", false);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "a failure");
    }
}

TEST(Agent, MessageLogPath)
{
    EXPECT_EQ(core::Agent::messageLogPath("Tarvik", 3, "srv"), "logs/Tarvik-3/srv.log");
}

TEST(AgentProgram, CommandLine)
{
    TempDir dir;
    addKeyFrames(dir);
    e2e::writeFile(dir.path() + "/bad.conf", "(formation 2v2 (player 4 (home x 0 0)))");
    e2e::writeFile(dir.path() + "/robot.conf", "(formation 2v2 (player 4 (robot rsg/agent/nao/NAO.rsg)))");
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* err; // expected at the start of standard error ("" = nothing at all)
    };
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"-u", "4", "-h"}, 0, ""},
        {{"--bogus"}, 2, " Options::parseCmdLine"},
        {{"-p", "port"}, 2, " Options::parseCmdLine"},
        {{"-t", "../../etc"}, 2, " Options::parseCmdLine the team name '../../etc' is refused"},
        {{"-t", "T)(beam 0 0 0"}, 2, " Options::parseCmdLine the team name"},
        {{"-s", "../x"}, 2, " Options::parseCmdLine the server host '../x' is refused"},
        {{"-f", "missing.conf"}, 1, "ClassException<configuration::Formation>can not open file: missing.conf: "},
        {{"-f", "bad.conf", "-u", "4"},
         1,
         "ClassException<configuration::Formation> a error in the formation file.: "},
        {{"-f", repoPath("formation.conf"), "-u", "3"},
         1,
         "ClassException<configuration::Formation> can not find num 3 in the formation: "},
        {{"-f", "robot.conf", "-u", "4"},
         1,
         "ClassException<configuration::Configuration>The robot rsg/agent/nao/NAO.rsgis not support!: "},
        {{"-f", repoPath("formation.conf"), "-u", "4", "-p", "70000"},
         1,
         "Agent::init()Invalid port 70000 (valid ports are 1-65535): "},
        {{"-f", repoPath("formation.conf"), "-u", "4", "-p", "0"},
         1,
         "Agent::init() [off-line mode]can not open file: logs/Tarvik-4/localhost.log: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        AgentProcess agent(c.args, dir.path());
        ASSERT_TRUE(agent.wait(slow(10000)));
        EXPECT_EQ(agent.status(), c.status);
        const std::string err = agent.err();
        if (*c.err == '\0') {
            EXPECT_EQ(err, "");
            EXPECT_EQ(agent.out(), "");
        } else {
            EXPECT_EQ(err.substr(0, std::strlen(c.err)), c.err) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

TEST(AgentProgram, UnreachableServer)
{
    TempDir dir;
    addKeyFrames(dir);
    int port = 0;
    {
        ScriptedServer gone;
        port = gone.port();
    }
    AgentProcess agent(
        {"-s", "127.0.0.1", "-p", std::to_string(port), "-u", "4", "-f", repoPath("formation.conf")}, dir.path());
    ASSERT_TRUE(agent.wait(slow(10000)));
    EXPECT_EQ(agent.status(), 1);
    EXPECT_EQ(agent.err().find("Agent::init()Connect failed (connect()): "), 0u) << agent.err();
}

TEST(AgentProgram, ReplaysARecordedLog)
{
    TempDir dir;
    addKeyFrames(dir);
    dir.mkdirs("logs/Test-1");
    e2e::writeFile(dir.path() + "/logs/Test-1/localhost.log",
                   e2e::readFile(repoPath("data/replay/server-messages-nao.log")));
    AgentProcess agent({"-t", "Test", "-u", "1", "-p", "0", "-f", repoPath("formation.conf")}, dir.path());
    ASSERT_TRUE(agent.wait(slow(20000)));
    EXPECT_EQ(agent.status(), 0);
    EXPECT_EQ(withoutStopReport(agent.err()), "");
    // the log is read, never written
    EXPECT_EQ(e2e::readFile(dir.path() + "/logs/Test-1/localhost.log"),
              e2e::readFile(repoPath("data/replay/server-messages-nao.log")));
}

namespace {

/// What one 10-s session of the cycle showed.
struct CycleStats
{
    int cycles = 0;
    int missing = 0;     ///< perceptions without a command before the next one
    int extra = 0;       ///< further commands in one cycle
    int outside = 0;     ///< first commands outside 10 +- 3 ms after their perception
    int median = 0;      ///< microseconds
    int stopMs = 0;      ///< from the close to the agent's exit
    int harnessLate = 0; ///< perceptions that this test sent more than 2 ms late
    /// what other load on the machine spoilt in this session ("" = nothing):
    /// the session counts as spoilt and is run again
    std::string spoilt;
};

/**
 * Runs the agent through the handshake and 10 s of perceptions every 20 ms,
 * one of them with an old time, then closes the link. Checks what must hold
 * on any machine and gives the timing figures.
 */
CycleStats runCycleSession(const std::vector<std::string>& lines)
{
    CycleStats st;
    TempDir dir;
    addKeyFrames(dir);
    ScriptedServer server;
    AgentProcess agent(playerArgs(server), dir.path());
    handshake(server, lines);
    if (testing::Test::HasFatalFailure()) {
        return st;
    }

    const int cycles = 500;
    const int old_at = 250;
    st.cycles = cycles;
    std::vector<Clock::time_point> sent(cycles);
    std::vector<std::vector<int>> delays(cycles); // arrival - send, microseconds
    std::vector<std::string> wrong;
    float now = 0.62f; // the handshake's last message: the clock goes on from it
    std::string skippedTime;
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(20);
    for (int k = 0; k < cycles; ++k) {
        const Clock::time_point at = start + std::chrono::milliseconds(20 * k);
        std::string frame;
        Clock::time_point arrival;
        // collect the commands of the previous cycle until this send is due
        while (Clock::now() < at) {
            const int left =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()).count());
            if (left <= 0) {
                break;
            }
            if (server.recvFrame(frame, left, &arrival) && k > 0) {
                if (!isPlayerCommand(frame)) {
                    wrong.push_back(frame);
                }
                delays[k - 1].push_back(static_cast<int>(
                    std::chrono::duration_cast<std::chrono::microseconds>(arrival - sent[k - 1]).count()));
            }
        }
        float t = now;
        if (k == old_at) {
            t = now - 0.1f; // older than the last one
            char num[32];
            std::snprintf(num, sizeof(num), "%.2f", t);
            std::ostringstream ss;
            ss << std::stof(num);
            skippedTime = ss.str();
        } else {
            now += 0.02f;
            t = now;
        }
        std::this_thread::sleep_until(at);
        EXPECT_TRUE(server.sendFrame(withTime(lines[61 + k % 170], t)));
        sent[k] = Clock::now();
        // this thread does nothing but sleep and send: when even it wakes
        // late, the machine is not giving sleeping threads their time
        if (sent[k] - at > std::chrono::milliseconds(2)) {
            ++st.harnessLate;
        }
    }
    {
        std::string frame;
        Clock::time_point arrival;
        while (server.recvFrame(frame, 40, &arrival)) {
            delays[cycles - 1].push_back(static_cast<int>(
                std::chrono::duration_cast<std::chrono::microseconds>(arrival - sent[cycles - 1]).count()));
        }
    }

    // Close the link: the agent ends at once with status 0.
    const Clock::time_point closed = Clock::now();
    server.closeClient();
    if (!agent.wait(slow(2000))) {
        st.spoilt += " no exit within " + std::to_string(slow(2000)) + " ms;";
        if (!agent.wait(slow(30000))) {
            ADD_FAILURE() << "no exit after the close";
            return st;
        }
    }
    st.stopMs = e2e::msSince(closed, Clock::now());
    EXPECT_EQ(agent.status(), 0);
    if (st.stopMs >= slow(500)) {
        st.spoilt += " exit " + std::to_string(st.stopMs) + " ms after the close;";
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " unexpected commands, first: " << wrong[0];
    // The think thread waits for the next perception 40 ms after the last
    // one, so the close wakes it without one and it says so (a thread held
    // up by other load may still be in its cycle and has nothing to say).
    const std::string err = withoutStopReport(agent.err());
    if (err == agent.err()) {
        st.spoilt += " no report of the wake without a perception;";
    }
    // The skipped perception is reported and still gets the previous
    // command. Under load the next perception may overtake it before the
    // think thread takes it (only the newest is processed): then nothing is
    // reported, and the session is spoilt.
    const std::string skipped = "[Think Thread] the perception @ " + skippedTime + " is skipped.\n";
    if (err.empty()) {
        st.spoilt += " the old perception was overtaken;";
    } else {
        EXPECT_EQ(err, skipped);
    }
    if (delays[old_at].empty()) {
        st.spoilt += " no command after the old perception;";
    }

    std::vector<int> all;
    for (int k = 1; k < cycles; ++k) { // the first cycle may come before the first think result
        if (delays[k].empty()) {
            ++st.missing;
            continue;
        }
        st.extra += static_cast<int>(delays[k].size()) - 1;
        const int d = delays[k][0];
        all.push_back(d);
        if (d < 7000 || d > 13000) {
            ++st.outside;
            if (std::getenv("LORVANE_SHOW_DELAYS") != nullptr) {
                std::printf("cycle %d: %.2f ms\n", k, d / 1000.0);
            }
        }
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) {
        ADD_FAILURE() << "no command at all";
        return st;
    }
    st.median = all[all.size() / 2];
    std::printf("act delay over %zu cycles: median %.2f ms, 1%% %.2f ms, 99%% %.2f ms, min %.2f, max %.2f, "
                "outside 10+-3 ms: %d, missing %d, extra %d, stop %d ms, sent late %d\n",
                all.size(), st.median / 1000.0, all[all.size() / 100] / 1000.0,
                all[all.size() * 99 / 100] / 1000.0, all.front() / 1000.0, all.back() / 1000.0, st.outside,
                st.missing, st.extra, st.stopMs, st.harnessLate);
    return st;
}

} // namespace

TEST(AgentProgram, HandshakeCycleTimingAndStop)
{
    const std::vector<std::string> lines = recordedLines();
    ASSERT_GE(lines.size(), 231u);
    const bool strict = std::getenv("LORVANE_STRICT_TIMING") != nullptr;
    const bool loose = e2e::emulated() || e2e::sanitized();
    // The timing is a property of the agent and of the machine's load: a
    // session spoilt by other work on the machine (a parallel test run) is
    // run again, up to three sessions, before the timing counts as failed.
    for (int attempt = 0; attempt < (strict ? 1 : 3); ++attempt) {
        const CycleStats st = runCycleSession(lines);
        if (HasFailure()) {
            return;
        }
        if (!st.spoilt.empty()) {
            std::printf("session %d spoilt:%s\n", attempt + 1, st.spoilt.c_str());
            continue;
        }
        // A machine that wakes even this test's own thread more than 2 ms
        // late in over 1% of the cycles can't give the agent's threads
        // their time either: the session is judged by the rule for the
        // emulated and sanitized builds.
        const bool loaded = st.harnessLate > st.cycles / 100;
        if (loaded && !loose && !strict) {
            std::printf("session %d: loaded machine, judged by the loose rule\n", attempt + 1);
        }
        bool good;
        if (strict) {
            // on a quiet machine: every cycle, every command within 10 +- 3 ms
            good = st.missing == 0 && st.extra == 0 && st.outside == 0;
        } else if (!loose && !loaded) {
            good = std::abs(st.median - 10000) <= 1500 && st.missing + st.extra + st.outside <= st.cycles / 10;
        } else {
            // a command later than the next perception counts as missing there and extra here
            good = st.missing + st.extra <= st.cycles / 5;
        }
        if (good) {
            return;
        }
        std::printf("session %d: the timing missed its rule\n", attempt + 1);
    }
    ADD_FAILURE() << "the commands did not keep 10 ms after their perceptions (figures above)";
}

TEST(AgentProgram, RecordsEveryReceivedMessage)
{
    const std::vector<std::string> lines = recordedLines();
    TempDir dir;
    addKeyFrames(dir);
    dir.mkdirs("logs/Tarvik-4");
    ScriptedServer server;
    AgentProcess agent(playerArgs(server, {"-o"}), dir.path());
    handshake(server, lines);
    if (HasFailure()) {
        return;
    }
    std::vector<std::string> sent = {lines[0], lines[1], replaceAll(lines[2], "(unum 1)", "(unum 4)")};
    for (int k = 0; k < 20; ++k) {
        sent.push_back(withTime(lines[100 + k], 20.0f + 0.02f * k));
        ASSERT_TRUE(server.sendFrame(sent.back()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // an empty line would end a replay, so the log holds what came, line by line
    server.closeClient();
    ASSERT_TRUE(agent.wait(slow(2000)));
    EXPECT_EQ(agent.status(), 0);
    std::string expected;
    for (const std::string& s : sent) {
        expected += s + "\n";
    }
    EXPECT_EQ(e2e::readFile(dir.path() + "/logs/Tarvik-4/127.0.0.1.log"), expected);
}

TEST(AgentProgram, RecordingWithoutLogFolderRunsOn)
{
    const std::vector<std::string> lines = recordedLines();
    TempDir dir;
    addKeyFrames(dir);
    ScriptedServer server;
    // the default host: the local machine by name
    AgentProcess agent({"-p", std::to_string(server.port()), "-u", "4", "-f", repoPath("formation.conf"), "-o"},
                       dir.path());
    handshake(server, lines);
    server.closeClient();
    ASSERT_TRUE(agent.wait(slow(2000)));
    EXPECT_EQ(agent.status(), 0);
    EXPECT_EQ(withoutStopReport(agent.err()),
              "can not open file logs/Tarvik-4/localhost.log for offclient logging\n");
}

namespace {

/// A recorded message with the angle of joint @p name set to @p angle.
std::string withJoint(const std::string& msg, const std::string& name, const std::string& angle)
{
    const std::string key = "(HJ (n " + name + ") (ax ";
    const std::string::size_type at = msg.find(key);
    if (at == std::string::npos)
        return msg;
    const std::string::size_type end = msg.find(')', at + key.size());
    return msg.substr(0, at + key.size()) + angle + msg.substr(end);
}

} // namespace

// Robots that join the server in the same moment are made at one spot and
// knock each other about: the legs come out spread (hip roll rlj2 -27.64,
// llj2 27.64 in a real-server recording). The start-up beams go as ever, but
// the squat waits, with the start pose played, until the legs hold the start
// pose; then the robot is beamed once more (in two cycles running), so that it
// stands upright on flat feet. After 4 s of server time it squats all the same.
TEST(AgentProgram, SquatAfterJoiningWaitsForTheLegsInTheStartPose)
{
    const std::vector<std::string> lines = recordedLines();
    const std::string numbered = replaceAll(lines[2], "(unum 1)", "(unum 4)");
    const std::string spread = withJoint(withJoint(numbered, "rlj2", "-27.64"), "llj2", "27.64");
    ASSERT_NE(spread, numbered);
    const std::string waits = "[WARNING] the legs are out of the start pose after joining (rlj2 27.64 degrees off): "
                              "the squat waits until they are in it\n";
    const std::string givenUp = "[WARNING] the legs are still out of the start pose 4 s after joining (rlj2 27.64 "
                                "degrees off): squatting all the same\n";
    const struct
    {
        const char* what;
        int spreadMessages; ///< from the one with the number on; -1: for good
        float step;         ///< server time between messages (s; below the 0.1 s that
                            ///< parts two calls of the beam into two beaming phases)
        int messages;       ///< after the one with the number
        int beamsAfter;     ///< beams once the legs are back, at most (-1: not counted:
                            ///< the recorded vision never shows the robot on the spot,
                            ///< which brings the retries of a lost beam after 1 s)
        std::string err;
    } cases[] = {
        {"legs in the pose", 0, 0.02f, 40, 1, ""},
        {"legs back after 0.5 s", 25, 0.02f, 60, 2, waits},
        {"legs spread for good", -1, 0.06f, 80, -1, waits + givenUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        addKeyFrames(dir);
        ScriptedServer server;
        AgentProcess agent(playerArgs(server), dir.path());
        ASSERT_NO_FATAL_FAILURE(joinScene(server, lines[0]));
        std::string frame;
        float now = 0.62f;
        ASSERT_TRUE(server.sendFrame(withTime(c.spreadMessages != 0 ? spread : numbered, now)));
        // the beam to the formation spot at once, whatever the legs
        ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
        EXPECT_EQ(frame.substr(0, 17), "(beam -2.5 0.4 0)");

        // then the cycle: what each command does, by the message it followed
        int beamsAfter = 0, firstSquat = -1, lastBeam = -1;
        const int legsBack = c.spreadMessages < 0 ? c.messages : c.spreadMessages;
        float squatTime = -1.0f;
        for (int k = 1; k <= c.messages; ++k) {
            now += c.step;
            ASSERT_TRUE(server.sendFrame(withTime(k < legsBack ? spread : numbered, now)));
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(20);
            while (server.recvFrame(frame, std::max(1, e2e::msSince(Clock::now(), until)))) {
                EXPECT_TRUE(isPlayerCommand(frame)) << frame;
                if (frame.find("(beam ") != std::string::npos) {
                    EXPECT_NE(frame.find("(beam -2.7 0.7 0)"), std::string::npos) << frame;
                    EXPECT_LT(firstSquat, 0) << "a beam after the squat began: " << frame;
                    if (k >= legsBack)
                        ++beamsAfter;
                    lastBeam = k;
                }
                // the knee bends only in the squat: the start pose keeps it straight
                const std::string::size_type knee = frame.rfind("(rle4 ");
                ASSERT_NE(knee, std::string::npos) << frame;
                if (std::stof(frame.substr(knee + 6)) < -0.5f && firstSquat < 0) {
                    firstSquat = k;
                    squatTime = now;
                }
            }
        }
        // the beam of the first cycle, and after the legs are back the beam in two
        // cycles running, may each be overtaken by the next command on a loaded
        // machine or under the emulator: at most, and (after the legs) at least one
        if (c.beamsAfter >= 0) {
            EXPECT_LE(beamsAfter, c.beamsAfter);
        }
        ASSERT_GT(firstSquat, 0) << "never squatted";
        // (a command may come a few messages late on a loaded machine or
        // under the emulator: 10 messages are 0.2 s, against the 0.5 s wait)
        if (c.spreadMessages > 0) {
            // beamed again once the legs are back, then the squat
            EXPECT_GE(beamsAfter, 1);
            EXPECT_GE(lastBeam, legsBack);
            EXPECT_LE(lastBeam, legsBack + 10);
            EXPECT_GT(firstSquat, lastBeam);
            EXPECT_LE(firstSquat, lastBeam + 10);
        } else if (c.spreadMessages < 0) {
            EXPECT_GT(squatTime - 0.62f, 4.0f);
            EXPECT_LT(squatTime - 0.62f, 4.8f);
        } else {
            EXPECT_LE(firstSquat, 10);
        }
        server.closeClient();
        ASSERT_TRUE(agent.wait(slow(5000)));
        EXPECT_EQ(agent.status(), 0);
        EXPECT_EQ(withoutStopReport(agent.err()), c.err);
    }
}

// A start-up that can't finish ends with status 1 and says why in one line.
TEST(AgentProgram, FailedStartUpSaysWhy)
{
    const std::vector<std::string> lines = recordedLines();
    enum Step
    {
        CLOSE_AFTER_SCENE,
        NO_TIME,
        CLOSE_AFTER_INIT,
        EMPTY_AFTER_INIT,
        REPEATED
    };
    const struct
    {
        Step step;
        const char* err; // the start of the one line on standard error
    } cases[] = {
        {CLOSE_AFTER_SCENE, "Player::init() the server closed the link at the start-up\n"},
        {NO_TIME, "Player::init() the server's message @ 0 at the start-up is refused: "},
        {CLOSE_AFTER_INIT, "TeamPlayer::init() the server closed the link before the uniform number came\n"},
        {EMPTY_AFTER_INIT, "TeamPlayer::init() the server sent an empty message before the uniform number came\n"},
        {REPEATED, "TeamPlayer::init() the server's message @ "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        TempDir dir;
        addKeyFrames(dir);
        ScriptedServer server;
        AgentProcess agent(playerArgs(server), dir.path());
        ASSERT_TRUE(server.accept(slow(10000)));
        std::string frame;
        ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
        if (c.step == NO_TIME) {
            ASSERT_TRUE(server.sendFrame("(GS (t 0.00) (pm BeforeKickOff))"));
        } else if (c.step != CLOSE_AFTER_SCENE) {
            ASSERT_TRUE(server.sendFrame(lines[0]));
            ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
            EXPECT_EQ(frame, "(init (unum 4)(teamname Tarvik))");
            if (c.step == REPEATED) {
                ASSERT_TRUE(server.sendFrame(lines[0]));
            }
        }
        if (c.step == CLOSE_AFTER_SCENE || c.step == CLOSE_AFTER_INIT) {
            server.closeClient();
        }
        if (c.step == EMPTY_AFTER_INIT) {
            ASSERT_TRUE(server.sendFrame(""));
        }
        ASSERT_TRUE(agent.wait(slow(5000)));
        EXPECT_EQ(agent.status(), 1);
        const std::string err = agent.err();
        EXPECT_EQ(err.compare(0, std::strlen(c.err), c.err), 0) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (c.step == REPEATED) {
            EXPECT_NE(err.find(" before the uniform number came is refused: "), std::string::npos) << err;
        }
    }
}

namespace {

/**
 * One launch: handshake, @p cycles perceptions 20 ms apart, a wait of
 * @p afterUs microseconds (only after at least one cycle), then the close.
 * Gives the milliseconds from the close to the exit, -1 when the agent did
 * not end within the prompt limit (it is then waited for, and a hang fails).
 */
int closeAndTimeExit(const std::vector<std::string>& lines, int cycles, int afterUs)
{
    TempDir dir;
    addKeyFrames(dir);
    ScriptedServer server;
    AgentProcess agent(playerArgs(server), dir.path());
    handshake(server, lines, false);
    if (testing::Test::HasFatalFailure()) {
        return 0;
    }
    for (int k = 0; k < cycles; ++k) {
        EXPECT_TRUE(server.sendFrame(withTime(lines[100 + k], 30.0f + 0.02f * k)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (cycles > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(afterUs));
    }
    const Clock::time_point closed = Clock::now();
    server.closeClient();
    int ms = -1;
    if (agent.wait(slow(1000))) {
        ms = e2e::msSince(closed, Clock::now());
    } else {
        EXPECT_TRUE(agent.wait(slow(30000))) << "no exit after the close";
    }
    EXPECT_EQ(agent.status(), 0) << agent.err();
    return ms;
}

} // namespace

// The close swept over the cycle: after 0 to 4 perceptions, at points spread
// over 25 ms. LORVANE_LONG_STOP_TEST=1 runs 200 launches at random points.
TEST(AgentProgram, StopsPromptlyWhereverTheCloseLands)
{
    const std::vector<std::string> lines = recordedLines();
    const bool longRun = std::getenv("LORVANE_LONG_STOP_TEST") != nullptr;
    const int runs = longRun ? 200 : 25;
    std::mt19937 rng(20240611);
    int worst = 0;
    int spoilt = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int cycles = longRun ? static_cast<int>(rng() % 5) : run % 5;
        const int afterUs = longRun ? static_cast<int>(rng() % 25000) : run * 1000;
        // a slow exit may be other load on the machine: that launch is
        // repeated once at the same point before it counts
        int ms = closeAndTimeExit(lines, cycles, afterUs);
        if (HasFailure()) {
            return;
        }
        if (ms < 0) {
            ++spoilt;
            ms = closeAndTimeExit(lines, cycles, afterUs);
            if (HasFailure()) {
                return;
            }
            EXPECT_GE(ms, 0) << "two slow exits after a close after " << cycles << " cycles and " << afterUs
                             << " us";
        }
        worst = std::max(worst, ms);
    }
    std::printf("slowest exit after the close over %d runs: %d ms (%d launches repeated)\n", runs, worst, spoilt);
}

// The messages end in a fault: an empty frame from the server, or an empty
// line inside a replayed log. The agent ends with one line that says why and
// status 1; the link's close and the log's end stay silent, with status 0.
TEST(AgentProgram, AnEndInAFaultIsSaidAndEndsWithStatus1)
{
    const std::vector<std::string> lines = recordedLines();
    {
        SCOPED_TRACE("an empty frame");
        TempDir dir;
        addKeyFrames(dir);
        ScriptedServer server;
        AgentProcess agent(playerArgs(server), dir.path());
        handshake(server, lines, false);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 5; ++k) {
            // the clock goes on from the handshake's last message (0.62)
            ASSERT_TRUE(server.sendFrame(withTime(lines[100 + k], 0.64f + 0.02f * k)));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(server.sendFrame(""));
        ASSERT_TRUE(agent.wait(slow(2000))) << "no exit after the empty frame";
        EXPECT_EQ(agent.status(), 1);
        EXPECT_EQ(withoutStopReport(agent.err()),
                  "[Sense Thread] the server sent an empty message: the agent stops\n");
    }
    // replays: the recorded log, changed
    std::string log;
    for (const std::string& l : lines)
        log += l + "\n";
    const std::string::size_type line10 = [&] {
        std::string::size_type at = 0;
        for (int k = 0; k < 9; ++k)
            at = log.find('\n', at) + 1;
        return at;
    }();
    const struct
    {
        const char* what;
        std::string text;
        int status;
        std::string err;
    } replays[] = {
        {"an empty line 10", log.substr(0, line10) + "\n" + log.substr(line10), 1,
         "[Sense Thread] line 10 of the replayed log is empty: the agent stops\n"},
        {"the end of the file", log, 0, ""},
        {"one empty line at the end", log + "\n", 0, ""},
        {"two empty lines at the end", log + "\n\n", 1,
         "[Sense Thread] line " + std::to_string(lines.size() + 1) +
             " of the replayed log is empty: the agent stops\n"},
    };
    for (const auto& r : replays) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        addKeyFrames(dir);
        dir.mkdirs("logs/Test-1");
        e2e::writeFile(dir.path() + "/logs/Test-1/localhost.log", r.text);
        AgentProcess agent({"-t", "Test", "-u", "1", "-p", "0", "-f", repoPath("formation.conf")}, dir.path());
        ASSERT_TRUE(agent.wait(slow(20000)));
        EXPECT_EQ(agent.status(), r.status);
        EXPECT_EQ(withoutStopReport(agent.err()), r.err);
    }
    {
        SCOPED_TRACE("an empty line before the uniform number");
        TempDir dir;
        addKeyFrames(dir);
        dir.mkdirs("logs/Test-1");
        e2e::writeFile(dir.path() + "/logs/Test-1/localhost.log", lines[0] + "\n\n" + log);
        AgentProcess agent({"-t", "Test", "-u", "1", "-p", "0", "-f", repoPath("formation.conf")}, dir.path());
        ASSERT_TRUE(agent.wait(slow(20000)));
        EXPECT_EQ(agent.status(), 1);
        EXPECT_EQ(agent.err(),
                  "TeamPlayer::init() line 2 of the replayed log is empty before the uniform number came\n");
    }
}

// How the server's link ends sets the agent's end: a close, or the reset of
// the server's stop, is the normal end once playing (silent, status 0) and a
// failed start-up before the uniform number; a frame of length 0 or one
// longer than the limit, before or after the uniform number, is a fault said
// in one line (status 1).
TEST(AgentProgram, TheLinksEndSetsTheExitStatus)
{
    const std::vector<std::string> lines = recordedLines();
    const std::string tooLong("\x00\x10\x00\x01(time (now", 14); // 1048577 bytes announced
    const std::string why = "the server sent a frame of 1048577 bytes, longer than the limit of 1048576";
    enum End
    {
        CLOSE,
        RESET,
        EMPTY,
        TOO_LONG
    };
    const struct
    {
        const char* what;
        bool joined; ///< after the uniform number came
        End end;
        int status;
        std::string err;
    } cases[] = {
        {"a close", true, CLOSE, 0, ""},
        {"a reset", true, RESET, 0, ""},
        {"a reset before the uniform number", false, RESET, 1,
         "TeamPlayer::init() the server closed the link before the uniform number came\n"},
        {"an empty frame", true, EMPTY, 1, "[Sense Thread] the server sent an empty message: the agent stops\n"},
        {"a frame over 1 MiB", true, TOO_LONG, 1, "[Sense Thread] " + why + ": the agent stops\n"},
        {"a frame over 1 MiB before the uniform number", false, TOO_LONG, 1,
         "TeamPlayer::init() " + why + " before the uniform number came\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        addKeyFrames(dir);
        ScriptedServer server;
        AgentProcess agent(playerArgs(server), dir.path());
        if (c.joined) {
            handshake(server, lines, false);
            ASSERT_FALSE(HasFatalFailure());
            for (int k = 0; k < 5; ++k) {
                ASSERT_TRUE(server.sendFrame(withTime(lines[100 + k], 0.64f + 0.02f * k)));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } else {
            ASSERT_NO_FATAL_FAILURE(joinScene(server, lines[0]));
            ASSERT_TRUE(server.sendFrame(lines[1]));
        }
        switch (c.end) {
        case CLOSE:
            server.closeClient();
            break;
        case RESET:
            server.resetClient();
            break;
        case EMPTY:
            ASSERT_TRUE(server.sendFrame(""));
            break;
        case TOO_LONG:
            ASSERT_TRUE(server.sendBytes(tooLong));
            break;
        }
        ASSERT_TRUE(agent.wait(slow(5000))) << "no exit";
        EXPECT_EQ(agent.status(), c.status);
        EXPECT_EQ(withoutStopReport(agent.err()), c.err);
    }
}

// A uniform number that the server does not give (another player of the
// team has it) is said once after a few seconds, and the agent keeps
// waiting: a number that comes later still starts it, and only then does it
// say on standard output that it has joined.
TEST(AgentProgram, AWaitForTheUniformNumberIsSaidOnce)
{
    const std::vector<std::string> lines = recordedLines();
    const std::string notice =
        "TeamPlayer::init() uniform number 4 of team Tarvik was asked for, and the server has "
        "not given it after 3 s; still waiting\n";
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "the server sends nothing" : "the server sends its messages without a number");
        TempDir dir;
        addKeyFrames(dir);
        ScriptedServer server;
        AgentProcess agent(playerArgs(server), dir.path());
        ASSERT_NO_FATAL_FAILURE(joinScene(server, lines[0]));
        std::string frame;
        const Clock::time_point asked = Clock::now();
        // 2 s: nothing said yet
        float now = 0.0f;
        auto until = [&](int ms) {
            while (Clock::now() < asked + std::chrono::milliseconds(ms)) {
                if (!quiet) {
                    now += 0.02f;
                    EXPECT_TRUE(server.sendFrame(withTime(lines[1], 1.0f + now)));
                }
                EXPECT_FALSE(server.recvFrame(frame, 20)) << frame;
            }
        };
        until(2000);
        EXPECT_EQ(agent.err(), "");
        until(4500);
        // said once (a loaded machine may say it a little late: poll)
        for (int k = 0; k < 100 && agent.err().empty(); ++k)
            until(4500 + 20 * k);
        until(e2e::msSince(asked, Clock::now()) + 1500);
        EXPECT_EQ(agent.err(), notice);
        EXPECT_FALSE(agent.wait(0)) << "the agent keeps waiting";
        EXPECT_EQ(agent.out(), "");
        // the number comes: the joined line, then the beam
        ASSERT_TRUE(server.sendFrame(withTime(replaceAll(lines[2], "(unum 1)", "(unum 4)"), 1.0f + now + 0.02f)));
        ASSERT_TRUE(server.recvFrame(frame, slow(5000)));
        EXPECT_EQ(frame.substr(0, 17), "(beam -2.5 0.4 0)");
        EXPECT_EQ(agent.out(), "joined team Tarvik as number 4 on the left side\n");
        server.closeClient();
        ASSERT_TRUE(agent.wait(slow(2000)));
        EXPECT_EQ(agent.status(), 0);
        EXPECT_EQ(withoutStopReport(agent.err()), notice);
        EXPECT_EQ(agent.out(), "joined team Tarvik as number 4 on the left side\n");
    }
}

namespace {

/// @p msg with field @p field of the reading "(NAME (pol D H V))" set to @p value.
std::string withReading(const std::string& msg, const std::string& name, int field, const std::string& value)
{
    const std::string head = "(" + name + " (pol ";
    const std::string::size_type at = msg.find(head);
    if (at == std::string::npos)
        return "";
    const std::string::size_type from = at + head.size(), to = msg.find(')', from);
    std::istringstream in(msg.substr(from, to - from));
    std::string v[3];
    in >> v[0] >> v[1] >> v[2];
    v[field] = value;
    return msg.substr(0, from) + v[0] + " " + v[1] + " " + v[2] + msg.substr(to);
}

/// Every number of a command is finite (a token that reads whole as a number).
bool numbersAreFinite(const std::string& frame)
{
    std::string token;
    for (char c : frame + " ") {
        if (c == ' ' || c == '(' || c == ')') {
            if (!token.empty()) {
                char* end = nullptr;
                const double v = std::strtod(token.c_str(), &end);
                if (end != token.c_str() && *end == '\0' && !std::isfinite(v))
                    return false;
            }
            token.clear();
        } else {
            token += c;
        }
    }
    return true;
}

} // namespace

// A See with a huge or non-finite number in any field of a flag, the ball or
// a player (an angle of 1e12 degrees used to hang the think thread in the
// angle normalisation) goes through the real parser and world model of the
// agent: the clean frames after it are answered, no command carries a number
// that is not finite, and the agent still ends at once when the link closes.
TEST(AgentProgram, ReadingsThatCanNotBeRealLeaveTheCycleRunning)
{
    const std::vector<std::string> lines = recordedLines();
    ASSERT_GE(lines.size(), 231u);
    std::string base = lines[63];
    ASSERT_NE(withReading(base, "G1R", 0, "1"), "");
    ASSERT_NE(withReading(base, "B", 0, "1"), "");
    // a player whose head is seen
    const std::string::size_type see = base.find("(See ");
    ASSERT_NE(see, std::string::npos);
    base.insert(see + 5, "(P (team Opp) (id 3) (head (pol 4.10 -20.50 -5.20))) ");
    ASSERT_NE(withReading(base, "head", 0, "1"), "");

    TempDir dir;
    addKeyFrames(dir);
    ScriptedServer server;
    AgentProcess agent(playerArgs(server), dir.path());
    handshake(server, lines, false);
    ASSERT_FALSE(HasFatalFailure());

    const char* const values[] = {"1e12", "1e30", "-3.85e10", "3e38", "1e39", "-1e300", "inf", "-inf", "nan"};
    float now = 0.62f; // the handshake's last message: the clock goes on from it
    int commands = 0, unanswered = 0, cases = 0;
    std::vector<std::string> bad;
    auto exchange = [&](const std::string& msg) {
        now += 0.02f;
        EXPECT_TRUE(server.sendFrame(withTime(msg, now)));
        std::string frame;
        int got = 0;
        // the command of this perception, then anything else until the next is due
        if (server.recvFrame(frame, slow(1000))) {
            ++got;
            if (!numbersAreFinite(frame))
                bad.push_back(frame);
            while (server.recvFrame(frame, 15)) {
                ++got;
                if (!numbersAreFinite(frame))
                    bad.push_back(frame);
            }
        }
        commands += got;
        return got;
    };
    for (const char* object : {"G1R", "B", "head"}) {
        for (int field = 0; field < 3; ++field) {
            for (const char* value : values) {
                ++cases;
                exchange(withReading(base, object, field, value));
                for (int k = 0; k < 2; ++k) {
                    if (exchange(lines[100 + (cases * 2 + k) % 100]) == 0) {
                        ++unanswered;
                        ADD_FAILURE() << "a clean frame after " << object << " field " << field << " = " << value
                                      << " is not answered";
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 81);
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(bad.empty()) << bad.size() << " commands with a number that is not finite, first: " << bad[0];
    std::printf("%d hostile frames, %d commands\n", cases, commands);

    server.closeClient();
    ASSERT_TRUE(agent.wait(slow(2000))) << "no exit after the close: the think thread is stuck";
    EXPECT_EQ(agent.status(), 0);
    // the finite readings that can't be real are said (some lines of a
    // message may be held back by the message's budget, and the log may
    // hold the usual report of the stop)
    const std::string err = agent.err();
    EXPECT_NE(err.find("Vision refuses a reading of G1R that can not be real: (pol 13.55 1e+12 1.11)"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Vision refuses a reading of B that can not be real: (pol -3.85e+10 "), std::string::npos)
        << err;
    EXPECT_NE(err.find("Vision refuses a reading of a player's head that can not be real: (pol 4.1 -20.5 3e+38)"),
              std::string::npos)
        << err;
}
