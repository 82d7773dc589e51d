#include "perception/ForceResistance.h"

#include "core/BodyNames.h"
#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <iostream>
#include <string>

namespace perception {

using parser::SexpParser;

namespace {

bool readVector(const sexp_t* sexp, const char* name, math::Vector3f& v)
{
    try {
        return SexpParser::parseGivenValue(sexp, name, v);
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

} // namespace

bool ForceResistance::update(const sexp_t* sexp)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().forceResistances;
    std::string name;
    if (!SexpParser::parseGivenValue(sexp, "n", name)) {
        std::cerr << "can not get the FRP name!\n";
        return false;
    }
    const int id = core::BodyNames::findSensorIdByName(names, name);
    if (id < 0) {
        std::cerr << "unknown FRP name: " << name << "\n";
        return false;
    }
    FeedBack fb;
    const sexp_t* c = sexp->next;
    if (!readVector(c, "c", fb.pos)) {
        std::cerr << "can not get the FRP c! \n";
        return false;
    }
    if (!readVector(c->next, "f", fb.force)) {
        std::cerr << "can not get the FRP f! \n";
        return false;
    }
    mVals[static_cast<unsigned int>(id)] = fb;
    return true;
}

std::ostream& operator<<(std::ostream& os, const ForceResistance& f)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().forceResistances;
    os << "(FRP ";
    for (const auto& v : f.vals()) {
        os << "(n " << core::BodyNames::findSensorNameById(names, v.first) << " (c " << v.second.pos
           << ")(f " << v.second.force << "))";
    }
    return os << ")";
}

} // namespace perception
