#ifndef LORVANE_MATH_TCONVEXPOLYGON_H
#define LORVANE_MATH_TCONVEXPOLYGON_H

// Convex polygons held as their edges in order (each edge ends where the next
// one starts, the last ends at the first one's start), and Voronoi cells: a
// convex polygon around an inner point, cut down by lines.
//
// Behaviour builds a player's cell from the field rectangle, sets the
// player's position as inner point, cuts it by the perpendicular bisector
// towards every other player and takes the centroid.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <list>
#include <vector>

#include "math/TLine2.h"
#include "math/TSegment2.h"
#include "math/TVector.h"

namespace math {

template <typename T>
class TConvexPolygon
{
public:
    typedef TVector<T, 2> Point;
    typedef std::list<TSegment2<T>> TEdges;

    TConvexPolygon() {}

    /// the quadrilateral p1 -> p2 -> p3 -> p4 -> p1
    void create(const Point& p1, const Point& p2, const Point& p3, const Point& p4)
    {
        mEdges.clear();
        mEdges.push_back(TSegment2<T>(p1, p2));
        mEdges.push_back(TSegment2<T>(p2, p3));
        mEdges.push_back(TSegment2<T>(p3, p4));
        mEdges.push_back(TSegment2<T>(p4, p1));
    }

    /// the polygon through the given corners, in order
    void create(const std::vector<Point>& corners)
    {
        mEdges.clear();
        for (std::size_t i = 0; i < corners.size(); ++i)
            mEdges.push_back(TSegment2<T>(corners[i], corners[(i + 1) % corners.size()]));
    }

    std::size_t size() const { return mEdges.size(); }

    const TEdges& edges() const { return mEdges; }

    /// the start points of the edges, in order
    std::vector<Point> corners() const
    {
        std::vector<Point> out;
        out.reserve(mEdges.size());
        for (typename TEdges::const_iterator e = mEdges.begin(); e != mEdges.end(); ++e)
            out.push_back(e->p0());
        return out;
    }

    /// Whether p lies between the first edge's midpoint and the point where the line
    /// through both leaves the polygon again (borders included).
    bool isInside(const Point& p) const
    {
        if (mEdges.size() <= 2)
            return false;
        typename TEdges::const_iterator e = mEdges.begin();
        const Point m = (e->p0() + e->p1()) * T(0.5);
        const TLine2<T> l(p, m);
        for (++e; e != mEdges.end(); ++e) {
            Point q;
            if (!e->calIntersection(l, q))
                continue;
            // q comes out of a rounded crossing: when p lies (nearly) on an axis through m,
            // q's coordinate on that axis can miss p's by a few bits, so allow for that.
            const T scale = std::max(std::max(std::fabs(m.x()), std::fabs(m.y())),
                                     std::max(std::fabs(q.x()), std::fabs(q.y())));
            const T tol = T(1e-5) * (T(1) + scale);
            if (std::min(m.x(), q.x()) - tol <= p.x() && p.x() <= std::max(m.x(), q.x()) + tol &&
                std::min(m.y(), q.y()) - tol <= p.y() && p.y() <= std::max(m.y(), q.y()) + tol)
                return true;
        }
        return false;
    }

    /// The area centroid. A polygon of two edges or fewer gives the first edge's start
    /// ((0, 0) without edges); one without area (all corners on a line) gives the mean of
    /// its corners. Both cases are reported on standard error.
    Point calCentroid() const
    {
        if (mEdges.size() <= 2) {
            std::cerr << "lib/math/TConvexPolygon.h:" << __LINE__ << " calCentroid: "
                      << "size error" << std::endl;
            if (mEdges.empty())
                return Point(T(0), T(0));
            return mEdges.front().p0();
        }
        typename TEdges::const_iterator e = mEdges.begin();
        const Point a = e->p0();
        Point sum(T(0), T(0));
        T area = T(0);
        T scale = T(0); // size of the terms, to tell a true zero area from rounding
        typename TEdges::const_iterator last = mEdges.end();
        --last;
        for (++e; e != last; ++e) {
            const Point& b = e->p0();
            const Point& c = e->p1();
            const T t[6] = {a.x() * b.y(), b.x() * a.y(), b.x() * c.y(),
                            c.x() * b.y(), c.x() * a.y(), a.x() * c.y()};
            const T A = t[0] - t[1] + t[2] - t[3] + t[4] - t[5];
            for (int i = 0; i < 6; ++i)
                scale += std::fabs(t[i]);
            sum += (a + b + c) * A;
            area += A;
        }
        const Point centroid = sum / (T(3) * area);
        if (std::fabs(area) <= T(16) * FLT_EPSILON * scale || !std::isfinite(centroid.x()) ||
            !std::isfinite(centroid.y())) {
            std::cerr << "lib/math/TConvexPolygon.h:" << __LINE__ << " calCentroid: "
                      << "zero area" << std::endl;
            Point mean(T(0), T(0));
            for (typename TEdges::const_iterator i = mEdges.begin(); i != mEdges.end(); ++i)
                mean += i->p0();
            return mean / static_cast<T>(mEdges.size());
        }
        return centroid;
    }

protected:
    TEdges mEdges;
};

/// A convex cell around an inner point.
template <typename T>
class TVoronoi : public TConvexPolygon<T>
{
public:
    typedef typename TConvexPolygon<T>::Point Point;

    TVoronoi() : mInnerPoint(T(0), T(0)), mHasInnerPoint(false) {}

    /// Takes p as the inner point when it lies inside the cell; otherwise nothing changes
    /// and the answer is false.
    bool setInnerPoint(const Point& p)
    {
        if (!this->isInside(p))
            return false;
        mInnerPoint = p;
        mHasInnerPoint = true;
        return true;
    }

    const Point& innerPoint() const { return mInnerPoint; }
    bool hasInnerPoint() const { return mHasInnerPoint; }

    /// Cuts the cell by line and keeps the part on the inner point's side. Corners on the
    /// line stay; corners strictly on the far side are dropped and the edges that cross the
    /// line end where they cross it. A line that does not reach into the cell, or only
    /// touches it, changes nothing. A line through the inner point (or a cell without an
    /// inner point) is reported and changes nothing.
    void cutByLine(const TLine2<T>& line)
    {
        if (!mHasInnerPoint) {
            std::cerr << "lib/math/TConvexPolygon.h:" << __LINE__ << " cutByLine: "
                      << "no inner point set!" << std::endl;
            return;
        }
        const std::vector<Point> in = this->corners();
        const int s = line.location(mInnerPoint);
        if (s == 0) {
            std::cerr << "lib/math/TConvexPolygon.h:" << __LINE__ << " cutByLine: "
                      << "the line can not though the inner point!" << std::endl;
            return;
        }
        const std::size_t n = in.size();
        std::vector<T> d(n);
        bool farSide = false;
        for (std::size_t i = 0; i < n; ++i) {
            d[i] = line.side(in[i]) * static_cast<T>(s); // > 0 on the kept side
            if (d[i] < T(0))
                farSide = true;
        }
        if (!farSide)
            return;

        std::vector<Point> out;
        out.reserve(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            if (d[i] >= T(0))
                out.push_back(in[i]);
            if ((d[i] > T(0) && d[j] < T(0)) || (d[i] < T(0) && d[j] > T(0))) {
                const T f = d[i] / (d[i] - d[j]);
                out.push_back(in[i] + (in[j] - in[i]) * f);
            }
        }
        this->create(out);
        if (this->mEdges.size() < 3)
            std::cerr << "lib/math/TConvexPolygon.h:" << __LINE__ << " cutByLine: "
                      << "size = " << this->mEdges.size() << std::endl;
    }

private:
    Point mInnerPoint;
    bool mHasInnerPoint;
};

typedef TConvexPolygon<float> ConvexPolygonf;
typedef TVoronoi<float> Voronoif;

} // namespace math

#endif
