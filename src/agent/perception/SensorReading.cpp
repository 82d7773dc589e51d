/*
 * Helpers shared by perceptors: one resolves a (n NAME) element to a sensor id and reports
 * failures on the diagnostic stream, the other reads a named three-number vector.
 */
#include "perception/SensorReading.h"

#include "perception/Diagnostics.h"

#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <iostream>
#include <string>

namespace perception {

int readSensorId(const sexp_t* sexp, const core::BodyNames::TSensorNameIdMap& names, const char* noName,
                 const char* unknown)
{
    const char* name = nullptr;
    if (!parser::SexpParser::parseGivenValue(sexp, "n", name)) {
        diag() << noName;
        return -1;
    }
    const int id = core::BodyNames::findSensorIdByName(names, name);
    if (id < 0) {
        diag() << unknown << name << "\n";
        return -1;
    }
    return id;
}

bool readGivenVector(const sexp_t* sexp, const char* name, math::Vector3f& v)
{
    try {
        return parser::SexpParser::parseGivenValue(sexp, name, v);
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

} // namespace perception
