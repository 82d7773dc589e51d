// Socket layer and framed stream over real loopback connections.
#include "loopback_peer.h"
#include "net/Socket.h"
#include "net/SocketStream.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using looptest::frame;
using looptest::lengthField;
using looptest::LoopbackPeer;

namespace {

// Tests the socket wrappers and the length-prefixed stream against real loopback connections, with
// a LoopbackPeer as the other end. Each test connects a Stream or TCPSocket to the peer's port,
// then checks the bytes that cross the link, the failure messages and what is printed on standard
// output. socketFailure turns a thrown socket exception into its message and captures stdout, so
// tests can require that a failure prints exactly the text it throws. SignalCatcher and
// DefaultSigpipe swap signal actions for one scope, so tests can show that blocked calls survive
// EINTR and that writing to a closed peer throws instead of ending the process.
typedef ClassException<net::Socket> SocketError;

/// The framed stream on loopback, with access to its descriptor for test
/// time-outs and buffer sizes.
struct Stream : public net::PrefixedSocketStream<net::TCPSocket>
{
    // Connects during construction; the base takes the host first and then the port.
    explicit Stream(int port, const std::string& host = "127.0.0.1")
        : net::PrefixedSocketStream<net::TCPSocket>(host, port)
    {}
    // Splits milliseconds into seconds and microseconds, e.g. 1500 gives {1, 500000}. Once this is
    // set, a receive that waits longer returns with a failure instead of blocking the test
    // forever.
    void setRecvTimeoutMs(int ms)
    {
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(sockDesc, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    // The kernel may adjust the size it is given. A small buffer makes a large send block early,
    // which keeps the sender waiting on the reader.
    void setSendBuffer(int bytes) { ::setsockopt(sockDesc, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)); }
};

/// The message of the socket failure that f throws, "" when it throws none.
/// What the failure echoes on standard output goes to *echo.
std::string socketFailure(const std::function<void()>& f, std::string* echo = nullptr)
{
    // Capture starts before f runs so that whatever the socket code prints while failing is
    // collected. Only SocketError is caught; any other exception passes through.
    testing::internal::CaptureStdout();
    std::string message;
    try {
        f();
    } catch (const SocketError& e) {
        message = e.what();
    }
    // Read after the try block, so the captured output is collected whether or not f threw.
    const std::string out = testing::internal::GetCapturedStdout();
    if (echo)
        *echo = out;
    return message;
}

// When the prefix is longer than s, compare sees all of s, gives nonzero, and the result is false.
bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Printable bytes starting at '!', stepping 31 places modulo 90, so the sequence repeats every 90
// bytes. For example, i=1 gives '@' and i=3 gives '!'+3='$'. Lost or reordered chunks therefore
// show up as mismatches.
std::string pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('!' + (i * 31) % 90);
    return s;
}

/// SIGUSR1 handler without SA_RESTART, so that blocking calls see EINTR.
class SignalCatcher
{
public:
    // Resets the shared count, then installs the handler with sa_flags 0, so there is no
    // SA_RESTART. The previous action is kept in mOld for the destructor.
    SignalCatcher()
    {
        count = 0;
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_handler = &SignalCatcher::handle;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(SIGUSR1, &sa, &mOld);
    }
    ~SignalCatcher() { sigaction(SIGUSR1, &mOld, nullptr); }
    // Shared by all instances. It is atomic because the handler runs on whichever thread receives
    // the signal, while the test thread reads the count.
    static inline std::atomic<int> count{0};

private:
    static void handle(int) { ++count; }
    struct sigaction mOld;
};

/// Restores the default action of SIGPIPE (ending the process) for a scope.
class DefaultSigpipe
{
public:
    // With SIG_DFL, a SIGPIPE raised by a send would end the whole test process. A test that
    // passes under this guard therefore shows the send path does not raise it.
    DefaultSigpipe()
    {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPIPE, &sa, &mOld);
    }
    ~DefaultSigpipe() { sigaction(SIGPIPE, &mOld, nullptr); }

private:
    struct sigaction mOld;
};

} // namespace

// ------------------------------------------------------------------ sending

TEST(SocketStream, SceneCommandGoesOutAsOneFrame)
{
    LoopbackPeer peer;
    Stream ss(peer.port());
    ASSERT_TRUE(peer.accept());

    ss << "(scene " << std::string("rsg/agent/nao/nao.rsg") << ")" << net::send;
    // The length field 0x1D is 29, the length of "(scene " (7) + the path (21) + ")" (1), sent
    // big-endian.
    const std::string expected = std::string("\x00\x00\x00\x1D", 4) + "(scene rsg/agent/nao/nao.rsg)";
    EXPECT_EQ(peer.read(expected.size()), expected);

    // nothing collected: nothing on the link
    ss.send();
    // A send with nothing collected writes no frame at all, not even a zero-length one.
    EXPECT_TRUE(peer.silentFor(100));

    // the text was cleared by the first send
    ss << "(syn)";
    ss.send();
    // Nine bytes: the four-byte length field plus the five bytes of "(syn)".
    EXPECT_EQ(peer.read(9), frame("(syn)"));
}

TEST(SocketStream, OneMegabyteReachesASlowReaderWhole)
{
    LoopbackPeer peer(120, 4096);
    Stream ss(peer.port());
    ss.setSendBuffer(4096);
    ASSERT_TRUE(peer.accept());

    const std::string payload = pattern(1 << 20);
    SignalCatcher signals;
    std::atomic<bool> sending{true};
    std::string failure;
    std::thread sender([&] {
        failure = socketFailure([&] {
            ss << payload;
            ss.send();
        });
        sending = false;
    });
    // interrupt the sender again and again while it waits for the reader
    const pthread_t senderHandle = sender.native_handle();
    // Sends SIGUSR1 to the sender every 2 ms. The sender clears the sending flag once its send
    // returns or throws, and that ends this loop.
    std::thread pester([&] {
        while (sending) {
            pthread_kill(senderHandle, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const std::string got = peer.read(payload.size() + 4, 4096, 1000);
    pester.join();
    sender.join();

    EXPECT_EQ(failure, "");
    ASSERT_EQ(got.size(), payload.size() + 4);
    // A payload of 1<<20 bytes gives the length field 0x00100000.
    EXPECT_EQ(got.substr(0, 4), std::string("\x00\x10\x00\x00", 4));
    EXPECT_TRUE(got.compare(4, std::string::npos, payload) == 0);
    // At least one signal must have landed, otherwise the interrupted-send path was never
    // exercised.
    EXPECT_GT(SignalCatcher::count.load(), 0);
}

TEST(SocketStream, SendAfterThePeerClosedFailsWithoutSigpipe)
{
    LoopbackPeer peer;
    Stream ss(peer.port());
    ASSERT_TRUE(peer.accept());
    peer.closeConnection();

    DefaultSigpipe sigpipeWouldKill;
    std::string failure;
    std::string echo;
    // the first sends may still be taken by the kernel before the reset is seen
    for (int i = 0; i < 200 && failure.empty(); ++i) {
        failure = socketFailure(
            [&] {
                ss << "(beam 1 2 3)";
                ss.send();
            },
            &echo);
        if (failure.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only the prefix is fixed; the system error text after it is not checked.
    EXPECT_TRUE(startsWith(failure, "Send failed (send()): ")) << failure;
    // The exception's message must also be printed on standard output, character for character.
    EXPECT_EQ(echo, failure);
}

// ------------------------------------------------------------------ receiving

TEST(SocketStream, ReceiveTable)
{
    // What follows the listed messages: Open leaves the link idle, Closed has the peer close, and
    // Refused has the stream reject a frame length.
    enum End
    {
        Open,
        Closed,
        Refused
    };
    struct Write
    {
        std::string bytes;
        // When set, the peer writes these bytes one per write.
        bool dribble;
    };
    struct Case
    {
        const char* name;
        std::vector<Write> writes;
        std::vector<std::string> messages; // what successive >> give
        End end;                           // what the next >> meets
        std::string refusal;               // start of the failure when refused
        // Lower bound on recvBufferSize after the case. A 5000-byte frame needs 5004, which is the
        // 4-byte length field plus the body.
        uint32_t minCapacity;              // receive buffer afterwards
    };
    const std::string big = pattern(5000);
    const std::string oneMiB = pattern(1 << 20);
    // The accepted limit is 1048576 bytes. Any larger length field, read as unsigned (0xFFFFFFFD
    // is 4294967293), is refused with that number in the message.
    const std::vector<Case> cases = {
        {"two frames in one write",
         {{frame("(time (now 1.00))") + frame("(GS (t 0.00) (pm BeforeKickOff))"), false}},
         {"(time (now 1.00))", "(GS (t 0.00) (pm BeforeKickOff))"},
         Open,
         "",
         1024},
        {"one frame a byte per write",
         {{frame("(time (now 12.34))(GYR (n torso) (rt 0.01 0.07 0.46))"), true}},
         {"(time (now 12.34))(GYR (n torso) (rt 0.01 0.07 0.46))"},
         Open,
         "",
         1024},
        {"5000-byte frame grows the buffer, which stays grown",
         {{frame(big) + frame("small"), false}},
         {big, "small"},
         Open,
         "",
         5004},
        {"1 MiB frame, the longest accepted", {{frame(oneMiB), false}}, {oneMiB}, Open, "", (1u << 20) + 4},
        {"zero-length frame", {{frame("") + frame("after"), false}}, {"", "after"}, Open, "", 1024},
        {"peer closes", {{frame("last"), false}}, {"last"}, Closed, "", 1024},
        {"peer closes inside a frame", {{lengthField(10) + "abc", false}}, {}, Closed, "", 1024},
        {"peer closes inside a length", {{std::string("\x00\x00", 2), false}}, {}, Closed, "", 1024},
        {"length 0xFFFFFFFD",
         {{frame("fine") + lengthField(0xFFFFFFFDu) + "junk", false}},
         {"fine"},
         Refused,
         "Received failed (frame length 4294967293 exceeds 1048576 bytes): ",
         1024},
        {"length 0xFFFFFFFF",
         {{lengthField(0xFFFFFFFFu) + "junk", false}},
         {},
         Refused,
         "Received failed (frame length 4294967295 exceeds 1048576 bytes): ",
         1024},
        {"length one over 1 MiB",
         {{lengthField((1u << 20) + 1), false}},
         {},
         Refused,
         "Received failed (frame length 1048577 exceeds 1048576 bytes): ",
         1024},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        Stream ss(peer.port());
        // a receive the frames do not need would time out and fail the case
        ss.setRecvTimeoutMs(c.end == Open ? 500 : 10000);
        ASSERT_TRUE(peer.accept());

        // The writer runs on its own thread because dribbled and 1 MiB writes can block until the
        // test thread reads.
        std::thread writer([&] {
            for (const Write& w : c.writes)
                w.dribble ? peer.dribble(w.bytes) : peer.write(w.bytes);
            if (c.end == Closed)
                peer.closeConnection();
        });

        for (const std::string& want : c.messages) {
            // Pre-filled so the test can see that >> overwrote the string, including down to
            // empty.
            std::string got = "stale";
            const std::string failure = socketFailure([&] { ss >> got; });
            EXPECT_EQ(failure, "");
            EXPECT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want);
        }
        if (c.end == Closed) {
            std::string got = "stale";
            // A close, even in the middle of a length field or a frame, yields an empty message
            // and no exception.
            EXPECT_EQ(socketFailure([&] { ss >> got; }), "");
            EXPECT_EQ(got, "");
        } else if (c.end == Refused) {
            for (int again = 0; again < 2; ++again) { // the link stays failed
                std::string got = "stale";
                std::string echo;
                const std::string failure = socketFailure([&] { ss >> got; }, &echo);
                EXPECT_TRUE(startsWith(failure, c.refusal)) << failure;
                EXPECT_EQ(echo, failure);
                EXPECT_EQ(got, "");
            }
        }
        writer.join();
        // The receive buffer only has to have grown at least this far, and it keeps that size
        // after the large frame.
        EXPECT_GE(ss.recvBufferSize(), c.minCapacity);
        EXPECT_FALSE(peer.watchdogFired());
    }
}

// ------------------------------------------------------------------ socket layer

TEST(Socket, ConnectToAClosedPortFailsAndLeavesNoDescriptor)
{
    const int port = looptest::unusedPort();
    // Comparing descriptor counts before and after shows that a failed connect closes the socket
    // it created.
    const int before = looptest::openDescriptors();
    std::string echo;
    const std::string failure = socketFailure([&] { net::TCPSocket s("127.0.0.1", port); }, &echo);
    EXPECT_EQ(failure, std::string("Connect failed (connect()): ") + std::strerror(ECONNREFUSED));
    EXPECT_EQ(echo, failure);
    EXPECT_EQ(looptest::openDescriptors(), before);
}

TEST(Socket, UnknownHostFailsToResolve)
{
    // The .invalid top-level domain is reserved and never resolves, so the failure does not depend
    // on the local network.
    const std::string failure = socketFailure([] { net::TCPSocket s("no-such-host.invalid", 3100); });
    EXPECT_TRUE(startsWith(failure, "Failed to resolve name (gethostbyname()): ")) << failure;
}

TEST(Socket, HostNamesAndDottedAddressesAreAccepted)
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        LoopbackPeer peer;
        std::string failure = socketFailure([&] {
            net::TCPSocket s(host, static_cast<unsigned short>(peer.port()));
            EXPECT_EQ(s.getForeignAddress(), "127.0.0.1");
            EXPECT_EQ(s.getForeignPort(), peer.port());
            EXPECT_EQ(s.getLocalAddress(), "127.0.0.1");
            // The kernel assigns an ephemeral local port on connect, so it is never zero.
            EXPECT_NE(s.getLocalPort(), 0);
        });
        EXPECT_EQ(failure, "");
        // The connection waits in the listen backlog, so it can still be accepted after the client
        // is gone.
        EXPECT_TRUE(peer.accept());
    }
}

TEST(SocketStream, PortsOutsideTheTcpRangeAreRefused)
{
    const int before = looptest::openDescriptors();
    // Covers zero, negatives, one above 65535 and both int extremes. The unchanged descriptor
    // count shows no socket is left open for any of them.
    for (int port : {0, -1, 65536, 70000, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(port);
        const std::string failure = socketFailure([&] { Stream s(port); });
        EXPECT_EQ(failure,
                  "Invalid port " + std::to_string(port) + " (valid ports are 1-65535): " + std::strerror(EINVAL));
    }
    EXPECT_EQ(looptest::openDescriptors(), before);
}

TEST(Socket, ReceiveGivesZeroAfterAnOrderlyClose)
{
    // Port 0 lets the kernel choose; getLocalPort reports the port it chose.
    net::TCPServerSocket server("127.0.0.1", 0, 1);
    net::TCPSocket client("127.0.0.1", server.getLocalPort());
    std::unique_ptr<net::TCPSocket> accepted(server.accept());
    EXPECT_EQ(accepted->getForeignPort(), client.getLocalPort());

    accepted->send("hello", 5);
    char buf[16];
    int got = 0;
    while (got < 5) {
        const int n = client.recv(buf + got, static_cast<int>(sizeof(buf)) - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(std::string(buf, 5), "hello");
    accepted.reset();
    // Destroying the accepted socket closes its end in order, so the client's next recv returns 0.
    EXPECT_EQ(client.recv(buf, sizeof(buf)), 0);
}

TEST(Socket, TheClientSendsEachFrameAtOnce)
{
    // Nagle's rule off: an answer must not wait for the next server message
    struct Client : net::TCPSocket
    {
        using net::TCPSocket::TCPSocket;
        // Exposes the protected descriptor so the test can query a socket option.
        int descriptor() const { return sockDesc; }
    };
    net::TCPServerSocket server("127.0.0.1", 0, 1);
    const Client client("127.0.0.1", server.getLocalPort());
    int noDelay = 0;
    socklen_t len = sizeof(noDelay);
    ASSERT_EQ(::getsockopt(client.descriptor(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &len), 0);
    EXPECT_NE(noDelay, 0);
}

TEST(Socket, ReceiveInterruptedBySignalsIsRetried)
{
    LoopbackPeer peer;
    net::TCPSocket sock("127.0.0.1", static_cast<unsigned short>(peer.port()));
    ASSERT_TRUE(peer.accept());

    SignalCatcher signals;
    // -2 is neither a byte count nor the -1 error result, so a recv that never returned stays
    // visible.
    std::atomic<int> result{-2};
    std::string failure;
    std::thread reader([&] {
        char buf[16];
        failure = socketFailure([&] { result = sock.recv(buf, sizeof(buf)); });
    });
    // Gives the reader time to block inside recv before the signals arrive. The count of exactly 5
    // then shows each signal hit the blocked recv, which retried every time and finally returned
    // the two bytes of "hi".
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 5; ++i) {
        pthread_kill(reader.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    peer.write("hi");
    reader.join();

    EXPECT_EQ(failure, "");
    EXPECT_EQ(result.load(), 2);
    EXPECT_EQ(SignalCatcher::count.load(), 5);
}

TEST(Socket, ResolveService)
{
    struct Case
    {
        const char* service;
        const char* protocol;
        unsigned short port;
    };
    const Case cases[] = {
        {"4711", "tcp", 4711}, {"junk", "tcp", 0}, {"65537", "udp", 1}, // kept to 16 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::Socket::resolveService(c.service, c.protocol), c.port) << c.service;
}

TEST(Socket, UdpDatagramsRoundTrip)
{
    // Port 0 binds an ephemeral port. Datagrams then arrive once from a connected sender and once
    // from an unconnected sendTo, and the loop expects them in that order.
    net::UDPSocket receiver(0);
    const unsigned short port = receiver.getLocalPort();
    net::UDPSocket sender("127.0.0.1", port);
    sender.send("ping", 4);
    net::UDPSocket other;
    other.sendTo("pong", 4, "127.0.0.1", port);

    for (const char* want : {"ping", "pong"}) {
        char buf[16];
        std::string from;
        unsigned short fromPort = 0;
        const int n = receiver.recvFrom(buf, sizeof(buf), from, fromPort);
        EXPECT_EQ(std::string(buf, n), want);
        EXPECT_EQ(from, "127.0.0.1");
        EXPECT_NE(fromPort, 0);
    }
    EXPECT_EQ(socketFailure([&] { sender.disconnect(); }), "");
}
