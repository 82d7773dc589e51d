// The server link through the communication unit: TCP framing, replay of a
// message log and recording of received messages.
#include "CommUnit.h"
#include "loopback_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using looptest::frame;
using looptest::LoopbackPeer;

namespace {

std::string readFile(const std::string& path)
{
    // Opened in binary mode so the bytes come back exactly as written; a file that cannot be
    // opened yields an empty string rather than an error.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A fresh folder for log files, removed with its files afterwards.
class LogFolder
{
public:
    LogFolder()
    {
        // mkdtemp needs a writable template ending in six X characters, which it replaces in
        // place, so the template is kept in a std::string whose buffer it may edit.
        std::string tmpl = ::testing::TempDir() + "lorvane-commXXXXXX";
        char* made = ::mkdtemp(&tmpl[0]);
        if (made == nullptr)
            throw std::runtime_error("mkdtemp");
        mPath = made;
    }
    ~LogFolder()
    {
        for (const std::string& f : mFiles)
            ::unlink(f.c_str());
        ::rmdir(mPath.c_str());
    }
    // Only builds and remembers the path so the destructor can unlink it; the file itself is
    // created by whoever writes to that path.
    std::string file(const std::string& name)
    {
        mFiles.push_back(mPath + "/" + name);
        return mFiles.back();
    }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

/// The unit of the process, disconnected again when the test ends.
class CommUnitTest : public ::testing::Test
{
protected:
    // The unit is a process-wide singleton shared by every test, so TearDown disconnects it to
    // keep one test's link from leaking into the next.
    CommUnit& cu = CommUnit::GetSingleton();
    void TearDown() override { cu.disconnect(); }

    /// The message of the failure of type E that f throws ("" when none);
    /// the echo on standard output is swallowed.
    template <class E, class F>
    std::string failure(F f)
    {
        // GetCapturedStdout must be called to end the capture even when f throws nothing or throws
        // a different type, which then propagates past both calls.
        testing::internal::CaptureStdout();
        std::string message;
        try {
            f();
        } catch (const E& e) {
            message = e.what();
        }
        testing::internal::GetCapturedStdout();
        return message;
    }
};

} // namespace

TEST_F(CommUnitTest, SceneCommandBytesOnTheLink)
{
    LoopbackPeer peer;
    cu.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.accept());

    // With nothing collected this send must put no bytes on the link, which silentFor checks once
    // the real frame has been read.
    cu.send(); // nothing collected: nothing sent
    cu << "(scene " << std::string("rsg/agent/nao/nao.rsg") << ")";
    cu.send();

    // Each frame is a four-byte big-endian length followed by the text; the 29 characters of
    // "(scene rsg/agent/nao/nao.rsg)" give the header 0x0000001D.
    const std::string expected = std::string("\x00\x00\x00\x1D", 4) + "(scene rsg/agent/nao/nao.rsg)";
    EXPECT_EQ(peer.read(expected.size()), expected);
    EXPECT_TRUE(peer.silentFor(100));
}

TEST_F(CommUnitTest, ReceivesFramesUntilTheLinkCloses)
{
    LoopbackPeer peer;
    cu.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.accept());
    peer.write(frame("(time (now 0.02))") + frame("(time (now 0.04))"));
    // Both frames are written before the close, so the unit must deliver them in order and only
    // then report the end as an empty message.
    peer.closeConnection();

    std::string msg;
    cu >> msg;
    EXPECT_EQ(msg, "(time (now 0.02))");
    cu >> msg;
    EXPECT_EQ(msg, "(time (now 0.04))");
    cu >> msg;
    EXPECT_EQ(msg, "");
}

// An empty message tells why it is empty: the link closed, a frame of
// length 0, the log's end or an empty line in it (its number).
TEST_F(CommUnitTest, AnEmptyMessageTellsWhy)
{
    {
        LoopbackPeer peer;
        cu.connect("127.0.0.1", peer.port());
        ASSERT_TRUE(peer.accept());
        peer.write(frame("(a)") + frame("") + frame("(b)"));
        peer.closeConnection();
        const struct
        {
            const char* msg;
            CommUnit::Ending ending;
            const char* text;
            bool fault;
        } steps[] = {{"(a)", CommUnit::NOT_ENDED, "the server closed the link", false},
                     {"", CommUnit::EMPTY_FRAME, "the server sent an empty message", true},
                     {"(b)", CommUnit::NOT_ENDED, "the server closed the link", false},
                     {"", CommUnit::LINK_CLOSED, "the server closed the link", false}};
        for (const auto& st : steps) {
            // Starting from "stale" proves the receive overwrites msg even when the result is
            // empty.
            std::string msg = "stale";
            cu >> msg;
            EXPECT_EQ(msg, st.msg);
            EXPECT_EQ(cu.ending(), st.ending) << st.msg;
            // The flag starts as the opposite of the expected value, so the check below passes
            // only if endingText really writes it.
            bool fault = !st.fault;
            EXPECT_EQ(cu.endingText(&fault), st.text);
            EXPECT_EQ(fault, st.fault);
        }
    }
    LogFolder folder;
    const struct
    {
        const char* what;
        const char* text;
        int messages; // before the empty one
        CommUnit::Ending ending;
        const char* why;
    } logs[] = {
        {"end", "(a)\n(b)\n", 2, CommUnit::LOG_ENDED, "the replayed log has ended"},
        {"no last line end", "(a)\n(b)", 2, CommUnit::LOG_ENDED, "the replayed log has ended"},
        {"one empty last line", "(a)\n(b)\n\n", 2, CommUnit::LOG_ENDED, "the replayed log has ended"},
        {"empty line 2", "(a)\n\n(b)\n", 1, CommUnit::BLANK_LINE, "line 2 of the replayed log is empty"},
        {"two empty last lines", "(a)\n\n\n", 1, CommUnit::BLANK_LINE, "line 2 of the replayed log is empty"},
        {"empty file", "", 0, CommUnit::LOG_ENDED, "the replayed log has ended"},
    };
    for (const auto& l : logs) {
        SCOPED_TRACE(l.what);
        // The entry's index in the table (0 to 5) names each log file, so every case gets a
        // separate file that the folder later removes.
        const std::string path = folder.file(std::string("log") + std::to_string(&l - logs));
        std::ofstream(path.c_str()) << l.text;
        // A host that is a file path with port 0 replays the file's lines instead of opening a TCP
        // link.
        cu.connect(path, 0);
        std::string msg;
        for (int k = 0; k < l.messages; ++k) {
            cu >> msg;
            EXPECT_FALSE(msg.empty());
            EXPECT_EQ(cu.ending(), CommUnit::NOT_ENDED);
        }
        cu >> msg;
        EXPECT_EQ(msg, "");
        EXPECT_EQ(cu.ending(), l.ending);
        bool fault = false;
        EXPECT_EQ(cu.endingText(&fault), l.why);
        EXPECT_EQ(fault, l.ending == CommUnit::BLANK_LINE);
    }
}

// A link that ends otherwise than by a close: a frame longer than the limit
// and a receive error are faults and say so; a reset is how the server ends
// its links when it stops, so it is a close.
TEST_F(CommUnitTest, AFailedReceiveTellsWhy)
{
    enum How
    {
        TOO_LONG,
        RESET,
        NOT_A_SOCKET
    };
    const struct
    {
        How how;
        CommUnit::Ending ending;
        const char* text;
        bool fault;
    } cases[] = {
        {TOO_LONG, CommUnit::FRAME_TOO_LONG,
         "the server sent a frame of 1048577 bytes, longer than the limit of 1048576", true},
        {RESET, CommUnit::LINK_CLOSED, "the server closed the link", false},
        {NOT_A_SOCKET, CommUnit::RECEIVE_FAILED,
         "the link to the server failed (Received failed (recv()): Socket operation on non-socket)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoopbackPeer peer;
        cu.connect("127.0.0.1", peer.port());
        ASSERT_TRUE(peer.accept());
        peer.write(frame("(a)"));
        std::string msg;
        cu >> msg;
        ASSERT_EQ(msg, "(a)");
        if (c.how == TOO_LONG) {
            // The header 0x00100001 announces 1048577 bytes, one more than the limit, so the unit
            // must reject the frame on its length alone without waiting for a body.
            peer.write(std::string("\x00\x10\x00\x01", 4));
        } else if (c.how == RESET) {
            peer.resetConnection();
        } else {
            // the link's descriptor now names a file: its receive fails
            int fd = -1;
            // Searches this process's descriptors for the unit's client socket, the only one whose
            // remote port is the peer's listening port; the peer's accepted socket reports the
            // client's port instead.
            for (int d = 0; d < 1024 && fd < 0; ++d) {
                sockaddr_in addr{};
                socklen_t len = sizeof(addr);
                if (::getpeername(d, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                    addr.sin_family == AF_INET && ntohs(addr.sin_port) == peer.port())
                    fd = d;
            }
            ASSERT_GE(fd, 0);
            const int null = ::open("/dev/null", O_RDONLY);
            ASSERT_GE(null, 0);
            // dup2 makes the socket's descriptor number refer to /dev/null, so the unit's next
            // recv on it fails with ENOTSOCK.
            ASSERT_EQ(::dup2(null, fd), fd);
            ::close(null);
        }
        // The second pass checks that once the link has ended, further receives keep returning
        // empty with the same ending instead of retrying the socket.
        for (int again = 0; again < 2; ++again) { // the link stays ended
            msg = "stale";
            testing::internal::CaptureStdout();
            EXPECT_NO_THROW(cu >> msg);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(msg, "");
            EXPECT_EQ(cu.ending(), c.ending);
            bool fault = !c.fault;
            EXPECT_EQ(cu.endingText(&fault), c.text);
            EXPECT_EQ(fault, c.fault);
            if (c.how == RESET)
                break; // after the reset the link reads as closed
        }
        cu.disconnect();
    }
}

TEST_F(CommUnitTest, ReconnectReplacesTheLink)
{
    // each connect drops the previous link (and its socket stream) first
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        LoopbackPeer peer;
        cu.connect("127.0.0.1", peer.port());
        ASSERT_TRUE(peer.accept());
        cu << "(syn)";
        cu.send();
        // Nine bytes are the four-byte header plus the five characters of "(syn)"; reading them on
        // the new peer shows the send went to the latest link.
        EXPECT_EQ(peer.read(9), frame("(syn)"));
    }
    LogFolder folder;
    const std::string path = folder.file("one.log");
    std::ofstream(path.c_str()) << "(time (now 1.00))\n";
    // Switching from a TCP link to a replayed log has to work through the same connect call.
    cu.connect(path, 0);
    std::string msg;
    cu >> msg;
    EXPECT_EQ(msg, "(time (now 1.00))");
}

TEST_F(CommUnitTest, PortsAboveTheTcpRangeAreRefused)
{
    for (int port : {65536, 70000}) {
        // Ports are checked before any socket call, and the failure reports EINVAL with the valid
        // range.
        const std::string msg = failure<ClassException<net::Socket>>([&] { cu.connect("127.0.0.1", port); });
        EXPECT_EQ(msg,
                  "Invalid port " + std::to_string(port) + " (valid ports are 1-65535): " + std::strerror(EINVAL));
        // nothing is connected: receive leaves the text alone, send does nothing
        std::string untouched = "as passed";
        // After the refused connect no link exists, so the receive must leave its argument
        // unchanged and the send below must not fail.
        cu >> untouched;
        EXPECT_EQ(untouched, "as passed");
        cu << "(syn)";
        cu.send();
    }
}

TEST_F(CommUnitTest, ConnectFailurePassesTheSocketError)
{
    // No one listens on this port, so the connect attempt is refused and the unit passes on
    // ECONNREFUSED in its message.
    const int port = looptest::unusedPort();
    const std::string msg = failure<ClassException<net::Socket>>([&] { cu.connect("127.0.0.1", port); });
    EXPECT_EQ(msg, std::string("Connect failed (connect()): ") + std::strerror(ECONNREFUSED));
}

TEST_F(CommUnitTest, ReplayGivesTheLinesThenEmptyAndSendsNothing)
{
    LogFolder folder;
    const std::string path = folder.file("srv.log");
    const std::string lines[] = {"(time (now 0.02))(GS (t 0.00) (pm BeforeKickOff))",
                                 "(time (now 0.04))(GYR (n torso) (rt 0.00 0.00 0.00))",
                                 "(time (now 0.06))(hear 0.00 self hello)"};
    {
        std::ofstream out(path.c_str());
        for (const std::string& l : lines)
            out << l << '\n';
    }
    // This snapshot is compared at the end to show that replaying with either port value never
    // writes to the log.
    const std::string before = readFile(path);

    // Port values 0 and -1 both select replay from the file.
    for (int port : {0, -1}) {
        SCOPED_TRACE(port);
        cu.connect(path, port);
        for (const std::string& want : lines) {
            std::string msg = "stale";
            cu >> msg;
            EXPECT_EQ(msg, want);
            // Sends during replay are discarded and must neither fail nor add anything to the log.
            cu << "(scene " << std::string("rsg/agent/nao/nao.rsg") << ")"; // dropped in replay
            cu.send();
        }
        // Two reads past the last line show the ended replay stays ended.
        for (int after = 0; after < 2; ++after) {
            std::string msg = "stale";
            cu >> msg;
            EXPECT_EQ(msg, "");
        }
    }
    EXPECT_EQ(readFile(path), before); // the replayed log is left intact
}

TEST_F(CommUnitTest, MissingReplayLogIsReported)
{
    LogFolder folder;
    const std::string path = folder.file("missing.log");
    std::string echo;
    testing::internal::CaptureStdout();
    std::string msg;
    try {
        cu.connect(path, 0);
    } catch (const ClassException<CommUnit>& e) {
        msg = e.what();
    }
    echo = testing::internal::GetCapturedStdout();
    EXPECT_EQ(msg, "can not open file: " + path + ": " + std::strerror(ENOENT));
    // The unit prints the same message on standard output before throwing, so the captured echo
    // must match the exception text exactly.
    EXPECT_EQ(echo, msg);

    // the failed log reads as an ended one
    std::string next = "stale";
    // A log that failed to open must read as ended, not fail on receive.
    cu >> next;
    EXPECT_EQ(next, "");
}

TEST_F(CommUnitTest, LogPathFromTeamNumberAndHost)
{
    // The path is logs/, then the team name and number joined by a hyphen, then the host with
    // ".log" appended.
    EXPECT_EQ(CommUnit::logPath("Tarvik", 3, "srv"), "logs/Tarvik-3/srv.log");
    EXPECT_EQ(CommUnit::logPath("lorvane", 11, "127.0.0.1"), "logs/lorvane-11/127.0.0.1.log");
}

TEST_F(CommUnitTest, RecordingWritesFlushedLinesThatReplay)
{
    LogFolder folder;
    const std::string path = folder.file("rec.log");
    const std::string messages[] = {"(time (now 0.02))(GS (t 0.00) (pm BeforeKickOff))",
                                    "(time (now 0.04))(See (B (pol 5.01 -0.37 -20.43)))", "(time (now 0.06))"};

    LoopbackPeer peer;
    cu.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.accept());
    std::string sent;
    for (const std::string& m : messages)
        sent += frame(m);
    peer.write(sent);
    peer.closeConnection();

    // trunc empties any earlier contents, so the file holds only what record writes in this test.
    std::ofstream log(path.c_str(), std::ios::trunc);
    std::string expected;
    for (;;) {
        std::string msg;
        cu >> msg;
        // record is called on the final empty message too, and that call must add nothing, so
        // expected stays correct after the loop.
        CommUnit::record(log, msg); // the end of the link records nothing
        if (msg.empty())
            break;
        expected += msg + "\n";
        // on disk at once, while the log is still open
        EXPECT_EQ(readFile(path), expected);
    }
    log.close();
    EXPECT_EQ(readFile(path), expected);

    // a log that cannot be written is skipped without complaint
    std::ofstream broken;
    // A default-constructed ofstream is not open; record must return without throwing or printing.
    CommUnit::record(broken, "ignored");

    // Replaying the recorded file must return the received messages unchanged, one message per
    // line.
    cu.connect(path, 0);
    for (const std::string& want : messages) {
        std::string msg;
        cu >> msg;
        EXPECT_EQ(msg, want);
    }
    std::string end = "stale";
    cu >> end;
    EXPECT_EQ(end, "");
}
