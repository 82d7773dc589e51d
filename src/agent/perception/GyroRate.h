#ifndef PERCEPTION_GYRORATE_H
#define PERCEPTION_GYRORATE_H

#include "perception/BasicPerception.h"
#include "math/TVector.h"

#include <map>
#include <ostream>

namespace perception {

/** Gyroscope readings by sensor id: (GYR (n NAME) (rt X Y Z)). */
class GyroRate : public BasicPerception
{
public:
    typedef std::map<unsigned int, math::Vector3f> TRateMap;

    bool update(const sexp_t* sexp) override;

    /** The reading of sensor @p id; a zero vector when this record has none. */
    const math::Vector3f& rate(unsigned int id) const;

    const TRateMap& rates() const { return mRates; }

private:
    TRateMap mRates;
};

/** Accelerometer readings by sensor id: (ACC (n NAME) (a X Y Z)). */
class Accelerometer : public BasicPerception
{
public:
    typedef std::map<unsigned int, math::Vector3f> TRateMap;

    bool update(const sexp_t* sexp) override;

    /** The reading of sensor @p id; a zero vector when this record has none. */
    const math::Vector3f& rate(unsigned int id) const;

    const TRateMap& rates() const { return mRates; }

private:
    TRateMap mRates;
};

std::ostream& operator<<(std::ostream& os, const GyroRate& g);
std::ostream& operator<<(std::ostream& os, const Accelerometer& a);

} // namespace perception

#endif
