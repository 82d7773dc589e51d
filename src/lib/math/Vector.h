#ifndef LORVANE_MATH_VECTOR_H
#define LORVANE_MATH_VECTOR_H

// Conversions between Cartesian and polar 2-D vectors. A polar vector holds
// (distance, direction in degrees).

#include "math/Angle.h"
#include "math/TVector.h"

namespace math {

/// (r, theta) to (x, y)
inline Vector2f pol2xyz(const Vector2f& v)
{
    return Vector2f(v[0] * cosDeg(v[1]), v[0] * sinDeg(v[1]));
}

/// (x, y) to (length, direction)
inline Vector2f xyz2pol(const Vector2f& v)
{
    return Vector2f(v.length(), v.angle());
}

/// signed difference between the directions of a and b, in [-180, 180]
inline AngDeg calClipAng(const Vector2f& a, const Vector2f& b)
{
    return normalizeAngle(a.angle() - b.angle());
}

} // namespace math

#endif
