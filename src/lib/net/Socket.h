#ifndef LORVANE_NET_SOCKET_H
#define LORVANE_NET_SOCKET_H

#include <netinet/in.h>
#include <string>

#include "ClassException.h"

/*
 * A thin object layer over the IPv4 socket calls. Every failure throws
 * ClassException<net::Socket> with a fixed message, to which the exception
 * adds ": " and the system error text.
 */
namespace net {

class Socket
{
public:
    /// Closes the descriptor; sockDesc becomes -1.
    ~Socket();

    /// local IPv4 address in dotted form
    std::string getLocalAddress();
    /// local port
    unsigned short getLocalPort();
    /// binds to any local address and the given port
    void setLocalPort(unsigned short localPort);
    /// binds to the given (resolved) local address and port
    void setLocalAddressAndPort(const std::string& localAddress, unsigned short localPort = 0);

    /// Kept for symmetry with platforms that need it; does nothing here.
    static void cleanUp();
    /// The port of a named service for the protocol ("tcp", "udp"); when the
    /// name is unknown, the text read as a decimal number (junk reads as 0).
    static unsigned short resolveService(const std::string& service, const std::string& protocol = "tcp");

private:
    Socket(const Socket&);            // not copyable
    Socket& operator=(const Socket&); // not assignable

protected:
    Socket(int type, int protocol);
    explicit Socket(int sockDesc);

    /// the platform socket descriptor; -1 after destruction
    int sockDesc;
};

class CommunicatingSocket : public Socket
{
public:
    /// Connects to the host (name or dotted address) and port.
    void connect(const std::string& foreignAddress, unsigned short foreignPort);

    /// Sends the whole buffer: partial sends are continued and interrupted
    /// ones retried. A peer that has closed the link gives a failure
    /// ("Send failed (send())"), never the broken-pipe signal.
    void send(const void* buffer, int bufferLen);

    /// One receive of at most bufferLen bytes, retried when a signal
    /// interrupts it. Returns the count; 0 means the peer closed in order.
    int recv(void* buffer, int bufferLen);

    /// peer IPv4 address in dotted form
    std::string getForeignAddress();
    /// peer port
    unsigned short getForeignPort();

protected:
    CommunicatingSocket(int type, int protocol);
    explicit CommunicatingSocket(int newConnSD);
};

class TCPSocket : public CommunicatingSocket
{
public:
    /// an unconnected TCP stream socket
    TCPSocket();
    /// a TCP stream socket connected to the host and port; the socket is
    /// closed again when connecting fails
    TCPSocket(const std::string& foreignAddress, unsigned short foreignPort);

private:
    friend class TCPServerSocket; // makes sockets for accepted connections
    explicit TCPSocket(int newConnSD);
};

class TCPServerSocket : public Socket
{
public:
    /// listening on any address at the port (0: a free port)
    TCPServerSocket(unsigned short localPort, int queueLen = 5);
    /// listening on the given address and port
    TCPServerSocket(const std::string& localAddress, unsigned short localPort, int queueLen = 5);

    /// Waits for a connection; the caller owns the new socket.
    TCPSocket* accept();

private:
    void setListen(int queueLen);
};

class UDPSocket : public CommunicatingSocket
{
public:
    /// a UDP socket with broadcast permission
    UDPSocket();
    /// the same, bound to any address and the port
    explicit UDPSocket(unsigned short localPort);
    /// the same, unbound; datagrams of send go to the given address and port
    UDPSocket(const std::string& foreignAddress, unsigned short foreignPort);

    /// one datagram to the default destination
    void send(const void* buffer, int bufferLen);
    /// one datagram to the given address and port
    void sendTo(const void* buffer, int bufferLen, const std::string& foreignAddress, unsigned short foreignPort);
    /// one datagram; fills in the sender's dotted address and port
    int recvFrom(void* buffer, int bufferLen, std::string& sourceAddress, unsigned short& sourcePort);

    /// dissolves a datagram association
    void disconnect();

    void setMulticastTTL(unsigned char multicastTTL);
    void joinGroup(const std::string& multicastGroup);
    void leaveGroup(const std::string& multicastGroup);

private:
    void setBroadcast();

    /// default destination of send
    sockaddr_in mDestAddr;
};

} // namespace net

#endif // LORVANE_NET_SOCKET_H
