/*
 * Parses a hear list and decides whether to keep the message. Time, source and text are read in
 * turn, and any failure is reported and returns false. Only text whose first letter marks our side
 * is accepted, and only while its stamp is fewer than MAX_AGE hundredths behind the hear time. The
 * diagnostic for a stale message can show the world model's game time through an atomic function
 * pointer set by setGameTimeReader.
 */
#include "perception/Hear.h"

#include "perception/Diagnostics.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "parser/SexpParser.h"
#include "perception/GameState.h"
#include "perception/Message.h"

namespace perception {

std::atomic<Hear::GameTimeReader> Hear::sGameTimeReader(nullptr);

namespace {

/// the whole atom must be a finite number
bool readDirection(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(begin, &end);
    // end must reach the end of the text, so "12abc" is rejected; overflow, infinity and NaN are
    // rejected too.
    if (end != begin + text.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

Hear::Hear() : mTime(0.0f), mSelf(false), mDirection(0.0f) {}

void Hear::setGameTimeReader(GameTimeReader reader)
{
    sGameTimeReader.store(reader);
}

bool Hear::update(const sexp_t* node)
{
    return update(node, GameState::getOurTeamIndex());
}

bool Hear::update(const sexp_t* node, serversetting::TTeamIndex ourSide)
{
    long long now = 0;
    // The hear time is also converted to hundredths in now, for the age check below.
    if (!parser::SexpParser::parseValue(node, mTime) || !Message::timeHundredths(mTime, now)) {
        diag() << "[Hear Perception] can not get time" << std::endl;
        return false;
    }

    node = node->next;
    std::string source;
    if (!parser::SexpParser::parseValue(node, source)) {
        diag() << "[Hear Perception] can not get direction" << std::endl;
        return false;
    }
    if (source == "self") {
        mSelf = true;
    } else {
        mSelf = false;
        if (!readDirection(source, mDirection)) {
            diag() << "[Hear Perception] can not parse the direction" << std::endl;
            return false;
        }
    }

    node = node->next;
    if (!parser::SexpParser::parseValue(node, mMsg)) {
        diag() << "[Hear Perception] can not get the message" << std::endl;
        return false;
    }

    // team talk of the other side, or no team talk at all
    if (mMsg.empty() || mMsg[0] != Message::sideLetter(ourSide))
        return false;

    const long long stamp = Message::readStamp(mMsg);
    const long long passed = now - stamp;
    if (passed < 0) {
        diag() << "[Hear Perception] this message comes from future" << std::endl;
        return false;
    }

    // Only the remainder within one second counts. With now 1250 and stamp 1140, passed is 110 and
    // age is 10, which is accepted; an age of 13 or more is rejected.
    const long long age = passed % 100;
    if (age >= MAX_AGE) {
        const GameTimeReader reader = sGameTimeReader.load();
        const float gameTime = reader != nullptr ? reader() : mTime;
        diag() << "nowTime" << gameTime << " hear message : " << mTime << ' ' << mSelf << ' ' << mDirection << ' '
               << mMsg << '\n'
               << "[Hear Perception] this message is too old!!!and t is" << age << std::endl;
        return false;
    }
    return true;
}

} // namespace perception
