/*
 * Holds a fixed number of values in a plain array and gives them vector arithmetic. Binary
 * operators build a new vector element by element, while compound operators change this one and
 * return *this so calls can be chained. Constructors, setters and accessors that assume a given
 * length check it with static_assert, so misuse fails at compile time. A vector can be cut down to
 * a shorter one by explicit construction or by assignment, and both keep only the leading
 * elements. Division multiplies by the reciprocal of the divisor.
 */
#ifndef LORVANE_MATH_TVECTOR_H
#define LORVANE_MATH_TVECTOR_H

// Fixed-size vector held by value. Default construction leaves numeric
// elements uninitialised; follow it with zero(), fill(), set() or an
// assignment.

#include <cmath>
#include <cstddef>
#include <ostream>
#include <type_traits>

#include "math/Angle.h"

namespace math {

template <typename DATATYPE, std::size_t ELEMENTS>
class TVector
{
public:
    typedef DATATYPE value_type;
    // A compile-time constant, so it can be used in static_assert checks and array bounds.
    static constexpr std::size_t size = ELEMENTS;

    TVector() {}

    TVector(DATATYPE x, DATATYPE y)
    {
        // A member function of a class template is instantiated only when it is called, so this
        // check fires only when the constructor is actually used on a vector of another length.
        static_assert(ELEMENTS == 2, "two-element constructor of a vector of another size");
        mEle[0] = x;
        mEle[1] = y;
    }

    TVector(const DATATYPE& x, const DATATYPE& y, const DATATYPE& z)
    {
        static_assert(ELEMENTS == 3, "three-element constructor of a vector of another size");
        mEle[0] = x;
        mEle[1] = y;
        mEle[2] = z;
    }

    /// the leading elements of a longer vector, e.g. the x-y part of a
    /// three-vector as a copy
    template <std::size_t N, typename = typename std::enable_if<(N > ELEMENTS)>::type>
    explicit TVector(const TVector<DATATYPE, N>& v)
    {
        // The enable_if on N > ELEMENTS leaves same-length copies to the implicit copy constructor
        // and rejects shorter sources. Being explicit, it never turns a Vector3f into a Vector2f
        // silently in a call. For example, (1, 2, 3) becomes (1, 2).
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] = v[i];
    }

    /// keeps the leading elements of a longer vector and drops the rest
    template <std::size_t N, typename = typename std::enable_if<(N > ELEMENTS)>::type>
    TVector& operator=(const TVector<DATATYPE, N>& v)
    {
        // This form is not explicit, so assigning a Vector3f to a Vector2f compiles and drops z.
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] = v[i];
        return *this;
    }

    TVector& set(const DATATYPE& x, const DATATYPE& y)
    {
        static_assert(ELEMENTS == 2, "set(x, y) of a vector of another size");
        mEle[0] = x;
        mEle[1] = y;
        return *this;
    }

    TVector& set(const DATATYPE& x, const DATATYPE& y, const DATATYPE& z)
    {
        static_assert(ELEMENTS == 3, "set(x, y, z) of a vector of another size");
        mEle[0] = x;
        mEle[1] = y;
        mEle[2] = z;
        return *this;
    }

    TVector& fill(const DATATYPE& v)
    {
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] = v;
        return *this;
    }

    // Reuses fill, so it returns *this and can be chained.
    TVector& zero() { return fill(DATATYPE(0)); }

    // There is no bounds check, so i must be below ELEMENTS.
    DATATYPE& operator[](std::size_t i) { return mEle[i]; }
    const DATATYPE& operator[](std::size_t i) const { return mEle[i]; }

    DATATYPE& x() { return mEle[0]; }
    const DATATYPE& x() const { return mEle[0]; }
    DATATYPE& y()
    {
        static_assert(ELEMENTS >= 2, "y() of a one-element vector");
        return mEle[1];
    }
    const DATATYPE& y() const
    {
        static_assert(ELEMENTS >= 2, "y() of a one-element vector");
        return mEle[1];
    }
    DATATYPE& z()
    {
        static_assert(ELEMENTS >= 3, "z() of a vector shorter than three");
        return mEle[2];
    }
    const DATATYPE& z() const
    {
        static_assert(ELEMENTS >= 3, "z() of a vector shorter than three");
        return mEle[2];
    }

    // Gives read access to the ELEMENTS contiguous values. The pointer is valid only while this
    // vector exists.
    const DATATYPE* get() const { return mEle; }

    /// the x-y part as a two-element copy (a snapshot: later changes of this
    /// vector do not show in it)
    TVector<DATATYPE, 2> xy() const
    {
        static_assert(ELEMENTS >= 2, "xy() of a one-element vector");
        return TVector<DATATYPE, 2>(mEle[0], mEle[1]);
    }

    TVector operator+(const TVector& v) const
    {
        // r starts uninitialised, but the loop writes every element before r is returned.
        TVector r;
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            r.mEle[i] = mEle[i] + v.mEle[i];
        return r;
    }

    TVector operator-(const TVector& v) const
    {
        TVector r;
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            r.mEle[i] = mEle[i] - v.mEle[i];
        return r;
    }

    TVector operator-() const
    {
        TVector r;
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            r.mEle[i] = -mEle[i];
        return r;
    }

    TVector operator*(const DATATYPE& s) const
    {
        TVector r;
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            r.mEle[i] = mEle[i] * s;
        return r;
    }

    // Makes one division and then ELEMENTS multiplications. For example, (2, 4) / 2 becomes (2, 4)
    // * 0.5, which is (1, 2). The result can differ in the last bit from dividing each element.
    TVector operator/(const DATATYPE& s) const { return (*this) * (DATATYPE(1) / s); }

    TVector& operator+=(const TVector& v)
    {
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] += v.mEle[i];
        return *this;
    }

    TVector& operator-=(const TVector& v)
    {
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] -= v.mEle[i];
        return *this;
    }

    TVector& operator*=(const DATATYPE& s)
    {
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] *= s;
        return *this;
    }

    /// multiplies by 1/s; no check for s == 0
    TVector& operator/=(const DATATYPE& s)
    {
        const DATATYPE r = DATATYPE(1) / s;
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            mEle[i] *= r;
        return *this;
    }

    DATATYPE dot(const TVector& v) const
    {
        // The sum starts from element 0 rather than from zero, which needs ELEMENTS >= 1. For
        // example, (1, 2, 3)·(4, 5, 6) is 4 + 10 + 18 = 32.
        DATATYPE sum = mEle[0] * v.mEle[0];
        for (std::size_t i = 1; i < ELEMENTS; ++i)
            sum += mEle[i] * v.mEle[i];
        return sum;
    }

    TVector cross(const TVector& v) const
    {
        static_assert(ELEMENTS == 3, "cross product of a vector other than a three-vector");
        // This is the right-handed cross product. For example, (1, 0, 0) × (0, 1, 0) gives (0·0 −
        // 0·1, 0·0 − 1·0, 1·1 − 0·0) = (0, 0, 1).
        return TVector(mEle[1] * v.mEle[2] - mEle[2] * v.mEle[1], mEle[2] * v.mEle[0] - mEle[0] * v.mEle[2],
                       mEle[0] * v.mEle[1] - mEle[1] * v.mEle[0]);
    }

    // Skips the square root, so it is cheaper when only comparing lengths. For (3, 4) it is 25,
    // and length() is 5.
    DATATYPE squareLength() const { return dot(*this); }

    DATATYPE length() const { return std::sqrt(squareLength()); }

    /// divides by the length; a zero vector becomes NaN
    TVector& normalize() { return (*this) /= length(); }

    TVector normalized() const
    {
        // Normalizes a copy, so this vector is unchanged.
        TVector r(*this);
        return r.normalize();
    }

    /// direction of the x-y part in degrees; 0 when both are below EPSILON
    AngDeg angle() const
    {
        static_assert(ELEMENTS >= 2, "angle() of a one-element vector");
        // The elements are converted to float first, so integer vectors such as Vector2i work too.
        // y is passed first, as with atan2.
        return atan2Deg(static_cast<float>(mEle[1]), static_cast<float>(mEle[0]));
    }

    bool isNan() const
    {
        // Returns at the first NaN. Infinite elements do not count as NaN.
        for (std::size_t i = 0; i < ELEMENTS; ++i)
            if (std::isnan(mEle[i]))
                return true;
        return false;
    }

private:
    DATATYPE mEle[ELEMENTS];
};

template <typename DATATYPE, std::size_t ELEMENTS>
inline TVector<DATATYPE, ELEMENTS> operator*(const DATATYPE& s, const TVector<DATATYPE, ELEMENTS>& v)
{
    // DATATYPE is deduced from both arguments, so 2 * v fails for a Vector2f because int and float
    // conflict. Write 2.0f * v instead.
    return v * s;
}

/// the elements in the stream's number format, separated by one blank
template <typename DATATYPE, std::size_t ELEMENTS>
inline std::ostream& operator<<(std::ostream& os, const TVector<DATATYPE, ELEMENTS>& v)
{
    // The blank goes only between elements, with none at the end and no newline. For example, (1,
    // 2.5) prints "1 2.5".
    for (std::size_t i = 0; i < ELEMENTS; ++i) {
        if (i > 0)
            os << ' ';
        os << v[i];
    }
    return os;
}

typedef TVector<float, 2> Vector2f;
typedef TVector<float, 3> Vector3f;
typedef TVector<float, 6> Vector6f;
typedef TVector<int, 2> Vector2i;

} // namespace math

#endif
