// Start-up cost of the robot model: importing the Nao's scene files into the
// device tree (with the global matrices), and the SoccerBot models for
// comparison. Reads the simulator's scene files from the shared test data.

#include <benchmark/benchmark.h>

#include "robot/Robot.h"

#include <string>

namespace {

std::string dataFolder()
{
    return std::string(LORVANE_SHARED_DIR) + "/rcssserver3d-data/";
}

void importModel(benchmark::State& state, const char* path)
{
    const std::string folder = dataFolder();
    for (auto _ : state) {
        robot::Robot r(path, folder);
        benchmark::DoNotOptimize(r.getDevices());
    }
}

void BM_ImportNao(benchmark::State& state)
{
    importModel(state, "rsg/agent/nao/nao.rsg");
}
BENCHMARK(BM_ImportNao)->Unit(benchmark::kMillisecond);

void BM_ImportSoccerBot056(benchmark::State& state)
{
    importModel(state, "rsg/agent/soccerbot056.rsg");
}
BENCHMARK(BM_ImportSoccerBot056)->Unit(benchmark::kMillisecond);

void BM_ImportSoccerBot058(benchmark::State& state)
{
    importModel(state, "rsg/agent/soccerbot058/soccerbot.rsg");
}
BENCHMARK(BM_ImportSoccerBot058)->Unit(benchmark::kMillisecond);

} // namespace
