// One think cycle of a walk on the real Nao: the behaviour's new walk handed
// to the running one, the planning of the next step (with a team mate in the
// way) when the running chain runs out, the step's construction, the leg
// solver for both legs of this leaf and of the next, and the speed
// controller. Each cycle is timed on its own; the counters give the median,
// the 99th percentile and the worst cycle in microseconds.

#include <benchmark/benchmark.h>

#include "motion_world.h"
#include "task/Step.h"
#include "task/Walk.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

using math::Vector2f;
using math::Vector3f;
using motion_test::Sense;
using motion_test::wm;

namespace {

void place(const Vector2f& pos, float walkDir)
{
    math::TransMatrixf t;
    t.rotationZ(walkDir - 90.0f);
    t.p() = Vector3f(pos.x(), pos.y(), 0.0f);
    wm().setTestOrigin(t);
    t.p().z() = 0.5f;
    wm().setTestVisionTrans(t);
}

boost::shared_ptr<task::Walk> newWalk()
{
    return boost::make_shared<task::Walk>(Vector2f(4, 0), 0.0f, false, false, false, Vector3f(0.01f, 0.01f, 3.0f),
                                          0, false, false, nullptr);
}

void BM_WalkThinkCycle(benchmark::State& state)
{
    motion_test::useNao();
    wm().reset();
    task::Step::resetForTest();
    // a walking pose: knees bent
    Sense pose;
    pose.allJoints(0.0f)
        .joint("llj3", 30)
        .joint("rlj3", 30)
        .joint("llj4", -60)
        .joint("rlj4", -60)
        .joint("llj5", 30)
        .joint("rlj5", 30);
    const int cycles = 500;
    std::vector<boost::shared_ptr<perception::Perception>> perceptions;
    for (int i = 0; i < cycles; ++i)
        perceptions.push_back(pose.at(1.0f + 0.02f * i).perception());
    wm().setTestPlayers({{2, Vector3f(2, 0.1f, 0.5f)}}, {});

    std::vector<double> us;
    for (auto _ : state) {
        task::Task root(-1.0f, nullptr);
        root.append(newWalk());
        for (int i = 0; i < cycles; ++i) {
            wm().setTestPerception(perceptions[i]);
            place(Vector2f(0.004f * i, 0.0f), 0.0f);
            const auto begin = std::chrono::steady_clock::now();
            root.getFirstSubTask()->revise(newWalk());
            boost::shared_ptr<action::Action> act = root.perform();
            benchmark::DoNotOptimize(act);
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["worst_us"] = us.back();
    state.counters["cycles"] = static_cast<double>(us.size());
    wm().reset();
    task::Step::resetForTest();
}
BENCHMARK(BM_WalkThinkCycle)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
