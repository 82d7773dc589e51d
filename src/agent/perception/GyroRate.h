#ifndef PERCEPTION_GYRORATE_H
#define PERCEPTION_GYRORATE_H

#include "perception/BasicPerception.h"
#include "math/TVector.h"

#include <map>
#include <ostream>

namespace perception {

/** Three-axis readings by sensor id, as the gyroscope and the accelerometer give them. */
class VectorSensors : public BasicPerception
{
public:
    typedef std::map<unsigned int, math::Vector3f> TRateMap;

    /** The reading of sensor @p id; a zero vector when this record has none. */
    const math::Vector3f& rate(unsigned int id) const;

    const TRateMap& rates() const { return mRates; }

protected:
    TRateMap mRates;
};

/** Gyroscope readings by sensor id: (GYR (n NAME) (rt X Y Z)). */
class GyroRate : public VectorSensors
{
public:
    bool update(const sexp_t* sexp) override;
};

/** Accelerometer readings by sensor id: (ACC (n NAME) (a X Y Z)). */
class Accelerometer : public VectorSensors
{
public:
    bool update(const sexp_t* sexp) override;
};

std::ostream& operator<<(std::ostream& os, const GyroRate& g);
std::ostream& operator<<(std::ostream& os, const Accelerometer& a);

} // namespace perception

#endif
