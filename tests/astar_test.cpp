#include "AStar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A node of a small named graph. Costs: g is the way so far, h the estimate left.
struct Node
{
    std::string id;
    float g = 0;
    float h = 0;
    std::string prev;

    float moreCost() const { return h; }
    float cost() const { return g + h; }
    bool operator<(const Node& o) const { return cost() < o.cost(); }
    bool sameAs(const Node& o) const { return id == o.id; }
    void setPrevious(const Node& p) { prev = p.id; }
    Node previous() const
    {
        Node n;
        n.id = prev;
        return n;
    }
};

struct Edge
{
    std::string to;
    float w;
};

struct Graph
{
    std::map<std::string, std::vector<Edge>> edges;
    std::map<std::string, float> h; // estimate per node; 0 marks a goal

    Node node(const std::string& id, float g) const
    {
        Node n;
        n.id = id;
        n.g = g;
        std::map<std::string, float>::const_iterator it = h.find(id);
        n.h = it == h.end() ? 1.0f : it->second;
        return n;
    }
};

// Taken by value by the search, so the call count lives outside.
struct GraphGenerator
{
    const Graph* graph;
    int* calls;

    void operator()(const Node& current, const Node& target, const Node& final, std::vector<Node>& next,
                    std::vector<Node>& unreachable) const
    {
        ++*calls;
        EXPECT_TRUE(target.sameAs(final));
        EXPECT_TRUE(next.empty());
        EXPECT_TRUE(unreachable.empty());
        unreachable.push_back(current); // scratch; the search must clear it
        std::map<std::string, std::vector<Edge>>::const_iterator it = graph->edges.find(current.id);
        if (it == graph->edges.end()) {
            return;
        }
        for (const Edge& e : it->second) {
            next.push_back(graph->node(e.to, current.g + e.w));
        }
    }
};

std::vector<std::string> ids(const std::list<Node>& path)
{
    std::vector<std::string> out;
    for (const Node& n : path) {
        out.push_back(n.id);
    }
    return out;
}

struct GraphCase
{
    const char* name;
    Graph graph;
    std::vector<std::string> expected;
    bool reached;
    int calls; // expected generator calls, -1 for "don't care"
};

std::vector<GraphCase> graphCases()
{
    std::vector<GraphCase> cases;
    {
        // Start is the goal: nothing to do, the generator is never asked.
        GraphCase c{"StartAtGoal", {}, {}, true, 0};
        c.graph.h = {{"S", 0}};
        c.graph.edges = {{"S", {{"A", 1}}}};
        cases.push_back(c);
    }
    {
        // A chain on a straight line with the straight-line estimate: every state has the same
        // total cost 3, and none may be lost.
        GraphCase c{"ChainOfEqualCosts", {}, {"A", "B", "G"}, true, 3};
        c.graph.h = {{"S", 3}, {"A", 2}, {"B", 1}, {"G", 0}};
        c.graph.edges = {{"S", {{"A", 1}}}, {"A", {{"B", 1}}}, {"B", {{"G", 1}}}};
        cases.push_back(c);
    }
    {
        // S->W->G where W ties with S.
        GraphCase c{"WaypointTiesWithStart", {}, {"W", "G"}, true, 2};
        c.graph.h = {{"S", 2}, {"W", 1}, {"G", 0}};
        c.graph.edges = {{"S", {{"W", 1}}}, {"W", {{"G", 1}}}};
        cases.push_back(c);
    }
    {
        // Two successors of equal total cost: the first is a dead end, the second leads on.
        // Both have to enter the open set.
        GraphCase c{"EqualCostSiblings", {}, {"Q", "G"}, true, 3};
        c.graph.h = {{"S", 2}, {"P", 1}, {"Q", 1}, {"G", 0}};
        c.graph.edges = {{"S", {{"P", 1}, {"Q", 1}}}, {"Q", {{"G", 1}}}};
        cases.push_back(c);
    }
    {
        // X is first seen from S at cost 5.5, then from A at 2.5: the cheaper one replaces it.
        GraphCase c{"CheaperDuplicateReplaces", {}, {"A", "X", "G"}, true, 3};
        c.graph.h = {{"S", 0.5f}, {"A", 0.5f}, {"X", 0.5f}, {"G", 0}};
        c.graph.edges = {{"S", {{"A", 1}, {"X", 5}}}, {"A", {{"X", 1}}}, {"X", {{"G", 1}}}};
        cases.push_back(c);
    }
    {
        // The same, but from A X costs as much as from S: the older entry and its predecessor stay.
        GraphCase c{"EqualDuplicateKeepsOlder", {}, {"X", "G"}, true, 3};
        c.graph.h = {{"S", 0.5f}, {"A", 0.5f}, {"X", 0.5f}, {"G", 0}};
        c.graph.edges = {{"S", {{"A", 1}, {"X", 5}}}, {"A", {{"X", 4}}}, {"X", {{"G", 1}}}};
        cases.push_back(c);
    }
    {
        // A successor that is already expanded is ignored however cheap it is.
        GraphCase c{"ClosedSuccessorIgnored", {}, {"A", "G"}, true, 2};
        c.graph.h = {{"S", 2}, {"A", 1}, {"G", 0}};
        c.graph.edges = {{"S", {{"A", 1}}}, {"A", {{"S", 0}, {"G", 1}}}};
        cases.push_back(c);
    }
    {
        // Nothing comes from the start.
        GraphCase c{"NoSuccessors", {}, {}, false, 1};
        c.graph.h = {{"S", 1}};
        cases.push_back(c);
    }
    {
        // The goal cannot be reached: the path ends at the state expanded last.
        GraphCase c{"UnreachableGoal", {}, {"A", "B"}, false, 3};
        c.graph.h = {{"S", 3}, {"A", 2}, {"B", 1}, {"G", 0}};
        c.graph.edges = {{"S", {{"A", 1}}}, {"A", {{"B", 1}}}};
        cases.push_back(c);
    }
    return cases;
}

void PrintTo(const GraphCase& c, std::ostream* os)
{
    *os << c.name;
}

class AStarGraph : public ::testing::TestWithParam<GraphCase>
{};

TEST_P(AStarGraph, FindsPath)
{
    const GraphCase& c = GetParam();
    int calls = 0;
    const Node start = c.graph.node("S", 0);
    const Node target = c.graph.node("G", 0);
    std::list<Node> path = AStar(start, target, GraphGenerator{&c.graph, &calls});
    EXPECT_EQ(ids(path), c.expected);
    EXPECT_EQ(AStarReachedGoal(start, path), c.reached);
    if (c.calls >= 0) {
        EXPECT_EQ(calls, c.calls);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AStarGraph, ::testing::ValuesIn(graphCases()),
                         [](const ::testing::TestParamInfo<GraphCase>& info) { return info.param.name; });

TEST(AStar, GoalKeepsTheCostsTheGeneratorGaveIt)
{
    Graph g;
    g.h = {{"S", 0.5f}, {"A", 0.5f}, {"X", 0.5f}, {"G", 0}};
    g.edges = {{"S", {{"A", 1}, {"X", 5}}}, {"A", {{"X", 1}}}, {"X", {{"G", 1}}}};
    int calls = 0;
    std::list<Node> path = AStar(g.node("S", 0), g.node("G", 0), GraphGenerator{&g, &calls});
    ASSERT_EQ(path.size(), 3u);
    EXPECT_FLOAT_EQ(path.back().cost(), 3.0f);
    EXPECT_EQ(path.back().prev, "X");
    EXPECT_EQ(std::next(path.begin())->prev, "A");
}

// A generator that keeps inventing new states and never reaches the goal.
struct Endless
{
    int* calls;
    void operator()(const Node& current, const Node&, const Node&, std::vector<Node>& next,
                    std::vector<Node>&) const
    {
        ++*calls;
        Node n;
        n.id = "n" + std::to_string(*calls);
        n.g = current.g + 1;
        n.h = 1;
        next.push_back(n);
    }
};

TEST(AStar, IterationCapEndsEndlessGenerator)
{
    Node start;
    start.id = "S";
    start.h = 1;
    Node target;
    target.id = "G";

    int calls = 0;
    std::list<Node> path = AStar(start, target, Endless{&calls}, 50);
    EXPECT_EQ(calls, 50);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(AStarReachedGoal(start, path));
    EXPECT_EQ(path.size(), 50u); // n1 .. n50, each reached from the one before
    EXPECT_EQ(path.front().id, "n1");

    calls = 0;
    path = AStar(start, target, Endless{&calls});
    EXPECT_EQ(calls, static_cast<int>(ASTAR_MAX_ITERATIONS));
    EXPECT_FALSE(AStarReachedGoal(start, path));
}

// The walk planners' kind of state: a point on the field with a tolerant identity and the
// straight-line distance as estimate, reached through a function wrapper.
struct Point
{
    float x = 0, y = 0;
    float way = 0, left = 0;
    float px = 0, py = 0;

    float moreCost() const { return left; }
    float cost() const { return way + left; }
    bool operator<(const Point& o) const { return cost() < o.cost(); }
    bool sameAs(const Point& o) const { return std::fabs(x - o.x) < 0.01f && std::fabs(y - o.y) < 0.01f; }
    void setPrevious(const Point& p)
    {
        px = p.x;
        py = p.y;
    }
    Point previous() const
    {
        Point p;
        p.x = px;
        p.y = py;
        return p;
    }
};

Point at(float x, float y, const Point& from, const Point& goal)
{
    Point p;
    p.x = x;
    p.y = y;
    p.way = from.way + std::hypot(x - from.x, y - from.y);
    p.left = std::hypot(goal.x - x, goal.y - y);
    return p;
}

TEST(AStar, PointsOnTheStraightLineAreAllKept)
{
    // From (0,0) to (4,0), each step may go only 1 m forward along x, or sideways to y = 1.
    Point goal;
    goal.x = 4;
    Point start = at(0, 0, Point(), goal);
    std::function<void(const Point&, const Point&, const Point&, std::vector<Point>&, std::vector<Point>&)> gen =
        [](const Point& cur, const Point& target, const Point&, std::vector<Point>& next, std::vector<Point>&) {
            next.push_back(at(cur.x, cur.y + 1, cur, target));
            if (cur.x < target.x) {
                next.push_back(at(cur.x + 1, cur.y, cur, target));
            }
        };
    std::list<Point> path = AStar(start, goal, gen);
    ASSERT_EQ(path.size(), 4u);
    float x = 1;
    for (const Point& p : path) {
        EXPECT_FLOAT_EQ(p.x, x);
        EXPECT_FLOAT_EQ(p.y, 0);
        x += 1;
    }
    EXPECT_TRUE(AStarReachedGoal(start, path));
}

} // namespace
