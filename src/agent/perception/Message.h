#ifndef LORVANE_PERCEPTION_MESSAGE_H
#define LORVANE_PERCEPTION_MESSAGE_H

// Team talk: the text that team mates say to each other through the server.
//
// A payload is the speaker's side letter ('L' for the left side, 'R' for any
// other), a time stamp (the hundredths of a second of the speaker's game
// time, one or two digits), a ',' and a body. Two body forms exist:
//
//   direct message   "SD" ft zoneX zoneY fastest     e.g. SD3CBF
//                    ft one digit; the other three are 'A' + value, so a
//                    zone of -1 (unknown) is '@'
//   status sentence  'S' ('A'+recv) 'A' fall bx by rx ry   (16 characters)
//
// The payload travels through the server from any player, opponents
// included, so every decoder here checks lengths and ranges and never
// reads past the text.

#include <string>

#include "SoccerDefines.h"
#include "configuration/Formation.h"

/// a plain position of the status sentence (x and y are used)
struct mVector3f
{
    float x;
    float y;
    float z;
};

class Message
{
public:
    typedef configuration::Formation::FormationType FormationType;

    /// limits of what a direct message may carry
    static constexpr int MIN_ZONE = -1; ///< -1 stands for "no zone"
    static constexpr int MAX_ZONE_X = 8;
    static constexpr int MAX_ZONE_Y = 5;
    static constexpr unsigned int MIN_FASTEST_NUM = 1;
    static constexpr unsigned int MAX_FASTEST_NUM = 11;

    /// where the body of a payload starts when the text holds no ',' among
    /// its first BODY_SEARCH characters: right after index BODY_SEARCH
    static constexpr std::string::size_type BODY_SEARCH = 20;

    /// length of a status sentence body
    static constexpr std::string::size_type SEN1_LENGTH = 16;

    Message();
    virtual ~Message();

    // ---- payload framing, shared by the say command and the hear filter

    /// 'L' when the side is left, 'R' for any other side
    static char sideLetter(serversetting::TTeamIndex side);

    /// the hundredths of a time: the integer part of 100 x time, taken from
    /// the float product with a slack of 0.01 hundredths for the float error
    /// of a two-decimal time (5.02 gives 502, 0.53 gives 53, 12.345 gives
    /// 1234). The say command and the hear filter must both use it. False
    /// for a time that is not finite or lies beyond any game (>= 1e7 s).
    static bool timeHundredths(float time, long long& hundredths);

    /// the stamp that a message said at this game time carries: the
    /// hundredths of a second, 0 to 99 (0 for an unusable time)
    static unsigned int timeStamp(float time);

    /// the whole payload for a body said at this game time by this side:
    /// side letter, stamp, ',' and the body
    static std::string makePayload(serversetting::TTeamIndex side, float time, const std::string& body);

    /// index of the first body character of a payload (the text after the
    /// first ',' among the first 20 characters, or after index 20); may lie
    /// at or past the end of the text
    static std::string::size_type bodyStart(const std::string& text);

    /// the stamp of a payload: the decimal integer after the side letter, up
    /// to the first ','; 0 when none can be read there. Digits beyond
    /// MAX_STAMP saturate at MAX_STAMP, so any digit string is harmless.
    static long long readStamp(const std::string& text);
    static constexpr long long MAX_STAMP = 1000000000LL;

    // ---- direct message

    /// the body "SD" ft zoneX zoneY fastest. Values the decoder would refuse
    /// are not written as they are: a formation type outside 0-7 is written
    /// as FT_NULL, a zone out of range as '@' (-1), and a fastest number
    /// outside 1-11 as '@' (which the decoder refuses)
    static std::string MakeDirectMsg(FormationType ft, int passZoneX, int passZoneY, unsigned int fastestNum);

    /// decodes a whole heard payload. On success the formation, zone and
    /// fastest number are set and the result is true. A body that does not
    /// start with 'S' clears isMyTeam; anything else that is not a direct
    /// message in range (zone x -1 or 0-8, zone y -1 or 0-5, fastest 1-11,
    /// complete) changes nothing and gives false.
    bool DestructDirectMsg(const std::string& text);

    // ---- status sentence

    /// the 16-character status body; target is not used
    static std::string makeSen1(int target, int recvNum, bool isFall, const mVector3f& ballPos,
                                const mVector3f& roboPos);

    /// decodes a payload whose body is a status sentence; false (and no
    /// change) unless the body holds 16 characters of the right form
    bool DestructSen1(const std::string& text);

    // ---- what was decoded

    FormationType getFormation() const { return mFT; }
    int getZoneX() const { return mpassZoneX; }
    int getZoneY() const { return mpassZoneY; }
    unsigned int getFastestNum() const { return mFastestNum; }

    bool isMyTeam() const { return mIsMyTeam; }
    /// the body of the last status sentence decoded
    const std::string& sentence() const { return mMsg; }
    int getRecvNum() const { return mRecvNum; }
    bool isFall() const { return mIsFall; }
    const mVector3f& getBallPos() const { return mBallPos; }
    const mVector3f& getRoboPos() const { return mRoboPos; }

private:
    std::string mMsg;
    bool mIsMyTeam;
    int mRecvNum;
    bool mIsFall;
    mVector3f mBallPos;
    mVector3f mRoboPos;
    FormationType mFT;
    int mpassZoneX;
    int mpassZoneY;
    unsigned int mFastestNum;
};

#endif // LORVANE_PERCEPTION_MESSAGE_H
