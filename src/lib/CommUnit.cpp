/*
 * Implements the server channel. connect() drops the old source and opens either a replay file
 * (port 0 or less) or a TCP stream, so at most one of the two streams is set. Each >> resets
 * mEnding and, when it yields an empty message, records why; endingText() turns that record into
 * words and a fault flag. Outgoing text goes out only over TCP, and logPath() and record() name
 * and write a player's message log.
 */
#include "CommUnit.h"

#include <cerrno>
#include <ostream>
#include <sstream>

CommUnit::CommUnit() : mEnding(NOT_ENDED), mLogLine(0), mRefusedLength(0) {}

CommUnit::~CommUnit()
{
    disconnect();
}

void CommUnit::connect(std::string address, int port)
{
    disconnect();
    if (port <= 0) {
        mIFSS.reset(new std::ifstream(address.c_str()));
        // a stream that failed to open stays until the next disconnect and
        // reads as an ended log
        if (!mIFSS->is_open())
            throw ClassException<CommUnit>("can not open file: " + address, true);
        return;
    }
    // If the socket stream's constructor throws, reset is never reached and mNetSS stays null from
    // the disconnect above.
    mNetSS.reset(new net::PrefixedSocketStream<net::TCPSocket>(address, port));
}

void CommUnit::disconnect()
{
    mNetSS.reset(); // the socket stream goes before another one can be made
    mIFSS.reset();
    mEnding = NOT_ENDED;
    mLogLine = 0;
}

CommUnit& CommUnit::operator>>(std::string& msg)
{
    // Reset on every call, so ending() describes only the latest receive.
    mEnding = NOT_ENDED;
    if (mNetSS) {
        try {
            *mNetSS >> msg;
        } catch (const ClassException<net::Socket>& e) {
            msg.clear();
            mRefusedLength = mNetSS->refusedFrameLength();
            // A refused frame length takes precedence over the error number. A reset is the
            // server's normal end, and any other error keeps its text for endingText.
            if (mRefusedLength > 0) {
                mEnding = FRAME_TOO_LONG;
            } else if (e.systemError() == ECONNRESET) {
                // the server's stop, at the end of a game too, resets its links
                mEnding = LINK_CLOSED;
            } else {
                mEnding = RECEIVE_FAILED;
                mFailure = e.what();
            }
            return *this;
        }
        if (msg.empty())
            mEnding = mNetSS->linkEnded() ? LINK_CLOSED : EMPTY_FRAME;
    } else if (mIFSS) {
        // getline leaves the string untouched when the stream has already failed, so it is emptied
        // here first.
        msg.clear();
        if (!std::getline(*mIFSS, msg)) {
            mEnding = LOG_ENDED;
        } else {
            ++mLogLine;
            // an empty last line is only the file's end written twice
            if (msg.empty())
                mEnding = mIFSS->peek() == std::char_traits<char>::eof() ? LOG_ENDED : BLANK_LINE;
        }
    }
    return *this;
}

std::string CommUnit::endingText(bool* fault) const
{
    bool isFault = false;
    std::string text;
    switch (mEnding) {
    case EMPTY_FRAME:
        isFault = true;
        text = "the server sent an empty message";
        break;
    case LOG_ENDED:
        text = "the replayed log has ended";
        break;
    case BLANK_LINE:
        isFault = true;
        text = "line " + std::to_string(mLogLine) + " of the replayed log is empty";
        break;
    case FRAME_TOO_LONG:
        isFault = true;
        text = "the server sent a frame of " + std::to_string(mRefusedLength) + " bytes, longer than the limit of " +
               std::to_string(net::max_frame_length);
        break;
    case RECEIVE_FAILED:
        isFault = true;
        text = "the link to the server failed (" + mFailure + ")";
        break;
    // This branch covers LINK_CLOSED and also NOT_ENDED.
    default:
        text = "the server closed the link";
        break;
    }
    if (fault != nullptr)
        *fault = isFault;
    return text;
}

CommUnit& CommUnit::operator<<(const std::string& msg)
{
    if (mNetSS)
        *mNetSS << msg;
    return *this;
}

CommUnit& CommUnit::operator<<(const char* msg)
{
    if (mNetSS)
        *mNetSS << msg;
    return *this;
}

void CommUnit::send()
{
    if (mNetSS)
        mNetSS->send();
}

std::string CommUnit::logPath(const std::string& teamName, int unum, const std::string& host)
{
    std::ostringstream path;
    // For team "A", number 3 and host "h", this gives "logs/A-3/h.log".
    path << "logs/" << teamName << "-" << unum << "/" << host << ".log";
    return path.str();
}

void CommUnit::record(std::ostream& log, const std::string& msg)
{
    if (msg.empty() || !log.good())
        return;
    log << msg << '\n';
    // Flushed at once, so the log holds every message received up to the point where the program
    // stops.
    log.flush();
}
