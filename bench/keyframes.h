#ifndef BENCH_KEYFRAMES_H
#define BENCH_KEYFRAMES_H

// The shipped key frames for the benchmarks that move the robot: read from
// the source tree this program was built from, whatever the working folder.
// Without them the motions would time a robot that does not move, so such a
// benchmark refuses to run.

#include <benchmark/benchmark.h>

#include "controller/FixedAngleTrace.h"

#include <string>

namespace bench_data {

/** Loads the source tree's key frames into the engine; false (the benchmark skipped) when they are missing. */
inline bool useKeyFrames(benchmark::State& state)
{
    const std::string data = std::string(LORVANE_SOURCE_DIR) + "/data/";
    controller::FixedAngleTrace& engine = controller::FixedAngleTrace::GetSingleton();
    engine.resetForTest(data + "nao.txt", data + "nao_pose.txt");
    if (engine.taskMap().empty() || engine.poseMap().empty()) {
        state.SkipWithError(("no key frames in " + data + " (nao.txt, nao_pose.txt)").c_str());
        return false;
    }
    return true;
}

} // namespace bench_data

#endif
