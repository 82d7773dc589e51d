// The cost of one cycle of the key-frame engine (the shipped data, the real
// Nao, a real server message as the robot's state) and of one head camera
// cycle, with the ball in view and while searching for it.
#include <benchmark/benchmark.h>

#include "keyframes.h"

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"
#include "perception/GameState.h"
#include "perception/Perception.h"
#include "robot/humanoid/Nao.h"
#include "task/CameraMotion.h"

#include <boost/make_shared.hpp>

#include <fstream>
#include <string>

namespace {

/// the first message of the rolling-ball recording with (or without) the ball and flags in view
std::string message(bool withBall)
{
    std::ifstream in(std::string(LORVANE_SHARED_DIR) + "/fixtures/server-messages-ball.log");
    std::string line;
    while (std::getline(in, line)) {
        const bool ball = line.find("(See ") != std::string::npos && line.find("(B (pol") != std::string::npos &&
                          line.find("(G1R") != std::string::npos;
        const bool noBall = line.find("(See ") != std::string::npos && line.find("(B (pol") == std::string::npos;
        if ((withBall && ball) || (!withBall && noBall))
            return line;
    }
    return line;
}

bool setUp(benchmark::State& state, bool withBall)
{
    if (!bench_data::useKeyFrames(state))
        return false;
    if (!robot::Robot::hasSingleton() || !dynamic_cast<robot::humanoid::Nao*>(&robot::Robot::getSingleton()))
        robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE,
                                                 std::string(LORVANE_SHARED_DIR) + "/rcssserver3d-data/");
    perception::GameState::setOurTeamIndex(serversetting::TI_LEFT);
    core::WorldModel::GetSingleton().reset();
    core::WorldModel::GetSingleton().setTestPerception(
        boost::make_shared<perception::Perception>(message(withBall)));
    task::CameraMotion::resetForTest();
    return true;
}

// "init" then "squat" over and over, one cycle (20 ms of simulation time) per call
void BM_KeyFrameEngineCycle(benchmark::State& state)
{
    if (!setUp(state, true))
        return;
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    controller::FixedAngleTrace& engine = controller::FixedAngleTrace::GetSingleton();
    float now = wm.getSimTime();
    int cycle = 0;
    for (auto _ : state) {
        now += 0.02f;
        wm.setTestSimTime(now);
        benchmark::DoNotOptimize(engine.controlPreferThan((++cycle / 50) % 2 ? "squat" : "init", "*"));
    }
}
BENCHMARK(BM_KeyFrameEngineCycle);

void cameraCycle(benchmark::State& state, bool withBall)
{
    if (!setUp(state, withBall))
        return;
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    float now = wm.getSimTime();
    for (auto _ : state) {
        now += 0.02f;
        wm.setTestSimTime(now);
        benchmark::DoNotOptimize(task::CameraMotion(nullptr).perform());
    }
    task::CameraMotion::resetForTest();
}

void BM_CameraCycleBallInView(benchmark::State& state)
{
    cameraCycle(state, true);
}
BENCHMARK(BM_CameraCycleBallInView);

void BM_CameraCycleSearching(benchmark::State& state)
{
    cameraCycle(state, false);
}
BENCHMARK(BM_CameraCycleSearching);

} // namespace
