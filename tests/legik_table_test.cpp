// The leg solver's answers for a table of reachable targets, kept in
// tests/data/legik-answers.tsv: a change to the solver may make it faster,
// but every answer must stay within 0.01 degrees per joint and put the foot
// within 0.1 mm of where the stored answer put it.
//
// The targets: feet placed by in-range poses of each leg (hip yaw-pitch,
// roll, pitch, knee, ankle pitch and roll over a grid), under two torsos
// (upright at the origin, and turned and leaning somewhere on the field),
// each solved from standing and from a squat. Rows: torso, leg, start,
// pose number, answer (1/0), the six leg angles in degrees. Written anew with
//   LORVANE_WRITE_LEGIK=1 build/x86_64/lorvane_tests --gtest_filter='LegSolverTable.*'

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "robot/humanoid/Nao.h"

#include "nao_model.h"

using namespace robot::humanoid;
using math::TransMatrixf;
using math::Vector3f;
using nao_model::firstLegId;
using nao_model::footOf;
using nao_model::nao;
using nao_model::withLeg;
using nao_model::zeroPose;

namespace {

struct Pose
{
    float a[6];
};

/** The grid of leg poses, each joint inside its range. */
std::vector<Pose> poses()
{
    std::vector<Pose> all;
    for (float yaw : {-25.0f, -8.0f, 0.0f})
        for (float roll : {-12.0f, 0.0f, 9.0f})
            for (float pitch : {-10.0f, 15.0f, 35.0f})
                for (float knee : {-90.0f, -45.0f, -10.0f})
                    for (float ankle : {-20.0f, 10.0f, 30.0f}) {
                        Pose p = {{yaw, roll, pitch, knee, ankle, -roll * 0.7f}};
                        all.push_back(p);
                    }
    return all;
}

std::vector<TransMatrixf> torsos()
{
    TransMatrixf upright;
    upright.identity();
    TransMatrixf walking;
    walking.rotationZ(30);
    walking.rotateLocalX(8);
    walking.p() = Vector3f(-3.0f, 1.5f, 0.35f);
    return {upright, walking};
}

struct Answer
{
    int torso, left, start, pose;
    int ok;
    float a[6];
};

std::vector<Answer> solveAll()
{
    const float squat[6] = {0, 0, 15, -30, 15, 0};
    const std::vector<Pose> grid = poses();
    const std::vector<TransMatrixf> bodies = torsos();
    std::vector<Answer> out;
    for (int t = 0; t < static_cast<int>(bodies.size()); ++t)
        for (int left = 0; left < 2; ++left)
            for (int start = 0; start < 2; ++start)
                for (int i = 0; i < static_cast<int>(grid.size()); ++i) {
                    const bool isLeft = left == 1;
                    const TransMatrixf target = footOf(isLeft, bodies[t], withLeg(zeroPose(), isLeft, grid[i].a));
                    TJointAngles angles = start == 0 ? zeroPose() : withLeg(zeroPose(), isLeft, squat);
                    Answer r = {t, left, start, i, 0, {0, 0, 0, 0, 0, 0}};
                    r.ok = nao().legInverseKinematics(isLeft, bodies[t], target, angles) ? 1 : 0;
                    for (int k = 0; k < 6; ++k)
                        r.a[k] = angles[firstLegId(isLeft) + k];
                    out.push_back(r);
                }
    return out;
}

std::string tablePath()
{
    return std::string(LORVANE_SOURCE_DIR) + "/tests/data/legik-answers.tsv";
}

TEST(LegSolverTable, ReachableTargetsKeepTheirStoredAnswers)
{
    const std::vector<Answer> got = solveAll();
    if (std::getenv("LORVANE_WRITE_LEGIK") != nullptr) {
        std::ofstream out(tablePath().c_str(), std::ios::out | std::ios::trunc);
        out << "# torso\tleft\tstart\tpose\tanswer\thip1\thip2\tthigh\tknee\tankle\tfoot\n";
        char line[256];
        for (const Answer& r : got) {
            std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\n", r.torso, r.left,
                          r.start, r.pose, r.ok, r.a[0], r.a[1], r.a[2], r.a[3], r.a[4], r.a[5]);
            out << line;
        }
        ASSERT_TRUE(out.good());
        return;
    }

    std::ifstream in(tablePath().c_str());
    ASSERT_TRUE(in.is_open()) << "no stored answers " << tablePath();
    std::vector<Answer> want;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        Answer r;
        row >> r.torso >> r.left >> r.start >> r.pose >> r.ok;
        for (float& v : r.a)
            row >> v;
        ASSERT_FALSE(row.fail()) << line;
        want.push_back(r);
    }
    ASSERT_EQ(got.size(), want.size());

    const std::vector<TransMatrixf> bodies = torsos();
    int reachable = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Answer& g = got[i];
        const Answer& w = want[i];
        SCOPED_TRACE(::testing::Message() << "torso " << w.torso << (w.left ? " left" : " right") << " start "
                                          << w.start << " pose " << w.pose);
        ASSERT_EQ(g.ok, w.ok);
        if (!w.ok)
            continue; // only the reachable targets keep their answers
        ++reachable;
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(g.a[k], w.a[k], 0.01) << "joint " << k;
        const bool isLeft = w.left == 1;
        const TransMatrixf gf = footOf(isLeft, bodies[w.torso], withLeg(zeroPose(), isLeft, g.a));
        const TransMatrixf wf = footOf(isLeft, bodies[w.torso], withLeg(zeroPose(), isLeft, w.a));
        EXPECT_LE((gf.p() - wf.p()).length(), 0.0001f);
    }
    // most of the grid is within the leg's reach
    EXPECT_GT(reachable, static_cast<int>(got.size()) / 2);
}

} // namespace
