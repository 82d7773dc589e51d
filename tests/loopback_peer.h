// A bare TCP peer on the loopback interface for the link tests, written on
// the raw socket calls so that it does not share code with what it checks.
// A watchdog shuts the connection down after a while, so that a test whose
// client waits for bytes that never come fails instead of hanging.
#ifndef LORVANE_TESTS_LOOPBACK_PEER_H
#define LORVANE_TESTS_LOOPBACK_PEER_H

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace looptest {

inline std::string lengthField(uint32_t n)
{
    std::string s(4, '\0');
    s[0] = static_cast<char>(n >> 24);
    s[1] = static_cast<char>(n >> 16);
    s[2] = static_cast<char>(n >> 8);
    s[3] = static_cast<char>(n);
    return s;
}

/// A frame as it travels on the link: 4-byte big-endian length, payload.
inline std::string frame(const std::string& payload)
{
    return lengthField(static_cast<uint32_t>(payload.size())) + payload;
}

/// Number of open descriptors of this process.
inline int openDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}

/// A port on which nothing listens (bound once, then released).
inline int unusedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class LoopbackPeer
{
public:
    /// Listens on 127.0.0.1 at a free port. rcvBuf > 0 sets the receive
    /// buffer of accepted connections.
    explicit LoopbackPeer(int watchdogSeconds = 20, int rcvBuf = 0)
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mListen < 0)
            throw std::runtime_error("peer: socket");
        if (rcvBuf > 0)
            ::setsockopt(mListen, SOL_SOCKET, SO_RCVBUF, &rcvBuf, sizeof(rcvBuf));
        sockaddr_in a;
        std::memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) < 0 || ::listen(mListen, 4) < 0 ||
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &len) < 0)
            throw std::runtime_error("peer: bind/listen");
        mPort = ntohs(a.sin_port);
        mWatchdog = std::thread([this, watchdogSeconds] {
            std::unique_lock<std::mutex> lock(mMutex);
            if (!mCond.wait_for(lock, std::chrono::seconds(watchdogSeconds), [this] { return mStop; })) {
                mFired = true;
                if (mConn >= 0)
                    ::shutdown(mConn, SHUT_RDWR);
                ::shutdown(mListen, SHUT_RDWR);
            }
        });
    }

    ~LoopbackPeer()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mCond.notify_all();
        mWatchdog.join();
        if (mConn >= 0)
            ::close(mConn);
        ::close(mListen);
    }

    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return mPort; }
    bool watchdogFired()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFired;
    }

    /// True when a client is waiting to be accepted within the time.
    bool connectionPending(int timeoutMs)
    {
        pollfd p{mListen, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 1;
    }

    /// Accepts one client (waiting at most timeoutMs); its receives time out after 5 s.
    bool accept(int timeoutMs = 5000)
    {
        if (!connectionPending(timeoutMs))
            return false;
        const int c = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return false;
        timeval tv{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::lock_guard<std::mutex> lock(mMutex);
        mConn = c;
        return true;
    }

    /// Writes all bytes in one go (as far as the kernel takes them).
    bool write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(mConn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    /// Writes one byte per call, with a pause between them.
    bool dribble(const std::string& bytes, int pauseUs = 500)
    {
        for (char c : bytes) {
            if (!write(std::string(1, c)))
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
        }
        return true;
    }

    /// Reads until n bytes came, the client closed or a receive timed out.
    std::string read(std::size_t n, std::size_t chunk = 65536, int pauseUs = 0)
    {
        std::string got;
        std::string buf(chunk, '\0');
        while (got.size() < n) {
            const std::size_t want = std::min(chunk, n - got.size());
            const ssize_t r = ::recv(mConn, &buf[0], want, 0);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got.append(buf, 0, static_cast<std::size_t>(r));
            if (pauseUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
        }
        return got;
    }

    /// True when nothing arrives within the time (the client sent nothing).
    bool silentFor(int timeoutMs)
    {
        pollfd p{mConn, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 0;
    }

    /// Drops the accepted connection with a reset instead of an orderly close.
    void resetConnection()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mConn >= 0) {
            const linger hard{1, 0};
            ::setsockopt(mConn, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
            ::close(mConn);
        }
        mConn = -1;
    }

    /// Closes the accepted connection.
    void closeConnection()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mConn >= 0)
            ::close(mConn);
        mConn = -1;
    }

private:
    int mListen = -1;
    int mConn = -1;
    int mPort = 0;
    bool mStop = false;
    bool mFired = false;
    std::mutex mMutex;
    std::condition_variable mCond;
    std::thread mWatchdog;
};

} // namespace looptest

#endif // LORVANE_TESTS_LOOPBACK_PEER_H
