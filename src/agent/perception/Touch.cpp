/*
 * Reads one touch list into Touch's id-to-value map, resolving the sensor name through the current
 * body's touch table, and prints the map back by name.
 */
#include "perception/Touch.h"

#include "perception/Diagnostics.h"

#include "core/BodyNames.h"
#include "parser/SexpParser.h"
#include "perception/SensorReading.h"

#include <iostream>
#include <string>

namespace perception {

using parser::SexpParser;

bool Touch::update(const sexp_t* sexp)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().touches;
    const int id = readSensorId(sexp, names, "can not get the TCH name! \n", "unknown TCH name: ");
    if (id < 0) {
        return false;
    }
    int val = 0;
    if (!SexpParser::parseGivenValue(sexp->next, "val", val)) {
        diag() << "can not get the TCH val! \n";
        return false;
    }
    // The map is keyed by id, so a sensor read twice keeps its later value; the map keeps ids in
    // ascending order for printing.
    mVals[static_cast<unsigned int>(id)] = val;
    return true;
}

std::ostream& operator<<(std::ostream& os, const Touch& t)
{
    const core::BodyNames::TSensorNameIdMap& names = core::BodyNames::current().touches;
    os << "(TCH ";
    for (const auto& v : t.vals()) {
        os << "(name " << core::BodyNames::findSensorNameById(names, v.first) << ")(val " << v.second << ")";
    }
    return os << ")";
}

} // namespace perception
