/*
 * Reads gyroscope and accelerometer lists into a map of three-axis vectors by sensor id, and
 * prints them back. Both kinds share readVectorSensor and writeVectorSensors. They differ only in
 * their tag, their value name and the name table taken from core::BodyNames::current().
 */
#include "perception/GyroRate.h"

#include "perception/Diagnostics.h"

#include "core/BodyNames.h"
#include "perception/SensorReading.h"

#include <iostream>
#include <string>

namespace perception {

namespace {

const math::Vector3f& zeroVector()
{
    // One static zero vector lets rate return a reference even for ids with no reading.
    static const math::Vector3f zero(0.0f, 0.0f, 0.0f);
    return zero;
}

// Reads (n NAME) (VALUE X Y Z) for the sensor kind @p tag into @p rates.
bool readVectorSensor(const sexp_t* sexp, const char* tag, const char* valueName,
                      const core::BodyNames::TSensorNameIdMap& names,
                      std::map<unsigned int, math::Vector3f>& rates)
{
    // The diagnostic texts are built from the tag, for example "can not get the GYR name!" for a
    // gyroscope.
    const std::string noName = std::string("can not get the ") + tag + " name!\n";
    const std::string unknown = std::string("unknown ") + tag + " name: ";
    const int id = readSensorId(sexp, names, noName.c_str(), unknown.c_str());
    if (id < 0) {
        return false;
    }
    math::Vector3f v;
    if (!readGivenVector(sexp->next, valueName, v)) {
        diag() << "can not get " << tag << " " << valueName << " value\n";
        return false;
    }
    // A new reading for an id overwrites the old one; on any failure the map keeps what it had.
    rates[static_cast<unsigned int>(id)] = v;
    return true;
}

void writeVectorSensors(std::ostream& os, const char* tag, const core::BodyNames::TSensorNameIdMap& names,
                        const std::map<unsigned int, math::Vector3f>& rates)
{
    os << "(" << tag << " ";
    for (const auto& r : rates) {
        // Entries come out in ascending id order, as std::map keeps them, each as (name NAME)
        // followed by the vector in parentheses.
        os << "(name " << core::BodyNames::findSensorNameById(names, r.first) << ")(" << r.second << ")";
    }
    os << ")";
}

} // namespace

const math::Vector3f& VectorSensors::rate(unsigned int id) const
{
    TRateMap::const_iterator it = mRates.find(id);
    return it == mRates.end() ? zeroVector() : it->second;
}

bool GyroRate::update(const sexp_t* sexp)
{
    return readVectorSensor(sexp, "GYR", "rt", core::BodyNames::current().gyroRates, mRates);
}

bool Accelerometer::update(const sexp_t* sexp)
{
    return readVectorSensor(sexp, "ACC", "a", core::BodyNames::current().accelerometers, mRates);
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
