#ifndef LORVANE_MATH_TLINE2_H
#define LORVANE_MATH_TLINE2_H

// A straight line on the field plane, held as mA*y + mB*x + mC = 0.
// Note the order: mA multiplies y and mB multiplies x. Lines built from points
// have mA = 1 (mB = minus the slope) or, for a vertical line, mA = 0 and mB = 1.

#include <cfloat>
#include <cmath>
#include <iostream>

#include "math/Angle.h"
#include "math/Number.h"
#include "math/TVector.h"

namespace math {

template <typename T>
class TLine2
{
public:
    typedef TVector<T, 2> Point;

    TLine2(T a, T b, T c) : mA(a), mB(b), mC(c) {}

    /// the line through p1 and p2; two points closer than 1e-4 in x give the
    /// vertical line through p2
    TLine2(const Point& p1, const Point& p2)
    {
        if (std::fabs(p2.x() - p1.x()) < T(0.0001)) {
            mA = T(0);
            mB = T(1);
        } else {
            mA = T(1);
            mB = -(p2.y() - p1.y()) / (p2.x() - p1.x());
        }
        mC = -mA * p2.y() - mB * p2.x();
    }

    /// the line through p in the direction angle (degrees)
    TLine2(const Point& p, AngDeg angle) : TLine2(p, Point(p.x() + cosDeg(angle), p.y() + sinDeg(angle))) {}

    T a() const { return mA; }
    T b() const { return mB; }
    T c() const { return mC; }
    T& a() { return mA; }
    T& b() { return mB; }
    T& c() { return mC; }

    /// True when both coefficients of x and y are 0: such a "line" is no line at all.
    bool isDegenerate() const { return mA == T(0) && mB == T(0); }

    /// Whether this line and other have the same direction (parallel or equal), whatever
    /// way each was built; a degenerate line counts as parallel to everything.
    bool isParallel(const TLine2& other) const
    {
        if (isDegenerate() || other.isDegenerate())
            return true;
        const T p = other.mA * mB;
        const T q = mA * other.mB;
        // exact for lines of equal slope; the few ulps absorb the rounding of slopes
        // that were computed from different point pairs
        return std::fabs(p - q) <= T(4) * FLT_EPSILON * (std::fabs(p) + std::fabs(q));
    }

    /// The crossing point of this line and other, written to out. Returns false, and writes
    /// (0, 0), when the lines are parallel or equal and so have no single crossing point.
    bool calIntersection(const TLine2& other, Point& out) const
    {
        if (isParallel(other)) {
            out = Point(T(0), T(0));
            return false;
        }
        T x;
        T y;
        if (mA == T(0)) { // this line is vertical
            x = -mC / mB;
            y = other.calYGivenX(x);
        } else if (other.mA == T(0)) {
            x = -other.mC / other.mB;
            y = calYGivenX(x);
        } else {
            x = (mA * other.mC - mC * other.mA) / (other.mA * mB - mA * other.mB);
            y = calYGivenX(x);
        }
        out = Point(x, y);
        return true;
    }

    /// The crossing point, or (0, 0) for parallel lines. Use the form with an out argument
    /// to tell the two apart.
    Point calIntersection(const TLine2& other) const
    {
        Point p;
        calIntersection(other, p);
        return p;
    }

    /// the line through p perpendicular to this one
    TLine2 calTangentLine(const Point& p) const { return TLine2(mB, -mA, mA * p.x() - mB * p.y()); }

    /// the perpendicular bisector of p1 and p2
    template <typename P>
    static TLine2 makeMidperpendicularFromTwoPoints(const P& p1, const P& p2)
    {
        const Point a(p1[0], p1[1]);
        const Point b(p2[0], p2[1]);
        return TLine2(a, b).calTangentLine((a + b) * T(0.5));
    }

    /// y at x; 0 with a diagnostic for a vertical line
    T calYGivenX(T x) const
    {
        if (mA == T(0)) {
            std::cerr << "lib/math/TLine2.h:" << __LINE__ << " calYGivenX:"
                      << " Cannot calculate Y coordinate: " << std::endl;
            return T(0);
        }
        return -(mB * x + mC) / mA;
    }

    /// x at y; 0 with a diagnostic for a horizontal line
    T calXGivenY(T y) const
    {
        if (mB == T(0)) {
            std::cerr << "lib/math/TLine2.h:" << __LINE__ << " calXGivenY: "
                      << "Cannot calculate X coordinate\n"
                      << std::endl;
            return T(0);
        }
        return -(mA * y + mC) / mB;
    }

    /// the side of the line p lies on: 1, -1, or 0 exactly on it
    int location(const Point& p) const { return sign(side(p)); }

    /// the signed value mB*x + mA*y + mC at p, whose sign location() gives
    T side(const Point& p) const { return mB * p.x() + mA * p.y() + mC; }

    /// direction of the line in degrees, in (-90, 90]
    AngDeg getAngle() const
    {
        if (std::fabs(mA) < T(0.0001))
            return 90.0f;
        return atanDeg(-mB / mA);
    }

protected:
    T mA;
    T mB;
    T mC;
};

typedef TLine2<float> Line2f;

} // namespace math

#endif
