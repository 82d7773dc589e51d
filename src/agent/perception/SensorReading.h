#ifndef PERCEPTION_SENSORREADING_H
#define PERCEPTION_SENSORREADING_H

#include "core/BodyNames.h"
#include "math/TVector.h"

#include <sexp.h>

namespace perception {

/**
 * Reads (n NAME) and looks NAME up in @p names: the sensor's id, or -1 after
 * one line on standard error, @p noName when there is no name, else
 * @p unknown followed by the name.
 */
int readSensorId(const sexp_t* sexp, const core::BodyNames::TSensorNameIdMap& names, const char* noName,
                 const char* unknown);

/** Reads (NAME X Y Z); false when it does not read in full. */
bool readGivenVector(const sexp_t* sexp, const char* name, math::Vector3f& v);

} // namespace perception

#endif
