#ifndef ACTION_ACTION_H
#define ACTION_ACTION_H

#include <boost/shared_ptr.hpp>

#include <ostream>
#include <string>

namespace action {

/** An effector command; its text is sent to the server as one frame. */
class Action
{
public:
    virtual ~Action() {}

    /** The command text. */
    virtual std::string command() const = 0;
};

typedef boost::shared_ptr<Action> ActionPtr;

/** Writes the action's command text. */
std::ostream& operator<<(std::ostream& os, const Action& act);

/**
 * A number as command texts write it: the default floating-point form (up
 * to six significant digits, no trailing zeros) in the classic locale,
 * whatever the process locale is.
 */
std::string formatNumber(float v);

} // namespace action

#endif
