#ifndef LORVANE_MATH_TSEGMENT2_H
#define LORVANE_MATH_TSEGMENT2_H

// A segment on the field plane: the line through its end points plus the two
// end points themselves. The walk planners use segments as obstacles.

#include <algorithm>

#include "math/TLine2.h"
#include "math/TVector.h"

namespace math {

template <typename T>
class TSegment2 : public TLine2<T>
{
public:
    typedef typename TLine2<T>::Point Point;

    TSegment2(const Point& p0, const Point& p1) : TLine2<T>(p0, p1)
    {
        mP[0] = p0;
        mP[1] = p1;
    }

    const Point& p0() const { return mP[0]; }
    const Point& p1() const { return mP[1]; }

    /// the segment's own line
    const TLine2<T>& line() const { return *this; }

    /// p lies in the axis-aligned bounding box of the segment, borders included
    bool isBetween(const Point& p) const
    {
        return std::min(mP[0].x(), mP[1].x()) <= p.x() && p.x() <= std::max(mP[0].x(), mP[1].x()) &&
               std::min(mP[0].y(), mP[1].y()) <= p.y() && p.y() <= std::max(mP[0].y(), mP[1].y());
    }

    T length() const { return (mP[1] - mP[0]).length(); }

    /// p lies on the segment, within 1e-4 of the sum of the distances to the end points
    bool isContain(const Point& p) const
    {
        return (p - mP[0]).length() + (p - mP[1]).length() < length() + T(0.0001);
    }

    /// The value form of the line intersection stays reachable on a segment.
    using TLine2<T>::calIntersection;

    /// Writes into out where the segment's line meets line, and answers whether that point
    /// lies in the segment's bounding box. Parallel lines give false (and out (0, 0)).
    bool calIntersection(const TLine2<T>& line, Point& out) const
    {
        if (!TLine2<T>::calIntersection(line, out))
            return false;
        return isBetween(out);
    }

    /// Whether this segment and other cross; out receives the crossing of their lines.
    bool calIntersection(const TSegment2& other, Point& out) const
    {
        if (!TLine2<T>::calIntersection(other.line(), out))
            return false;
        return isBetween(out) && other.isContain(out);
    }

    bool isIntersect(const TSegment2& other) const
    {
        Point scratch;
        return calIntersection(other, scratch);
    }

protected:
    Point mP[2];
};

typedef TSegment2<float> Segment2f;

} // namespace math

#endif
