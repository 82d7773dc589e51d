// One whole think cycle of the soccer player on real recorded server
// messages: the world model's update with the action sent before, the
// decision cycle (the goalkeeper's formation choice, pass zones on whole
// seconds and team talk, hearing, the head camera, the dispatch), a skill
// (dribbling towards the opponent goal: look-ahead, attack angle, a walk
// revised and its next step planned) and the motion down to the joint
// speeds, then the command text. Each cycle is timed on its own; the
// counters give the median, the 99th percentile and the worst cycle in
// microseconds of wall time, and the median, 99th percentile and worst in CPU time of the
// thread (the worst wall times of a busy machine are mostly other work).

#include <benchmark/benchmark.h>

#include "keyframes.h"
#include "motion_world.h"
#include "recording_player.h"

#include "perception/GameState.h"
#include "task/KeepBalance.h"
#include "task/Step.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using motion_test::wm;

namespace {

/** CPU time of this thread, microseconds: a cycle's own work, without the time the machine ran others. */
double threadCpuUs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

std::vector<std::string> recording(const std::string& name)
{
    std::vector<std::string> lines;
    std::ifstream in(std::string(LORVANE_SHARED_DIR) + "/fixtures/" + name);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

void BM_PlayerThinkCycle(benchmark::State& state)
{
    motion_test::useNao();
    wm().reset();
    if (!bench_data::useKeyFrames(state))
        return;
    task::Step::resetForTest();
    task::KeepBalance::resetForTest();
    const std::vector<std::string> lines = recording("server-messages-scan.log");
    if (lines.size() < 200) {
        state.SkipWithError("the recording server-messages-scan.log is missing");
        return;
    }
    configuration::Formation::FormationData keeper = configuration::Formation::FormationData();
    keeper.type = configuration::Formation::PT_GOALKEEPER;
    soccer_test::RecordingPlayer player;
    player.setFormationForTest(&keeper);
    player.onHandler = [&player](const std::string&) { return player.dribble(); };

    std::vector<double> us, cpu;
    boost::shared_ptr<const action::Action> last;
    float now = 1000.0f;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            boost::shared_ptr<perception::Perception> p(new perception::Perception(lines[i]));
            p->timeRef().now() = (now += 0.02f);
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = threadCpuUs();
            if (!wm().update(p, last))
                continue;
            boost::shared_ptr<action::Action> act = player.think();
            const std::string text = act->command();
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
            cpu.push_back(threadCpuUs() - cpuBegin);
            bytes += text.size();
            last = act;
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["worst_us"] = us.back();
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_us"] = cpu[cpu.size() / 2];
    state.counters["cpu_p99_us"] = cpu[cpu.size() * 99 / 100];
    state.counters["cpu_worst_us"] = cpu.back();
    state.counters["cycles"] = static_cast<double>(us.size());
    state.counters["command_bytes"] = static_cast<double>(bytes) / static_cast<double>(us.size());
    wm().reset();
    task::Step::resetForTest();
    task::KeepBalance::resetForTest();
    perception::GameState::setUnum(0);
    perception::GameState::setOurTeamIndex(serversetting::TI_NULL);
}
BENCHMARK(BM_PlayerThinkCycle)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
