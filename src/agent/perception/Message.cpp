#include "perception/Message.h"

#include <cmath>

namespace {

const char DIRECT_HEAD = 'S';
const char DIRECT_KIND = 'D';
const char SEN1_THIRD = 'A';

/// what a float product 100 x time may lack of its whole hundredths
const double TRUNCATION_SLACK = 0.01;

/// 'A' + value, the letter code of zones and uniform numbers
char letterOf(int value)
{
    return static_cast<char>('A' + value);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// integer part of 100 x v (float product), bounded so that the conversion
/// is defined for any input; NaN reads as 0
long long centimetres(float v)
{
    const float scaled = 100.0f * v;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 1.0e9f)
        return 999999999LL;
    if (scaled <= -1.0e9f)
        return -999999999LL;
    return static_cast<long long>(scaled);
}

/// three characters of a status number: hundreds (mod 10), tens, units of
/// |n|; a negative value writes its hundreds digit d as the letter 'A' + d
void appendSen1Number(std::string& out, float v)
{
    const long long n = centimetres(v);
    const long long m = n < 0 ? -n : n;
    const int hundreds = static_cast<int>((m / 100) % 10);
    out += n < 0 ? static_cast<char>('A' + hundreds) : static_cast<char>('0' + hundreds);
    out += static_cast<char>('0' + (m / 10) % 10);
    out += static_cast<char>('0' + m % 10);
}

bool readSen1Number(const std::string& text, std::string::size_type at, float& v)
{
    const char h = text[at];
    const char t = text[at + 1];
    const char u = text[at + 2];
    if (!isDigit(t) || !isDigit(u))
        return false;
    int hundreds;
    bool negative;
    if (isDigit(h)) {
        hundreds = h - '0';
        negative = false;
    } else if (h >= 'A' && h <= 'J') {
        hundreds = h - 'A';
        negative = true;
    } else {
        return false;
    }
    const int n = hundreds * 100 + (t - '0') * 10 + (u - '0');
    v = static_cast<float>(negative ? -n : n) / 100.0f;
    return true;
}

} // namespace

Message::Message()
    : mIsMyTeam(true), mRecvNum(0), mIsFall(false), mFT(configuration::Formation::FT_HOME), mpassZoneX(-1),
      mpassZoneY(-1), mFastestNum(4)
{
    mBallPos.x = mBallPos.y = mBallPos.z = 0.0f;
    mRoboPos.x = mRoboPos.y = mRoboPos.z = 0.0f;
}

Message::~Message() {}

char Message::sideLetter(serversetting::TTeamIndex side)
{
    return side == serversetting::TI_LEFT ? 'L' : 'R';
}

bool Message::timeHundredths(float time, long long& hundredths)
{
    if (!std::isfinite(time) || std::fabs(time) >= 1.0e7f)
        return false;
    // The say command and the hear filter must agree on this number, and
    // the server's times have two decimals that a float holds only nearly:
    // 5.02f is 5.0199999..., 0.53f * 100 is 52.9999962 in float. Take the
    // float product and allow it a hundredth of a hundredth before
    // truncating, which gives the exact hundredths of every two-decimal
    // time below 2048 s (a game lasts 600 s) and still truncates a third
    // decimal (12.345 gives 1234).
    const float scaled = 100.0f * time;
    const double magnitude = std::fabs(static_cast<double>(scaled)) + TRUNCATION_SLACK;
    const long long whole = static_cast<long long>(magnitude);
    hundredths = scaled < 0.0f ? -whole : whole;
    return true;
}

unsigned int Message::timeStamp(float time)
{
    long long h = 0;
    if (!timeHundredths(time, h))
        return 0;
    long long stamp = h % 100;
    if (stamp < 0)
        stamp += 100;
    return static_cast<unsigned int>(stamp);
}

std::string Message::makePayload(serversetting::TTeamIndex side, float time, const std::string& body)
{
    std::string payload(1, sideLetter(side));
    payload += std::to_string(timeStamp(time));
    payload += ',';
    payload += body;
    return payload;
}

std::string::size_type Message::bodyStart(const std::string& text)
{
    const std::string::size_type limit = text.size() < BODY_SEARCH ? text.size() : BODY_SEARCH;
    for (std::string::size_type i = 0; i < limit; ++i) {
        if (text[i] == ',')
            return i + 1;
    }
    return BODY_SEARCH + 1;
}

long long Message::readStamp(const std::string& text)
{
    std::string::size_type i = 1; // after the side letter
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (value < MAX_STAMP) {
            value = value * 10 + (text[i] - '0');
            if (value > MAX_STAMP)
                value = MAX_STAMP;
        }
    }
    return negative ? -value : value;
}

std::string Message::MakeDirectMsg(FormationType ft, int passZoneX, int passZoneY, unsigned int fastestNum)
{
    int ftValue = static_cast<int>(ft);
    if (ftValue < 0 || ftValue > static_cast<int>(configuration::Formation::FT_NULL))
        ftValue = static_cast<int>(configuration::Formation::FT_NULL);
    if (passZoneX < MIN_ZONE || passZoneX > MAX_ZONE_X)
        passZoneX = MIN_ZONE;
    if (passZoneY < MIN_ZONE || passZoneY > MAX_ZONE_Y)
        passZoneY = MIN_ZONE;

    std::string body;
    body += DIRECT_HEAD;
    body += DIRECT_KIND;
    body += static_cast<char>('0' + ftValue);
    body += letterOf(passZoneX);
    body += letterOf(passZoneY);
    if (fastestNum >= MIN_FASTEST_NUM && fastestNum <= MAX_FASTEST_NUM)
        body += letterOf(static_cast<int>(fastestNum));
    else
        body += letterOf(-1);
    return body;
}

bool Message::DestructDirectMsg(const std::string& text)
{
    const std::string::size_type b = bodyStart(text);
    if (b >= text.size())
        return false;
    if (text[b] != DIRECT_HEAD) {
        mIsMyTeam = false;
        return false;
    }
    if (b + 1 >= text.size() || text[b + 1] != DIRECT_KIND)
        return false;

    FormationType ft = configuration::Formation::FT_HOME;
    if (b + 2 < text.size() && text[b + 2] >= '0' && text[b + 2] <= '6')
        ft = static_cast<FormationType>(text[b + 2] - '0');

    if (b + 5 >= text.size())
        return false;
    const int zoneX = text[b + 3] - 'A';
    const int zoneY = text[b + 4] - 'A';
    const int fastest = text[b + 5] - 'A';
    if (zoneX < MIN_ZONE || zoneX > MAX_ZONE_X || zoneY < MIN_ZONE || zoneY > MAX_ZONE_Y ||
        fastest < static_cast<int>(MIN_FASTEST_NUM) || fastest > static_cast<int>(MAX_FASTEST_NUM))
        return false;

    mFT = ft;
    mpassZoneX = zoneX;
    mpassZoneY = zoneY;
    mFastestNum = static_cast<unsigned int>(fastest);
    return true;
}

std::string Message::makeSen1(int /*target*/, int recvNum, bool isFall, const mVector3f& ballPos,
                              const mVector3f& roboPos)
{
    std::string body;
    body.reserve(SEN1_LENGTH);
    body += DIRECT_HEAD;
    body += letterOf(recvNum);
    body += SEN1_THIRD;
    body += isFall ? '0' : '1';
    appendSen1Number(body, ballPos.x);
    appendSen1Number(body, ballPos.y);
    appendSen1Number(body, roboPos.x);
    appendSen1Number(body, roboPos.y);
    return body;
}

bool Message::DestructSen1(const std::string& text)
{
    const std::string::size_type b = bodyStart(text);
    if (b >= text.size() || text.size() - b < SEN1_LENGTH)
        return false;
    if (text[b] != DIRECT_HEAD || text[b + 2] != SEN1_THIRD)
        return false;

    float values[4];
    for (int i = 0; i < 4; ++i) {
        if (!readSen1Number(text, b + 4 + 3 * i, values[i]))
            return false;
    }
    mMsg = text.substr(b);
    mRecvNum = text[b + 1] - 'A';
    mIsFall = text[b + 3] == '0';
    mBallPos.x = values[0];
    mBallPos.y = values[1];
    mRoboPos.x = values[2];
    mRoboPos.y = values[3];
    return true;
}
