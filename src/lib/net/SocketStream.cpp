/*
 * Implements framed messaging over a connected socket. Outgoing text collects in mSendStr and
 * leaves as one frame behind a four-byte big-endian length. Incoming bytes accumulate in mRecvBuf
 * until a whole frame is held; its payload is then handed out and any following bytes move to the
 * front. prefixedRecv calls isFixedLengthDataAvailable twice, first for the header and then for
 * the whole frame, and that method grows the buffer through reallocRecvBuffer. The
 * PrefixedSocketStream operators only forward to these methods.
 */
#include "net/SocketStream.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace net {

namespace {

typedef ClassException<Socket> SocketException;

// Runs inside the constructor's initializer list, so a bad port throws before the socket base is
// built; errno is set so the appended system text names the cause.
unsigned short checkedPort(int port)
{
    if (port < 1 || port > 65535) {
        errno = EINVAL;
        throw SocketException("Invalid port " + std::to_string(port) + " (valid ports are 1-65535)", true);
    }
    return static_cast<unsigned short>(port);
}

} // namespace

// ---------------------------------------------------------------- SocketStream

template <class SOCKET>
SocketStream<SOCKET>::SocketStream(const std::string& host, int port)
    : SOCKET(host, checkedPort(port)), mRecvBuf(new char[default_recv_buffer_size + 1]()),
      mRecvBufSize(default_recv_buffer_size), mRecvdLen(0), mLinkEnded(false), mRefusedLength(0)
{}

template <class SOCKET>
void SocketStream<SOCKET>::send(const std::string& msg)
{
    // SOCKET::send takes an int length, so a longer text is refused rather than truncated by the
    // cast.
    if (msg.size() > static_cast<std::string::size_type>(INT_MAX)) {
        errno = EMSGSIZE;
        throw SocketException("Send failed (send())", true);
    }
    SOCKET::send(msg.data(), static_cast<int>(msg.size()));
}

template <class SOCKET>
void SocketStream<SOCKET>::addSendMsg(const std::string& msg)
{
    mSendStr << msg;
}

template <class SOCKET>
void SocketStream<SOCKET>::prefixedSend()
{
    const std::string text = mSendStr.str();
    if (text.empty())
        return;
    // cleared first, so that a failed send leaves no stale text behind
    mSendStr.str(std::string());
    mSendStr.clear();

    // The frame adds four header bytes, so the text must leave room for them below INT_MAX.
    if (text.size() > static_cast<std::string::size_type>(INT_MAX) - 4) {
        errno = EMSGSIZE;
        throw SocketException("Send failed (send())", true);
    }
    const uint32_t len = static_cast<uint32_t>(text.size());
    std::string frame;
    frame.reserve(text.size() + 4);
    // Most significant byte first; a 300-byte text gives the header bytes 0, 0, 1, 44.
    frame += static_cast<char>((len >> 24) & 0xFF);
    frame += static_cast<char>((len >> 16) & 0xFF);
    frame += static_cast<char>((len >> 8) & 0xFF);
    frame += static_cast<char>(len & 0xFF);
    frame += text;
    SocketStream<SOCKET>::send(frame);
}

template <class SOCKET>
void SocketStream<SOCKET>::reallocRecvBuffer(unsigned n)
{
    if (n <= mRecvBufSize)
        return; // never shrinks
    // Allocated with one extra zero-filled byte, like the constructor's buffer; only the mRecvdLen
    // held bytes are copied over.
    std::unique_ptr<char[]> grown(new char[static_cast<std::size_t>(n) + 1]());
    std::memcpy(grown.get(), mRecvBuf.get(), mRecvdLen);
    mRecvBuf.swap(grown);
    mRecvBufSize = n;
}

template <class SOCKET>
bool SocketStream<SOCKET>::isFixedLengthDataAvailable(unsigned n)
{
    if (n == 0)
        return true;
    if (mRecvBufSize < n)
        reallocRecvBuffer(n);
    while (mRecvdLen < n) {
        // may bring in the start of the following frame as well
        const int got = SOCKET::recv(mRecvBuf.get() + mRecvdLen, static_cast<int>(mRecvBufSize - mRecvdLen));
        // A return of 0 (orderly close) or below ends the link; the bytes already held stay in the
        // buffer.
        if (got <= 0) {
            mLinkEnded = true;
            return false;
        }
        mRecvdLen += static_cast<uint32_t>(got);
    }
    return true;
}

template <class SOCKET>
int SocketStream<SOCKET>::prefixedRecv(std::string& msg)
{
    msg.clear();
    if (!isFixedLengthDataAvailable(4))
        return 0;

    const unsigned char* head = reinterpret_cast<const unsigned char*>(mRecvBuf.get());
    const uint32_t len = (static_cast<uint32_t>(head[0]) << 24) | (static_cast<uint32_t>(head[1]) << 16) |
                         (static_cast<uint32_t>(head[2]) << 8) | static_cast<uint32_t>(head[3]);
    // The length is checked before any growth, so a corrupt header cannot force a huge allocation.
    if (len > max_frame_length) {
        // The length bytes stay held: every later receive on this link fails
        // the same way instead of reading payload bytes as a length.
        mRefusedLength = len;
        errno = EMSGSIZE;
        throw SocketException("Received failed (frame length " + std::to_string(len) + " exceeds " +
                                  std::to_string(max_frame_length) + " bytes)",
                              true);
    }

    // len is at most max_frame_length here, so adding 4 cannot overflow.
    const uint32_t total = len + 4;
    if (!isFixedLengthDataAvailable(total))
        return 0;

    msg.assign(mRecvBuf.get() + 4, len);
    // With 10 bytes held and len 2, total is 6; the remaining 4 bytes of the next frame move to
    // the start.
    mRecvdLen -= total;
    std::memmove(mRecvBuf.get(), mRecvBuf.get() + total, mRecvdLen);
    return static_cast<int>(len);
}

// ---------------------------------------------------------------- PrefixedSocketStream

template <class SOCKET>
PrefixedSocketStream<SOCKET>::PrefixedSocketStream(const std::string& host, int port)
    : SocketStream<SOCKET>(host, port)
{}

template <class SOCKET>
PrefixedSocketStream<SOCKET>& PrefixedSocketStream<SOCKET>::operator<<(const std::string& msg)
{
    this->addSendMsg(msg);
    return *this;
}

template <class SOCKET>
PrefixedSocketStream<SOCKET>& PrefixedSocketStream<SOCKET>::operator<<(const char* msg)
{
    // A null pointer adds nothing instead of being streamed.
    if (msg)
        this->mSendStr << msg;
    return *this;
}

template <class SOCKET>
PrefixedSocketStream<SOCKET>& PrefixedSocketStream<SOCKET>::send()
{
    this->prefixedSend();
    return *this;
}

template <class SOCKET>
PrefixedSocketStream<SOCKET>& PrefixedSocketStream<SOCKET>::operator>>(std::string& msg)
{
    // The returned length is dropped; callers tell an ended link from an empty frame through
    // linkEnded().
    this->prefixedRecv(msg);
    return *this;
}

// These explicit instantiations provide the definitions that the header's extern template
// declarations refer to.
template class SocketStream<TCPSocket>;
template class PrefixedSocketStream<TCPSocket>;

} // namespace net
