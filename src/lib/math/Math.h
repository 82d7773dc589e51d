#ifndef LORVANE_MATH_MATH_H
#define LORVANE_MATH_MATH_H

// All of the math library in one include.
#include "math/Angle.h"
#include "math/Number.h"
#include "math/TVector.h"
#include "math/TMatrix.h"
#include "math/Vector.h"
#include "math/Matrix.h"

#endif
