/*
 * Reads the server's simulation time into Time and prints it back.
 */
#include "perception/Time.h"

#include "SoccerDefines.h"
#include "parser/SexpParser.h"

namespace perception {

Time::Time() : mNow(0.0f), mStep(serversetting::sim_step) {}

bool Time::update(const sexp_t* sexp)
{
    if (!parser::SexpParser::isList(sexp) || sexp->list == nullptr) {
        return false;
    }
    // Only the time is read; the step keeps its current value.
    return parser::SexpParser::parseValue(sexp->list->next, mNow);
}

std::ostream& operator<<(std::ostream& os, const Time& t)
{
    return os << "(time (now " << t.now() << "))";
}

} // namespace perception
