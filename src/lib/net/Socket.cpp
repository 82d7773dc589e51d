/*
 * Wraps IPv4 BSD sockets in a small class hierarchy. Socket owns the descriptor and handles
 * binding and local-address queries. CommunicatingSocket adds connect, stream send and receive,
 * and peer queries, and TCPSocket, TCPServerSocket and UDPSocket build on these. A failing system
 * call becomes a SocketException; the second argument is true where errno describes the failure,
 * and errno is set beforehand where the call itself does not set it. Calls interrupted by a signal
 * are retried, so EINTR never reaches the caller. Descriptors are created close-on-exec and closed
 * by Socket's destructor.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace net {

namespace {

// Every exception thrown in this file is tagged with the Socket class.
typedef ClassException<Socket> SocketException;

// Fills an IPv4 socket address from a host name or dotted address and a port.
void fillAddr(const std::string& address, unsigned short port, sockaddr_in& addr)
{
    // Zeroing clears the sin_zero padding before the fields are filled in.
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;

    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // Limiting results to IPv4 guarantees that ai_addr is a sockaddr_in, which the cast below
    // relies on. SOCK_STREAM avoids one duplicate entry per socket type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // No service is passed, so only the host is looked up, and the port is filled in afterwards.
    const int rc = ::getaddrinfo(address.c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr) {
        if (result)
            ::freeaddrinfo(result);
        // EAI_SYSTEM is the one resolver code whose cause is in errno.
        if (rc == EAI_SYSTEM)
            throw SocketException("Failed to resolve name (gethostbyname())", true);
        // The resolver's own text says more than errno, which it leaves alone.
        const std::string message = std::string("Failed to resolve name (gethostbyname()): ") + ::gai_strerror(rc);
        std::cout << message; // echoed like every other failure of this layer
        throw SocketException(message, false);
    }
    // When a name resolves to several addresses, the first one is used.
    addr.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    ::freeaddrinfo(result);
    // Stores the port in network byte order; for example, 3100 (0x0C1C) is stored as the bytes
    // 0x0C then 0x1C.
    addr.sin_port = htons(port);
}

std::string dotted(const in_addr& a)
{
    char text[INET_ADDRSTRLEN] = {0};
    // On failure, returns an empty string instead of throwing.
    if (::inet_ntop(AF_INET, &a, text, sizeof(text)) == nullptr)
        return std::string();
    return text;
}

// The address of one end of the socket, read by getsockname() (this end) or
// getpeername() (the other end); a failure raises what.
sockaddr_in endpoint(int sd, int (*get)(int, sockaddr*, socklen_t*), const char* what)
{
    sockaddr_in addr;
    socklen_t addrLen = sizeof(addr);
    // get is getsockname or getpeername, which share one signature, so one helper serves both
    // ends.
    if (get(sd, reinterpret_cast<sockaddr*>(&addr), &addrLen) < 0)
        throw SocketException(what, true);
    return addr;
}

} // namespace

// ---------------------------------------------------------------- Socket

Socket::Socket(int type, int protocol)
{
    // SOCK_CLOEXEC is set together with creation, so the descriptor does not leak into programs
    // started by exec.
    sockDesc = ::socket(PF_INET, type | SOCK_CLOEXEC, protocol);
    if (sockDesc < 0)
        throw SocketException("Socket creation failed (socket())", true);
}

// Adopts an existing descriptor, for example one from accept, and the destructor will close it.
Socket::Socket(int sd) : sockDesc(sd) {}

Socket::~Socket()
{
    // A negative value means no descriptor, so nothing is closed twice.
    if (sockDesc >= 0)
        ::close(sockDesc);
    sockDesc = -1;
}

std::string Socket::getLocalAddress()
{
    return dotted(endpoint(sockDesc, ::getsockname, "Fetch of local address failed (getsockname())").sin_addr);
}

unsigned short Socket::getLocalPort()
{
    return ntohs(endpoint(sockDesc, ::getsockname, "Fetch of local port failed (getsockname())").sin_port);
}

void Socket::setLocalPort(unsigned short localPort)
{
    sockaddr_in localAddr;
    std::memset(&localAddr, 0, sizeof(localAddr));
    localAddr.sin_family = AF_INET;
    // INADDR_ANY binds on every interface. Port 0 makes the kernel pick a free port, which
    // getLocalPort then reads back.
    localAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    localAddr.sin_port = htons(localPort);
    if (::bind(sockDesc, reinterpret_cast<sockaddr*>(&localAddr), sizeof(localAddr)) < 0)
        throw SocketException("Set of local port failed (bind())", true);
}

void Socket::setLocalAddressAndPort(const std::string& localAddress, unsigned short localPort)
{
    sockaddr_in localAddr;
    fillAddr(localAddress, localPort, localAddr);
    if (::bind(sockDesc, reinterpret_cast<sockaddr*>(&localAddr), sizeof(localAddr)) < 0)
        throw SocketException("Set of local address and port failed (bind())", true);
}

void Socket::cleanUp() {}

unsigned short Socket::resolveService(const std::string& service, const std::string& protocol)
{
    servent entry;
    servent* found = nullptr;
    char buf[1024];
    // If the name is unknown or buf is too small for the entry, the code falls through to reading
    // a number. s_port is in network order; for example, "http" with "tcp" gives 80.
    if (::getservbyname_r(service.c_str(), protocol.c_str(), &entry, buf, sizeof(buf), &found) == 0 &&
        found != nullptr)
        return ntohs(static_cast<unsigned short>(found->s_port));
    // not a known name: read it as a number, kept to 16 bits
    return static_cast<unsigned short>(std::strtoul(service.c_str(), nullptr, 10));
}

// ---------------------------------------------------------------- CommunicatingSocket

CommunicatingSocket::CommunicatingSocket(int type, int protocol) : Socket(type, protocol) {}

CommunicatingSocket::CommunicatingSocket(int newConnSD) : Socket(newConnSD) {}

void CommunicatingSocket::connect(const std::string& foreignAddress, unsigned short foreignPort)
{
    sockaddr_in destAddr;
    fillAddr(foreignAddress, foreignPort, destAddr);
    // Flushes both the C++ and the C output buffers before a connect that may block.
    std::cout.flush();
    std::fflush(stdout);

    // A plain success needs no further checks.
    if (::connect(sockDesc, reinterpret_cast<sockaddr*>(&destAddr), sizeof(destAddr)) == 0)
        return;
    if (errno != EINTR)
        throw SocketException("Connect failed (connect())", true);

    // Interrupted by a signal: the connection goes on being made; wait for
    // its outcome instead of starting it again.
    pollfd pfd;
    pfd.fd = sockDesc;
    pfd.events = POLLOUT;
    pfd.revents = 0;
    int rc;
    do {
        // Waits with no timeout until the socket is writable, which marks the end of the
        // connection attempt.
        rc = ::poll(&pfd, 1, -1);
    } while (rc < 0 && errno == EINTR);
    int soError = 0;
    socklen_t len = sizeof(soError);
    // SO_ERROR holds the final result of the interrupted connect.
    if (rc < 0 || ::getsockopt(sockDesc, SOL_SOCKET, SO_ERROR, &soError, &len) < 0)
        throw SocketException("Connect failed (connect())", true);
    if (soError != 0) {
        // Copies the connect error into errno, so the exception reports it instead of the
        // successful getsockopt.
        errno = soError;
        throw SocketException("Connect failed (connect())", true);
    }
}

void CommunicatingSocket::send(const void* buffer, int bufferLen)
{
    const char* next = static_cast<const char*>(buffer);
    int left = bufferLen;
    // A stream send may accept only part of the buffer, so the loop resends the rest. A zero or
    // negative length sends nothing.
    while (left > 0) {
        // MSG_NOSIGNAL: a closed peer is an error here, not SIGPIPE
        const ssize_t sent = ::send(sockDesc, next, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            throw SocketException("Send failed (send())", true);
        }
        next += sent;
        left -= static_cast<int>(sent);
    }
}

int CommunicatingSocket::recv(void* buffer, int bufferLen)
{
    // Clamping stops a negative length from turning into a huge size_t in the cast.
    if (bufferLen < 0)
        bufferLen = 0;
    for (;;) {
        const ssize_t got = ::recv(sockDesc, buffer, static_cast<size_t>(bufferLen), 0);
        // On a TCP stream, 0 means the peer closed the connection, or that bufferLen was 0.
        // Otherwise it is the number of bytes received, which may be fewer than asked.
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR)
            throw SocketException("Received failed (recv())", true);
    }
}

std::string CommunicatingSocket::getForeignAddress()
{
    return dotted(endpoint(sockDesc, ::getpeername, "Fetch of foreign address failed (getpeername())").sin_addr);
}

unsigned short CommunicatingSocket::getForeignPort()
{
    return ntohs(endpoint(sockDesc, ::getpeername, "Fetch of foreign port failed (getpeername())").sin_port);
}

// ---------------------------------------------------------------- TCPSocket

TCPSocket::TCPSocket() : CommunicatingSocket(SOCK_STREAM, IPPROTO_TCP) {}

TCPSocket::TCPSocket(const std::string& foreignAddress, unsigned short foreignPort)
    : CommunicatingSocket(SOCK_STREAM, IPPROTO_TCP)
{
    // when this throws, the destructor of the base closes the socket
    connect(foreignAddress, foreignPort);
    // Each frame goes out at once: the agent answers every server message
    // with one small frame, and with Nagle's rule a frame would wait for the
    // acknowledgement that rides on the next server message, 20 ms later.
    int noDelay = 1;
    (void)::setsockopt(sockDesc, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
}

TCPSocket::TCPSocket(int newConnSD) : CommunicatingSocket(newConnSD) {}

// ---------------------------------------------------------------- TCPServerSocket

TCPServerSocket::TCPServerSocket(unsigned short localPort, int queueLen) : Socket(SOCK_STREAM, IPPROTO_TCP)
{
    // bind must come before listen.
    setLocalPort(localPort);
    setListen(queueLen);
}

TCPServerSocket::TCPServerSocket(const std::string& localAddress, unsigned short localPort, int queueLen)
    : Socket(SOCK_STREAM, IPPROTO_TCP)
{
    setLocalAddressAndPort(localAddress, localPort);
    setListen(queueLen);
}

TCPSocket* TCPServerSocket::accept()
{
    int newConnSD;
    do {
        // The peer address is not wanted here. The new descriptor is also close-on-exec.
        newConnSD = ::accept4(sockDesc, nullptr, nullptr, SOCK_CLOEXEC);
    } while (newConnSD < 0 && errno == EINTR);
    if (newConnSD < 0)
        throw SocketException("Accept failed (accept())", true);
    // The caller owns the returned socket and must delete it.
    return new TCPSocket(newConnSD);
}

void TCPServerSocket::setListen(int queueLen)
{
    // queueLen is the backlog of connections not yet accepted.
    if (::listen(sockDesc, queueLen) < 0)
        throw SocketException("Set listening socket failed (listen())", true);
}

// ---------------------------------------------------------------- UDPSocket

UDPSocket::UDPSocket() : CommunicatingSocket(SOCK_DGRAM, IPPROTO_UDP)
{
    // Only the constructor that takes an address fills mDestAddr, so this one zeroes it.
    std::memset(&mDestAddr, 0, sizeof(mDestAddr));
    setBroadcast();
}

UDPSocket::UDPSocket(unsigned short localPort) : CommunicatingSocket(SOCK_DGRAM, IPPROTO_UDP)
{
    std::memset(&mDestAddr, 0, sizeof(mDestAddr));
    setLocalPort(localPort);
    setBroadcast();
}

UDPSocket::UDPSocket(const std::string& foreignAddress, unsigned short foreignPort)
    : CommunicatingSocket(SOCK_DGRAM, IPPROTO_UDP)
{
    // The socket stays unconnected, and send() passes this address to every sendto.
    fillAddr(foreignAddress, foreignPort, mDestAddr);
    setBroadcast();
}

void UDPSocket::setBroadcast()
{
    int broadcastPermission = 1;
    // the outcome does not matter: without the permission only broadcasts fail
    (void)::setsockopt(sockDesc, SOL_SOCKET, SO_BROADCAST, &broadcastPermission, sizeof(broadcastPermission));
}

void UDPSocket::send(const void* buffer, int bufferLen)
{
    ssize_t sent;
    do {
        sent = ::sendto(sockDesc, buffer, static_cast<size_t>(bufferLen < 0 ? 0 : bufferLen), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&mDestAddr), sizeof(mDestAddr));
    } while (sent < 0 && errno == EINTR);
    // A datagram goes out whole or not at all, so anything but the full length counts as failure.
    if (sent != bufferLen)
        throw SocketException("Send failed (sendto())", true);
}

void UDPSocket::sendTo(const void* buffer, int bufferLen, const std::string& foreignAddress,
                       unsigned short foreignPort)
{
    sockaddr_in destAddr;
    fillAddr(foreignAddress, foreignPort, destAddr);
    ssize_t sent;
    do {
        sent = ::sendto(sockDesc, buffer, static_cast<size_t>(bufferLen < 0 ? 0 : bufferLen), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&destAddr), sizeof(destAddr));
    } while (sent < 0 && errno == EINTR);
    if (sent != bufferLen)
        throw SocketException("Send failed (sendto())", true);
}

int UDPSocket::recvFrom(void* buffer, int bufferLen, std::string& sourceAddress, unsigned short& sourcePort)
{
    sockaddr_in clntAddr;
    socklen_t addrLen = sizeof(clntAddr);
    ssize_t got;
    do {
        // recvfrom overwrites addrLen, so it is reset before each retry.
        addrLen = sizeof(clntAddr);
        got = ::recvfrom(sockDesc, buffer, static_cast<size_t>(bufferLen < 0 ? 0 : bufferLen), 0,
                         reinterpret_cast<sockaddr*>(&clntAddr), &addrLen);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        throw SocketException("Receive failed (recvfrom())", true);
    // A datagram longer than bufferLen is cut short, and its rest is lost.
    sourceAddress = dotted(clntAddr.sin_addr);
    sourcePort = ntohs(clntAddr.sin_port);
    return static_cast<int>(got);
}

void UDPSocket::disconnect()
{
    sockaddr_in nullAddr;
    std::memset(&nullAddr, 0, sizeof(nullAddr));
    // Connecting to AF_UNSPEC dissolves the UDP association. Some systems report EAFNOSUPPORT even
    // though the association was dissolved, which is why that error is ignored.
    nullAddr.sin_family = AF_UNSPEC;
    if (::connect(sockDesc, reinterpret_cast<sockaddr*>(&nullAddr), sizeof(nullAddr)) < 0 && errno != EAFNOSUPPORT)
        throw SocketException("Disconnect failed (connect())", true);
}

void UDPSocket::setMulticastTTL(unsigned char multicastTTL)
{
    // For example, a TTL of 1 keeps multicast datagrams on the local network.
    if (::setsockopt(sockDesc, IPPROTO_IP, IP_MULTICAST_TTL, &multicastTTL, sizeof(multicastTTL)) < 0)
        throw SocketException("Multicast TTL set failed (setsockopt())", true);
}

namespace {
bool groupRequest(const std::string& group, ip_mreq& request)
{
    std::memset(&request, 0, sizeof(request));
    // INADDR_ANY lets the kernel choose the interface.
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return ::inet_pton(AF_INET, group.c_str(), &request.imr_multiaddr) == 1;
}
} // namespace

void UDPSocket::joinGroup(const std::string& multicastGroup)
{
    ip_mreq request;
    if (!groupRequest(multicastGroup, request)) {
        // Sets errno here, since no system call set it, so the exception reports an invalid
        // argument.
        errno = EINVAL;
        throw SocketException("Multicast group join failed (setsockopt())", true);
    }
    if (::setsockopt(sockDesc, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)) < 0)
        throw SocketException("Multicast group join failed (setsockopt())", true);
}

void UDPSocket::leaveGroup(const std::string& multicastGroup)
{
    ip_mreq request;
    if (!groupRequest(multicastGroup, request)) {
        errno = EINVAL;
        throw SocketException("Multicast group leave failed (setsockopt())", true);
    }
    if (::setsockopt(sockDesc, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof(request)) < 0)
        throw SocketException("Multicast group leave failed (setsockopt())", true);
}

} // namespace net
