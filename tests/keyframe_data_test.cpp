// Checks of the shipped key-frame data files ("data/nao.txt",
// "data/nao_pose.txt") against the engine's needs and the real Nao.

#include <gtest/gtest.h>

#include "controller/FixedAngleTrace.h"
#include "controller/Timing.h"
#include "motion_world.h"
#include "task/Shoot.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using controller::FixedAngleTrace;
using motion_test::nao;

namespace {

const std::string taskFile = std::string(LORVANE_SOURCE_DIR) + "/data/nao.txt";
const std::string poseFile = std::string(LORVANE_SOURCE_DIR) + "/data/nao_pose.txt";

// the names that the motions and the behaviour ask for
const std::vector<std::string> chainNames = {"squat",
                                             "init",
                                             "qx_kick2R",
                                             "qx_kick2L",
                                             "qx_kick3R",
                                             "qx_kick3L",
                                             "qx_kick4R",
                                             "qx_kick4L",
                                             "rightfall_pt_int_squat",
                                             "rightfall_pt_init",
                                             "leftfall_pt_int_squat",
                                             "leftfall_pt_init",
                                             "rightfall_pt_2_6",
                                             "leftfall_pt_2_6",
                                             "testfall",
                                             "houqi_kt_init",
                                             "houqi_kt_start",
                                             "houqi_kt_init_2",
                                             "houqi_kt_init_sweep",
                                             "qianqi_kt_init_fall_dive",
                                             "qianqi_kt_init",
                                             "qianqi_kt_start_init",
                                             "pushup_kt_init",
                                             "qianqi_kt_roll",
                                             "LFTLP",
                                             "RFTLP",
                                             "push-upNotReady0.0",
                                             "push-upPrepared0.0",
                                             "push-upPrepared0.1",
                                             "push-upPrepared1.0",
                                             "LRRolled",
                                             "mantodea_lied0",
                                             "mantodea_lied1",
                                             "mantodea_lied2",
                                             "wriggle"};
const std::vector<std::string> poseNames = {"pituipq", "oblique45III", "houqi_kt_init", "qianqi_kt_init",
                                            "push-upPrepared0.1"};
// poses that the get-up and goalkeeper logic test with isPoseReached
const std::vector<std::string> testedPoses = {"pituipq", "houqi_kt_init", "qianqi_kt_init", "push-upPrepared0.1"};

/** The last frame of the chain that starts at @p name. */
const FixedAngleTrace::Task& lastFrame(const FixedAngleTrace::TTaskMap& tasks, const std::string& name)
{
    const FixedAngleTrace::Task* t = &tasks.at(name);
    while (t->next != "null")
        t = &tasks.at(t->next);
    return *t;
}

std::vector<std::string> lines(const std::string& file)
{
    std::ifstream in(file.c_str(), std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

class KeyFrameData : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { motion_test::useNao(); }

    void SetUp() override
    {
        testing::internal::CaptureStderr();
        ASSERT_TRUE(FixedAngleTrace::loadFile(taskFile, tasks));
        ASSERT_TRUE(FixedAngleTrace::loadFile(poseFile, poses));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // every joint name is known
    }

    FixedAngleTrace::TTaskMap tasks;
    FixedAngleTrace::TPoseMap poses;
};

TEST_F(KeyFrameData, TextIsClean)
{
    for (const std::string& file : {taskFile, poseFile}) {
        const std::vector<std::string> text = lines(file);
        ASSERT_FALSE(text.empty()) << file;
        for (size_t i = 0; i < text.size(); ++i) {
            EXPECT_EQ(text[i].find('\r'), std::string::npos) << file << ":" << i + 1;
            const bool blankOnly = !text[i].empty() && text[i].find_first_not_of(" \t") == std::string::npos;
            EXPECT_FALSE(blankOnly) << file << ":" << i + 1 << " holds only white space";
        }
    }
}

TEST_F(KeyFrameData, EveryNameThatIsAskedForExists)
{
    for (const std::string& n : chainNames)
        EXPECT_EQ(tasks.count(n), 1u) << "chain " << n;
    for (const std::string& n : poseNames)
        EXPECT_EQ(poses.count(n), 1u) << "pose " << n;
}

TEST_F(KeyFrameData, ChainsAreWellFormed)
{
    std::set<std::string> followers;
    for (const auto& e : tasks) {
        const FixedAngleTrace::Task& t = e.second;
        EXPECT_TRUE(t.next == "null" || tasks.count(t.next)) << e.first << " -> " << t.next;
        EXPECT_EQ(poses.count(t.pose), 1u) << e.first << " plays unknown pose " << t.pose;
        EXPECT_GT(t.time, 0.0f) << e.first;
        if (t.next != "null")
            followers.insert(t.next);
        // no loops: the chain from here ends within as many frames as there are
        std::set<std::string> seen;
        std::string n = e.first;
        while (n != "null" && tasks.count(n) && seen.insert(n).second)
            n = tasks.at(n).next;
        EXPECT_EQ(n, "null") << "the chain from " << e.first << " does not end";
    }
    // frames after a chain's first can't be cut off by a request for another chain
    for (const std::string& f : followers)
        EXPECT_FALSE(tasks.at(f).changeable) << f;
}

TEST_F(KeyFrameData, AnglesWithinTheStopsOfTheModel)
{
    const robot::humanoid::Humanoid::TDOFMap& dofs = nao().getDOFs();
    for (const auto& p : poses) {
        for (const auto& j : p.second.jointMap()) {
            ASSERT_EQ(dofs.count(j.first), 1u) << p.first;
            const auto& dof = dofs.at(j.first);
            EXPECT_GE(j.second.angle(), dof.lowStopDeg) << p.first << " " << nao().getJointSensorName(j.first);
            EXPECT_LE(j.second.angle(), dof.highStopDeg) << p.first << " " << nao().getJointSensorName(j.first);
        }
    }
    for (const std::string& n : testedPoses) {
        EXPECT_EQ(poses[n].jointMap().count(0), 0u) << n << " holds the head pan";
        EXPECT_EQ(poses[n].jointMap().count(1), 0u) << n << " holds the head tilt";
    }
}

// A pose test of a pose that the data lack, or that holds no joints, always
// answers true: every tested pose must be there with every body joint.
TEST_F(KeyFrameData, TestedPosesHoldEveryBodyJoint)
{
    for (const std::string& n : testedPoses) {
        ASSERT_EQ(poses.count(n), 1u) << n;
        for (unsigned int id = 2; id < nao().degreeOfFreedom(); ++id)
            EXPECT_EQ(poses[n].jointMap().count(id), 1u) << n << " lacks " << nao().getJointSensorName(id);
    }
}

// A mirrored frame swaps the sides of its pose; a joint missing on one side
// would come out as angle 0 on the other.
TEST_F(KeyFrameData, MirroredFramesAreComplete)
{
    int mirrored = 0;
    for (const auto& e : tasks) {
        if (!e.second.changeFoot)
            continue;
        ++mirrored;
        const perception::JointPerception& p = poses.at(e.second.pose);
        for (unsigned int id = 2; id < nao().degreeOfFreedom(); ++id)
            EXPECT_EQ(p.jointMap().count(id), 1u)
                << e.first << " mirrors " << e.second.pose << " without " << nao().getJointSensorName(id);
    }
    EXPECT_GT(mirrored, 0);
}

// Both dives and both holds end in the dived pose that the goalkeeper tests
// unmirrored, so the pose is the same on both sides; the hold is one frame
// of at least 0.04 s, replayed while the goalkeeper stays down.
TEST_F(KeyFrameData, DivesEndInTheDivedPose)
{
    perception::JointPerception mirrored = poses["pituipq"];
    mirrored.exchange();
    for (const auto& j : poses["pituipq"].jointMap())
        EXPECT_NEAR(mirrored.jointAng(j.first), j.second.angle(), 0.01f) << nao().getJointSensorName(j.first);
    for (const char* n :
         {"rightfall_pt_init", "leftfall_pt_init", "rightfall_pt_int_squat", "leftfall_pt_int_squat"})
        EXPECT_EQ(lastFrame(tasks, n).pose, "pituipq") << n;
    for (const char* n : {"rightfall_pt_2_6", "leftfall_pt_2_6"}) {
        EXPECT_EQ(tasks.at(n).pose, "pituipq") << n;
        EXPECT_EQ(tasks.at(n).next, "null") << n;
        EXPECT_GE(tasks.at(n).time, 0.04f) << n;
    }
}

// The first stages of getting up end in the pose that hands over to the
// rise, and every get-up ends in the walking stance.
TEST_F(KeyFrameData, GetUpsStartAndEndWhereTheirTestsLook)
{
    EXPECT_EQ(lastFrame(tasks, "houqi_kt_init").pose, "houqi_kt_init");
    EXPECT_EQ(lastFrame(tasks, "houqi_kt_init_2").pose, "houqi_kt_init");
    EXPECT_EQ(lastFrame(tasks, "houqi_kt_init_sweep").pose, "houqi_kt_init");
    EXPECT_EQ(lastFrame(tasks, "qianqi_kt_init").pose, "qianqi_kt_init");
    EXPECT_EQ(lastFrame(tasks, "pushup_kt_init").pose, "qianqi_kt_init");
    const perception::JointPerception& squat = poses["squat"];
    for (const char* n : {"houqi_kt_start", "qianqi_kt_start_init", "qianqi_kt_init_fall_dive",
                          "push-upPrepared1.0", "mantodea_lied2"}) {
        const perception::JointPerception& end = poses.at(lastFrame(tasks, n).pose);
        for (unsigned int id = 2; id < nao().degreeOfFreedom(); ++id)
            EXPECT_NEAR(end.jointAng(id), squat.jointAng(id), 0.01f) << n << " " << nao().getJointSensorName(id);
    }
}

// Rising from the back beside another robot lying 0.3 m away, thighs turned
// out by 90 degrees (hip yaw-pitch) in the sitting and hands-and-feet frames
// knocked the knees of the two together and turned both robots away from each
// other; at 80 degrees the first rise stands more often and alone it is as fast.
TEST_F(KeyFrameData, BackRiseTurnsTheThighsOutAtMost80Degrees)
{
    const FixedAngleTrace::Task* t = &tasks.at("houqi_kt_start");
    int frames = 0;
    for (;; t = &tasks.at(t->next)) {
        const perception::JointPerception& pose = poses.at(t->pose);
        for (unsigned int id = 2; id < nao().degreeOfFreedom(); ++id) {
            const std::string& name = nao().getJointSensorName(id);
            if (name == "llj1" || name == "rlj1") {
                EXPECT_GE(pose.jointAng(id), -80.01f) << t->pose << " " << name;
            }
        }
        ++frames;
        if (t->next == "null")
            break;
    }
    EXPECT_EQ(frames, 6);
}

// The squat is the walk's standing stance: feet flat at plus and minus the
// half feet width, torso 0.35 m up and pitched 10 degrees forward, arms as
// the arm swing sets them for feet side by side; walks and kicks start from
// it without a jump.
TEST_F(KeyFrameData, SquatIsTheWalkingStance)
{
    const float h = nao().getHalfFeetWidth(), f = nao().getMinFootHeight();
    math::TransMatrixf body, left, right;
    body.rotationX(-10.0f);
    body.p() = math::Vector3f(0.0f, 0.0f, 0.35f);
    left.identity();
    left.p() = math::Vector3f(-h, 0.0f, f);
    right.identity();
    right.p() = math::Vector3f(h, 0.0f, f);
    robot::humanoid::TJointAngles stance;
    for (unsigned int id = 0; id < nao().degreeOfFreedom(); ++id)
        stance[id] = 0.0f;
    ASSERT_TRUE(nao().legInverseKinematics(true, body, left, stance));
    ASSERT_TRUE(nao().legInverseKinematics(false, body, right, stance));
    controller::ArmMotion().control(stance, left.p(), right.p(), body.p());

    const perception::JointPerception& squat = poses["squat"];
    for (unsigned int id = 2; id < nao().degreeOfFreedom(); ++id)
        EXPECT_NEAR(squat.jointAng(id), stance[id], 0.01f) << nao().getJointSensorName(id);
    EXPECT_EQ(squat.jointMap().size(), nao().degreeOfFreedom() - 2);
}

// The kick plays "qx_kick2X" -> "qx_kick3X" -> "qx_kick4X" for either leg;
// the shot times both legs by the right chain, so both last the same.
TEST_F(KeyFrameData, KickChainsOfBothLegsMatch)
{
    float total[2] = {0.0f, 0.0f};
    const char* const legs[2] = {"R", "L"};
    for (int leg = 0; leg < 2; ++leg) {
        for (int i = 2; i <= 4; ++i) {
            const std::string name = "qx_kick" + std::to_string(i) + legs[leg];
            ASSERT_EQ(tasks.count(name), 1u) << name;
            const FixedAngleTrace::Task& t = tasks.at(name);
            EXPECT_EQ(t.next, i < 4 ? "qx_kick" + std::to_string(i + 1) + legs[leg] : std::string("null")) << name;
            EXPECT_FALSE(t.changeable) << name;
            EXPECT_NE(t.pose, "squat") << name << " is still a stand-in";
            // the left leg plays the right leg's poses mirrored, in the same times
            const FixedAngleTrace::Task& r = tasks.at("qx_kick" + std::to_string(i) + "R");
            EXPECT_EQ(t.pose, r.pose) << name;
            EXPECT_EQ(t.changeFoot, leg == 1) << name;
            EXPECT_FLOAT_EQ(t.time, r.time) << name;
            total[leg] += t.time;
        }
    }
    EXPECT_FLOAT_EQ(total[0], total[1]);
    EXPECT_GT(total[0], 0.3f);
    EXPECT_LT(total[0], 1.5f);
}

// The kick poses keep the supporting (left) foot's leg the same in every
// frame but for the hip pitch, which leans the torso into the swing.
TEST_F(KeyFrameData, KickPosesStandOnTheLeftLeg)
{
    const perception::JointPerception& back = poses["kick_back"];
    for (const char* pose : {"kick_swing", "kick_after", "oblique45III"}) {
        for (const char* joint : {"llj1", "llj2", "llj4", "llj5", "llj6"}) {
            const unsigned int id = motion_test::jid(joint);
            EXPECT_FLOAT_EQ(poses[pose].jointAng(id), back.jointAng(id)) << pose << " " << joint;
        }
    }
    EXPECT_NE(poses["oblique45III"].jointMap().size(), 0u);
}

// The kick tables: every record line holds three numbers in at most 29
// characters and is followed by one empty line; the reader takes every
// record and has nothing to report.
TEST_F(KeyFrameData, KickTablesInTheirFormat)
{
    for (const char* name : {task::Shoot::ankle_table_file, task::Shoot::duration_table_file}) {
        const std::string file = std::string(LORVANE_SOURCE_DIR) + "/" + name;
        const std::vector<std::string> text = lines(file);
        ASSERT_GE(text.size(), 6u) << file;
        ASSERT_EQ(text.size() % 2, 0u) << file;
        std::set<float> keys;
        for (size_t i = 0; i < text.size(); i += 2) {
            EXPECT_LE(text[i].size(), 29u) << file << ":" << i + 1;
            EXPECT_EQ(text[i + 1], "") << file << ":" << i + 2;
            float key, x, y;
            char rest;
            EXPECT_EQ(std::sscanf(text[i].c_str(), "%f %f %f %c", &key, &x, &y, &rest), 3) << file << ":" << i + 1;
            keys.insert(key);
            EXPECT_GT(std::hypot(x, y), 1.0f) << file << ":" << i + 1 << " a kick goes further";
        }
        std::map<float, float> table;
        testing::internal::CaptureStderr();
        EXPECT_EQ(task::Shoot::readTableFile(file, table), static_cast<int>(text.size() / 2)) << file;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(table.size(), keys.size());
    }
}

} // namespace
