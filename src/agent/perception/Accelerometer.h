#ifndef PERCEPTION_ACCELEROMETER_H
#define PERCEPTION_ACCELEROMETER_H

// The accelerometer shares its form with the gyroscope.
#include "perception/GyroRate.h"

#endif
