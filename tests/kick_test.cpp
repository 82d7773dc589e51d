// Tests of the kick: stand point and body direction, the arrival test, the
// ball-moved abort, the centre-of-mass shift, the shot's run through stub
// key-frame chains, and the kick-table reader.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "controller/FixedAngleTrace.h"
#include "expect_math.h"
#include "motion_world.h"
#include "scene_files.h"
#include "task/MoveCoM.h"
#include "task/Shoot.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using math::TransMatrixf;
using math::Vector2f;
using math::Vector3f;
using motion_test::engine;
using motion_test::MotionTest;
using motion_test::nao;
using motion_test::Sense;
using motion_test::wm;
using task::BasicKick;
using task::KickParameter;
using task::Shoot;

namespace {

/** A kick with free stand offset and bias angle. */
class FreeKick : public BasicKick
{
public:
    FreeKick(const Vector2f& target, const Vector2f& movePos, float bias, bool left)
        : BasicKick(target, movePos, bias, left, nullptr)
    {}
    void generateAnkleDistTable() override {}
    void generateDurationDistTable() override {}
    math::AngDeg getDesiredAnkleAngle() override { return 0.0f; }
    float getDesiredDuration() override { return 0.1f; }
    /** The swing and acceleration frames of the pose amendment. */
    void amendFrames(const std::string& swing, const std::string& acc)
    {
        mRaiseRFootTask = "qx_kick2R";
        mRaiseLFootTask = "qx_kick2L";
        mBaituiTask = swing;
        mAccTask = acc;
    }
    void setStand(const Vector2f& pos, math::AngDeg dir)
    {
        mKickParameter.movePos = pos;
        mKickParameter.bodyAng = dir;
    }
};

// stub chains: raise 0.1 s, swing 0.06 s, acceleration 0.08 s on each leg
const char* const stubChains = "qx_kick2R\nk2 0.1 1 0 qx_kick3R 0\n\n"
                               "qx_kick3R\nk3 0.06 0 0 qx_kick4R 0\n\n"
                               "qx_kick4R\nk4 0.08 0 0 null 0\n\n"
                               "qx_kick2L\nk2 0.1 1 0 qx_kick3L 1\n\n"
                               "qx_kick3L\nk3 0.06 0 0 qx_kick4L 1\n\n"
                               "qx_kick4L\nk4 0.08 0 0 null 1\n\n"
                               "squat\nsq 0.6 1 0 null 0\n";
const char* const stubPoses = "k2\nrlj3 40\t\n\nk3\nrlj3 50\t\n\nk4\nrlj3 -20\t\n\nsq\nrlj3 30\tllj3 30\t\n";

/** The robot standing at the field's origin, facing +x, every joint at 0, at time @p t. */
void standAt(float t)
{
    Sense().at(t).allJoints(0.0f).apply();
    TransMatrixf origin;
    origin.rotationZ(-90.0f); // y forward along +x
    wm().setTestOrigin(origin);
}

class KickTest : public MotionTest
{
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        Shoot::resetForTest(mDir.folder() + "no-ankle-table", mDir.folder() + "no-duration-table");
        engine().resetForTest(mDir.folder() + mDir.write("nao.txt", stubChains),
                              mDir.folder() + mDir.write("nao_pose.txt", stubPoses));
        standAt(10.0f);
        wm().setTestBall(Vector3f(0.0f, 0.0f, 0.042f), Vector3f(0.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        Shoot::resetForTest();
        MotionTest::TearDown();
    }

    scene_files::SceneDir mDir;
};

// ---- stand point -----------------------------------------------------------------

TEST_F(KickTest, StandPointAndBodyDirectionOfTheShot)
{
    // the shot stands 0.1487 m from the ball at gamma -/+ 158.35 degrees and faces gamma +/- 2
    struct Case
    {
        Vector2f ball, target;
        bool left;
        float standDir, bodyAng;
    };
    const Case cases[] = {
        {Vector2f(0, 0), Vector2f(5, 0), true, -158.35f, 2.0f},
        {Vector2f(0, 0), Vector2f(5, 0), false, 158.35f, -2.0f},
        {Vector2f(1, 2), Vector2f(1, 7), true, 90.0f - 158.35f, 92.0f},
        {Vector2f(1, 2), Vector2f(1, 7), false, 90.0f + 158.35f, 88.0f},
        {Vector2f(-3, 1), Vector2f(-6, -2), true, -135.0f - 158.35f, -133.0f},
        {Vector2f(-3, 1), Vector2f(-6, -2), false, -135.0f + 158.35f, -137.0f},
    };
    for (const Case& c : cases) {
        wm().setTestBall(Vector3f(c.ball.x(), c.ball.y(), 0.042f), Vector3f(0, 0, 0));
        Shoot shot(c.target, c.left, false, nullptr);
        const KickParameter p = shot.calKickParameter();
        const Vector2f off = p.movePos - c.ball;
        EXPECT_NEAR(off.length(), 0.14866f, 1e-4f);
        EXPECT_NEAR(math::normalizeAngle(off.angle() - c.standDir), 0.0f, 0.01f) << c.left << " " << c.target;
        EXPECT_NEAR(math::normalizeAngle(p.bodyAng - c.bodyAng), 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(p.errLength, 0.0f);
        EXPECT_FLOAT_EQ(p.errAng, 0.0f);
        EXPECT_FLOAT_EQ(shot.getKickParameter().movePos.x(), p.movePos.x()); // kept in the kick
        // in the robot's frame at the stand point the ball lies ahead and on the kicking side
        const float c0 = math::cosDeg(p.bodyAng), s0 = math::sinDeg(p.bodyAng);
        const float ahead = -(off.x() * c0 + off.y() * s0), toLeft = -(-off.x() * s0 + off.y() * c0);
        EXPECT_NEAR(ahead, 0.140f, 0.003f);
        EXPECT_NEAR(toLeft, c.left ? 0.050f : -0.050f, 0.006f);
    }
}

TEST_F(KickTest, BiasAngleRuleAtItsBoundary)
{
    // stand offset (0.1, 0.1): the first rule gives alpha = (90 - bias) - 45, the second 45
    const Vector2f target(5, 0);
    FreeKick atBound(target, Vector2f(0.1f, 0.1f), 90.001f, true);
    EXPECT_NEAR(atBound.calKickParameter().movePos.angle(), 0.0f - (-0.001f - 45.0f), 1e-3f);
    FreeKick above(target, Vector2f(0.1f, 0.1f), 90.01f, true);
    EXPECT_NEAR(above.calKickParameter().movePos.angle(), -45.0f, 1e-3f);
    EXPECT_NEAR(above.getKickParameter().bodyAng, 90.01f, 1e-4f);
}

TEST_F(KickTest, AchieveableOnlyStrictlyWithinItsBounds)
{
    FreeKick kick(Vector2f(5, 0), Vector2f(-0.14f, 0.05f), 2.0f, true);
    const math::AngDeg dir = wm().getMyWalkDirection();
    struct Case
    {
        Vector2f pos;
        math::AngDeg dirOff;
        bool achieveable;
    };
    const Case cases[] = {
        {Vector2f(0, 0), 0.0f, true},
        {Vector2f(0.05f, 0), 0.0f, false},
        {Vector2f(0.049f, 0), 0.0f, true},
        {Vector2f(0, -0.05f), 0.0f, false},
        {Vector2f(0.049f, -0.049f), 4.9f, true},
        {Vector2f(0, 0), 5.0f, false},
        {Vector2f(0, 0), -5.0f, false},
        {Vector2f(0, 0), -4.9f, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ((dir + c.dirOff) - dir, c.dirOff); // the bound is met exactly
        kick.setStand(c.pos * -1.0f, dir + c.dirOff);
        EXPECT_EQ(kick.isAchieveable(), c.achieveable) << c.pos << " " << c.dirOff;
    }
}

// ---- ball-moved abort --------------------------------------------------------------

TEST_F(KickTest, ContinuesUnlessTheBallRanAwayOutsideTheExemptFrames)
{
    FreeKick kick(Vector2f(5, 0), Vector2f(-0.14f, 0.05f), 2.0f, false);
    engine().setCurrentTask("qx_kick4R");
    EXPECT_TRUE(kick.shouldContinueKick()); // remembers the ball at (0, 0)
    wm().setTestBall(Vector3f(0.05f, 0.0f, 0.042f), Vector3f(0, 0, 0));
    EXPECT_TRUE(kick.shouldContinueKick());
    wm().setTestBall(Vector3f(0.0f, 0.06f, 0.042f), Vector3f(0, 0, 0));
    for (const char* frame : {"qx_kick2R", "qx_kick2L", "qx_kick3R", "qx_kick3L"}) {
        engine().setCurrentTask(frame);
        EXPECT_TRUE(kick.shouldContinueKick()) << frame;
    }
    for (const char* frame : {"qx_kick4R", "qx_kick4L", "squat"}) {
        engine().setCurrentTask(frame);
        EXPECT_FALSE(kick.shouldContinueKick()) << frame;
    }
    // the first call always answers true, wherever the ball is
    FreeKick later(Vector2f(5, 0), Vector2f(-0.14f, 0.05f), 2.0f, false);
    EXPECT_TRUE(later.shouldContinueKick());
}

// ---- centre-of-mass shift ----------------------------------------------------------

TEST_F(KickTest, BodySettlesThenShiftsOverTheSupportingFoot)
{
    const float w = nao().getHalfFeetWidth();
    for (bool left : {true, false}) {
        Shoot shot(Vector2f(5, 0), left, false, nullptr);
        EXPECT_EQ(shot.getKickFoot(),
                  left ? robot::humanoid::Humanoid::L_FOOT : robot::humanoid::Humanoid::R_FOOT);
        ASSERT_EQ(shot.getSubTaskList().size(), 2u);
        const task::MoveCoM* settle = dynamic_cast<const task::MoveCoM*>(shot.getSubTaskList().front().get());
        const task::MoveCoM* shift = dynamic_cast<const task::MoveCoM*>(shot.getSubTaskList().back().get());
        ASSERT_TRUE(settle && shift);
        expect_math::expectVec(settle->getDesiredBody().p(), 0.0f, 0.0f, 0.35f, 1e-6f);
        expect_math::expectVec(shift->getDesiredBody().p(), left ? 0.7f * w : -0.7f * w, 0.0f, 0.35f, 1e-6f);
        EXPECT_FLOAT_EQ(settle->getDuration(), 0.4f);
        EXPECT_FLOAT_EQ(shift->getDuration(), 0.4f);
        EXPECT_EQ(settle->getParentTask(), &shot);
    }
}

// ---- the shot's run ----------------------------------------------------------------

/** One cycle's record of a shot: the engine's frame after it, and whether it was done. */
struct ShotRun
{
    std::vector<std::string> frames;
    int doneAt = -1;
};

bool sameSpeeds(const boost::shared_ptr<action::Action>& a, const boost::shared_ptr<action::Action>& b)
{
    const auto& sa = dynamic_cast<const action::JointAction&>(*a).jointMap();
    const auto& sb = dynamic_cast<const action::JointAction&>(*b).jointMap();
    for (const auto& e : sa)
        if (std::fabs(e.second - sb.at(e.first)) > 1e-3f)
            return false;
    return true;
}

/** Frames and their lengths in cycles, runs of the same frame joined. */
std::vector<std::pair<std::string, int>> runs(const std::vector<std::string>& frames)
{
    std::vector<std::pair<std::string, int>> out;
    for (const std::string& f : frames) {
        if (out.empty() || out.back().first != f)
            out.push_back(std::make_pair(f, 0));
        ++out.back().second;
    }
    return out;
}

ShotRun playShot(Shoot& shot, int cycles, int moveBallAt = -1)
{
    ShotRun r;
    for (int i = 0; i < cycles; ++i) {
        standAt(20.0f + 0.02f * i);
        if (i == moveBallAt)
            wm().setTestBall(Vector3f(0.0f, 0.06f, 0.042f), Vector3f(0, 0, 0));
        if (shot.isDone()) {
            r.doneAt = i;
            break;
        }
        boost::shared_ptr<action::Action> a = shot.perform();
        EXPECT_TRUE(a) << "cycle " << i;
        r.frames.push_back(engine().currentTaskName());
    }
    return r;
}

TEST_F(KickTest, ShotPlaysShiftRaiseSwingAccelerationThenSquat)
{
    // 0.8 s shift + 0.24 s chain + 0.6 s return = 1.64 s, 82 cycles
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left" : "right");
        engine().resetForTest(mDir.folder() + "nao.txt", mDir.folder() + "nao_pose.txt");
        Shoot shot(Vector2f(5, 0), left, false, nullptr);
        const ShotRun r = playShot(shot, 120);
        EXPECT_NEAR(shot.getDuration(), 1.64f, 1e-5f);
        EXPECT_NEAR(r.doneAt, 82, 1);
        EXPECT_TRUE(shot.getSubTaskList().empty());

        const auto seq = runs(r.frames);
        const std::string s = left ? "L" : "R";
        std::vector<std::string> names;
        for (const auto& e : seq)
            names.push_back(e.first);
        std::vector<std::string> expected = {"qx_kick2R"};
        if (left)
            expected.push_back("qx_kick2L");
        for (const char* f : {"qx_kick3", "qx_kick4"})
            expected.push_back(f + s);
        expected.push_back("null"); // the chain has ended: one cycle, then "squat"
        expected.push_back("squat");
        EXPECT_EQ(names, expected);
        // the shift holds "qx_kick2R" for 40 cycles; the raise plays 5 more
        EXPECT_NEAR(left ? seq[0].second : seq[0].second - 5, 40, 1);
        if (left) {
            EXPECT_EQ(seq[1].second, 5);
        }
        // swing and acceleration each start over once: their time and one cycle
        ASSERT_EQ(seq.size(), expected.size());
        EXPECT_EQ(seq[seq.size() - 4].second, 3 + 1);
        EXPECT_EQ(seq[seq.size() - 3].second, 4 + 1);
        EXPECT_EQ(seq[seq.size() - 2].second, 1);
    }
}

TEST_F(KickTest, ShotDuringTheShiftDrivesTheLegsNotTheKeyFrames)
{
    Shoot shot(Vector2f(5, 0), false, false, nullptr);
    standAt(20.0f);
    boost::shared_ptr<action::Action> a = shot.perform();
    ASSERT_TRUE(a);
    EXPECT_EQ(engine().currentTaskName(), "qx_kick2R");
    EXPECT_FLOAT_EQ(shot.getStartTime(), 20.0f);
    // the key-frame engine would move the right hip pitch towards 40 degrees; the shift does not
    float s = 0.0f;
    ASSERT_TRUE(dynamic_cast<const action::JointAction&>(*a).getDegree(motion_test::jid("rlj3"), s));
    EXPECT_LT(s, 40.0f / 0.1f - 1.0f);
    EXPECT_FALSE(sameSpeeds(a, engine().control("qx_kick2R")));
}

TEST_F(KickTest, ShotEndsAtOnceWhenTheBallRanAwayAfterTheSwing)
{
    Shoot shot(Vector2f(5, 0), false, false, nullptr);
    // the ball moves during the shift: the shot goes on
    ShotRun r = playShot(shot, 30, 10);
    EXPECT_EQ(r.doneAt, -1);
    EXPECT_EQ(shot.getSubTaskList().size(), 1u);
    // ... through raise and swing, and stops in the first cycle of the acceleration frame
    r = playShot(shot, 60);
    const auto seq = runs(r.frames);
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ(seq[seq.size() - 3].first, "qx_kick3R");
    EXPECT_EQ(seq[seq.size() - 2].first, "qx_kick4R");
    EXPECT_EQ(seq[seq.size() - 2].second, 1);
    EXPECT_EQ(seq.back().first, "squat");
    EXPECT_TRUE(shot.isDone());
    EXPECT_FLOAT_EQ(shot.getDuration(), 0.0f);
    EXPECT_TRUE(shot.getSubTaskList().empty());
    EXPECT_EQ(engine().entryTaskName(), "squat");
}

// The base kick amends the swing and acceleration poses to the ball: the
// swing frame is held a little longer, then the acceleration runs for the
// desired duration (0.1 s here) counted from its start, then "squat" for
// 0.6 s. (Setting the kick's whole duration to just those two times would
// end the kick before its acceleration could start.)
TEST_F(KickTest, AmendedKickPlaysSwingAndAccelerationThenSquat)
{
    engine().resetForTest(mDir.folder() + mDir.write("amend.txt", "qx_kick2R\nk2 0.1 1 0 sw 0\n\n"
                                                                  "sw\nk3 0.06 0 0 acc 0\n\n"
                                                                  "acc\nk4 0.08 0 0 null 0\n\n"
                                                                  "squat\nsq 0.6 1 0 null 0\n"),
                          mDir.folder() + "nao_pose.txt");
    FreeKick kick(Vector2f(5, 0), Vector2f(-0.14f, 0.05f), 2.0f, false);
    kick.amendFrames("sw", "acc");
    std::vector<std::string> frames;
    int done = -1;
    for (int i = 0; i < 150 && done < 0; ++i) {
        standAt(30.0f + 0.02f * i);
        if (kick.isDone()) {
            done = i;
            break;
        }
        EXPECT_TRUE(kick.perform()) << "cycle " << i;
        frames.push_back(engine().currentTaskName());
    }
    const auto seq = runs(frames);
    std::vector<std::string> names;
    for (const auto& e : seq)
        names.push_back(e.first);
    // during the shift the engine keeps whatever it had (a new engine: no frame)
    EXPECT_EQ(names, (std::vector<std::string>{"", "qx_kick2R", "sw", "acc", "squat"}));
    ASSERT_EQ(seq.size(), 5u);
    EXPECT_NEAR(seq[0].second, 40, 1);
    EXPECT_NEAR(seq[1].second, 5, 1);         // the raise frame
    EXPECT_NEAR(seq[2].second, 3 + 2 + 1, 1); // the swing frame and its hold, then the switch
    EXPECT_NEAR(seq[3].second, 5, 1);         // the desired duration
    EXPECT_NEAR(seq[4].second, 30, 1);        // back to the squat
    EXPECT_NEAR(done, 45 + 6 + 5 + 30, 2);
}

// ---- desired ankle angle and duration ----------------------------------------------

TEST_F(KickTest, DesiredDurationByDistanceAndForce)
{
    struct Case
    {
        Vector2f target;
        bool maxForce;
        float duration;
    };
    const Case cases[] = {{Vector2f(3, 0), false, 0.1f},
                          {Vector2f(0, -2.9f), false, 0.2f},
                          {Vector2f(0, 1), true, 0.1f},
                          {Vector2f(10, 0), false, 0.1f}};
    for (const Case& c : cases) {
        Shoot shot(c.target, true, c.maxForce, nullptr);
        EXPECT_FLOAT_EQ(shot.getDesiredDuration(), c.duration) << c.target;
    }
}

// ---- kick tables -------------------------------------------------------------------

std::map<float, float> read(const std::string& text, std::string* err = nullptr)
{
    std::map<float, float> t;
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    Shoot::readTable(in, "table", t);
    const std::string e = testing::internal::GetCapturedStderr();
    if (err)
        *err = e;
    return t;
}

TEST_F(KickTest, TableRecordsWithAnEmptyLineAfterEach)
{
    std::string err;
    const std::map<float, float> t = read("10 0.6 0.8\n\n20 3 4\n\n", &err);
    ASSERT_EQ(t.size(), 2u); // nothing made up after the last record
    EXPECT_FLOAT_EQ(t.at(10.0f), 1.0f);
    EXPECT_FLOAT_EQ(t.at(20.0f), 5.0f);
    EXPECT_EQ(err, "");
    // a later record of the same key replaces the earlier one; the last line may lack its end
    const std::map<float, float> r = read("10 0.6 0.8\n\n10 3 4");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r.at(10.0f), 5.0f);
}

TEST_F(KickTest, TableRecordsWithoutTheExtraCharacterLoseTheirFirst)
{
    const std::map<float, float> t = read("10 0.6 0.8\n20 3 4\n");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FLOAT_EQ(t.at(10.0f), 1.0f);
    EXPECT_FLOAT_EQ(t.at(0.0f), 5.0f); // "0 3 4"
}

TEST_F(KickTest, TableLineTooLongEndsTheReading)
{
    std::string err;
    const std::string longLine(40, '1');
    const std::map<float, float> t = read("10 0.6 0.8\n\n" + longLine + " 1 1\n\n20 3 4\n\n", &err);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FLOAT_EQ(t.at(10.0f), 1.0f);
    EXPECT_NE(err.find("table:3: line longer than 29 characters"), std::string::npos) << err;
    // 29 characters still make a record
    std::string full = "30 1.0 0";
    full.insert(5, 29 - full.size(), '0'); // "30 1.000...0 0"
    full += "\n\n";
    ASSERT_EQ(full.find('\n'), 29u);
    EXPECT_FLOAT_EQ(read(full).at(30.0f), 1.0f);
}

TEST_F(KickTest, TableLinesWithoutThreeNumbersAreSkipped)
{
    std::string err;
    const std::map<float, float> t = read("10 0.6\n\nabc\n\n20 3 4\n\n30 x 1\n\n", &err);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FLOAT_EQ(t.at(20.0f), 5.0f);
    EXPECT_NE(err.find("table:1: not three numbers"), std::string::npos) << err;
    EXPECT_NE(err.find("table:3: not three numbers"), std::string::npos) << err;
    EXPECT_NE(err.find("table:7: not three numbers"), std::string::npos) << err;
}

// "nan", "inf" and numbers beyond the float range read as numbers; such a
// record is refused with its line, and the count reported is that of the
// records stored (four NaN keys would otherwise collapse into one entry).
TEST_F(KickTest, TableLinesWithNumbersThatAreNotFiniteAreSkipped)
{
    const struct
    {
        const char* line;
    } bad[] = {{"nan 1 1"},       {"10 nan 1"}, {"10 1 -nan"}, {"inf 1 1"},    {"10 -inf 1"},
               {"10 1 infinity"}, {"1e39 1 1"}, {"10 1e39 1"}, {"10 1 -4e38"}, {"10 3e38 3e38"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        std::map<float, float> t;
        std::istringstream in(std::string("5 3 4\n\n") + b.line + "\n\n20 3 4\n\n");
        testing::internal::CaptureStderr();
        const int stored = Shoot::readTable(in, "table", t);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(stored, 2);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_FLOAT_EQ(t.at(5.0f), 5.0f);
        EXPECT_FLOAT_EQ(t.at(20.0f), 5.0f);
        EXPECT_EQ(err, "Shoot: table:3: a number that is not finite, line skipped\n");
    }
    // four NaN keys: nothing stored, four lines said
    std::map<float, float> t;
    std::istringstream in("nan 1 1\n\nnan 2 2\n\nnan 3 3\n\nnan 4 4\n\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Shoot::readTable(in, "table", t), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
}

TEST_F(KickTest, TablesAreReadOnceAtTheFirstShotAndGiveTheAnkleAngle)
{
    const std::string ankle = mDir.folder() + mDir.write("ankle.data", "10 0.6 0.8\n\n20 3 4\n\n");
    const std::string duration = mDir.folder() + mDir.write("duration.data", "0.1 3 0\n\n0.2 1 0\n\n");
    Shoot::resetForTest(ankle, duration);
    wm().setTestBall(Vector3f(4.0f, 0.0f, 0.042f), Vector3f(0, 0, 0));
    Shoot first(Vector2f(0, 0), true, false, nullptr); // the ball lies 4 m from the target
    EXPECT_EQ(BasicKick::getAnkleDist().size(), 2u);
    EXPECT_EQ(BasicKick::getDurationDist().size(), 2u);
    EXPECT_FLOAT_EQ(BasicKick::getDurationDist().at(0.1f), 3.0f);
    EXPECT_FLOAT_EQ(first.getDesiredAnkleAngle(), 20.0f);

    mDir.write("ankle.data", "10 0.6 0.8\n\n20 3 4\n\n40 0 4\n\n");
    Shoot second(Vector2f(0, 0), false, false, nullptr);
    EXPECT_EQ(BasicKick::getAnkleDist().size(), 2u); // not read again
    // equal distances (2 m off either entry): the smaller key
    wm().setTestBall(Vector3f(3.0f, 0.0f, 0.042f), Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(second.getDesiredAnkleAngle(), 10.0f);
}

TEST_F(KickTest, MissingTablesStayEmptySilently)
{
    testing::internal::CaptureStderr();
    Shoot shot(Vector2f(5, 0), true, false, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(BasicKick::getAnkleDist().empty());
    EXPECT_TRUE(BasicKick::getDurationDist().empty());
    EXPECT_FLOAT_EQ(shot.getDesiredAnkleAngle(), 0.0f);
    EXPECT_FLOAT_EQ(shot.getKickType(), 1.0f);
}

} // namespace
