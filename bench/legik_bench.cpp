// The Nao's leg solver, which walking calls several times per 20 ms cycle:
// a typical step target, and the worst case, where both attempts of the
// solver run the numeric iteration to its limit before giving up.

#include <benchmark/benchmark.h>

#include "math/Matrix.h"
#include "robot/humanoid/Nao.h"

#include "nao_model.h"

using namespace robot::humanoid;
using math::TransMatrixf;
using nao_model::leftFootWithAnkleAt;
using nao_model::nao;
using nao_model::zeroPose;

namespace {

TransMatrixf leftFoot(const TJointAngles& angles)
{
    Humanoid::TBoneRoute route;
    nao().findRoute(Humanoid::TORSO, Humanoid::L_FOOT, route);
    TBoneMats mats;
    TransMatrixf torso;
    torso.identity();
    nao().forwardKinematics(route, torso, angles, mats);
    return mats[nao().getBoneId(Humanoid::L_FOOT)];
}

void solve(benchmark::State& state, const TransMatrixf& target, bool expected)
{
    TransMatrixf torso;
    torso.identity();
    const TJointAngles start = zeroPose();
    for (auto _ : state) {
        TJointAngles angles = start;
        const bool ok = nao().legInverseKinematics(true, torso, target, angles);
        benchmark::DoNotOptimize(angles);
        if (ok != expected)
            state.SkipWithError("unexpected answer of the leg solver");
    }
}

// a squat target from the standing pose
void BM_LegInverseKinematics_Step(benchmark::State& state)
{
    TJointAngles pose = zeroPose();
    pose[Nao::JID_LTHIGH] = 30;
    pose[Nao::JID_LSHANK] = -60;
    pose[Nao::JID_LANKLE] = 25;
    pose[Nao::JID_LHIP1] = -10;
    solve(state, leftFoot(pose), true);
}
BENCHMARK(BM_LegInverseKinematics_Step);

// the ankle joint 1 cm below the hip joint: closer than the folded leg can
// bring them, and not pulled in (only a foot too far away is), so both
// attempts run the numeric iteration to its limit before the solver gives up
void BM_LegInverseKinematics_WorstCase(benchmark::State& state)
{
    solve(state, leftFootWithAnkleAt(math::Vector3f(0, 0, -0.01f)), false);
}
BENCHMARK(BM_LegInverseKinematics_WorstCase);

// a foot a metre below the hip, pulled back within reach
void BM_LegInverseKinematics_OutOfReach(benchmark::State& state)
{
    TransMatrixf target;
    target.identity();
    target.p() = math::Vector3f(-0.055f, -0.01f, -1.115f);
    solve(state, target, true);
}
BENCHMARK(BM_LegInverseKinematics_OutOfReach);

} // namespace
