#ifndef PERCEPTION_TIME_H
#define PERCEPTION_TIME_H

#include "perception/BasicPerception.h"

#include <ostream>

namespace perception {

/** The server's simulation time of a message and the step it stands for. */
class Time : public BasicPerception
{
public:
    Time();

    float now() const { return mNow; }
    float& now() { return mNow; }
    float step() const { return mStep; }
    float& step() { return mStep; }

    /** (now T): the second element of the first sub-list, whatever its name. */
    bool update(const sexp_t* sexp) override;

private:
    float mNow;
    float mStep;
};

std::ostream& operator<<(std::ostream& os, const Time& t);

} // namespace perception

#endif
