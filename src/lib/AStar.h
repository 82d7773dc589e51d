#ifndef LORVANE_ASTAR_H
#define LORVANE_ASTAR_H

// Generic best-first (A*) search over a caller's state type.
//
// A state type offers:
//   copy construction and assignment
//   float moreCost() const            estimated remaining cost; <= 1e-7 means "at the goal"
//   float cost() const                way so far plus moreCost()
//   bool operator<(const State&) const   cost order of the working sets
//   bool sameAs(const State&) const      identity of states (symmetric)
//   void setPrevious(const State&)       records the predecessor
//   State previous() const               a state that is sameAs the predecessor
//
// The generator is called as
//   gen(current, target, target, std::vector<State>& next, std::vector<State>& unreachable)
// and fills `next` with the successors of `current`, costs set; `unreachable` is scratch.
//
// The result is the chain of states after `start` up to the last state reached, in walking
// order. When the goal was reached the last state of the list has moreCost() <= 1e-7; when it
// could not be reached (open set ran empty, or the iteration cap was hit) the list ends at a
// state with a larger moreCost() or is empty. `AStarReachedGoal` tells the two apart.

#include <cstddef>
#include <list>
#include <set>
#include <vector>

/// A state whose moreCost() is at most this counts as the goal.
const float ASTAR_GOAL_COST = 1e-7f;

/// Default bound on the number of expansions of one search. The walk planners expand a few
/// dozen states; the bound only stops a faulty generator from hanging the caller.
const std::size_t ASTAR_MAX_ITERATIONS = 1000;

namespace astar_detail {

// Ordered by the state's own operator<; states that compare equal are all kept, in the order
// they were inserted (std::multiset inserts at the upper end of an equal range), so a state is
// never lost only because another one has the same total cost.
template <class State>
struct CostLess
{
    bool operator()(const State& a, const State& b) const { return a < b; }
};

template <class State>
using StateSet = std::multiset<State, CostLess<State>>;

template <class State>
typename StateSet<State>::iterator findSame(StateSet<State>& set, const State& s)
{
    for (typename StateSet<State>::iterator it = set.begin(); it != set.end(); ++it) {
        if (it->sameAs(s)) {
            return it;
        }
    }
    return set.end();
}

} // namespace astar_detail

template <class State, class Generator>
std::list<State> AStar(const State& start, const State& target, Generator generate_next_states,
                       std::size_t maxIterations = ASTAR_MAX_ITERATIONS)
{
    typedef astar_detail::StateSet<State> Set;
    Set open;
    Set closed;
    State current(start);
    std::vector<State> nextStates;
    std::vector<State> unReach;

    std::size_t iterations = 0;
    while (current.moreCost() > ASTAR_GOAL_COST && iterations < maxIterations) {
        ++iterations;
        if (astar_detail::findSame(closed, current) == closed.end()) {
            closed.insert(current);
        }
        typename Set::iterator same = astar_detail::findSame(open, current);
        if (same != open.end()) {
            open.erase(same);
        }

        nextStates.clear();
        unReach.clear();
        generate_next_states(current, target, target, nextStates, unReach);

        for (typename std::vector<State>::iterator s = nextStates.begin(); s != nextStates.end(); ++s) {
            if (astar_detail::findSame(closed, *s) != closed.end()) {
                continue;
            }
            s->setPrevious(current);
            typename Set::iterator o = astar_detail::findSame(open, *s);
            if (o == open.end()) {
                open.insert(*s);
            } else if (s->cost() < o->cost()) {
                open.erase(o);
                open.insert(*s);
            }
        }

        if (open.empty()) {
            break;
        }
        current = *open.begin();
    }

    // Walk back along the predecessors. Every closed state is visited at most once, so a
    // predecessor chain that loops (a faulty previous()/sameAs) still ends.
    std::list<State> path;
    std::size_t steps = 0;
    while (!start.sameAs(current) && steps <= closed.size()) {
        ++steps;
        path.push_front(current);
        typename Set::iterator prev = astar_detail::findSame(closed, current.previous());
        if (prev == closed.end()) {
            break;
        }
        current = *prev;
    }
    return path;
}

/// True when a path returned by AStar for `start` ends at the goal (an empty path only when
/// the start itself is the goal).
template <class State>
bool AStarReachedGoal(const State& start, const std::list<State>& path)
{
    const State& last = path.empty() ? start : path.back();
    return last.moreCost() <= ASTAR_GOAL_COST;
}

#endif
