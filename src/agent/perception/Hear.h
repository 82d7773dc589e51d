#ifndef PERCEPTION_HEAR_H
#define PERCEPTION_HEAR_H

// STAND-IN for the hear perception: reads the three atoms of a hear list
// (time, source, text) without the team-talk filter. The hearing and
// team-talk part replaces this file.

#include "perception/BasicPerception.h"
#include "math/Angle.h"

#include <string>

namespace perception {

class Hear : public BasicPerception
{
public:
    Hear() : mTime(0), mSelf(false), mDirection(0) {}

    /** TIME SOURCE TEXT; true when all three were read. */
    bool update(const sexp_t* sexp) override;

    float time() const { return mTime; }
    bool isSelfMsg() const { return mSelf; }
    math::AngDeg direction() const { return mDirection; }
    const std::string& message() const { return mMsg; }

private:
    float mTime;
    bool mSelf;
    math::AngDeg mDirection;
    std::string mMsg;
};

} // namespace perception

#endif
