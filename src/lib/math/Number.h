#ifndef LORVANE_MATH_NUMBER_H
#define LORVANE_MATH_NUMBER_H

// Clamping, sign, squaring and the one pseudo-random number source.

#include <cstdlib>
#include <ctime>

namespace math {

/// max when x > max, else min when x < min, else x
template <typename T>
inline T clamp(T x, T min, T max)
{
    if (x > max)
        return max;
    if (x < min)
        return min;
    return x;
}

/// 1, -1 or 0 (also for NaN)
template <typename T>
inline int sign(T x)
{
    if (x > T(0))
        return 1;
    if (x < T(0))
        return -1;
    return 0;
}

inline float pow2(float x)
{
    return x * x;
}
inline double pow2(double x)
{
    return x * x;
}

/// A pseudo-random number in [min, max]. The first call seeds the standard
/// generator from the clock. Not thread-safe: only the think thread calls it.
inline double random(double min, double max)
{
    static bool haveSet = false;
    if (!haveSet) {
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        haveSet = true;
    }
    const double r = static_cast<double>(std::rand());
    return (max - min) * (r / static_cast<double>(RAND_MAX)) + min;
}

} // namespace math

#endif
