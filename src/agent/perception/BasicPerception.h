#ifndef PERCEPTION_BASICPERCEPTION_H
#define PERCEPTION_BASICPERCEPTION_H

#include <sexp.h>

namespace perception {

/** Base of every perceptor: reads the lists that follow its tag. */
class BasicPerception
{
public:
    BasicPerception() {}
    BasicPerception(const BasicPerception&) {}
    BasicPerception& operator=(const BasicPerception&) { return *this; }
    virtual ~BasicPerception() {}

    /**
     * Reads from @p sexp, the first element after the tag (the following
     * ones through its next link); true when the reading was complete.
     */
    virtual bool update(const sexp_t* sexp) = 0;
};

} // namespace perception

#endif
