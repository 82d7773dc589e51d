/*
 * Declares the touch perceptor, which holds the last value read for each touch sensor id, together
 * with its stream output.
 */
#ifndef PERCEPTION_TOUCH_H
#define PERCEPTION_TOUCH_H

#include "perception/BasicPerception.h"

#include <map>
#include <ostream>

namespace perception {

/** Touch perceptors: (TCH (n NAME) (val V)). */
class Touch : public BasicPerception
{
public:
    typedef std::map<unsigned int, int> TValMap;

    bool update(const sexp_t* sexp) override;

    const TValMap& vals() const { return mVals; }

private:
    TValMap mVals;
};

std::ostream& operator<<(std::ostream& os, const Touch& t);

} // namespace perception

#endif
