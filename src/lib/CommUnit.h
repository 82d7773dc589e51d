#ifndef LORVANE_COMM_UNIT_H
#define LORVANE_COMM_UNIT_H

#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>

#include "ClassException.h"
#include "Singleton.h"
#include "net/SocketStream.h"

/**
 * The one channel to the simulation server: either a TCP link over which
 * every message is one length-prefixed frame, or a recorded message log
 * that is replayed line by line instead of receiving.
 *
 * Text collected with << goes out as one frame on send(); >> takes one
 * message per call, empty when the link or log has ended. In replay nothing
 * is sent. The sense thread alone receives and the act thread alone sends;
 * the unit takes no lock of its own.
 */
class CommUnit : public Singleton<CommUnit>
{
public:
    ~CommUnit();

    /// Drops any previous link or log, then with a port of 0 or less opens
    /// the address as a message log to replay (ClassException<CommUnit>
    /// "can not open file: " + address when that fails), otherwise connects
    /// to the address at the port (ClassException<net::Socket> passes on;
    /// ports above 65535 are refused the same way).
    void connect(std::string address, int port);

    /// Closes the link or the log.
    void disconnect();

    /// Why the last >> gave an empty message.
    enum Ending
    {
        NOT_ENDED,      ///< it gave a message
        LINK_CLOSED,    ///< the server closed the link (also by a reset, as the server does when it stops)
        EMPTY_FRAME,    ///< the server sent a frame of length 0
        LOG_ENDED,      ///< the replayed log has no more lines
        BLANK_LINE,     ///< the replayed log has an empty line (its number: endingText())
        FRAME_TOO_LONG, ///< the server sent a frame longer than net::max_frame_length
        RECEIVE_FAILED  ///< the receive failed with another error than a reset
    };
    Ending ending() const { return mEnding; }
    /// The ending in words, e.g. "the server closed the link"; @p fault
    /// (when given) tells whether it is a fault rather than the link's or
    /// the log's normal end.
    std::string endingText(bool* fault = nullptr) const;

    /// One message: a frame's payload, or the next line of the log; empty
    /// when the link or log has ended, also by a receive error (ending()
    /// says why).
    CommUnit& operator>>(std::string& msg);

    /// Appends text to the frame being assembled (dropped unless connected by TCP).
    CommUnit& operator<<(const std::string& msg);
    CommUnit& operator<<(const char* msg);

    /// Sends the assembled text as one frame (nothing when there is none or
    /// when not connected by TCP). Throws ClassException<net::Socket>
    /// "Send failed (send())" when the link is broken.
    void send();

    /// The message log of a player: "logs/<team>-<unum>/<host>.log".
    static std::string logPath(const std::string& teamName, int unum, const std::string& host);

    /// Records one received message in a message log: the message and a
    /// line end, flushed at once. Empty messages and a log in a failed
    /// state are skipped.
    static void record(std::ostream& log, const std::string& msg);

private:
    friend class Singleton<CommUnit>;
    CommUnit();

    /// the TCP link; null when not connected by TCP
    std::unique_ptr<net::PrefixedSocketStream<net::TCPSocket>> mNetSS;
    /// the message log being replayed; null when not replaying
    std::unique_ptr<std::ifstream> mIFSS;
    /// why the last receive gave an empty message
    Ending mEnding;
    /// lines read from the log being replayed
    unsigned long mLogLine;
    /// the refused frame's length (FRAME_TOO_LONG) or the receive error's
    /// text (RECEIVE_FAILED)
    unsigned long mRefusedLength;
    std::string mFailure;
};

#endif // LORVANE_COMM_UNIT_H
