#include "perception/Hear.h"

#include "parser/SexpParser.h"

#include <iostream>

namespace perception {

using parser::SexpParser;

bool Hear::update(const sexp_t* sexp)
{
    if (!SexpParser::parseValue(sexp, mTime)) {
        std::cerr << "[Hear Perception] can not get time\n";
        return false;
    }
    const sexp_t* source = sexp->next;
    std::string from;
    if (!SexpParser::parseValue(source, from)) {
        std::cerr << "[Hear Perception] can not get direction\n";
        return false;
    }
    mSelf = from == "self";
    if (!mSelf && !SexpParser::parseValue(source, mDirection)) {
        std::cerr << "[Hear Perception] can not parse the direction\n";
        return false;
    }
    if (!SexpParser::parseValue(source->next, mMsg)) {
        std::cerr << "[Hear Perception] can not get the message\n";
        return false;
    }
    return true;
}

} // namespace perception
