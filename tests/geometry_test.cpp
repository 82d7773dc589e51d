/*
 * Tests for 2D geometry: lines held as coefficients a, b and c, segments, convex polygons and
 * Voronoi cells cut down by lines. The line cases check coefficients, crossings, parallel lines
 * and coordinate lookups. When a coordinate can't be found, the cases expect a zero result and a
 * line on stderr, which `capturedErr` collects. The polygon and cell cases check corner counts,
 * inside tests and centroids, including degenerate shapes. A Voronoi cell has to be created and
 * given an inner point with `setInnerPoint` before `cutByLine`, and each cut keeps the side that
 * holds that point.
 */
#include "math/TConvexPolygon.h"
#include "math/TLine2.h"
#include "math/TSegment2.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using math::ConvexPolygonf;
using math::Line2f;
using math::Segment2f;
using math::Vector2f;
using math::Voronoif;

namespace {

const float kTol = 1e-5f;

// Runs `f` with stderr captured and returns the text it wrote, so a case can check both a result
// and its diagnostic.
std::string capturedErr(std::function<void()> f)
{
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

// Compares each coordinate within `tol`; a `tol` of 0 asks for exact equality.
void expectPoint(const Vector2f& p, float x, float y, float tol = kTol)
{
    EXPECT_NEAR(p.x(), x, tol);
    EXPECT_NEAR(p.y(), y, tol);
}

// ---------------------------------------------------------------- lines

TEST(Line2, CoefficientsFromPoints)
{
    struct Case
    {
        Vector2f p1, p2;
        float a, b, c;
    };
    // The expected numbers fit a*y + b*x + c = 0. For example, (0, 1) and (2, 0) give y + 0.5x - 1
    // = 0, and the vertical x = 1 gives a = 0, b = 1, c = -1.
    const Case cases[] = {
        {{0, 0}, {2, 2}, 1, -1, 0},
        {{1, 0}, {1, 5}, 0, 1, -1},
        {{3, 4}, {3, 4}, 0, 1, -3},               // equal points: the vertical line through them
        {{0, 1}, {2, 0}, 1, 0.5f, -1},            // y = -x/2 + 1
        {{5, 2}, {-5, 2}, 1, 0, -2},              // horizontal, built right to left
        {{1, 0}, {1.00005f, 7}, 0, 1, -1.00005f}, // closer than 1e-4 in x: vertical
    };
    for (const Case& c : cases) {
        const Line2f l(c.p1, c.p2);
        EXPECT_NEAR(l.a(), c.a, kTol);
        EXPECT_NEAR(l.b(), c.b, kTol);
        EXPECT_NEAR(l.c(), c.c, kTol);
        // The second point must lie on the line built through it: `location` gives 0 on the line
        // and a nonzero sign off it.
        EXPECT_EQ(l.location(c.p2), 0);
    }
}

TEST(Line2, FromPointAndDirection)
{
    // A 90 degree direction through (1, 1) gives the vertical x = 1, with a exactly 0 and b
    // exactly 1.
    const Line2f vertical(Vector2f(1, 1), 90.0f);
    EXPECT_EQ(vertical.a(), 0.0f);
    EXPECT_EQ(vertical.b(), 1.0f);
    EXPECT_NEAR(vertical.c(), -1.0f, kTol);

    const Line2f diagonal(Vector2f(0, 1), 45.0f);
    EXPECT_EQ(diagonal.a(), 1.0f);
    EXPECT_NEAR(diagonal.b(), -1.0f, kTol);
    EXPECT_NEAR(diagonal.c(), -1.0f, kTol);
}

TEST(Line2, CoefficientsAreWritable)
{
    Line2f l(1, 2, 3);
    l.a() = 4;
    l.b() = 5;
    l.c() = 6;
    EXPECT_EQ(l.a(), 4.0f);
    EXPECT_EQ(l.b(), 5.0f);
    EXPECT_EQ(l.c(), 6.0f);
}

struct CrossCase
{
    const char* name;
    Line2f l1, l2;
    bool crosses;
    float x, y;
};

TEST(Line2, Intersections)
{
    const CrossCase cases[] = {
        {"diagonals", Line2f({0, 0}, {1, 1}), Line2f({0, 2}, {2, 0}), true, 1, 1},
        {"vertical first", Line2f({3, 0}, {3, 1}), Line2f({0, 0}, {2, 2}), true, 3, 3},
        {"vertical second", Line2f({0, 0}, {2, 2}), Line2f({3, 0}, {3, 1}), true, 3, 3},
        {"horizontal and vertical", Line2f({0, 2}, {5, 2}), Line2f({-1, 0}, {-1, 3}), true, -1, 2},
        {"equal slope", Line2f({0, 0}, {1, 1}), Line2f({0, 1}, {1, 2}), false, 0, 0},
        // a horizontal line built left to right has b = -0, right to left b = +0
        {"horizontals of opposite direction", Line2f({0, 0}, {1, 0}), Line2f({5, 1}, {2, 1}), false, 0, 0},
        {"the same horizontal both ways", Line2f({0, 3}, {1, 3}), Line2f({1, 3}, {0, 3}), false, 0, 0},
        {"the same line twice", Line2f({0, 0}, {2, 1}), Line2f({2, 1}, {0, 0}), false, 0, 0},
        {"verticals of opposite sign", Line2f(0, 1, -1), Line2f(0, -1, 2), false, 0, 0},
        {"no line at all", Line2f(0, 0, 1), Line2f({0, 0}, {1, 1}), false, 0, 0},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        // `p` starts at (9, 9), so a non-crossing case that expects (0, 0) shows that the output
        // point is reset to the origin and not left untouched.
        Vector2f p(9, 9);
        EXPECT_EQ(c.l1.calIntersection(c.l2, p), c.crosses);
        expectPoint(p, c.x, c.y);
        // The overload that returns the point must agree with the one that writes into `p`.
        expectPoint(c.l1.calIntersection(c.l2), c.x, c.y);
        // symmetric
        EXPECT_EQ(c.l2.calIntersection(c.l1, p), c.crosses);
        expectPoint(p, c.x, c.y);
        // Every non-crossing case here, including a = b = 0, must count as parallel.
        EXPECT_EQ(c.l1.isParallel(c.l2), !c.crosses);
    }
}

TEST(Line2, TangentAndBisector)
{
    const Line2f bisector = Line2f::makeMidperpendicularFromTwoPoints(Vector2f(0, 0), Vector2f(2, 0));
    // The bisector of (0, 0) and (2, 0) is x = 1, so a is 0 and b carries the line.
    EXPECT_EQ(bisector.a(), 0.0f);
    EXPECT_NE(bisector.b(), 0.0f);
    for (float y : {-7.0f, -1.0f, 0.0f, 0.5f, 3.0f}) {
        EXPECT_EQ(bisector.location(Vector2f(1, y)), 0) << y;
    }
    const int left = bisector.location(Vector2f(0, 0));
    EXPECT_NE(left, 0);
    // Points mirrored across the bisector fall on opposite sides, so their signs are negatives of
    // each other.
    EXPECT_EQ(bisector.location(Vector2f(2, 0)), -left);
    EXPECT_EQ(bisector.location(Vector2f(0.9f, 5)), left);

    // a slanted pair: every point of the bisector is as far from both
    const Vector2f p(1, 1), q(3, 2);
    const Line2f b2 = Line2f::makeMidperpendicularFromTwoPoints(p, q);
    for (float x : {-2.0f, 0.0f, 2.0f, 4.0f}) {
        const Vector2f on(x, b2.calYGivenX(x));
        EXPECT_NEAR((on - p).length(), (on - q).length(), 1e-4f) << x;
    }
    EXPECT_EQ(b2.location(p), -b2.location(q));

    // tangent through (2, 3) of y = x is y = -x + 5
    const Line2f t = Line2f(Vector2f(0, 0), Vector2f(1, 1)).calTangentLine(Vector2f(2, 3));
    EXPECT_EQ(t.location(Vector2f(2, 3)), 0);
    EXPECT_NEAR(t.calYGivenX(0), 5.0f, kTol);
    EXPECT_NEAR(t.getAngle(), -45.0f, 1e-4f);
}

TEST(Line2, CoordinateGivenOtherAndLocation)
{
    const Line2f l(Vector2f(0, 1), Vector2f(2, 0)); // y = -x/2 + 1
    EXPECT_NEAR(l.calYGivenX(4), -1.0f, kTol);
    EXPECT_NEAR(l.calXGivenY(0.5f), 1.0f, kTol);
    EXPECT_EQ(l.location(Vector2f(0, 0)), -l.location(Vector2f(2, 2)));

    const Line2f vertical(Vector2f(1, 0), Vector2f(1, 5));
    float y = 7;
    // On a vertical line no y follows from x, so 0 is returned and a message naming the source
    // file goes to stderr.
    std::string err = capturedErr([&] { y = vertical.calYGivenX(1); });
    EXPECT_EQ(y, 0.0f);
    EXPECT_NE(err.find(" Cannot calculate Y coordinate: "), std::string::npos) << err;
    EXPECT_NE(err.find("lib/math/TLine2"), std::string::npos) << err;
    EXPECT_NEAR(vertical.calXGivenY(123), 1.0f, kTol);

    // With a = 0.5, b = 0 and c = -1, the equation is 0.5y - 1 = 0, so the line is y = 2; no x
    // follows from y.
    const Line2f horizontal(0.5f, 0, -1); // y = 2
    float x = 7;
    err = capturedErr([&] { x = horizontal.calXGivenY(2); });
    EXPECT_EQ(x, 0.0f);
    EXPECT_NE(err.find("Cannot calculate X coordinate\n"), std::string::npos) << err;
    EXPECT_NEAR(horizontal.calYGivenX(-3), 2.0f, kTol);
}

TEST(Line2, Angle)
{
    struct Case
    {
        Line2f l;
        float deg;
    };
    // Line2f(-1, 1, 0) means -y + x = 0, which is y = x at 45 degrees. A tiny a of 0.00005 is
    // still taken as vertical, giving 90.
    const Case cases[] = {
        {Line2f({0, 0}, {1, 1}), 45}, {Line2f({0, 0}, {1, -1}), -45}, {Line2f({1, 0}, {1, 5}), 90},
        {Line2f(-1, 1, 0), 45},       {Line2f({0, 0}, {1, 0}), 0},    {Line2f(0.00005f, 1, 0), 90},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.l.getAngle(), c.deg, 1e-4f);
    }
}

// ---------------------------------------------------------------- segments

TEST(Segment2, EndPointsLengthAndBox)
{
    const Segment2f s(Vector2f(1, 3), Vector2f(4, -1));
    expectPoint(s.p0(), 1, 3);
    expectPoint(s.p1(), 4, -1);
    EXPECT_FLOAT_EQ(s.length(), 5.0f);
    EXPECT_TRUE(s.isBetween(Vector2f(1, 3)));
    // `isBetween` tests only the bounding box: (2, 0) lies inside [1, 4] x [-1, 3] although the
    // segment passes through (2, 5/3).
    EXPECT_TRUE(s.isBetween(Vector2f(2, 0)));
    EXPECT_FALSE(s.isBetween(Vector2f(0.99f, 0)));
    EXPECT_FALSE(s.isBetween(Vector2f(2, 3.01f)));

    const Segment2f h(Vector2f(0, 0), Vector2f(1, 0));
    EXPECT_TRUE(h.isContain(Vector2f(0.5f, 0)));
    // `isContain` allows offsets of about 1e-5 off the line or past an end, but not 0.01 off the
    // line or 0.001 past an end.
    EXPECT_TRUE(h.isContain(Vector2f(0.5f, 0.00001f)));
    EXPECT_TRUE(h.isContain(Vector2f(1.00004f, 0)));
    EXPECT_FALSE(h.isContain(Vector2f(0.5f, 0.01f)));
    EXPECT_FALSE(h.isContain(Vector2f(1.001f, 0)));
}

TEST(Segment2, CrossesLine)
{
    struct Case
    {
        const char* name;
        Segment2f s;
        Line2f l;
        bool crosses;
        float x, y;
    };
    const Case cases[] = {
        // parallel although the origin lies in the bounding box
        {"parallel", Segment2f({-1, -1}, {1, 1}), Line2f({0, 1}, {1, 2}), false, 0, 0},
        {"through the middle", Segment2f({-1, -1}, {1, 1}), Line2f({-1, 1}, {1, -1}), true, 0, 0},
        {"beyond the end", Segment2f({-1, -1}, {1, 1}), Line2f({5, 0}, {5, 1}), false, 5, 5},
        {"at the end", Segment2f({0, 0}, {1, 0}), Line2f({1, -1}, {1, 1}), true, 1, 0},
        {"horizontal against horizontal", Segment2f({3, 0}, {0, 0}), Line2f({0, 0}, {1, 0}), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2f p(9, 9);
        EXPECT_EQ(c.s.calIntersection(c.l, p), c.crosses);
        expectPoint(p, c.x, c.y);
    }
}

TEST(Segment2, CrossesSegment)
{
    struct Case
    {
        const char* name;
        Segment2f s1, s2;
        bool crosses;
    };
    const Case cases[] = {
        {"X", Segment2f({-1, -1}, {1, 1}), Segment2f({-1, 1}, {1, -1}), true},
        {"touching ends", Segment2f({0, 0}, {1, 0}), Segment2f({1, 0}, {1, 1}), true},
        {"end on the middle", Segment2f({0, 0}, {2, 0}), Segment2f({1, 0}, {1, 1}), true},
        {"apart", Segment2f({0, 0}, {1, 0}), Segment2f({2, -1}, {2, 1}), false},
        {"short of the other", Segment2f({0, -1}, {0, 1}), Segment2f({0.5f, 0}, {2, 0}), false},
        {"lines cross beyond both", Segment2f({0, 0}, {1, 1}), Segment2f({3, 0}, {4, -1}), false},
        {"collinear overlap", Segment2f({0, 0}, {2, 0}), Segment2f({3, 0}, {1, 0}), false},
        {"parallel", Segment2f({0, 0}, {2, 2}), Segment2f({0, 1}, {2, 3}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2f p;
        EXPECT_EQ(c.s1.calIntersection(c.s2, p), c.crosses);
        // Whatever the outcome, the point written must stay finite, with no NaN from a zero
        // denominator.
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_EQ(c.s1.isIntersect(c.s2), c.crosses);
        EXPECT_EQ(c.s2.isIntersect(c.s1), c.crosses);
    }
    Vector2f p;
    ASSERT_TRUE(Segment2f({-1, -1}, {1, 1}).calIntersection(Segment2f({-1, 1}, {1, -1}), p));
    expectPoint(p, 0, 0);
}

// ---------------------------------------------------------------- polygons

ConvexPolygonf unitSquare()
{
    ConvexPolygonf sq;
    // Corners are listed counterclockwise; the centroid cases also accept a clockwise order.
    sq.create(Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1));
    return sq;
}

TEST(ConvexPolygon, UnitSquare)
{
    const ConvexPolygonf sq = unitSquare();
    EXPECT_EQ(sq.size(), 4u);
    EXPECT_TRUE(sq.isInside(Vector2f(0.5f, 0.5f)));
    EXPECT_TRUE(sq.isInside(Vector2f(0.9f, 0.1f)));
    EXPECT_TRUE(sq.isInside(Vector2f(0.1f, 0.95f)));
    EXPECT_TRUE(sq.isInside(Vector2f(0.5f, 0)));
    EXPECT_FALSE(sq.isInside(Vector2f(1.5f, 0.5f)));
    EXPECT_FALSE(sq.isInside(Vector2f(-0.1f, 0.5f)));
    EXPECT_FALSE(sq.isInside(Vector2f(0.5f, 1.2f)));
    expectPoint(sq.calCentroid(), 0.5f, 0.5f);
}

TEST(ConvexPolygon, Centroids)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> corners;
        float x, y;
    };
    const Case cases[] = {
        {"field", {{-10.5f, -7}, {10.5f, -7}, {10.5f, 7}, {-10.5f, 7}}, 0, 0},
        {"triangle", {{0, 0}, {3, 0}, {0, 3}}, 1, 1},
        {"clockwise rectangle", {{1, 1}, {1, 3}, {5, 3}, {5, 1}}, 3, 2},
        // a square of area 4 about (1, 1) and a triangle of area 1 about (1, 7/3)
        {"pentagon", {{0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}}, 1, (4 + 7.0f / 3) / 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvexPolygonf p;
        p.create(c.corners);
        EXPECT_EQ(p.size(), c.corners.size());
        expectPoint(p.calCentroid(), c.x, c.y);
    }
}

TEST(ConvexPolygon, DegenerateCentroidsAreDefined)
{
    ConvexPolygonf empty;
    Vector2f m(9, 9);
    std::string err = capturedErr([&] { m = empty.calCentroid(); });
    // With no corners, the centroid is the origin and "size error" is reported.
    expectPoint(m, 0, 0);
    EXPECT_NE(err.find("size error"), std::string::npos);
    EXPECT_FALSE(empty.isInside(Vector2f(0, 0)));

    ConvexPolygonf two;
    two.create({Vector2f(2, 3), Vector2f(4, 5)});
    err = capturedErr([&] { m = two.calCentroid(); });
    // With two corners, the centroid is the first corner (2, 3), not their mean (3, 4).
    expectPoint(m, 2, 3);
    EXPECT_NE(err.find("size error"), std::string::npos);

    // corners on one line: no area
    ConvexPolygonf flat;
    flat.create({Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2), Vector2f(1, 1)});
    err = capturedErr([&] { m = flat.calCentroid(); });
    // When the area is zero, the corners are averaged: (0 + 1 + 2 + 1) / 4 = 1 in each coordinate.
    expectPoint(m, 1, 1);
    EXPECT_NE(err.find("zero area"), std::string::npos);

    // all corners at one point
    ConvexPolygonf dot;
    dot.create(Vector2f(3, 4), Vector2f(3, 4), Vector2f(3, 4), Vector2f(3, 4));
    err = capturedErr([&] { m = dot.calCentroid(); });
    expectPoint(m, 3, 4);
}

// ---------------------------------------------------------------- Voronoi cells

struct CutCase
{
    const char* name;
    Vector2f inner;
    Line2f line;
    // `size` is the corner count expected after the cut.
    std::size_t size;
    float x, y; // centroid after the cut
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class VoronoiCut : public ::testing::TestWithParam<CutCase>
{};

TEST_P(VoronoiCut, KeepsTheInnerPointsSide)
{
    const CutCase& c = GetParam();
    Voronoif cell;
    // The cell starts as the unit square each time, so every case cuts a fresh copy.
    cell.create(Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1));
    ASSERT_TRUE(cell.setInnerPoint(c.inner));
    std::string err = capturedErr([&] { cell.cutByLine(c.line); });
    // A valid cut writes nothing to stderr.
    EXPECT_EQ(err, "");
    EXPECT_EQ(cell.size(), c.size);
    expectPoint(cell.calCentroid(), c.x, c.y);
    EXPECT_TRUE(cell.isInside(c.inner));
    // a closed ring without zero-length edges
    const math::TConvexPolygon<float>::TEdges& edges = cell.edges();
    for (auto e = edges.begin(); e != edges.end(); ++e) {
        auto next = std::next(e) == edges.end() ? edges.begin() : std::next(e);
        EXPECT_GT(e->length(), 1e-6f);
        // The end of each edge must equal the start of the next exactly (tolerance 0), including
        // the wrap from the last edge back to the first.
        expectPoint(e->p1(), next->p0().x(), next->p0().y(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    UnitSquare, VoronoiCut,
    ::testing::Values(
        CutCase{"left half", {0.25f, 0.5f}, Line2f({0.5f, 0}, {0.5f, 1}), 4, 0.25f, 0.5f},
        CutCase{"right half", {0.75f, 0.5f}, Line2f({0.5f, 0}, {0.5f, 1}), 4, 0.75f, 0.5f},
        CutCase{"lower half", {0.5f, 0.2f}, Line2f({1, 0.5f}, {0, 0.5f}), 4, 0.5f, 0.25f},
        // the line runs through the first edge's start point
        CutCase{"diagonal, lower right", {0.75f, 0.25f}, Line2f({0, 0}, {1, 1}), 3, 2.0f / 3, 1.0f / 3},
        CutCase{"diagonal, upper left", {0.25f, 0.75f}, Line2f({0, 0}, {1, 1}), 3, 1.0f / 3, 2.0f / 3},
        CutCase{"other diagonal", {0.2f, 0.2f}, Line2f({1, 0}, {0, 1}), 3, 1.0f / 3, 1.0f / 3},
        // the first two crossings meet at the corner (1, 0)
        CutCase{"from a corner", {0.1f, 0.1f}, Line2f({1, 0}, {0, 0.5f}), 3, 1.0f / 3, 1.0f / 6},
        CutCase{"corner cut off", {0.5f, 0.5f}, Line2f({0.5f, 1}, {1, 0.5f}), 5, 0.45238095f, 0.45238095f},
        CutCase{"line outside", {0.5f, 0.5f}, Line2f({2, 0}, {2, 1}), 4, 0.5f, 0.5f},
        CutCase{"line touching a corner", {0.5f, 0.5f}, Line2f({1, 0}, {2, 1}), 4, 0.5f, 0.5f},
        CutCase{"line along an edge", {0.5f, 0.5f}, Line2f({0, 1}, {1, 1}), 4, 0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<CutCase>& info) {
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(Voronoi, InnerPointOnTheLineLeavesTheCell)
{
    Voronoif cell;
    cell.create(Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1));
    ASSERT_TRUE(cell.setInnerPoint(Vector2f(0.5f, 0.5f)));
    const std::string err = capturedErr([&] { cell.cutByLine(Line2f({0.5f, 0}, {0.5f, 1})); });
    // With the inner point on the line no side can be chosen, so the cut is refused with this
    // message and the cell is unchanged.
    EXPECT_NE(err.find("the line can not though the inner point!"), std::string::npos) << err;
    EXPECT_EQ(cell.size(), 4u);
    expectPoint(cell.calCentroid(), 0.5f, 0.5f);
}

TEST(Voronoi, InnerPointMustBeInside)
{
    Voronoif cell;
    cell.create(Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1));
    EXPECT_FALSE(cell.hasInnerPoint());
    EXPECT_FALSE(cell.setInnerPoint(Vector2f(2, 2)));
    EXPECT_FALSE(cell.hasInnerPoint());
    // without an inner point no side can be chosen: the cell stays
    const std::string err = capturedErr([&] { cell.cutByLine(Line2f({0.5f, 0}, {0.5f, 1})); });
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(cell.size(), 4u);

    ASSERT_TRUE(cell.setInnerPoint(Vector2f(0.2f, 0.3f)));
    // A rejected point leaves the earlier inner point in place, as the next check shows.
    EXPECT_FALSE(cell.setInnerPoint(Vector2f(-1, 0.3f)));
    expectPoint(cell.innerPoint(), 0.2f, 0.3f);
}

TEST(Voronoi, PlayerCellOnTheField)
{
    // the player at the centre, four others 2 m away on the axes, one far off
    Voronoif cell;
    cell.create(Vector2f(-10.5f, -7), Vector2f(10.5f, -7), Vector2f(10.5f, 7), Vector2f(-10.5f, 7));
    const Vector2f me(0, 0);
    ASSERT_TRUE(cell.setInnerPoint(me));

    cell.cutByLine(Line2f::makeMidperpendicularFromTwoPoints(me, Vector2f(2, 0)));
    // After the first cut, x runs from -10.5 to 1, so the centroid x is (-10.5 + 1) / 2 = -4.75.
    expectPoint(cell.calCentroid(), -4.75f, 0, 1e-4f);

    const Vector2f others[] = {{0, 2}, {-2, 0}, {0, -2}, {8, 6}};
    for (const Vector2f& o : others) {
        // The bisector for (8, 6) is 8x + 6y = 50, which stays clear of the square [-1, 1]^2, so
        // that cut changes nothing.
        cell.cutByLine(Line2f::makeMidperpendicularFromTwoPoints(me, o));
    }
    EXPECT_EQ(cell.size(), 4u);
    expectPoint(cell.calCentroid(), 0, 0, 1e-4f);
    for (const Vector2f& corner : cell.corners()) {
        EXPECT_NEAR(std::fabs(corner.x()), 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(corner.y()), 1.0f, 1e-5f);
    }
}

} // namespace

// A point straight above or beside the first edge's midpoint makes the
// crossing point's other coordinate come out of a rounded computation; the
// inside test must not lose such points to the last bit.
TEST(ConvexPolygon, InsideOnTheAxesThroughTheFirstMidpoint)
{
    ConvexPolygonf field;
    field.create(Vector2f(-3.3f, -2.1f), Vector2f(4.7f, -2.1f), Vector2f(4.7f, 5.3f), Vector2f(-3.3f, 5.3f));
    ConvexPolygonf slanted;
    slanted.create(Vector2f(-1.3f, -0.7f), Vector2f(2.9f, 0.1f), Vector2f(2.2f, 3.3f), Vector2f(-0.9f, 2.7f));
    const Vector2f fieldMid = (Vector2f(-3.3f, -2.1f) + Vector2f(4.7f, -2.1f)) * 0.5f;
    const Vector2f slantMid = (Vector2f(-1.3f, -0.7f) + Vector2f(2.9f, 0.1f)) * 0.5f;
    // t moves each point through the polygon in steps of 0.05. Each x is nudged up to two floats
    // either way from the midpoint, so the test doesn't pass on one exactly rounded value alone.
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
        for (int ulps = -2; ulps <= 2; ++ulps) {
            float x = fieldMid.x(), sx = slantMid.x();
            for (int i = 0; i < std::abs(ulps); ++i) {
                x = std::nextafter(x, ulps < 0 ? -10.0f : 10.0f);
                sx = std::nextafter(sx, ulps < 0 ? -10.0f : 10.0f);
            }
            // The field's first edge runs along y = -2.1 and the field is 7.4 high, so these
            // points run upward through the inside above x = 0.7.
            const Vector2f up(x, -2.1f + 7.4f * t);
            EXPECT_TRUE(field.isInside(up)) << up;
            const Vector2f right(sx, slantMid.y() + 2.5f * t);
            EXPECT_TRUE(slanted.isInside(right)) << right;
        }
    }
    // Just above the top edge and just below the bottom edge, the same x must be outside.
    EXPECT_FALSE(field.isInside(Vector2f(fieldMid.x(), 5.4f)));
    EXPECT_FALSE(field.isInside(Vector2f(fieldMid.x(), -2.2f)));
}
