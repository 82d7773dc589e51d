#ifndef LORVANE_MATH_TRANSMATRIX_H
#define LORVANE_MATH_TRANSMATRIX_H

// The rigid transform lives in math/Matrix.h beside rodrigues and rot2omega.
#include "math/Matrix.h"

#endif
