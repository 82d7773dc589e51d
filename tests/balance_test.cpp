// Tests of the balance watch, the falls and get-ups it starts, and the
// goalkeeper's dive and hold, with the world model's posture readings set
// through its test seam and small key-frame data of their own.

#include <gtest/gtest.h>

#include "controller/FixedAngleTrace.h"
#include "motion_world.h"
#include "scene_files.h"
#include "task/Fall.h"
#include "task/FallAndGetUp.h"
#include "task/KeepBalance.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using motion_test::engine;
using motion_test::MotionTest;
using motion_test::Sense;
using motion_test::wm;
using task::KeepBalance;

namespace {

// every chain the tasks ask for, with times that tell them apart
const char* const chains = "squat\nsq 0.6 1 0 null 0\n\n"
                           "LRRolled\nroll 0.8 0 0 null 0\n\n"
                           "LFTLP\nsq 0.7 0 0 null 0\n\n"
                           "RFTLP\nsq 0.9 0 0 null 0\n\n"
                           "houqi_kt_init\nhouqi_kt_init 0.5 0 0 null 0\n\n"
                           "houqi_kt_init_2\nsq 0.4 0 0 houqi_kt_init_2b 0\n\n"
                           "houqi_kt_init_2b\nhouqi_kt_init 0.4 0 0 null 0\n\n"
                           "houqi_kt_init_sweep\nsq 0.6 0 0 houqi_kt_init_sweep_1 0\n\n"
                           "houqi_kt_init_sweep_1\nhouqi_kt_init 0.6 0 0 null 0\n\n"
                           "houqi_kt_start\nsq 2.0 0 0 null 0\n\n"
                           "qianqi_kt_init\nqianqi_kt_init 0.5 0 0 null 0\n\n"
                           "qianqi_kt_start_init\nsq 1.5 0 0 null 0\n\n"
                           "pushup_kt_init\nsq 1.1 0 0 null 0\n\n"
                           "qianqi_kt_roll\nroll 1.05 0 0 null 0\n\n"
                           "qianqi_kt_init_fall_dive\nsq 1.3 0 0 null 0\n\n"
                           "rightfall_pt_init\npit 0.6 0 0 null 1\n\n"
                           "rightfall_pt_int_squat\npit 0.5 0 0 null 1\n\n"
                           "leftfall_pt_init\npit 0.6 0 0 null 0\n\n"
                           "leftfall_pt_int_squat\npit 0.5 0 0 null 0\n\n"
                           "rightfall_pt_2_6\npit 0.04 0 0 null 1\n\n"
                           "leftfall_pt_2_6\npit 0.06 0 0 null 0\n\n"
                           "testfall\nsq 0.3 0 0 null 0\n\n"
                           "push-upPrepared1.0\nsq 1.2 0 0 null 0\n\n"
                           "push-upPrepared0.1\nsq 0.4 0 0 null 0\n\n"
                           "mantodea_lied2\nsq 1.4 0 0 null 0\n\n"
                           "mantodea_lied1\nsq 0.5 0 0 null 0\n";
const char* const poses = "sq\nllj3 30\trlj3 30\t\n\n"
                          "roll\nlaj1 90\traj1 90\t\n\n"
                          "houqi_kt_init\nllj3 60\trlj3 60\t\n\n"
                          "qianqi_kt_init\nllj4 -90\trlj4 -90\t\n\n"
                          "pituipq\nllj2 40\trlj2 -20\t\n\n"
                          "pit\nllj2 40\trlj2 -20\t\n";

/** Joints as pose "houqi_kt_init" holds them (start pose on the back). */
Sense& inBackStartPose(Sense& s)
{
    return s.joint("llj3", 60.0f).joint("rlj3", 60.0f);
}

class BalanceTest : public MotionTest
{
protected:
    // the posture state and the counters are put back around every test by
    // the tests' one reset (state_reset.h)
    void SetUp() override
    {
        engine().resetForTest(mDir.folder() + mDir.write("nao.txt", chains),
                              mDir.folder() + mDir.write("nao_pose.txt", poses));
        // the ball well away from the robot, unless a test puts it at the legs
        ballAt(3.0f);
    }

    /** The ball @p d m ahead of the torso. */
    static void ballAt(float d)
    {
        wm().setTestBall(math::Vector3f(d, 0.0f, 0.04f), math::Vector3f(0.0f, 0.0f, 0.0f));
    }

    /** The perception @p s at time @p t, with body angles @p ang. */
    static void apply(Sense s, float t, const math::Vector3f& ang = math::Vector3f(0.0f, 0.0f, 0.0f))
    {
        Sense full = s;
        full.at(t).allJoints(0.0f);
        for (const auto& j : s.joints)
            full.joint(j.first, j.second.first, j.second.second);
        full.apply();
        wm().setTestBodyAngles(ang);
    }

    /** A robot lying on its back: accelerometer along the torso's forward axis. */
    static Sense onBack()
    {
        Sense s;
        s.acc = math::Vector3f(0.0f, 9.5f, 0.5f);
        return s;
    }
    static Sense withAcc(float x, float y, float z)
    {
        Sense s;
        s.acc = math::Vector3f(x, y, z);
        return s;
    }

    scene_files::SceneDir mDir;
};

const std::string& chainOf(const task::Task::TTaskPtr& t)
{
    static const std::string none = "(none)", roll = "LRRolled";
    if (const task::GetUpFromLie* g = dynamic_cast<const task::GetUpFromLie*>(t.get()))
        return g->taskName();
    if (const task::GetUpFromDive* g = dynamic_cast<const task::GetUpFromDive*>(t.get()))
        return g->taskName();
    if (const task::LeftFallToLie* g = dynamic_cast<const task::LeftFallToLie*>(t.get()))
        return g->taskName();
    if (const task::RightFallToLie* g = dynamic_cast<const task::RightFallToLie*>(t.get()))
        return g->taskName();
    if (dynamic_cast<const task::Roll*>(t.get()))
        return roll;
    return none;
}

// ---- classification ----

struct ClassCase
{
    const char* what;
    math::Vector3f acc, ang;
    float gyroX;
    KeepBalance::KeepBalanceState expected;
};

TEST_F(BalanceTest, ClassifiesPostureFirstMatchWins)
{
    const math::Vector3f g(0.0f, 0.0f, 5.0f); // not standing on the feet, no predicate
    const math::Vector3f level(0.0f, 0.0f, 0.0f);
    const ClassCase cases[] = {
        {"left side", math::Vector3f(9.0f, 0.0f, 2.0f), level, 0.0f, KeepBalance::LEFTFALL_STATE},
        {"right side", math::Vector3f(-9.0f, 0.0f, 2.0f), level, 0.0f, KeepBalance::RIGHTFALL_STATE},
        {"side before front", math::Vector3f(9.0f, -9.0f, 0.0f), level, 0.0f, KeepBalance::LEFTFALL_STATE},
        // the accelerometer of a robot resting on its side often reads far less than 8
        {"left side by angle", math::Vector3f(3.0f, 0.5f, 2.0f), math::Vector3f(10.0f, -80.0f, 0.0f), 0.0f,
         KeepBalance::LEFTFALL_STATE},
        {"right side by angle", math::Vector3f(-0.2f, -1.4f, 0.3f), math::Vector3f(12.0f, 80.0f, 0.0f), 0.0f,
         KeepBalance::RIGHTFALL_STATE},
        {"tilted, not on the side", g, math::Vector3f(0.0f, 60.0f, 0.0f), 0.0f, KeepBalance::BALANCE_STATE},
        {"front by angle", g, math::Vector3f(-80.0f, 0.0f, 0.0f), 0.0f, KeepBalance::DIVED_STATE},
        {"front by acceleration", math::Vector3f(0.0f, -9.0f, 2.0f), level, 0.0f, KeepBalance::DIVED_STATE},
        {"front before back", math::Vector3f(0.0f, 9.0f, 2.0f), math::Vector3f(-80.0f, 0.0f, 0.0f), 0.0f,
         KeepBalance::DIVED_STATE},
        {"back by angle", g, math::Vector3f(80.0f, 0.0f, 0.0f), 0.0f, KeepBalance::LIED_STATE},
        {"back by acceleration", math::Vector3f(0.0f, 9.0f, 2.0f), level, 0.0f, KeepBalance::LIED_STATE},
        {"going down forward", g, math::Vector3f(-30.0f, 0.0f, 0.0f), -10.0f, KeepBalance::DIVING_STATE},
        {"nothing holds", g, level, 0.0f, KeepBalance::BALANCE_STATE},
        {"feet carry the weight", math::Vector3f(9.0f, 0.0f, 9.5f), math::Vector3f(80.0f, 0.0f, 0.0f), 0.0f,
         KeepBalance::BALANCE_STATE},
    };
    for (const ClassCase& c : cases) {
        KeepBalance::resetForTest();
        Sense s = withAcc(c.acc.x(), c.acc.y(), c.acc.z());
        s.gyro = math::Vector3f(c.gyroX, 0.0f, 0.0f);
        apply(s, 3.0f, c.ang);
        KeepBalance watch;
        watch.updateState();
        EXPECT_EQ(KeepBalance::getPossibleState(), c.expected) << c.what;
        EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::BALANCE_STATE) << c.what << ": not yet accepted";
    }
}

TEST_F(BalanceTest, ClassStaysWhenNothingHoldsOnlyAfterFallsAndGoingDown)
{
    struct Case
    {
        Sense first;
        math::Vector3f ang;
        float gyroX;
        KeepBalance::KeepBalanceState classified, after;
    };
    const math::Vector3f level(0.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {withAcc(9.0f, 0.0f, 2.0f), level, 0.0f, KeepBalance::LEFTFALL_STATE, KeepBalance::LEFTFALL_STATE},
        {withAcc(-9.0f, 0.0f, 2.0f), level, 0.0f, KeepBalance::RIGHTFALL_STATE, KeepBalance::RIGHTFALL_STATE},
        {withAcc(0.0f, 0.0f, 5.0f), math::Vector3f(-30.0f, 0.0f, 0.0f), -10.0f, KeepBalance::DIVING_STATE,
         KeepBalance::DIVING_STATE},
        {withAcc(0.0f, 9.0f, 2.0f), level, 0.0f, KeepBalance::LIED_STATE, KeepBalance::BALANCE_STATE},
        {withAcc(0.0f, -9.0f, 2.0f), level, 0.0f, KeepBalance::DIVED_STATE, KeepBalance::BALANCE_STATE},
    };
    for (const Case& c : cases) {
        KeepBalance::resetForTest();
        KeepBalance watch;
        Sense s = c.first;
        s.gyro = math::Vector3f(c.gyroX, 0.0f, 0.0f);
        apply(s, 3.0f, c.ang);
        watch.updateState();
        ASSERT_EQ(KeepBalance::getPossibleState(), c.classified);
        apply(withAcc(0.0f, 0.0f, 5.0f), 3.02f); // no predicate holds, not on the feet
        watch.updateState();
        EXPECT_EQ(KeepBalance::getPossibleState(), c.after) << "after class " << c.classified;
        apply(withAcc(0.0f, 0.0f, 9.81f), 3.04f); // on the feet: standing in any case
        watch.updateState();
        EXPECT_EQ(KeepBalance::getPossibleState(), KeepBalance::BALANCE_STATE) << "after class " << c.classified;
    }
}

// ---- timing: acceptance after 0.09 s, a motion after 0.3 s ----

TEST_F(BalanceTest, AcceptsAfterDebounceAndActsAfterThreeTenths)
{
    struct Step
    {
        float elapsed; // since the classification changed
        bool accepted, acting;
    };
    // cycles off the exact grid so that no time falls on a threshold
    const Step steps[] = {{0.0f, false, false},  {0.045f, false, false}, {0.085f, false, false},
                          {0.095f, true, false}, {0.205f, true, false},  {0.295f, true, false},
                          {0.305f, true, true}};
    const float t0 = 20.013f;
    KeepBalance watch;
    for (const Step& st : steps) {
        apply(onBack(), t0 + st.elapsed);
        const boost::shared_ptr<action::Action> a = watch.perform();
        EXPECT_EQ(KeepBalance::getCurrentState() == KeepBalance::LIED_STATE, st.accepted) << st.elapsed;
        EXPECT_EQ(a != nullptr, st.acting) << st.elapsed;
        EXPECT_EQ(watch.getSubTaskList().size(), st.acting ? 1u : 0u) << st.elapsed;
    }
    EXPECT_FLOAT_EQ(KeepBalance::getStateKeepingStartTime(), t0);
    EXPECT_EQ(engine().entryTaskName(), "houqi_kt_init");
}

TEST_F(BalanceTest, AChangeOfClassRestartsTheCount)
{
    KeepBalance watch;
    apply(onBack(), 5.0f);
    watch.perform();
    apply(withAcc(0.0f, -9.0f, 1.0f), 5.08f); // onto the front before the back was accepted
    watch.perform();
    apply(withAcc(0.0f, -9.0f, 1.0f), 5.16f);
    watch.perform();
    EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::BALANCE_STATE) << "0.08 s of the new class";
    apply(withAcc(0.0f, -9.0f, 1.0f), 5.19f);
    watch.perform();
    EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::DIVED_STATE);
    apply(withAcc(0.0f, -9.0f, 1.0f), 5.37f);
    EXPECT_FALSE(watch.perform());
    apply(withAcc(0.0f, -9.0f, 1.0f), 5.39f);
    EXPECT_TRUE(watch.perform());
    EXPECT_EQ(engine().entryTaskName(), "qianqi_kt_init");
}

TEST_F(BalanceTest, StandingGivesNoAction)
{
    KeepBalance watch;
    for (int i = 0; i < 50; ++i) {
        apply(Sense(), 1.0f + 0.02f * i);
        EXPECT_FALSE(watch.perform()) << i;
    }
    EXPECT_TRUE(watch.getSubTaskList().empty());
    EXPECT_FLOAT_EQ(KeepBalance::getUnBalanceTime(), 0.0f);
}

// ---- the motions the watch starts ----

TEST_F(BalanceTest, BackStartPoseHandsOverToTheRise)
{
    KeepBalance watch;
    float t = 8.0f;
    for (; t < 8.35f; t += 0.02f) {
        apply(onBack(), t);
        watch.perform();
    }
    ASSERT_EQ(watch.getSubTaskList().size(), 1u);
    EXPECT_EQ(chainOf(watch.getFirstSubTask()), "houqi_kt_init");
    EXPECT_FALSE(watch.getFirstSubTask()->isTerminable());

    // the start pose is reached before the chain's time is out: the rise follows at once
    Sense s = onBack();
    apply(inBackStartPose(s), t);
    watch.perform();
    ASSERT_EQ(watch.getSubTaskList().size(), 1u);
    EXPECT_EQ(chainOf(watch.getFirstSubTask()), "houqi_kt_start");
    EXPECT_EQ(engine().entryTaskName(), "houqi_kt_start");
    EXPECT_FLOAT_EQ(task::GetUpFromLie::changeSteps(), 0.0f);
    // the rise is never cut off: it plays through whatever the posture says
    apply(Sense(), t + 1.0f);
    watch.perform();
    EXPECT_EQ(engine().entryTaskName(), "houqi_kt_start");
    EXPECT_FALSE(watch.getFirstSubTask()->isTerminable());
}

// Every motion the watch starts leaves one line on standard error, read by
// the game trials: "[Balance] <sim time> <game time> <posture> <chain>".
TEST_F(BalanceTest, EachMotionStartedWritesOneBalanceLine)
{
    // the server's message at sim time @p t with game time @p game
    const auto applyAt = [](Sense s, float t, float game) {
        Sense full = s;
        full.at(t).allJoints(0.0f);
        for (const auto& j : s.joints)
            full.joint(j.first, j.second.first, j.second.second);
        std::string text = full.text();
        char simGs[64], gameGs[64];
        std::snprintf(simGs, sizeof simGs, "(t %.2f)", t);
        std::snprintf(gameGs, sizeof gameGs, "(t %.2f)", game);
        const std::size_t at = text.find(simGs, text.find("(GS"));
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::strlen(simGs), gameGs);
        wm().setTestPerception(boost::make_shared<perception::Perception>(text));
        wm().setTestBodyAngles(math::Vector3f(0.0f, 0.0f, 0.0f));
    };
    const auto balanceLines = [](const std::string& err) {
        std::vector<std::string> out;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 9, "[Balance]") == 0)
                out.push_back(line);
        return out;
    };
    const auto fmt = [](float t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", t);
        return std::string(buf);
    };

    KeepBalance watch;
    // standing: no motion, no line
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i) {
        applyAt(Sense(), 7.0f + 0.02f * i, 100.0f + 0.02f * i);
        watch.perform();
    }
    EXPECT_TRUE(balanceLines(testing::internal::GetCapturedStderr()).empty());
    ASSERT_TRUE(watch.getSubTaskList().empty());

    // on the back, out of the start pose: the way into it starts and, when it
    // has played through, starts again; reached, the rise follows
    std::vector<std::string> expected;
    task::Task::TTaskPtr running;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 60; ++i) {
        const float t = 8.0f + 0.02f * i, game = 101.0f + 0.02f * i;
        Sense s = onBack();
        if (i >= 50)
            inBackStartPose(s);
        applyAt(s, t, game);
        watch.perform();
        if (!watch.getSubTaskList().empty() && watch.getFirstSubTask() != running) {
            running = watch.getFirstSubTask();
            expected.push_back("[Balance] " + fmt(t) + " " + fmt(game) + " lied " + chainOf(running));
        }
    }
    const std::vector<std::string> got = balanceLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(expected.size(), 3u);
    const char* const chainsStarted[] = {"houqi_kt_init", "houqi_kt_init", "houqi_kt_start"};
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(expected[k].substr(expected[k].rfind(' ') + 1), chainsStarted[k]) << k;
    EXPECT_EQ(got, expected);
}

TEST_F(BalanceTest, WatchWaitsForARunningMotionThatCannotBeCut)
{
    KeepBalance watch;
    float t = 2.0f;
    for (; t < 2.35f; t += 0.02f) {
        apply(onBack(), t);
        watch.perform();
    }
    const task::Task::TTaskPtr first = watch.getFirstSubTask();
    // onto the front while the back's first stage runs (0.5 s): no new motion until it ends
    for (; t < 2.8f; t += 0.02f) {
        apply(withAcc(0.0f, -9.0f, 1.0f), t);
        watch.perform();
        if (t < 2.8f - 0.03f) {
            EXPECT_EQ(watch.getFirstSubTask(), first) << t;
        }
    }
    for (; t < 3.0f; t += 0.02f) {
        apply(withAcc(0.0f, -9.0f, 1.0f), t);
        watch.perform();
    }
    EXPECT_EQ(chainOf(watch.getFirstSubTask()), "qianqi_kt_init");
}

TEST_F(BalanceTest, ResetDropsMotionsAndStands)
{
    KeepBalance watch;
    for (float t = 4.0f; t < 4.4f; t += 0.02f) {
        apply(onBack(), t);
        watch.perform();
    }
    ASSERT_FALSE(watch.getSubTaskList().empty());
    ASSERT_EQ(KeepBalance::getCurrentState(), KeepBalance::LIED_STATE);
    apply(onBack(), 7.0f);
    watch.reset();
    EXPECT_TRUE(watch.getSubTaskList().empty());
    EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::BALANCE_STATE);
    EXPECT_EQ(KeepBalance::getPossibleState(), KeepBalance::BALANCE_STATE);
    EXPECT_FLOAT_EQ(KeepBalance::getStateKeepingStartTime(), 7.0f);
    EXPECT_FLOAT_EQ(KeepBalance::getUnBalanceTime(), 0.0f);
    // still on the back: counted afresh from the reset
    apply(onBack(), 7.02f);
    EXPECT_FALSE(watch.perform());
    EXPECT_FLOAT_EQ(KeepBalance::getStateKeepingStartTime(), 7.02f);
}

TEST_F(BalanceTest, SideFallsEndOnTheBackOrFront)
{
    struct Case
    {
        float accX;
        bool dive;
        const char* chain;
    };
    const Case cases[] = {
        {8.2f, false, "squat"}, {-8.2f, false, "squat"}, {8.2f, true, "LFTLP"}, {-8.2f, true, "RFTLP"}};
    for (const Case& c : cases) {
        KeepBalance::resetForTest();
        KeepBalance watch;
        watch.setLieOrDive(c.dive);
        for (float t = 1.0f; t < 1.35f; t += 0.02f) {
            apply(withAcc(c.accX, 0.0f, 2.0f), t);
            watch.perform();
        }
        EXPECT_EQ(engine().entryTaskName(), c.chain) << c.accX << " " << c.dive;
        ASSERT_EQ(watch.getSubTaskList().size(), 1u);
        EXPECT_FALSE(watch.getFirstSubTask()->isTerminable());
        EXPECT_FLOAT_EQ(watch.getFirstSubTask()->getDuration(), engine().calTaskTime(c.chain));
    }
}

// A robot that rests on its side does not replay the stance for ever: once
// the controlled fall has played through with the side posture unchanged,
// a roll follows; a change of the posture starts the count afresh.
TEST_F(BalanceTest, RestingOnTheSideRollsOver)
{
    KeepBalance watch;
    std::vector<std::string> played;
    float t = 1.0f;
    for (; t < 4.0f; t += 0.02f) {
        apply(withAcc(8.2f, 0.0f, 1.0f), t);
        watch.perform();
        if (!engine().entryTaskName().empty() && (played.empty() || played.back() != engine().entryTaskName()))
            played.push_back(engine().entryTaskName());
    }
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0], "squat");
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_EQ(played[i], "LRRolled") << i;
    // on the back after the roll, then on the side again: the stance first
    // (once the smoothed gravity has turned from the back to the side, a few
    // cycles)
    for (float end = t + 0.5f; t < end; t += 0.02f) {
        apply(onBack(), t);
        watch.perform();
    }
    watch.clear();
    for (float end = t + 0.5f; t < end; t += 0.02f) {
        apply(withAcc(-8.2f, 0.0f, 1.0f), t);
        watch.perform();
    }
    EXPECT_EQ(engine().entryTaskName(), "squat");
    EXPECT_EQ(KeepBalance::getSideFallCount(), 1);
}

// A robot that already lies on its side (tilted more than 60 degrees by
// the body angle, or by gravity along the accelerometer's side axis, above
// 8.5 m/s^2) has nothing left to fall: the roll starts at once, either side;
// one still on the way over gets the controlled fall.
TEST_F(BalanceTest, LyingOnTheSideRollsAtOnce)
{
    struct Case
    {
        float accX, angY;
        const char* chain;
    };
    const Case cases[] = {{9.5f, -80.0f, "LRRolled"}, {-9.5f, 80.0f, "LRRolled"},
                          {8.2f, -61.0f, "LRRolled"}, {8.7f, 0.0f, "LRRolled"},
                          {-8.7f, 0.0f, "LRRolled"}, {8.2f, -40.0f, "squat"}};
    for (const Case& c : cases) {
        KeepBalance::resetForTest();
        KeepBalance watch;
        for (float t = 1.0f; t < 1.35f; t += 0.02f) {
            apply(withAcc(c.accX, 0.0f, 1.0f), t, math::Vector3f(0.0f, c.angY, 0.0f));
            watch.perform();
        }
        EXPECT_EQ(engine().entryTaskName(), c.chain) << c.accX << " " << c.angY;
        ASSERT_EQ(watch.getSubTaskList().size(), 1u);
        EXPECT_EQ(chainOf(watch.getFirstSubTask()), c.chain) << c.accX << " " << c.angY;
    }
}

/** Plays the watch with a robot resting on its left side until the roll starts; returns that time. */
static float rollFromTheSide(KeepBalance& watch, float& t)
{
    float rollStart = -1.0f;
    for (; rollStart < 0.0f && t < 2.0f; t += 0.02f) {
        Sense s;
        s.acc = math::Vector3f(9.5f, 0.0f, 1.0f);
        s.at(t).allJoints(0.0f);
        s.apply();
        wm().setTestBodyAngles(math::Vector3f(0.0f, -80.0f, 0.0f));
        watch.perform();
        if (engine().entryTaskName() == "LRRolled")
            rollStart = t;
    }
    return rollStart;
}

// A roll ends on the back in the start pose of the get-up from the back (now
// and then on the front, in the front's): that get-up follows in the next
// cycle, without waiting for the new posture to hold.
TEST_F(BalanceTest, GetUpFollowsTheRollAtOnce)
{
    struct Case
    {
        Sense lying;
        const char* getUp;
    };
    const Case cases[] = {{onBack(), "houqi_kt_init"}, {withAcc(0.0f, -9.0f, 1.0f), "qianqi_kt_init"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getUp);
        KeepBalance watch;
        float t = 1.0f;
        const float rollStart = rollFromTheSide(watch, t);
        ASSERT_GT(rollStart, 0.0f);
        // down 0.1 s before the roll ends: less than the 0.3 s of a posture that holds
        const float rollEnd = rollStart + engine().calTaskTime("LRRolled");
        float getUp = -1.0f;
        for (; t < rollEnd + 0.1f; t += 0.02f) {
            if (t < rollEnd - 0.1f)
                apply(withAcc(9.5f, 0.0f, 1.0f), t, math::Vector3f(0.0f, -80.0f, 0.0f));
            else
                apply(c.lying, t);
            EXPECT_TRUE(watch.perform()) << t;
            if (getUp < 0.0f && engine().entryTaskName() == c.getUp)
                getUp = t;
        }
        ASSERT_GT(getUp, 0.0f);
        EXPECT_LT(getUp, rollEnd + 0.03f);
        EXPECT_GT(getUp, rollEnd - 0.03f);
        watch.reset();
    }
}

// Between two motions of the watch with the robot still down (here the way
// into the start pose on the back has ended with the robot turned onto its
// front, and the get-up from the front waits for that posture to hold), the
// watch keeps the body in the last pose instead of leaving it to the caller;
// on the way down, and once the robot stands, it gives nothing again.
TEST_F(BalanceTest, HoldsTheLastPoseBetweenMotionsWhileDown)
{
    KeepBalance watch;
    float t = 1.0f;
    float initStart = -1.0f;
    for (; initStart < 0.0f && t < 2.0f; t += 0.02f) {
        apply(onBack(), t);
        watch.perform();
        if (engine().entryTaskName() == "houqi_kt_init")
            initStart = t;
    }
    ASSERT_GT(initStart, 0.0f);
    // onto the front 0.1 s before the start pose's chain ends: once it has,
    // the next motion waits 0.2 s more for the posture to hold
    const float initEnd = initStart + engine().calTaskTime("houqi_kt_init");
    int held = 0;
    for (; t < initEnd + 0.18f; t += 0.02f) {
        apply(t < initEnd - 0.1f ? onBack() : withAcc(0.0f, -9.0f, 1.0f), t);
        const bool acts = static_cast<bool>(watch.perform());
        EXPECT_TRUE(acts) << t;
        EXPECT_EQ(engine().entryTaskName(), "houqi_kt_init") << t;
        if (t > initEnd + 0.02f && acts)
            ++held;
    }
    EXPECT_GE(held, 6);
    for (float end = t + 0.1f; t < end; t += 0.02f) {
        apply(withAcc(0.0f, -9.0f, 1.0f), t);
        EXPECT_TRUE(watch.perform()) << t;
    }
    EXPECT_EQ(engine().entryTaskName(), "qianqi_kt_init");
    // going down forward after the motion (no motion follows that posture):
    // the body is the caller's again
    watch.clear();
    Sense down = withAcc(0.0f, 0.0f, 5.0f);
    down.gyro = math::Vector3f(-10.0f, 0.0f, 0.0f);
    for (float end = t + 0.2f; t < end; t += 0.02f) {
        apply(down, t, math::Vector3f(-30.0f, 0.0f, 0.0f));
        watch.perform();
    }
    ASSERT_EQ(KeepBalance::getCurrentState(), KeepBalance::DIVING_STATE);
    apply(down, t, math::Vector3f(-30.0f, 0.0f, 0.0f));
    EXPECT_FALSE(watch.perform());
    t += 0.02f;
    // standing again: the watch drops what it holds and gives nothing
    for (float end = t + 0.2f; t < end; t += 0.02f) {
        apply(withAcc(0.0f, 0.0f, 9.8f), t);
        watch.perform();
    }
    apply(withAcc(0.0f, 0.0f, 9.8f), t);
    EXPECT_FALSE(watch.perform());
}

// A rise that still lies on the ground by its deep crouch has failed: it is
// cut off there and the next attempt starts, instead of standing up the legs
// of a body on the ground for the rest of the chain. A rise that has come up
// (standing, or going down forward as the body tips onto its feet) plays
// through.
TEST_F(BalanceTest, AFailedRiseIsCutOffAtItsCrouch)
{
    // a front rise of three frames: the push, the deep crouch, standing up
    controller::FixedAngleTrace::TTaskMap& frames = engine().taskMap();
    controller::FixedAngleTrace::Task f;
    f.pose = "sq";
    f.time = 0.5f;
    f.next = "rise_crouch";
    frames["qianqi_kt_start_init"] = f;
    f.pose = "crouch_low";
    f.time = 0.4f;
    f.next = "rise_stand";
    frames["rise_crouch"] = f;
    f.pose = "squat_up";
    f.time = 0.6f;
    f.next = controller::FixedAngleTrace::null_name;
    frames["rise_stand"] = f;
    engine().poseMap()["crouch_low"] = engine().poseMap()["sq"];
    engine().poseMap()["squat_up"] = engine().poseMap()["sq"];
    const float riseTime = engine().calTaskTime("qianqi_kt_start_init");
    ASSERT_FLOAT_EQ(riseTime, 1.5f);

    struct Case
    {
        const char* what;
        Sense during; // the perception from the rise's second frame on
        math::Vector3f ang;
        bool cutAtCrouch;
    };
    Sense diving = withAcc(0.0f, 0.0f, 5.0f);
    diving.gyro = math::Vector3f(-10.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"back on the front", withAcc(0.0f, -9.0f, 1.0f), math::Vector3f(0.0f, 0.0f, 0.0f), true},
        {"onto the back", onBack(), math::Vector3f(0.0f, 0.0f, 0.0f), true},
        {"standing", withAcc(0.0f, 0.0f, 9.8f), math::Vector3f(0.0f, 0.0f, 0.0f), false},
        {"tipping forward onto the feet", diving, math::Vector3f(-30.0f, 0.0f, 0.0f), false},
    };
    float t = 10.0f;
    for (const Case& c : cases) {
        KeepBalance::resetForTest();
        task::GetUpFromDive::resetForTest();
        task::GetUpFromLie::resetForTest();
        KeepBalance watch;
        engine().controlPreferThan("squat", "*"); // the rise of the case before is over
        // on the front in the start pose: the rise starts once the posture has held
        Sense front = withAcc(0.0f, -9.0f, 1.0f);
        front.joint("llj4", -90.0f).joint("rlj4", -90.0f);
        float riseStart = -1.0f;
        for (const float end = t + 0.5f; t < end && riseStart < 0.0f; t += 0.02f) {
            apply(front, t);
            watch.perform();
            if (chainOf(watch.getFirstSubTask()) == "qianqi_kt_start_init")
                riseStart = t;
        }
        ASSERT_GT(riseStart, 0.0f) << c.what;
        const task::Task::TTaskPtr rise = watch.getFirstSubTask();
        // from its second frame on the body is as the case says, out of the start pose
        float cut = -1.0f;
        for (; t < riseStart + riseTime - 0.03f && cut < 0.0f; t += 0.02f) {
            apply(t < riseStart + 0.1f ? front : c.during, t, c.ang);
            EXPECT_TRUE(watch.perform()) << c.what << " " << t;
            if (watch.getFirstSubTask() != rise)
                cut = t - riseStart;
        }
        if (c.cutAtCrouch) {
            ASSERT_GT(cut, 0.0f) << c.what;
            EXPECT_NEAR(cut, 0.5f, 0.03f) << c.what << ": at the first cycle of the crouch";
            EXPECT_NE(engine().entryTaskName(), "qianqi_kt_start_init") << c.what;
        } else {
            EXPECT_LT(cut, 0.0f) << c.what << ": cut after " << cut << " s";
            EXPECT_EQ(engine().entryTaskName(), "qianqi_kt_start_init") << c.what;
        }
        t += 1.0f;
    }
}

// ---- get-up chains and their counters ----

TEST_F(BalanceTest, GetUpFromBackChainsAndCounter)
{
    struct Case
    {
        bool inStartPose;
        const char* chain;
        float counterAfter;
    };
    const Case cases[] = {{false, "houqi_kt_init", 1},   {false, "houqi_kt_init", 2}, {false, "houqi_kt_init", 3},
                          {false, "houqi_kt_init_2", 0}, {false, "houqi_kt_init", 1}, {true, "houqi_kt_start", 0},
                          {false, "houqi_kt_init", 1}};
    int i = 0;
    for (const Case& c : cases) {
        Sense s = onBack();
        if (c.inStartPose)
            inBackStartPose(s);
        apply(s, 1.0f + i);
        task::GetUpFromLie g(nullptr);
        EXPECT_EQ(g.taskName(), c.chain) << i;
        EXPECT_FLOAT_EQ(task::GetUpFromLie::changeSteps(), c.counterAfter) << i;
        EXPECT_FLOAT_EQ(g.getDuration(), engine().calTaskTime(c.chain)) << i;
        ++i;
    }
}

// The rise from the back starts once the joints are within 3 degrees of its
// start pose, the bound included.
TEST_F(BalanceTest, BackStartPoseCountsAsReachedWithinThreeDegrees)
{
    struct Case
    {
        const char* what;
        float llj3, rlj3; // the pose holds both at 60
        const char* chain;
    };
    const Case cases[] = {{"2 degrees over and under", 62.0f, 58.0f, "houqi_kt_start"},
                          {"3 degrees over and under", 63.0f, 57.0f, "houqi_kt_start"},
                          {"4 degrees over", 64.0f, 60.0f, "houqi_kt_init"},
                          {"4 degrees under", 60.0f, 56.0f, "houqi_kt_init"}};
    int i = 0;
    for (const Case& c : cases) {
        task::GetUpFromLie::resetForTest();
        apply(onBack().joint("llj3", c.llj3).joint("rlj3", c.rlj3), 1.0f + 3.0f * i++);
        EXPECT_EQ(task::GetUpFromLie(nullptr).taskName(), c.chain) << c.what;
    }
}

TEST_F(BalanceTest, AfterAFailedRiseTheBallAtTheLegsIsSweptOut)
{
    // one robot on its back, at each step's time in the start pose or out of
    // it, with the ball at the step's distance from the torso; a rise lasts
    // 2 s, and lying again within a second of its end means it failed
    struct Step
    {
        const char* what;
        float at;
        bool inStartPose;
        float ball;
        const char* chain;
    };
    const Step steps[] = {
        {"a fall", 10.0f, true, 3.0f, "houqi_kt_start"},
        {"the rise failed, the ball away", 11.6f, false, 0.5f, "houqi_kt_init"},
        {"the next rise", 12.2f, true, 0.5f, "houqi_kt_start"},
        {"the second failed rise in a row, the ball away", 13.8f, false, 3.0f, "houqi_kt_init"},
        {"the next rise, the ball at the legs", 14.4f, true, 0.25f, "houqi_kt_start"},
        {"that rise failed, the ball at the legs", 16.0f, false, 0.25f, "houqi_kt_init_sweep"},
        {"the rise again", 17.2f, true, 0.25f, "houqi_kt_start"},
        {"a new fall 1.3 s after that rise's end, the ball at the legs", 20.5f, false, 0.25f, "houqi_kt_init"},
    };
    for (const Step& c : steps) {
        Sense s = onBack();
        if (c.inStartPose)
            inBackStartPose(s);
        apply(s, c.at);
        ballAt(c.ball);
        const task::GetUpFromLie g(nullptr);
        EXPECT_EQ(g.taskName(), c.chain) << c.what;
        EXPECT_FLOAT_EQ(g.getDuration(), engine().calTaskTime(c.chain)) << c.what;
    }
    EXPECT_FALSE(task::GetUpFromLie::riseFailedLately());
}

TEST_F(BalanceTest, GetUpFromFrontChainsAndCounter)
{
    struct Case
    {
        const char* pose; // joints the robot holds: none, the start pose, the dived pose
        const char* chain;
        float counterAfter;
        bool terminableInPose;
    };
    const Case cases[] = {{"", "qianqi_kt_init", 1, false}, {"", "qianqi_kt_init", 2, false},
                          {"", "qianqi_kt_init", 3, false}, {"", "pushup_kt_init", 0, false},
                          {"", "qianqi_kt_init", 1, false}, {"qianqi_kt_init", "qianqi_kt_start_init", 0, false},
                          {"", "qianqi_kt_init", 1, false}, {"", "qianqi_kt_init", 2, false},
                          {"", "qianqi_kt_init", 3, false}, {"pituipq", "qianqi_kt_init_fall_dive", 0, false}};
    int i = 0;
    for (const Case& c : cases) {
        Sense s = withAcc(0.0f, -9.0f, 1.0f);
        if (std::string(c.pose) == "qianqi_kt_init")
            s.joint("llj4", -90.0f).joint("rlj4", -90.0f);
        else if (std::string(c.pose) == "pituipq")
            s.joint("llj2", 40.0f).joint("rlj2", -20.0f);
        apply(s, 1.0f + 3.0f * i); // a rise of this data lasts 1.5 s: none counts as failed
        task::GetUpFromDive g(nullptr);
        EXPECT_EQ(g.taskName(), c.chain) << i;
        EXPECT_FLOAT_EQ(task::GetUpFromDive::changeSteps(), c.counterAfter) << i;
        ++i;
    }
}

TEST_F(BalanceTest, AfterAFailedRiseFromTheFrontTheRobotRollsOntoItsBack)
{
    // one robot on its front, at each step's time in the start pose or out
    // of it; a rise lasts 1.5 s, and lying again before a second after its
    // due end means it failed
    struct Step
    {
        const char* what;
        float at;
        bool inStartPose;
        const char* chain;
    };
    const Step steps[] = {
        {"a fall", 10.0f, true, "qianqi_kt_start_init"},
        {"the rise failed, cut at its crouch", 10.6f, false, "qianqi_kt_roll"},
        {"still on the front after the roll", 11.7f, false, "qianqi_kt_init"},
        {"the next rise", 13.2f, true, "qianqi_kt_start_init"},
        {"a new fall 1.3 s after that rise's end", 16.0f, false, "qianqi_kt_init"},
    };
    for (const Step& c : steps) {
        Sense s = withAcc(0.0f, -9.0f, 1.0f);
        if (c.inStartPose)
            s.joint("llj4", -90.0f).joint("rlj4", -90.0f);
        apply(s, c.at);
        const task::GetUpFromDive g(nullptr);
        EXPECT_EQ(g.taskName(), c.chain) << c.what;
        EXPECT_FLOAT_EQ(g.getDuration(), engine().calTaskTime(c.chain)) << c.what;
    }
    EXPECT_FALSE(task::GetUpFromDive::riseFailedLately());
}

TEST_F(BalanceTest, GetUpsRiseWhenTheStartPoseIsNeverReached)
{
    // a joint held off the start pose (on the front: the right ankle pinned
    // at 75 degrees under the body): three tries for the start pose, the
    // other way into it, three more tries, then the rise all the same; and
    // the same round again after a rise that did not bring the body up
    const char* front[] = {"qianqi_kt_init",       "qianqi_kt_init", "qianqi_kt_init", "pushup_kt_init",
                           "qianqi_kt_init",       "qianqi_kt_init", "qianqi_kt_init", "qianqi_kt_start_init",
                           "qianqi_kt_init",       "qianqi_kt_init", "qianqi_kt_init", "pushup_kt_init",
                           "qianqi_kt_init",       "qianqi_kt_init", "qianqi_kt_init", "qianqi_kt_start_init"};
    const char* back[] = {"houqi_kt_init", "houqi_kt_init", "houqi_kt_init", "houqi_kt_init_2",
                          "houqi_kt_init", "houqi_kt_init", "houqi_kt_init", "houqi_kt_start",
                          "houqi_kt_init", "houqi_kt_init", "houqi_kt_init", "houqi_kt_init_2",
                          "houqi_kt_init", "houqi_kt_init", "houqi_kt_init", "houqi_kt_start"};
    for (int i = 0; i < 16; ++i) {
        apply(withAcc(0.0f, -9.0f, 1.0f).joint("rlj5", 75.0f), 1.0f + 3.0f * i);
        EXPECT_EQ(task::GetUpFromDive(nullptr).taskName(), front[i]) << i;
    }
    EXPECT_EQ(task::GetUpFromDive::pushUps(), 0);
    for (int i = 0; i < 16; ++i) {
        apply(onBack(), 20.0f + i);
        EXPECT_EQ(task::GetUpFromLie(nullptr).taskName(), back[i]) << i;
    }
    EXPECT_EQ(task::GetUpFromLie::alternatives(), 0);
}

TEST_F(BalanceTest, FirstStagesAreTerminableOnlyInTheirPose)
{
    apply(onBack(), 1.0f);
    task::GetUpFromLie back(nullptr);
    task::GetUpFromDive front(nullptr);
    EXPECT_FALSE(back.isTerminable());
    EXPECT_FALSE(front.isTerminable());
    Sense s = onBack();
    inBackStartPose(s).joint("llj3", 62.9f);       // within 3 degrees
    s.joint("llj4", -84.0f).joint("rlj4", -96.5f); // within 7 degrees of the front start pose
    apply(s, 1.1f);
    EXPECT_TRUE(back.isTerminable());
    EXPECT_TRUE(front.isTerminable());
    s.joint("llj3", 63.2f).joint("llj4", -82.5f);
    apply(s, 1.2f);
    EXPECT_FALSE(back.isTerminable());
    EXPECT_FALSE(front.isTerminable());
}

TEST_F(BalanceTest, UprightAndFailedGetUp)
{
    apply(onBack(), 1.0f, math::Vector3f(80.0f, 0.0f, 0.0f));
    task::GetUpFromLie g(nullptr);
    g.perform();
    EXPECT_FALSE(g.isGetUpFailed());
    apply(onBack(), 1.6f, math::Vector3f(80.0f, 0.0f, 0.0f));
    EXPECT_TRUE(g.isDone());
    EXPECT_TRUE(g.isGetUpFailed());
    apply(Sense(), 1.6f, math::Vector3f(4.0f, -4.0f, 30.0f));
    EXPECT_TRUE(g.isDoneByAng());
    EXPECT_FALSE(g.isGetUpFailed());
}

TEST_F(BalanceTest, UnknownChainIsDoneAtOnce)
{
    engine().taskMap().erase("houqi_kt_init");
    apply(onBack(), 1.0f);
    task::GetUpFromLie g(nullptr);
    EXPECT_FLOAT_EQ(g.getDuration(), 0.0f);
    EXPECT_TRUE(g.isDone());
}

// ---- dives and holding them ----

/** The perception text with foot pressure readings of both feet. */
void applyWithBothFeet(float t)
{
    Sense s;
    s.at(t).allJoints(0.0f);
    std::string text = s.text();
    const std::string feet = "(FRP (n lf) (c 0 0 0) (f 0 0 20))(FRP (n rf) (c 0 0 0) (f 0 0 20))";
    text.insert(text.find("(HJ"), feet);
    wm().setTestPerception(boost::make_shared<perception::Perception>(text));
}

TEST_F(BalanceTest, DiveChainsByDirection)
{
    applyWithBothFeet(2.0f);
    ASSERT_TRUE(wm().isDoubleSupport());
    // the feet's readings are not the literal ids 0 and 1: the dives start from the upright chain
    task::Fall right(nullptr, task::RIGHT), left(nullptr, task::LEFT), none(nullptr, task::UNKNOWN);
    EXPECT_EQ(right.taskName(), "rightfall_pt_init");
    EXPECT_EQ(left.taskName(), "leftfall_pt_init");
    EXPECT_EQ(none.taskName(), "");
    EXPECT_FLOAT_EQ(right.getDuration(), 0.6f);
    EXPECT_FLOAT_EQ(none.getDuration(), 0.0f);
    EXPECT_TRUE(none.isDone());
    right.SetDirection(task::LEFT);
    EXPECT_EQ(right.taskName(), "rightfall_pt_init");
    EXPECT_EQ(right.getDirection(), task::LEFT);
}

TEST_F(BalanceTest, DivePlaysThroughThenIsDone)
{
    apply(Sense(), 3.0f);
    task::Task root(-1.0f, nullptr);
    root.append(task::Task::TTaskPtr(new task::Fall(&root, task::RIGHT)));
    float t = 3.0f;
    for (; t < 3.59f; t += 0.02f) {
        apply(Sense(), t);
        EXPECT_TRUE(root.perform()) << t;
        EXPECT_EQ(engine().entryTaskName(), "rightfall_pt_init");
    }
    apply(Sense(), 3.61f);
    EXPECT_TRUE(root.getFirstSubTask()->isDone());
    root.perform();
    EXPECT_TRUE(root.getSubTaskList().empty());
}

TEST_F(BalanceTest, HoldNeverEndsByItself)
{
    struct Case
    {
        task::Direction dir;
        const char* chain;
    };
    const Case cases[] = {
        {task::RIGHT, "rightfall_pt_2_6"}, {task::LEFT, "leftfall_pt_2_6"}, {task::UNKNOWN, "leftfall_pt_2_6"}};
    for (const Case& c : cases) {
        engine().resetForTest(mDir.folder() + "nao.txt", mDir.folder() + "nao_pose.txt");
        task::Task root(-1.0f, nullptr);
        root.append(task::Task::TTaskPtr(new task::KeepFall(&root, c.dir)));
        for (float t = 10.0f; t < 20.0f; t += 0.02f) {
            apply(Sense(), t);
            ASSERT_TRUE(root.perform()) << t;
            ASSERT_EQ(root.getSubTaskList().size(), 1u) << c.chain << " at " << t;
        }
        EXPECT_EQ(engine().entryTaskName(), c.chain);
        EXPECT_FLOAT_EQ(root.getFirstSubTask()->getDuration(), engine().calTaskTime(c.chain));
    }
    task::KeepFall k(nullptr, task::LEFT);
    k.SetDirection(task::RIGHT);
    EXPECT_FLOAT_EQ(k.getDuration(), 0.04f);
    // without its chain the hold is done at once
    engine().taskMap().erase("leftfall_pt_2_6");
    task::KeepFall missing(nullptr, task::LEFT);
    EXPECT_TRUE(missing.isDone());
}

TEST_F(BalanceTest, TestFallsAreDoneBeforeTheyRun)
{
    apply(Sense(), 1.0f);
    task::LeftFall l(nullptr);
    task::RightFall r(nullptr);
    EXPECT_TRUE(l.isDone());
    EXPECT_TRUE(r.isDone());
    EXPECT_FLOAT_EQ(l.getDuration(), 0.3f);
    EXPECT_TRUE(l.perform());
    EXPECT_EQ(engine().entryTaskName(), "testfall");
}

// ---- the rises that the agent does not start: their run-time checks ----

TEST_F(BalanceTest, RiseWithoutRollGivesWayToItsFallback)
{
    struct Case
    {
        bool mantodea;
        float gyroX;
        const char* playing; // chain asked for in the check window
        bool done;
    };
    const Case cases[] = {{false, 60.0f, "push-upPrepared1.0", false},
                          {false, 20.0f, "push-upPrepared0.1", true},
                          {true, 120.0f, "mantodea_lied2", false},
                          {true, 60.0f, "mantodea_lied1", true}};
    for (const Case& c : cases) {
        engine().resetForTest(mDir.folder() + "nao.txt", mDir.folder() + "nao_pose.txt");
        apply(Sense(), 4.0f);
        task::Task::TTaskPtr t(c.mantodea ? static_cast<task::Task*>(new task::MantodeaUpDirectly(nullptr))
                                          : static_cast<task::Task*>(new task::PushUpDirectly(nullptr)));
        t->perform();
        Sense s;
        s.gyro = math::Vector3f(c.gyroX, 0.0f, 0.0f);
        apply(s, c.mantodea ? 4.14f : 4.09f); // inside the window of the roll check
        t->perform();
        EXPECT_EQ(engine().entryTaskName(), c.playing) << c.mantodea << " " << c.gyroX;
        EXPECT_EQ(t->isDone(), c.done) << c.mantodea << " " << c.gyroX;
    }
}

TEST_F(BalanceTest, PushUpChainsFromThePose)
{
    // the prepared pose is not in the data: its test answers true, so the rise is chosen
    apply(Sense(), 1.0f);
    task::PushUpDirectly rise(nullptr);
    EXPECT_EQ(rise.taskName(), "push-upPrepared1.0");
    EXPECT_FLOAT_EQ(rise.getDuration(), 1.2f);
    EXPECT_FALSE(rise.isTerminable());
    // lying flat, neck straight: the prepared chain, which may be cut off
    task::PushUpPre pre(nullptr, KeepBalance::DIVED_STATE, KeepBalance::DIVED_STATE);
    EXPECT_EQ(pre.taskName(), "push-upNotReady0.0");
    EXPECT_FALSE(pre.isTerminable());
    EXPECT_TRUE(task::PushUpPre::shouldDo(KeepBalance::DIVING_STATE, KeepBalance::BALANCE_STATE));
    EXPECT_FALSE(task::PushUpPre::shouldDo(KeepBalance::LIED_STATE, KeepBalance::LIED_STATE));
    EXPECT_TRUE(task::MantodeaUpPre::shouldDo(KeepBalance::LIED_STATE, KeepBalance::BALANCE_STATE));
    EXPECT_TRUE(task::Roll::shouldDo(KeepBalance::LEFTFALL_STATE, KeepBalance::BALANCE_STATE));
    EXPECT_FALSE(task::Roll::shouldDo(KeepBalance::RIGHTFALL_STATE, KeepBalance::BALANCE_STATE));
}

} // namespace

// ---- a jumpy accelerometer ----

// Readings of a robot lying still on its back that miss the threshold of 8
// (and now and then read next to nothing) while the body angle still shows
// it upright: the smoothed reading finds it lying, and it gets up.
TEST_F(BalanceTest, ALyingRobotIsFoundThroughAJumpyAccelerometer)
{
    const math::Vector3f readings[] = {math::Vector3f(0.5f, 7.0f, 4.5f), math::Vector3f(-1.0f, 0.5f, -1.0f),
                                       math::Vector3f(0.2f, 0.3f, 0.1f), math::Vector3f(1.0f, 7.5f, 2.5f),
                                       math::Vector3f(-0.5f, 0.0f, 0.5f)};
    KeepBalance watch;
    float t = 1.0f, acted = -1.0f;
    for (int i = 0; t < 2.0f && acted < 0.0f; ++i, t += 0.02f) {
        const math::Vector3f& a = readings[i % 5];
        apply(withAcc(a.x(), a.y(), a.z()), t);
        watch.perform();
        if (!watch.getSubTaskList().empty())
            acted = t;
    }
    ASSERT_GT(acted, 0.0f) << "the watch never acted";
    EXPECT_LT(acted, 1.8f);
    EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::LIED_STATE);
    EXPECT_TRUE(dynamic_cast<const task::GetUpFromLie*>(watch.getFirstSubTask().get()));

    // on the right side and on the front alike
    struct Case
    {
        math::Vector3f a, b;
        KeepBalance::KeepBalanceState expected;
    } cases[] = {{math::Vector3f(-7.5f, 1.0f, 3.5f), math::Vector3f(0.2f, -0.1f, 0.0f), KeepBalance::RIGHTFALL_STATE},
                 {math::Vector3f(1.2f, -5.8f, -5.5f), math::Vector3f(0.0f, 0.3f, 0.2f), KeepBalance::DIVED_STATE}};
    for (const Case& c : cases) {
        KeepBalance::resetForTest();
        KeepBalance w;
        for (int i = 0; i < 30; ++i) {
            const math::Vector3f& a = i % 2 ? c.a : c.b;
            apply(withAcc(a.x(), a.y(), a.z()), 5.0f + 0.02f * i);
            w.updateState();
        }
        EXPECT_EQ(KeepBalance::getCurrentState(), c.expected);
    }

    // a standing robot whose reading drops to nothing every third cycle stands
    KeepBalance::resetForTest();
    KeepBalance standing;
    for (int i = 0; i < 50; ++i) {
        const float z = i % 3 == 0 ? 0.0f : 8.5f;
        apply(withAcc(0.3f, -0.2f, z), 8.0f + 0.02f * i);
        EXPECT_FALSE(standing.perform()) << i;
    }
    EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::BALANCE_STATE);
}

TEST_F(BalanceTest, GravityAtRestOverrulesABodyAngleLeftOverFromARoll)
{
    // The body angle still shows the front after a roll onto the back (and
    // the other way round); the accelerometer has read the true side for a
    // few cycles. The watch takes gravity and starts the right get-up.
    struct Case
    {
        const char* what;
        math::Vector3f acc, ang;
        KeepBalance::KeepBalanceState expected;
        bool fromTheBack;
    } cases[] = {
        {"on the back, angle at the front", math::Vector3f(-1.5f, 8.7f, -0.4f), math::Vector3f(-83.0f, 7.0f, 59.0f),
         KeepBalance::LIED_STATE, true},
        {"on the back, angle far past the front", math::Vector3f(1.0f, 6.6f, -0.1f),
         math::Vector3f(-147.0f, 32.0f, -40.0f), KeepBalance::LIED_STATE, true},
        {"on the front, angle at the back", math::Vector3f(0.5f, -9.0f, 1.0f), math::Vector3f(85.0f, 0.0f, 0.0f),
         KeepBalance::DIVED_STATE, false},
        {"on the back, angle on the right side", math::Vector3f(0.3f, 9.6f, 0.4f), math::Vector3f(5.0f, 80.0f, 0.0f),
         KeepBalance::LIED_STATE, true},
        {"on the front, angle on the left side", math::Vector3f(-0.3f, -9.6f, 0.4f),
         math::Vector3f(-5.0f, -80.0f, 0.0f), KeepBalance::DIVED_STATE, false},
    };
    for (const Case& c : cases) {
        KeepBalance::resetForTest();
        KeepBalance watch;
        float t = 4.0f;
        for (; t < 5.0f && watch.getSubTaskList().empty(); t += 0.02f) {
            apply(withAcc(c.acc.x(), c.acc.y(), c.acc.z()), t, c.ang);
            watch.perform();
        }
        EXPECT_EQ(KeepBalance::getCurrentState(), c.expected) << c.what;
        EXPECT_LT(t, 4.6f) << c.what << ": the get-up waited";
        if (c.fromTheBack)
            EXPECT_TRUE(dynamic_cast<const task::GetUpFromLie*>(watch.getFirstSubTask().get())) << c.what;
        else
            EXPECT_TRUE(dynamic_cast<const task::GetUpFromDive*>(watch.getFirstSubTask().get())) << c.what;
    }

    // a single reading against the body angle does not overrule it
    KeepBalance::resetForTest();
    KeepBalance watch;
    apply(withAcc(0.0f, 9.0f, 0.5f), 6.0f, math::Vector3f(-80.0f, 0.0f, 0.0f));
    watch.updateState();
    EXPECT_EQ(KeepBalance::getPossibleState(), KeepBalance::DIVED_STATE);

    // nor does a single reading to the side (of gravity's length, so it
    // counts) overrule gravity that has held on the back
    KeepBalance::resetForTest();
    KeepBalance onBack;
    for (int i = 0; i < 10; ++i) {
        apply(withAcc(0.2f, 9.6f, 0.3f), 7.0f + 0.02f * i, math::Vector3f(85.0f, 0.0f, 0.0f));
        onBack.updateState();
    }
    apply(withAcc(-9.0f, 5.0f, 0.5f), 7.2f, math::Vector3f(85.0f, 0.0f, 0.0f));
    onBack.updateState();
    EXPECT_EQ(KeepBalance::getPossibleState(), KeepBalance::LIED_STATE);
}

TEST_F(BalanceTest, JoltsOnTheBackOrFrontDoNotRestartTheCount)
{
    // lying on the back or the front by the body angle, reading the gravity
    // of lying or next to nothing; every fourth cycle a jolt far longer than
    // gravity points to a side, the other way or up (readings of robots
    // lying in self-play games): the watch starts the get-up 0.3 s after the
    // posture shows, as without the jolts
    const math::Vector3f jolts[] = {math::Vector3f(-16.5f, 17.7f, 8.9f), math::Vector3f(8.6f, -15.5f, -20.1f),
                                    math::Vector3f(11.7f, 17.2f, -1.1f), math::Vector3f(-3.6f, -9.8f, 12.4f),
                                    math::Vector3f(-44.0f, 12.8f, -19.6f)};
    const struct
    {
        const char* what;
        float angX, accY;
        KeepBalance::KeepBalanceState posture;
    } cases[] = {{"back", 88.0f, 9.3f, KeepBalance::LIED_STATE},
                 {"front", -91.0f, -9.2f, KeepBalance::DIVED_STATE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeepBalance::resetForTest();
        KeepBalance watch;
        const float down = 3.0f;
        float t = down, acted = -1.0f;
        for (int i = 0; t < down + 2.0f && acted < 0.0f; ++i, t += 0.02f) {
            const math::Vector3f a = i % 4 == 3   ? jolts[(i / 4) % 5]
                                     : i % 4 == 1 ? math::Vector3f(0.4f, c.accY, 1.2f)
                                                  : math::Vector3f(0.1f, -0.2f, 0.3f);
            apply(withAcc(a.x(), a.y(), a.z()), t, math::Vector3f(c.angX, 2.0f, 0.0f));
            watch.perform();
            if (!watch.getSubTaskList().empty())
                acted = t;
        }
        ASSERT_GT(acted, 0.0f) << "the watch never acted";
        EXPECT_LT(acted - down, 0.45f);
        EXPECT_EQ(KeepBalance::getCurrentState(), c.posture);

        // once its motion runs, a jolt counts alone again, as the roll and
        // the rises were tuned with
        for (int i = 0; i < 3; ++i, t += 0.02f) {
            apply(withAcc(11.7f, 17.2f, -1.1f), t, math::Vector3f(c.angX, 2.0f, 0.0f));
            watch.perform();
        }
        EXPECT_EQ(KeepBalance::getPossibleState(), KeepBalance::LEFTFALL_STATE);
    }

    // the body angle shows neither the back nor the front: a robot going
    // down onto its side is still found by its landing jolts, and a reading
    // about as long as gravity along the side axis shows the side it lies on
    const struct
    {
        const char* what;
        math::Vector3f acc, ang;
        KeepBalance::KeepBalanceState posture;
    } sides[] = {{"landing jolts", math::Vector3f(-12.7f, -13.1f, -7.7f), math::Vector3f(20.0f, 50.0f, 0.0f),
                  KeepBalance::RIGHTFALL_STATE},
                 {"gravity", math::Vector3f(9.0f, 0.5f, 1.5f), math::Vector3f(0.0f, 0.0f, 0.0f),
                  KeepBalance::LEFTFALL_STATE}};
    for (const auto& c : sides) {
        SCOPED_TRACE(c.what);
        KeepBalance::resetForTest();
        KeepBalance side;
        for (int i = 0; i < 10; ++i) {
            apply(withAcc(c.acc.x(), c.acc.y(), c.acc.z()), 8.0f + 0.02f * i, c.ang);
            side.updateState();
        }
        EXPECT_EQ(KeepBalance::getCurrentState(), c.posture);
    }
}

TEST_F(BalanceTest, BlipsOfARobotOnTheGroundDoNotRestartTheCount)
{
    // A robot knocked onto its front in a self-play game, cycle by cycle
    // (body angles, accelerometer, gyroscope as the world model had them):
    // it lands in the fifth cycle and lies still. Now and then a reading took
    // it for one on its feet (the torso placed on the soles: about -10
    // degrees), near zero, or a jolt to a side, each for a cycle or a few.
    // The watch starts the get-up about 0.3 s after the robot lies, not
    // after the first quiet 0.3 s in a row (1.3 s in the game).
    const struct
    {
        float angX, angY, ax, ay, az, gx, gy, gz;
    } cycles[] = {
        {-18.2, -6.8, 0.0, 0.4, -3.6, -190.7, -172.5, -63.9},
        {-21.6, -10.3, 7.1, -10.1, 11.2, -169.5, -173.8, -40.0},
        {-25.0, -14.4, 2.7, -3.0, -0.1, -170.7, -206.2, -152.1},
        {-28.1, -18.8, 2.2, -2.1, -4.2, -157.9, -216.1, -106.2},
        {-100.5, -63.6, 1.3, -0.7, -2.1, 37.6, 18.2, 35.6},
        {-99.7, -63.3, 91.8, -29.7, -53.4, 40.9, 18.3, 0.3},
        {-99.0, -63.0, 3.3, -2.2, -8.3, 34.1, 12.7, 51.3},
        {-95.8, -61.4, 4.5, 1.3, -2.8, 33.0, 11.9, 61.2},
        {-95.0, -60.9, 5.8, -0.3, -5.1, 39.4, 24.2, 65.8},
        {-94.0, -60.1, 5.8, -0.6, -3.8, 46.8, 40.2, 68.5},
        {-91.0, -59.0, 5.8, -1.4, -3.3, 58.5, -10.0, -3.2},
        {-89.9, -59.0, 9.9, -9.4, 8.1, 53.8, -2.0, 42.6},
        {-88.8, -60.1, 16.9, -9.6, 4.0, 55.0, -53.7, 218.6},
        {-90.1, -48.5, 10.9, -13.8, -5.7, 29.0, -68.1, 215.8},
        {-89.0, -48.8, 14.7, -12.9, -3.2, 58.6, -13.5, 11.5},
        {-9.8, 0.9, 2.9, -1.7, 7.7, 61.4, -17.0, 20.5},
        {-13.5, 0.7, -0.1, -1.8, 0.1, 63.8, 0.5, -59.4},
        {-16.6, 0.4, -0.2, 2.0, 2.3, -53.1, -55.4, 74.5},
        {-14.3, -0.6, 1.9, -0.3, 0.6, -67.8, -78.6, 22.7},
        {-96.0, -47.0, 6.8, -6.4, 11.2, -68.8, -80.4, 16.7},
        {-11.3, -1.4, 3.2, -3.9, 5.5, -51.3, -75.9, 56.2},
        {-10.6, -1.4, -0.4, 0.2, -0.3, 17.5, -28.9, 152.3},
        {-10.3, -1.3, 25.4, -16.1, -12.7, 16.1, -26.5, 168.6},
        {-10.1, -1.9, 6.9, -0.6, -5.8, 8.1, -29.3, 187.0},
        {-10.2, -2.8, 5.6, -2.1, -3.2, -2.9, -44.5, 257.5},
        {-10.3, -1.3, 10.6, -9.2, 0.9, -25.4, -96.3, 419.5},
        {-11.3, -3.8, 5.5, -11.2, -5.8, -50.1, -126.4, 502.0},
        {-13.0, -6.7, 3.9, -12.1, -5.0, -85.0, -143.1, 529.2},
        {-10.3, -1.3, 4.2, -11.3, -6.1, -99.8, -107.9, 360.2},
        {-9.4, -3.4, 0.0, -0.2, 0.2, 45.5, -103.4, 281.4},
        {-8.2, -5.7, -4.6, -22.7, -1.0, 59.2, -116.1, 202.0},
        {-91.6, 36.3, -3.2, -2.8, 1.1, -15.6, -29.7, 237.3},
        {-90.6, 36.1, -13.6, -16.6, 3.7, 49.5, -10.8, 111.3},
        {-89.7, 36.2, -16.8, -10.4, -5.8, 47.0, 2.9, 82.9},
        {-121.8, 7.2, -4.9, -2.3, -1.2, 49.8, 12.0, 58.5},
        {-121.0, 7.7, -5.4, -2.5, -0.5, 39.6, 25.7, -46.8},
        {-120.7, 8.8, -12.5, -9.3, 0.9, 15.1, 54.5, -237.1},
        {-121.8, 7.2, -7.6, -11.6, -6.7, -12.5, 93.2, -339.3},
        {-122.0, 8.7, -7.1, -11.8, -5.1, -6.2, 73.0, -187.8},
        {-122.1, 10.0, -2.5, -2.0, 3.5, -9.3, 67.2, -139.9},
        {-121.8, 7.2, -0.2, -0.4, 0.4, 23.2, 24.7, -107.7},
        {-10.0, -0.3, -2.3, -3.2, 7.7, 22.0, 21.1, -87.0},
        {-10.0, 0.0, -0.1, 0.4, -0.1, 20.8, 16.8, -24.6},
        {-9.8, 0.3, -0.3, 0.2, 0.6, 9.1, 11.9, -109.9},
        {-9.1, 0.7, 0.4, -49.0, -8.3, 2.9, 18.6, -123.8},
        {-9.1, 1.1, 1.4, -7.4, -4.8, -0.6, 21.2, -110.8},
        {-9.1, 0.7, 1.7, -7.8, -1.9, -7.7, 22.0, -107.2},
        {-9.5, 0.4, 2.3, -9.3, -0.2, -18.1, -16.6, 33.2},
        {-10.1, -0.1, 10.4, -10.3, -0.7, -30.7, -22.7, 170.3},
        {-9.1, 0.7, 9.1, -10.0, -3.6, -29.7, -34.3, 206.0},
        {-8.6, 0.3, 5.0, -9.0, -3.3, 29.0, -19.0, 160.0},
        {-7.9, 0.2, 1.3, -7.7, 12.5, 33.4, -5.9, 97.8},
        {-9.1, 0.7, -0.1, 1.9, -0.6, 6.6, -25.4, 56.5},
        {-9.2, 0.2, -7.9, -18.6, -11.5, -3.3, -24.1, 60.4},
        {-9.4, -0.1, -3.4, -9.9, -3.8, -8.2, -19.3, 93.9},
        {-9.1, 0.7, -1.8, -10.1, -0.4, -22.0, 0.2, 21.7},
        {-9.4, 0.7, -6.4, -10.9, 0.1, -15.9, 0.5, 6.2},
        {-9.6, 0.8, -4.6, -8.6, 1.7, -7.8, 1.5, -23.6},
        {-9.1, 0.7, -3.6, -7.9, -2.0, 10.9, 15.5, -11.4},
        {-8.7, 1.2, -3.1, -6.8, -3.5, 21.2, 24.1, -17.9},
        {-8.1, 1.8, -3.4, -7.9, -2.4, 30.5, 31.6, -27.9},
        {-9.1, 0.7, -3.3, -8.1, -2.2, 0.6, 21.6, 3.7},
        {-10.0, 1.2, -0.9, -13.2, -1.9, -40.9, 26.0, -150.3},
        {-10.9, 1.6, -5.7, -14.5, -3.4, -46.7, 16.7, -136.6},
        {-9.1, 0.7, -0.8, -10.0, -1.9, -47.4, 32.6, -173.3},
        {-10.0, 1.5, -2.7, -10.0, -0.6, -41.9, 38.3, -166.5},
        {-10.4, 1.7, -1.4, -8.4, -2.9, -21.4, 9.2, -171.1},
        {-9.1, 0.7, 2.4, -7.0, 0.7, -28.8, 33.6, -155.0},
        {-9.8, 2.1, -0.1, -8.8, -7.8, -31.7, 69.8, -213.8},
    };
    KeepBalance watch;
    const float start = 3.0f, landed = start + 4 * 0.02f;
    float acted = -1.0f;
    int i = 0;
    for (const auto& c : cycles) {
        const float t = start + 0.02f * i++;
        Sense s = withAcc(c.ax, c.ay, c.az);
        s.gyro = math::Vector3f(c.gx, c.gy, c.gz);
        apply(s, t, math::Vector3f(c.angX, c.angY, 0.0f));
        watch.perform();
        if (!watch.getSubTaskList().empty()) {
            acted = t;
            break;
        }
    }
    ASSERT_GT(acted, 0.0f) << "the watch never acted";
    EXPECT_LT(acted - landed, 0.5f) << "acted " << acted - landed << " s after landing";
    EXPECT_EQ(chainOf(watch.getFirstSubTask()), "qianqi_kt_init");

    // a robot that comes back onto its feet for longer than a blip is
    // standing: going down again counts afresh
    KeepBalance::resetForTest();
    KeepBalance again;
    float t = 6.0f;
    for (int k = 0; k < 10; ++k, t += 0.02f) {
        apply(withAcc(0.2f, -9.4f, 1.0f), t, math::Vector3f(-95.0f, 0.0f, 0.0f));
        EXPECT_FALSE(again.perform());
    }
    for (int k = 0; k < 6; ++k, t += 0.02f) {
        apply(withAcc(0.1f, 0.3f, 9.6f), t);
        again.perform();
    }
    EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::BALANCE_STATE);
    const float down = t;
    for (int k = 0; k < 30 && again.getSubTaskList().empty(); ++k, t += 0.02f) {
        apply(withAcc(0.2f, -9.4f, 1.0f), t, math::Vector3f(-95.0f, 0.0f, 0.0f));
        again.perform();
    }
    EXPECT_GT(t - down, KeepBalance::act_time);
}

// A robot that has come to rest propped up on another one (two robots that
// rose face to face and ran into each other: the accelerometer read about
// (0, -6.9, 7.0), 45 degrees forward) is short of every class of a robot on
// the ground. Tilted like that for a while, with the watch idle, it has
// fallen onto the side of its tilt; a tilt of a robot on its feet for a
// moment, or of one the watch is raising, is no fall.
TEST_F(BalanceTest, ARobotProppedUpForAWhileHasFallen)
{
    const struct
    {
        const char* what;
        math::Vector3f tilted, ang;
        float tiltFor, uprightFor; // seconds, in turn (uprightFor 0: tilted throughout)
        KeepBalance::KeepBalanceState expected;
        const char* chain; // the watch's first motion ("(none)": none; "squat": the controlled fall)
    } cases[] = {
        {"propped on the front", math::Vector3f(0.1f, -6.9f, 7.0f), math::Vector3f(-45.0f, 1.0f, 0.0f), 3.0f, 0.0f,
         KeepBalance::DIVED_STATE, "qianqi_kt_init"},
        {"propped on the back", math::Vector3f(-0.2f, 6.8f, 7.1f), math::Vector3f(44.0f, -1.0f, 0.0f), 3.0f, 0.0f,
         KeepBalance::LIED_STATE, "houqi_kt_init"},
        {"leaning to the left", math::Vector3f(6.9f, 0.5f, 6.9f), math::Vector3f(0.0f, -45.0f, 0.0f), 3.0f, 0.0f,
         KeepBalance::LEFTFALL_STATE, "squat"},
        {"leaning forward short of the angle", math::Vector3f(0.0f, -5.5f, 8.1f), math::Vector3f(-34.0f, 0.0f, 0.0f),
         3.0f, 0.0f, KeepBalance::BALANCE_STATE, "(none)"},
        {"tilted forward in steps and kicks", math::Vector3f(0.0f, -7.5f, 6.3f), math::Vector3f(-50.0f, 0.0f, 0.0f),
         0.4f, 0.2f, KeepBalance::BALANCE_STATE, "(none)"},
    };
    const Sense upright = withAcc(0.1f, -0.8f, 9.7f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeepBalance::resetForTest();
        KeepBalance watch;
        const float start = 4.0f;
        float acted = -1.0f;
        for (float t = start; t < start + 3.0f && acted < 0.0f; t += 0.02f) {
            const float phase = c.uprightFor > 0.0f ? std::fmod(t - start, c.tiltFor + c.uprightFor) : 0.0f;
            if (phase < c.tiltFor)
                apply(withAcc(c.tilted.x(), c.tilted.y(), c.tilted.z()), t, c.ang);
            else
                apply(upright, t);
            watch.perform();
            if (!watch.getSubTaskList().empty())
                acted = t;
        }
        EXPECT_EQ(chainOf(watch.getFirstSubTask()), c.chain);
        if (c.expected == KeepBalance::BALANCE_STATE) {
            EXPECT_LT(acted, 0.0f);
            EXPECT_EQ(KeepBalance::getCurrentState(), KeepBalance::BALANCE_STATE);
            continue;
        }
        ASSERT_GT(acted, 0.0f) << "the watch never acted";
        EXPECT_EQ(KeepBalance::getCurrentState(), c.expected);
        // the smoothed reading tilts within a few cycles; then the tilt must
        // last, and the posture hold as every posture does
        EXPECT_GT(acted - start, KeepBalance::propped_time + KeepBalance::act_time);
        EXPECT_LT(acted - start, KeepBalance::propped_time + KeepBalance::act_time + 0.3f);
    }

    // a rise of the watch passes a crouch tilted well beyond the angle, for
    // longer than it takes: the rise plays through, nothing cuts it off
    KeepBalance::resetForTest();
    task::GetUpFromDive::resetForTest();
    KeepBalance watch;
    Sense front = withAcc(0.0f, -9.0f, 1.0f);
    front.joint("llj4", -90.0f).joint("rlj4", -90.0f);
    float t = 20.0f;
    for (; t < 21.0f && chainOf(watch.getFirstSubTask()) != "qianqi_kt_start_init"; t += 0.02f) {
        apply(front, t);
        watch.perform();
    }
    ASSERT_EQ(chainOf(watch.getFirstSubTask()), "qianqi_kt_start_init");
    const task::Task::TTaskPtr rise = watch.getFirstSubTask();
    const float riseEnd = t + engine().calTaskTime("qianqi_kt_start_init") - 0.05f;
    for (; t < riseEnd; t += 0.02f) {
        apply(withAcc(0.0f, -6.0f, 7.5f), t, math::Vector3f(-38.0f, 0.0f, 0.0f));
        EXPECT_TRUE(watch.perform()) << t;
        ASSERT_EQ(watch.getFirstSubTask(), rise) << "cut off at " << t;
    }
    EXPECT_NE(KeepBalance::getCurrentState(), KeepBalance::DIVED_STATE);
}
