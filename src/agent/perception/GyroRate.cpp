#include "perception/GyroRate.h"

#include "core/BodyNames.h"
#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <iostream>
#include <string>

namespace perception {

using parser::SexpParser;

namespace {

const math::Vector3f& zeroVector()
{
    static const math::Vector3f zero(0.0f, 0.0f, 0.0f);
    return zero;
}

// Reads (n NAME) (VALUE X Y Z) for the sensor kind @p tag into @p rates.
bool readVectorSensor(const sexp_t* sexp, const char* tag, const char* valueName,
                      const core::BodyNames::TSensorNameIdMap& names,
                      std::map<unsigned int, math::Vector3f>& rates)
{
    std::string name;
    if (!SexpParser::parseGivenValue(sexp, "n", name)) {
        std::cerr << "can not get the " << tag << " name!\n";
        return false;
    }
    const int id = core::BodyNames::findSensorIdByName(names, name);
    if (id < 0) {
        std::cerr << "unknown " << tag << " name: " << name << "\n";
        return false;
    }
    math::Vector3f v;
    bool ok = false;
    try {
        ok = SexpParser::parseGivenValue(sexp->next, valueName, v);
    } catch (const boost::bad_lexical_cast&) {
        ok = false;
    }
    if (!ok) {
        std::cerr << "can not get " << tag << " " << valueName << " value\n";
        return false;
    }
    rates[static_cast<unsigned int>(id)] = v;
    return true;
}

void writeVectorSensors(std::ostream& os, const char* tag,
                        const core::BodyNames::TSensorNameIdMap& names,
                        const std::map<unsigned int, math::Vector3f>& rates)
{
    os << "(" << tag << " ";
    for (const auto& r : rates) {
        os << "(name " << core::BodyNames::findSensorNameById(names, r.first) << ")(" << r.second << ")";
    }
    os << ")";
}

} // namespace

bool GyroRate::update(const sexp_t* sexp)
{
    return readVectorSensor(sexp, "GYR", "rt", core::BodyNames::current().gyroRates, mRates);
}

const math::Vector3f& GyroRate::rate(unsigned int id) const
{
    TRateMap::const_iterator it = mRates.find(id);
    return it == mRates.end() ? zeroVector() : it->second;
}

bool Accelerometer::update(const sexp_t* sexp)
{
    return readVectorSensor(sexp, "ACC", "a", core::BodyNames::current().accelerometers, mRates);
}

const math::Vector3f& Accelerometer::rate(unsigned int id) const
{
    TRateMap::const_iterator it = mRates.find(id);
    return it == mRates.end() ? zeroVector() : it->second;
}

std::ostream& operator<<(std::ostream& os, const GyroRate& g)
{
    writeVectorSensors(os, "GYR", core::BodyNames::current().gyroRates, g.rates());
    return os;
}

std::ostream& operator<<(std::ostream& os, const Accelerometer& a)
{
    writeVectorSensors(os, "ACC", core::BodyNames::current().accelerometers, a.rates());
    return os;
}

} // namespace perception
