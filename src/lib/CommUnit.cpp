#include "CommUnit.h"

#include <ostream>
#include <sstream>

CommUnit::CommUnit() {}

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
    mNetSS.reset(new net::PrefixedSocketStream<net::TCPSocket>(address, port));
}

void CommUnit::disconnect()
{
    mNetSS.reset(); // the socket stream goes before another one can be made
    mIFSS.reset();
}

CommUnit& CommUnit::operator>>(std::string& msg)
{
    if (mNetSS) {
        *mNetSS >> msg;
    } else if (mIFSS) {
        msg.clear();
        std::getline(*mIFSS, msg);
    }
    return *this;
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
    path << "logs/" << teamName << "-" << unum << "/" << host << ".log";
    return path.str();
}

void CommUnit::record(std::ostream& log, const std::string& msg)
{
    if (msg.empty() || !log.good())
        return;
    log << msg << '\n';
    log.flush();
}
