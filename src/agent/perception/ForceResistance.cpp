/*
 * Parses one FRP list into the foot-pressure map keyed by sensor id, and prints the map back in
 * the server's list form. update reads the name first, then the c and f vectors in that order; a
 * failure at any step returns false and leaves the map unchanged.
 */
#include "perception/ForceResistance.h"

#include "perception/Diagnostics.h"

#include "core/BodyNames.h"
#include "perception/SensorReading.h"

#include <iostream>
#include <string>

namespace perception {

bool ForceResistance::update(const sexp_t* sexp)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().forceResistances;
    const int id = readSensorId(sexp, names, "can not get the FRP name!\n", "unknown FRP name: ");
    if (id < 0) {
        return false;
    }
    FeedBack fb;
    const sexp_t* c = sexp->next;
    if (!readGivenVector(c, "c", fb.pos)) {
        diag() << "can not get the FRP c! \n";
        return false;
    }
    if (!readGivenVector(c->next, "f", fb.force)) {
        diag() << "can not get the FRP f! \n";
        return false;
    }
    // A new reading for an id already held replaces the old one.
    mVals[static_cast<unsigned int>(id)] = fb;
    return true;
}

std::ostream& operator<<(std::ostream& os, const ForceResistance& f)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().forceResistances;
    os << "(FRP ";
    for (const auto& v : f.vals()) {
        os << "(n " << core::BodyNames::findSensorNameById(names, v.first) << " (c " << v.second.pos << ")(f "
           << v.second.force << "))";
    }
    return os << ")";
}

} // namespace perception
