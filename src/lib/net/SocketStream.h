#ifndef LORVANE_NET_SOCKET_STREAM_H
#define LORVANE_NET_SOCKET_STREAM_H

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "Singleton.h"
#include "net/Socket.h"

namespace net {

/// initial capacity of the receive buffer
const unsigned default_recv_buffer_size = 1024;

/// Longest frame payload accepted from the peer. Server messages are a few
/// kilobytes; a longer length field means a broken link, not a message.
const unsigned max_frame_length = 1024 * 1024;

/**
 * A connected socket that sends and receives frames: a 4-byte unsigned
 * length in network byte order, then that many bytes of payload.
 */
template <class SOCKET>
class SocketStream : public SOCKET
{
public:
    /// Connects to the host and port. A port outside 1-65535 is refused with
    /// ClassException<net::Socket> before any socket is made.
    SocketStream(const std::string& host, int port);

    using SOCKET::send;
    /// raw send of the bytes of msg, without framing
    void send(const std::string& msg);

    /// capacity of the receive buffer (grows with the longest frame seen)
    uint32_t recvBufferSize() const { return mRecvBufSize; }
    /// true once a receive has found the link closed (or failed): an empty
    /// message after that is the end of the link, not a frame of length 0
    bool linkEnded() const { return mLinkEnded; }
    /// the length field of a frame refused as longer than max_frame_length
    /// (0: none was)
    uint32_t refusedFrameLength() const { return mRefusedLength; }

protected:
    /// appends text to the frame being assembled
    void addSendMsg(const std::string& msg);
    /// sends the assembled text as one frame (nothing when it is empty) and clears it
    void prefixedSend();
    /// true once n bytes are held; false when the link ended first
    bool isFixedLengthDataAvailable(unsigned n);
    /// one frame's payload into msg; returns its length, 0 with an empty msg
    /// when the link ended
    int prefixedRecv(std::string& msg);
    /// grows the receive buffer to n bytes, keeping the held bytes
    void reallocRecvBuffer(unsigned n);

    /// the text of the frame being assembled
    std::stringstream mSendStr;
    /// bytes received and not yet handed out (mRecvBufSize + 1 bytes)
    std::unique_ptr<char[]> mRecvBuf;
    /// capacity of mRecvBuf, not counting the extra byte
    uint32_t mRecvBufSize;
    /// number of bytes held at the start of mRecvBuf
    uint32_t mRecvdLen;
    /// a receive found the link closed
    bool mLinkEnded;
    /// the length field of a frame refused as too long (0: none)
    uint32_t mRefusedLength;
};

/**
 * The framed stream of the server link. Text collected with << goes out as
 * one frame on send(); >> takes one frame. At most one exists at a time.
 */
template <class SOCKET>
class PrefixedSocketStream : public SocketStream<SOCKET>, public Singleton<PrefixedSocketStream<SOCKET>>
{
public:
    PrefixedSocketStream(const std::string& host, int port);

    PrefixedSocketStream& operator<<(const std::string& msg);
    PrefixedSocketStream& operator<<(const char* msg);
    PrefixedSocketStream& operator<<(PrefixedSocketStream& (*manip)(PrefixedSocketStream&))
    {
        return manip(*this);
    }

    /// sends the collected text as one frame and clears it
    PrefixedSocketStream& send();

    /// one frame's payload; empty when the link has ended
    PrefixedSocketStream& operator>>(std::string& msg);
};

/// manipulator: stream << net::send sends the collected text as one frame
template <class SOCKET>
PrefixedSocketStream<SOCKET>& send(PrefixedSocketStream<SOCKET>& stream)
{
    return stream.send();
}

extern template class SocketStream<TCPSocket>;
extern template class PrefixedSocketStream<TCPSocket>;

} // namespace net

#endif // LORVANE_NET_SOCKET_STREAM_H
