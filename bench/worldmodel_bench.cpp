// The cost of one world-model update on a real server message with vision
// (flags, the ball, lines and a player): on a parsed perception, and with
// the parse of the message text included; and the mean over a recording of
// a robot whose head scans.
#include <benchmark/benchmark.h>

#include "core/WorldModel.h"
#include "perception/GameState.h"
#include "perception/Perception.h"
#include "robot/humanoid/Nao.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A message of the rolling-ball recording that sees four flags and the ball.
std::string ballMessage()
{
    std::ifstream in(std::string(LORVANE_SHARED_DIR) + "/fixtures/server-messages-ball.log");
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("(See ") != std::string::npos && line.find("(B (pol") != std::string::npos &&
            line.find("(G1R") != std::string::npos)
            return line;
    }
    return line;
}

void setUp()
{
    if (!robot::Robot::hasSingleton() || !dynamic_cast<robot::humanoid::Nao*>(&robot::Robot::getSingleton()))
        robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE,
                                                 std::string(LORVANE_SHARED_DIR) + "/rcssserver3d-data/");
    perception::GameState::setOurTeamIndex(serversetting::TI_LEFT);
    core::WorldModel::GetSingleton().reset();
}

/// the message with its time replaced
std::string at(const std::string& msg, float now)
{
    const std::size_t end = msg.find(')', msg.find("(now"));
    char head[48];
    std::snprintf(head, sizeof head, "(time (now %.2f", now);
    return head + msg.substr(end);
}

void BM_WorldModelUpdate(benchmark::State& state)
{
    setUp();
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    const perception::Perception parsed(ballMessage());
    // a supply of perceptions with rising times, made outside the timing
    const std::size_t batch = 4096;
    std::vector<boost::shared_ptr<perception::Perception>> ps;
    float now = 10.0f;
    std::size_t i = batch;
    for (auto _ : state) {
        if (i == batch) {
            state.PauseTiming();
            ps.clear();
            for (std::size_t k = 0; k < batch; ++k) {
                ps.push_back(boost::make_shared<perception::Perception>(parsed));
                ps.back()->timeRef().now() = (now += 0.02f);
            }
            i = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(wm.update(ps[i++]));
    }
    state.counters["flags"] = wm.getFlagNumbersISee();
}
BENCHMARK(BM_WorldModelUpdate);

void BM_WorldModelUpdateWithParse(benchmark::State& state)
{
    setUp();
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    const std::string msg = ballMessage();
    // texts with rising times, made outside the timing
    std::vector<std::string> texts;
    float now = 10.0f;
    for (int k = 0; k < 3000; ++k)
        texts.push_back(at(msg, now += 0.02f));
    std::size_t i = 0;
    for (auto _ : state) {
        if (i == texts.size()) {
            state.PauseTiming();
            wm.reset();
            i = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(wm.update(boost::make_shared<perception::Perception>(texts[i++])));
    }
    state.SetLabel(std::to_string(msg.size()) + " bytes");
}
BENCHMARK(BM_WorldModelUpdateWithParse);

/// the recording of a standing robot whose head scans: every kind of
/// update (none to four flags, ball seen or not, no vision), parsed
/// outside the timing; the figure is the mean over the mix
void BM_WorldModelUpdateScanning(benchmark::State& state)
{
    setUp();
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    std::vector<perception::Perception> parsed;
    {
        std::ifstream in(std::string(LORVANE_SHARED_DIR) + "/fixtures/server-messages-scan.log");
        std::string line;
        while (std::getline(in, line))
            parsed.emplace_back(line);
    }
    std::vector<boost::shared_ptr<perception::Perception>> ps;
    std::size_t i = parsed.size();
    for (auto _ : state) {
        if (i == parsed.size()) {
            state.PauseTiming();
            wm.reset();
            ps.clear();
            for (const perception::Perception& p : parsed)
                ps.push_back(boost::make_shared<perception::Perception>(p));
            i = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(wm.update(ps[i++]));
    }
    state.SetLabel(std::to_string(parsed.size()) + " messages");
}
BENCHMARK(BM_WorldModelUpdateScanning);

} // namespace
