// The cost of one agent cycle on its own: parsing a real server message, and
// the whole road from the received text to the command text that goes out.
#include <benchmark/benchmark.h>

#include "keyframes.h"

#include "action/Action.h"
#include "core/WorldModel.h"
#include "perception/Perception.h"
#include "soccer/TeamPlayer.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> recorded()
{
    std::vector<std::string> lines;
    std::ifstream in(std::string(LORVANE_SOURCE_DIR) + "/data/replay/server-messages-nao.log");
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A message of the standing robot in play-on: with vision or without.
std::string message(bool withVision)
{
    const std::vector<std::string> lines = recorded();
    for (size_t i = 120; i < lines.size(); ++i) {
        if ((lines[i].find("(See ") != std::string::npos) == withVision) {
            return lines[i];
        }
    }
    return lines.empty() ? std::string() : lines.back();
}

void BM_ParseMessageWithVision(benchmark::State& state)
{
    const std::string msg = message(true);
    for (auto _ : state) {
        perception::Perception p(msg);
        benchmark::DoNotOptimize(p.time().now());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * msg.size()));
    state.SetLabel(std::to_string(msg.size()) + " bytes");
}
BENCHMARK(BM_ParseMessageWithVision);

void BM_ParseMessageWithoutVision(benchmark::State& state)
{
    const std::string msg = message(false);
    for (auto _ : state) {
        perception::Perception p(msg);
        benchmark::DoNotOptimize(p.time().now());
    }
    state.SetLabel(std::to_string(msg.size()) + " bytes");
}
BENCHMARK(BM_ParseMessageWithoutVision);

// The tokeniser that takes over when a hear text holds quotes or the like.
void BM_ParseMessageWithHostileHear(benchmark::State& state)
{
    std::string msg = message(true);
    msg.insert(msg.find("(GYR"), "(hear 1.00 12.5 a\"b;c)");
    for (auto _ : state) {
        perception::Perception p(msg);
        benchmark::DoNotOptimize(p.time().now());
    }
}
BENCHMARK(BM_ParseMessageWithHostileHear);

// Receive text -> perception -> world model -> think -> command text, as the
// sense, think and act threads do it in one cycle (every third with vision).
void BM_SenseToSendPerCycle(benchmark::State& state)
{
    if (!bench_data::useKeyFrames(state))
        return;
    const std::vector<std::string> all = recorded();
    const std::vector<std::string> lines(all.begin() + 120, all.end());
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    soccer::TeamPlayer& player = soccer::TeamPlayer::GetSingleton();
    float now = wm.getSimTime() + 1000.0f;
    size_t i = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        boost::shared_ptr<perception::Perception> p(new perception::Perception(lines[i]));
        p->timeRef().now() = (now += 0.02f);
        if (wm.update(p)) {
            boost::shared_ptr<action::Action> act = player.think();
            const std::string text = act->command();
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
        i = (i + 1) % lines.size();
    }
    state.counters["command_bytes"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(BM_SenseToSendPerCycle);

} // namespace
