#ifndef LORVANE_MATH_ANGLE_H
#define LORVANE_MATH_ANGLE_H

// Angles in degrees and the trigonometry on them. Every angle of the program
// is held in degrees; the conversion to radians happens only here, at the
// calls into the C math library (which are made in double precision).

#include <cmath>
#include <limits>

namespace math {

typedef float AngDeg;

/// near-zero tolerance of the angle and transform helpers
const float EPSILON = 0.0001f;

const double PI_D = 3.141592653589793;

inline float deg2Rad(float x)
{
    return static_cast<float>(static_cast<double>(x) * PI_D / 180.0);
}

inline float rad2Deg(float x)
{
    const float product = 180.0f * x;
    return static_cast<float>(static_cast<double>(product) / PI_D);
}

inline double rad2Deg(double x)
{
    return 180.0 * x / PI_D;
}

inline float sinDeg(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(deg2Rad(x))));
}

inline float cosDeg(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(deg2Rad(x))));
}

inline float tanDeg(float x)
{
    return static_cast<float>(std::tan(static_cast<double>(deg2Rad(x))));
}

inline AngDeg atanDeg(float x)
{
    return rad2Deg(static_cast<float>(std::atan(static_cast<double>(x))));
}

/// direction of (x, y); 0 for a vector too short to have one
inline AngDeg atan2Deg(float y, float x)
{
    if (std::fabs(y) < EPSILON && std::fabs(x) < EPSILON)
        return 0.0f;
    return rad2Deg(static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))));
}

inline AngDeg asinDeg(float x)
{
    if (x >= 1.0f)
        return 90.0f;
    if (x <= -1.0f)
        return -90.0f;
    return rad2Deg(static_cast<float>(std::asin(static_cast<double>(x))));
}

inline AngDeg acosDeg(float x)
{
    if (x >= 1.0f)
        return 0.0f;
    if (x <= -1.0f)
        return 180.0f;
    return rad2Deg(static_cast<float>(std::acos(static_cast<double>(x))));
}

/// wraps an angle into [-180, 180]; 180 and -180 are both kept as they are.
/// An infinite angle has no direction and gives NaN; NaN stays NaN.
inline AngDeg normalizeAngle(AngDeg a)
{
    if (!std::isfinite(a))
        return std::isnan(a) ? a : std::numeric_limits<float>::quiet_NaN();
    // Far outside one turn, take the remainder first (exact in floating
    // point) so that the loops below run at most once. Stepping by 360 alone
    // would never finish once 360 is below the float spacing of a.
    if (std::fabs(a) > 36000.0f)
        a = std::fmod(a, 360.0f);
    while (a > 180.0f)
        a -= 360.0f;
    while (a < -180.0f)
        a += 360.0f;
    return a;
}

/// signed difference from a2 to a1, in [-180, 180]
inline AngDeg calClipAng(AngDeg a1, AngDeg a2)
{
    return normalizeAngle(a1 - a2);
}

/// direction halfway through the interval that runs counter-clockwise from
/// angMin to angMax
inline AngDeg calBisectorTwoAngles(AngDeg angMin, AngDeg angMax)
{
    AngDeg m = (angMin + angMax) * 0.5f;
    if (angMin > angMax)
        m += 180.0f;
    return normalizeAngle(m);
}

/// whether ang lies in the interval running counter-clockwise from angMin to
/// angMax; bounds are excluded for a plain interval and included for one
/// that wraps through 0 (or whose bounds are equal: the whole circle)
inline bool isAngInInterval(AngDeg ang, AngDeg angMin, AngDeg angMax)
{
    if (360.0f + ang < 360.0f)
        ang += 360.0f;
    if (360.0f + angMin < 360.0f)
        angMin += 360.0f;
    if (360.0f + angMax < 360.0f)
        angMax += 360.0f;

    if (angMin < angMax)
        return angMin < ang && ang < angMax;
    return ang <= angMax || ang >= angMin;
}

} // namespace math

#endif
