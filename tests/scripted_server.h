// The other end of the agent program in end-to-end tests: a scripted server
// on the loopback interface that speaks the length-prefixed framing, and a
// child process that runs the real agent binary (through the emulator in the
// 32-bit tree) with its output going to files.
#ifndef LORVANE_TESTS_SCRIPTED_SERVER_H
#define LORVANE_TESTS_SCRIPTED_SERVER_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

typedef std::chrono::steady_clock Clock;

inline int msSince(Clock::time_point t0, Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t - t0).count());
}

/// True when the agent runs through an emulator (qemu-i386): timings are looser.
inline bool emulated()
{
    return std::string(LORVANE_EMULATOR).size() > 0;
}

/// True in a sanitizer build: the agent runs several times slower.
inline bool sanitized()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

/// A fresh temporary folder, removed (with its content) by the destructor.
class TempDir
{
public:
    TempDir()
    {
        char name[] = "/tmp/lorvane-e2e-XXXXXX";
        const char* p = mkdtemp(name);
        mPath = p != nullptr ? p : "/tmp";
    }
    ~TempDir()
    {
        if (mPath != "/tmp") {
            const std::string cmd = "rm -rf '" + mPath + "'";
            if (std::system(cmd.c_str()) != 0) {
            }
        }
    }
    const std::string& path() const { return mPath; }

    /// Makes sub-folder @p rel (one level at a time).
    void mkdirs(const std::string& rel) const
    {
        std::string cur = mPath;
        std::stringstream ss(rel);
        std::string part;
        while (std::getline(ss, part, '/')) {
            cur += "/" + part;
            ::mkdir(cur.c_str(), 0755);
        }
    }

private:
    std::string mPath;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out << text;
}

/// The agent binary as a child process in folder @p cwd.
class AgentProcess
{
public:
    AgentProcess(const std::vector<std::string>& args, const std::string& cwd)
        : mOut(cwd + "/agent.stdout"), mErr(cwd + "/agent.stderr"), mPid(-1), mStatus(-1)
    {
        std::vector<std::string> all;
        if (emulated()) {
            all.push_back(LORVANE_EMULATOR);
        }
        all.push_back(LORVANE_AGENT_BIN);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(&a[0]);
        }
        argv.push_back(nullptr);
        const std::string exe = all[0];
        mPid = fork();
        if (mPid == 0) {
            // child: only async-signal-safe calls until exec
            const int out = ::open(mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) {
                _exit(127);
            }
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execvp(exe.c_str(), argv.data());
            _exit(127);
        }
    }

    ~AgentProcess()
    {
        if (mPid > 0 && mStatus < 0) {
            ::kill(mPid, SIGKILL);
            int st = 0;
            ::waitpid(mPid, &st, 0);
        }
    }

    /// Waits up to @p timeoutMs for the exit; true when it ended. status() then holds the exit code.
    bool wait(int timeoutMs)
    {
        if (mStatus >= 0) {
            return true;
        }
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int st = 0;
            const pid_t r = ::waitpid(mPid, &st, WNOHANG);
            if (r == mPid) {
                mStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return true;
            }
            if (Clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int status() const { return mStatus; }
    std::string out() const { return readFile(mOut); }
    std::string err() const { return readFile(mErr); }

private:
    std::string mOut;
    std::string mErr;
    pid_t mPid;
    int mStatus;
};

/// A TCP server on 127.0.0.1 with one client at a time.
class ScriptedServer
{
public:
    ScriptedServer() : mListen(-1), mClient(-1), mPort(0)
    {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(mListen, 4) == 0) {
            socklen_t len = sizeof(addr);
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
            mPort = ntohs(addr.sin_port);
        }
    }

    ~ScriptedServer()
    {
        closeClient();
        if (mListen >= 0) {
            ::close(mListen);
        }
    }

    int port() const { return mPort; }

    bool accept(int timeoutMs)
    {
        pollfd p = {mListen, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        mClient = ::accept(mListen, nullptr, nullptr);
        if (mClient < 0) {
            return false;
        }
        int one = 1;
        ::setsockopt(mClient, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        mBuf.clear();
        return true;
    }

    bool sendFrame(const std::string& payload)
    {
        const uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
        std::string bytes(reinterpret_cast<const char*>(&n), 4);
        bytes += payload;
        return sendBytes(bytes);
    }

    /// Sends @p bytes as they are, without framing.
    bool sendBytes(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t r = ::send(mClient, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                return false;
            }
            done += static_cast<size_t>(r);
        }
        return true;
    }

    /**
     * Receives one frame within @p timeoutMs; false on timeout or when the
     * client closed. @p arrival gets the time its last byte came in.
     */
    bool recvFrame(std::string& payload, int timeoutMs, Clock::time_point* arrival = nullptr)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (mBuf.size() >= 4) {
                const uint32_t n = (static_cast<uint32_t>(static_cast<unsigned char>(mBuf[0])) << 24) |
                                   (static_cast<uint32_t>(static_cast<unsigned char>(mBuf[1])) << 16) |
                                   (static_cast<uint32_t>(static_cast<unsigned char>(mBuf[2])) << 8) |
                                   static_cast<uint32_t>(static_cast<unsigned char>(mBuf[3]));
                if (mBuf.size() >= 4 + n) {
                    payload = mBuf.substr(4, n);
                    mBuf.erase(0, 4 + n);
                    if (arrival != nullptr) {
                        *arrival = mLastRecv;
                    }
                    return true;
                }
            }
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left < 0) {
                return false;
            }
            pollfd p = {mClient, POLLIN, 0};
            const int r = ::poll(&p, 1, left + 1);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                return false;
            }
            char chunk[65536];
            const ssize_t got = ::recv(mClient, chunk, sizeof(chunk), 0);
            if (got <= 0) {
                return false;
            }
            mLastRecv = Clock::now();
            mBuf.append(chunk, static_cast<size_t>(got));
        }
    }

    /// Bytes received but not yet handed out as frames.
    const std::string& pending() const { return mBuf; }

    /// Drops the client's link with a reset, as the simulation server does when it stops.
    void resetClient()
    {
        if (mClient >= 0) {
            const linger hard{1, 0};
            ::setsockopt(mClient, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        }
        closeClient();
    }

    void closeClient()
    {
        if (mClient >= 0) {
            ::close(mClient);
            mClient = -1;
        }
    }

private:
    int mListen;
    int mClient;
    int mPort;
    std::string mBuf;
    Clock::time_point mLastRecv;
};

} // namespace e2e

#endif
