// Tests of the world model: history and step time, goal counting,
// prediction, self-localisation and posture, ball and players. Perceptions
// go through the real message parser: synthetic messages made from a known
// camera pose, and the recorded server messages with their ground truth.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "core/BallMotion.h"
#include "core/Localization.h"
#include "core/WorldModel.h"
#include "math/Angle.h"
#include "perception/GameState.h"
#include "perception/Perception.h"
#include "perception/Vision.h"
#include "robot/humanoid/Nao.h"
#include "perception_fixtures.h"
#include "scene_files.h"
#include "state_reset.h"
#include "synthetic_vision.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using math::TransMatrixf;
using math::Vector2f;
using math::Vector3f;
using perception::GameState;
using perception::Perception;
using perception::Vision;
using robot::humanoid::Humanoid;
using namespace serversetting;
using perception_test::fixtureLines;
using perception_test::fixturePath;

namespace {

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

const Humanoid& model()
{
    return Humanoid::getSingleton();
}

class WorldModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!robot::Robot::hasSingleton() || !dynamic_cast<robot::humanoid::Nao*>(&robot::Robot::getSingleton())) {
            robot::Robot::init<robot::humanoid::Nao>(robot::humanoid::Nao::SCENE, scene_files::realDataFolder());
        }
    }

    // the process-wide state is reset around every test (state_reset.h);
    // the model's reset hands the hearing the model's game time, as a
    // running agent has it
    void SetUp() override { wm().reset(); }

    static bool feed(const std::string& text) { return wm().update(boost::make_shared<Perception>(text)); }

    static bool feed(const synthetic::Message& m) { return feed(m.text()); }

    /** The perceptions after @p from and before @p to, 20 ms apart, passed over as a slow think cycle does. */
    static void passOver(float from, float to)
    {
        for (int k = 1; from + 0.02f * k < to - 0.01f; ++k)
            wm().passOver(from + 0.02f * k);
    }

    static synthetic::Message at(float now, const std::string& pm = "PlayOn")
    {
        synthetic::Message m;
        m.now = now;
        m.gameTime = now;
        m.playMode = pm;
        return m;
    }
};

// ---- synthetic vision --------------------------------------------------------------

const char* const leftNames[8] = {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"};
// the server names that a half turn of the field puts in the place of each id
const char* const rightNames[8] = {"F2R", "F1R", "F2L", "F1L", "G2R", "G1R", "G2L", "G1L"};

const char* serverName(Vision::FID fid, TTeamIndex side)
{
    return side == TI_RIGHT ? rightNames[fid] : leftNames[fid];
}

/** Adds the readings of @p flags, seen from @p cam, to @p m. */
void seeFlags(synthetic::Message& m, const TransMatrixf& cam, const std::vector<Vision::FID>& flags,
              TTeamIndex side = TI_LEFT)
{
    for (Vision::FID f : flags)
        m.see(serverName(f, side), synthetic::polarOf(cam, Vision::getFlagGlobalPos(f)));
}

void seeBall(synthetic::Message& m, const TransMatrixf& cam, const Vector3f& ball)
{
    m.see("B", synthetic::polarOf(cam, ball));
}

std::string playerText(const std::string& team, unsigned int id, const TransMatrixf& cam, const Vector3f& head)
{
    std::ostringstream os;
    os << " (P (team " << team << ") (id " << id << ") (head " << synthetic::polText(synthetic::polarOf(cam, head))
       << "))";
    return os.str();
}

const std::vector<Vision::FID> fourFlags = {Vision::G2R, Vision::F1L, Vision::G1R, Vision::F2L};
const std::vector<Vision::FID> threeFlags = {Vision::G2R, Vision::F1L, Vision::G1R};
const std::vector<Vision::FID> twoFlags = {Vision::G2R, Vision::F1L};

/// the camera's height on a Nao that stands with every joint at 0
const float standingCameraHeight = 0.54f;

/**
 * The camera of a Nao standing with every joint at 0 but the neck (@p neck)
 * and the head (@p tilt, degrees), its left sole at (@p x, @p y) on the
 * ground with its x axis at heading @p heading (the torso then faces
 * heading + 90).
 */
TransMatrixf standingCamera(float x, float y, float heading, float neck = 0, float tilt = 0,
                            const std::map<unsigned int, float>& legs = {})
{
    robot::humanoid::TJointAngles angles;
    for (const auto& dof : model().getDOFs())
        angles[dof.first] = 0.0f;
    for (const auto& joint : legs)
        angles[joint.first] = joint.second;
    angles[robot::humanoid::Nao::JID_NECK] = neck;
    angles[robot::humanoid::Nao::JID_HEAD] = tilt;
    robot::humanoid::TBoneMats inHead;
    model().forwardKinematics(Humanoid::HEAD, TransMatrixf().identity(), angles, inHead);
    TransMatrixf sole = inHead[model().getBoneId(Humanoid::L_FOOT)];
    sole.transfer(model().getFootSupportBias(true));
    TransMatrixf cam;
    cam.rotationZ(heading);
    cam.p().set(x, y, 0);
    cam.transfer(!sole);
    return cam;
}

/** The body lists of a robot standing on one foot (@p foot), neck and head at the given angles. */
std::string standingBody(float neck, float tilt,
                         const std::string& imu = "(GYR (n torso) (rt 0 0 0))(ACC (n torso) (a 0 0 9.81))",
                         const std::string& foot = "lf")
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "(HJ (n hj1) (ax %.4f))(HJ (n hj2) (ax %.4f))(FRP (n %s) (c 0 0 -0.02) (f 0 0 22))", neck, tilt,
                  foot.c_str());
    return imu + buf;
}

void expectNearPos(const Vector3f& got, const Vector3f& want, float tol, bool withZ = true)
{
    EXPECT_NEAR(got.x(), want.x(), tol) << got;
    EXPECT_NEAR(got.y(), want.y(), tol) << got;
    if (withZ) {
        EXPECT_NEAR(got.z(), want.z(), tol) << got;
    }
}

bool finite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool finite(const TransMatrixf& t)
{
    return finite(t.n()) && finite(t.o()) && finite(t.a()) && finite(t.p());
}

} // namespace

// ---- history, step time and game state ------------------------------------------------

TEST_F(WorldModelTest, StartsWithOneDefaultPerception)
{
    EXPECT_EQ(wm().getPerceptions().size(), 1u);
    EXPECT_FLOAT_EQ(wm().getSimTime(), 0);
    EXPECT_FALSE(wm().isGameStateChanged());
    EXPECT_EQ(wm().getFlagNumbersISee(), 0);
    EXPECT_FALSE(wm().canISeeTheBall());
    EXPECT_FLOAT_EQ(wm().getAverageStepTime(), 0.02f);
    EXPECT_EQ(wm().getHearOurFastestToBallNum(), 4u);
    EXPECT_EQ(wm().getBestZoneX(), 8);
    EXPECT_EQ(wm().getBestZoneY(), 2);
    expectNearPos(wm().getBallGlobalPos(), Vector3f(0, 0, 0.042f), 0);
    EXPECT_EQ(wm().getOurGlobalPos(3).x(), 100000);
    EXPECT_FALSE(wm().update(core::WorldModel::TPerceptionPtr()));
}

TEST_F(WorldModelTest, RepeatedTimeIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(feed(at(250.00f)));
    ASSERT_TRUE(feed(at(250.02f)));
    const std::size_t size = wm().getPerceptions().size();
    const float lost = wm().getLostSimTime();
    const unsigned int cycle = wm().getSimCycle();
    for (float t : {250.02f, 249.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(feed(at(t, "Goal_Left"))) << t;
        EXPECT_EQ(wm().getPerceptions().size(), size);
        EXPECT_FLOAT_EQ(wm().getLostSimTime(), lost);
        EXPECT_EQ(wm().getSimCycle(), cycle);
        EXPECT_FLOAT_EQ(wm().getSimTime(), 250.02f);
        EXPECT_EQ(wm().getPlayMode(), PM_PLAY_ON);
        EXPECT_EQ(wm().getOurGoal() + wm().getOppGoal(), 0);
    }
}

// A frame whose time can't be the clock (not finite, too large, or far from
// the running clock) is refused alone; the clock goes on with the next
// correct frame.
TEST_F(WorldModelTest, ImplausibleTimeIsRefusedWithoutPoisoningTheClock)
{
    const char* const bad[] = {"inf", "-inf", "nan", "3e38", "1000000", "100000", "75.0", "-200"};
    for (const char* t : bad) {
        SCOPED_TRACE(t);
        test_state::resetForTest();
        wm().reset();
        ASSERT_TRUE(feed(at(10.00f)));
        ASSERT_TRUE(feed(at(10.02f)));
        EXPECT_FALSE(feed(std::string("(time (now ") + t + "))(GS (t 10.04) (pm PlayOn))"));
        EXPECT_FLOAT_EQ(wm().getSimTime(), 10.02f);
        EXPECT_TRUE(feed(at(10.04f)));
        EXPECT_TRUE(feed(at(10.06f)));
        EXPECT_FLOAT_EQ(wm().getSimTime(), 10.06f);
        EXPECT_EQ(wm().getSimCycle(), 4u);
        EXPECT_NEAR(wm().getLostSimTime(), 0.0f, 1e-4f);
    }
    // the first frame too: nothing runs yet, but no float clock can start there
    for (const char* t : {"inf", "nan", "3e38", "1000000"}) {
        SCOPED_TRACE(t);
        wm().reset();
        EXPECT_FALSE(feed(std::string("(time (now ") + t + "))(GS (t 0) (pm PlayOn))"));
        EXPECT_TRUE(feed(at(10.00f)));
    }
}

// The clock moves only when a few frames in a row agree on the new time.
TEST_F(WorldModelTest, ClockMovesWhenSeveralFramesAgree)
{
    ASSERT_TRUE(feed(at(5000.00f)));
    ASSERT_TRUE(feed(at(5000.02f)));
    // backwards by far: a wrong first clock is left behind after three frames
    EXPECT_FALSE(feed(at(10.00f)));
    EXPECT_FALSE(feed(at(10.02f)));
    EXPECT_TRUE(feed(at(10.04f)));
    EXPECT_FLOAT_EQ(wm().getSimTime(), 10.04f);
    EXPECT_EQ(wm().getPerceptions().size(), 1u); // a new history
    EXPECT_TRUE(feed(at(10.06f)));
    EXPECT_FLOAT_EQ(wm().getAverageStepTime(), 0.02f);
    // jumps that disagree never move it
    for (float t : {900.0f, 300.0f, 900.02f, 300.02f})
        EXPECT_FALSE(feed(at(t))) << t;
    EXPECT_TRUE(feed(at(10.08f)));
}

// A jump of the clock is followed only when the frames after it confirm it;
// a lone frame, of any size, holds off none of the real frames after it.
TEST_F(WorldModelTest, LoneTimeJumpsLeaveTheRealFramesRunning)
{
    const float step = core::WorldModel::max_clock_step;
    ASSERT_GT(step, 0.1f);
    ASSERT_LT(step, 1.0f);
    const struct
    {
        const char* what;
        float jump; ///< from the last real frame (2.20) to the odd one
    } jumps[] = {
        {"a few cycles", 0.10f}, {"1 s", 1.0f}, {"30 s", 30.0f}, {"59 s", 59.0f}, {"61 s", 61.0f}, {"1 s back", -1.0f},
    };
    for (const auto& j : jumps) {
        for (bool confirmed : {false, true}) {
            SCOPED_TRACE(std::string(j.what) + (confirmed ? ", confirmed" : ", lone"));
            test_state::resetForTest();
            wm().reset();
            std::vector<float> taken;
            for (int k = 1; k <= 10; ++k) {
                const float t = 2.0f + 0.02f * k;
                ASSERT_TRUE(feed(at(t)));
                taken.push_back(t);
            }
            const bool small = std::fabs(j.jump) <= step;
            // the odd frame, then 30 frames that go on from it (confirmed)
            // or from the real clock (lone)
            const float odd = 2.20f + j.jump;
            const float from = confirmed ? odd : 2.20f;
            EXPECT_EQ(feed(at(odd)), small) << "the odd frame";
            if (confirmed && small)
                taken.push_back(odd);
            else if (confirmed)
                taken.clear(); // the new clock starts a new history
            for (int k = 1; k <= 30; ++k) {
                const float t = from + 0.02f * k;
                // a jump is confirmed by the frames after it: refused until
                // max_time_jump_run frames in a row (the odd one the first) agree
                const bool expect = !(confirmed && !small && k < core::WorldModel::max_time_jump_run - 1);
                EXPECT_EQ(feed(at(t)), expect) << "frame " << k << " at " << t;
                if (expect)
                    taken.push_back(t);
            }
            std::vector<float> held;
            for (const auto& p : wm().getPerceptions())
                held.push_back(p->time().now());
            ASSERT_EQ(held.size(), taken.size());
            for (std::size_t i = 0; i < held.size(); ++i)
                EXPECT_NEAR(held[i], taken[i], 1e-3f) << i;
            EXPECT_NEAR(wm().getSimTime(), from + 0.6f, 1e-3f);
            EXPECT_NEAR(wm().getLostSimTime(), 0.0f, 1e-4f);
            EXPECT_FLOAT_EQ(wm().getAverageStepTime(), 0.02f);
        }
    }
}

// A lone frame of a few cycles ahead is taken, then leaves with what it
// brought: its goal is not counted (nor counted twice with the real one) and
// its play mode is not left behind.
TEST_F(WorldModelTest, ALoneFrameAheadLeavesWithItsGoal)
{
    GameState::setOurTeamIndex(TI_LEFT);
    const struct
    {
        const char* what;
        const char* lone;     ///< play mode of the lone frame
        const char* real;     ///< play mode of the real frame after it
        int ourAfterReal;     ///< our goals once the real frame is taken
        const char* modeThen; ///< play mode then
    } cases[] = {
        {"a lone goal", "Goal_Left", "PlayOn", 0, "PlayOn"},
        {"a goal seen early", "Goal_Left", "Goal_Left", 1, "Goal_Left"},
        {"a lone play on", "PlayOn", "PlayOn", 0, "PlayOn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wm().reset();
        for (int k = 1; k <= 5; ++k)
            ASSERT_TRUE(feed(at(2.0f + 0.02f * k)));
        ASSERT_TRUE(feed(at(2.20f, c.lone)));
        ASSERT_TRUE(feed(at(2.12f, c.real)));
        EXPECT_EQ(wm().getOurGoal(), c.ourAfterReal);
        EXPECT_EQ(wm().getPlayMode(), getPlayModeByName(std::string(c.modeThen)));
        EXPECT_NEAR(wm().getSimTime(), 2.12f, 1e-4f);
        EXPECT_NEAR(wm().getLostSimTime(), 0.0f, 1e-4f);
        EXPECT_EQ(wm().getPerceptions().size(), 6u);
        // the goal when it really comes counts once
        ASSERT_TRUE(feed(at(2.14f, "Goal_Left")));
        ASSERT_TRUE(feed(at(2.16f, "Goal_Left")));
        EXPECT_EQ(wm().getOurGoal(), 1);
        EXPECT_EQ(wm().getOppGoal(), 0);
    }
    // a frame between two that are one cycle apart is no proof of a lone one
    wm().reset();
    ASSERT_TRUE(feed(at(2.00f)));
    ASSERT_TRUE(feed(at(2.02f)));
    EXPECT_FALSE(feed(at(2.01f)));
    EXPECT_NEAR(wm().getSimTime(), 2.02f, 1e-4f);
}

TEST_F(WorldModelTest, HistoryHoldsTheNewestHundred)
{
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(feed(at(10.0f + 0.02f * i)));
    ASSERT_EQ(wm().getPerceptions().size(), core::WorldModel::max_perception_size);
    EXPECT_NEAR(wm().getPerceptions().front()->time().now(), 10.02f, 1e-4);
    EXPECT_NEAR(wm().getSimTime(), 12.0f, 1e-4);
    EXPECT_EQ(wm().getSimCycle(), 101u);
    EXPECT_FLOAT_EQ(wm().getStartSimTime(), 10.0f);
    EXPECT_FLOAT_EQ(wm().getAverageStepTime(), 0.02f);
}

TEST_F(WorldModelTest, StepTimeOfTheHistory)
{
    const struct
    {
        const char* what;
        std::vector<float> times;
        float step, lost;
    } cases[] = {
        // the server's clock does not start at 0: the first perception
        // stands alone, not against a record at time 0
        {"one perception", {250.00f}, 0.02f, 0.0f},
        {"first two", {250.00f, 250.02f}, 0.02f, 0.0f},
        {"regular", {3.00f, 3.02f, 3.04f, 3.06f, 3.08f}, 0.02f, 0.0f},
        {"one missed cycle", {3.00f, 3.02f, 3.04f, 3.08f}, 0.04f, 0.02f},
        {"every third cycle", {3.00f, 3.06f, 3.12f}, 0.06f, 0.04f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wm().reset();
        for (float t : c.times)
            ASSERT_TRUE(feed(at(t)));
        EXPECT_NEAR(wm().getAverageStepTime(), c.step, 1e-6);
        EXPECT_NEAR(wm().getLostSimTime(), c.lost, 1e-4);
    }
}

TEST_F(WorldModelTest, GoalsCountOncePerAcceptedGoal)
{
    const struct
    {
        const char* what;
        TTeamIndex side;
        std::vector<std::pair<float, const char*>> seq;
        int our, opp;
    } cases[] = {
        {"left scores as left", TI_LEFT, {{1.00f, "PlayOn"}, {1.02f, "Goal_Left"}, {1.04f, "Goal_Left"}}, 1, 0},
        {"right scores as left", TI_LEFT, {{1.00f, "PlayOn"}, {1.02f, "Goal_Right"}}, 0, 1},
        {"left scores as right", TI_RIGHT, {{1.00f, "PlayOn"}, {1.02f, "Goal_Left"}}, 0, 1},
        {"right scores as right", TI_RIGHT, {{1.00f, "PlayOn"}, {1.02f, "Goal_Right"}}, 1, 0},
        {"side unknown", TI_NULL, {{1.00f, "PlayOn"}, {1.02f, "Goal_Left"}}, 0, 0},
        {"two goals",
         TI_LEFT,
         {{1.00f, "PlayOn"},
          {1.02f, "Goal_Left"},
          {1.04f, "KickOff_Right"},
          {1.06f, "PlayOn"},
          {1.08f, "Goal_Left"}},
         2,
         0},
        // the goal frame is refused by the time test, the next one is taken:
        // one goal, not two
        {"refused then accepted", TI_LEFT, {{1.00f, "PlayOn"}, {1.00f, "Goal_Left"}, {1.02f, "Goal_Left"}}, 1, 0},
        {"first perception in a goal mode", TI_LEFT, {{1.00f, "Goal_Left"}}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wm().reset();
        GameState::setOurTeamIndex(c.side);
        for (const auto& s : c.seq)
            feed(at(s.first, s.second));
        EXPECT_EQ(wm().getOurGoal(), c.our);
        EXPECT_EQ(wm().getOppGoal(), c.opp);
    }
}

TEST_F(WorldModelTest, GameTimePlayModeAndChange)
{
    synthetic::Message m = at(5.00f, "BeforeKickOff");
    m.gameTime = 0;
    m.extraGS = "(unum 7) (team left) ";
    ASSERT_TRUE(feed(m));
    EXPECT_FALSE(wm().isGameStateChanged());
    EXPECT_EQ(wm().getMyUnum(), 7u);
    EXPECT_EQ(wm().getOurTeamIndex(), TI_LEFT);
    m = at(5.02f, "KickOff_Left");
    m.gameTime = 0.02f;
    ASSERT_TRUE(feed(m));
    EXPECT_TRUE(wm().isGameStateChanged());
    EXPECT_EQ(wm().getPlayMode(), PM_KICK_OFF_LEFT);
    EXPECT_FLOAT_EQ(wm().getGameTime(), 0.02f);
    ASSERT_TRUE(feed(at(5.04f, "KickOff_Left")));
    EXPECT_FALSE(wm().isGameStateChanged());
}

TEST_F(WorldModelTest, PredictsFromTheLastAction)
{
    const unsigned int id = robot::humanoid::Nao::JID_LTHIGH;
    boost::shared_ptr<action::JointAction> act(new action::JointAction());
    act->set(id, 50); // degrees per second
    wm().setLastActionProvider([act]() { return core::WorldModel::TActionPtr(act); });

    synthetic::Message m = at(1.00f);
    m.body = "(HJ (n llj3) (ax 10.00))";
    ASSERT_TRUE(feed(m));
    m = at(1.02f);
    m.body = "(HJ (n llj3) (ax 11.00))";
    ASSERT_TRUE(feed(m));
    const Perception& pred = wm().predictedPerception();
    EXPECT_NEAR(pred.time().now(), 1.04f, 1e-5);
    EXPECT_NEAR(pred.time().step(), 0.02f, 1e-6);
    EXPECT_NEAR(pred.joints().jointAng(id), 12.0f, 1e-3);
    // the history keeps the perception itself, with its rate from the last
    EXPECT_NEAR(wm().lastPerception().joints().jointAng(id), 11.0f, 1e-5);
    EXPECT_NEAR(wm().lastPerception().joints().jointRate(id), 50.0f, 1e-2);

    // without a last action the prediction stays as it was
    wm().setLastActionProvider(core::WorldModel::TLastActionProvider());
    ASSERT_TRUE(feed(at(1.04f)));
    EXPECT_NEAR(wm().predictedPerception().time().now(), 1.04f, 1e-5);
}

TEST_F(WorldModelTest, ReadsTheSensorsOfTheNewestPerception)
{
    synthetic::Message m = at(1.00f);
    m.body = "(GYR (n torso) (rt 1.5 -2 3))(ACC (n torso) (a 0.1 0.2 9.8))"
             "(FRP (n lf) (c 0.01 0.02 -0.03) (f 1 2 20))";
    ASSERT_TRUE(feed(m));
    expectNearPos(wm().getMyGyroRate(), Vector3f(1.5f, -2, 3), 1e-6);
    expectNearPos(wm().getMyAccelerometer(), Vector3f(0.1f, 0.2f, 9.8f), 1e-6);
    EXPECT_TRUE(wm().isTouch(model().getBoneId(Humanoid::L_FOOT)));
    EXPECT_FALSE(wm().isTouch(model().getBoneId(Humanoid::R_FOOT)));
    EXPECT_FALSE(wm().isDoubleSupport());
}

// ---- localisation ---------------------------------------------------------------------

TEST_F(WorldModelTest, LocalisesFromSyntheticVisionOnBothSides)
{
    const Vector3f camPos(-3, 1, 0.5f);
    const TransMatrixf cam = synthetic::cameraPose(camPos, 30, 10);
    for (TTeamIndex side : {TI_LEFT, TI_RIGHT}) {
        for (const auto* flags : {&fourFlags, &threeFlags}) {
            SCOPED_TRACE(std::string(side == TI_LEFT ? "left " : "right ") + std::to_string(flags->size()));
            wm().reset();
            GameState::setOurTeamIndex(side);
            synthetic::Message m = at(3.00f);
            seeFlags(m, cam, *flags, side);
            ASSERT_TRUE(feed(m));
            EXPECT_EQ(wm().getFlagNumbersISee(), static_cast<int>(flags->size()));
            expectNearPos(wm().getMyGlobalPos(), camPos, 0.01f);
            EXPECT_NEAR(wm().getMyFaceDirection(), 30, 0.5);
            EXPECT_EQ(wm().getInteFlag(), 0);
            EXPECT_FLOAT_EQ(wm().timeAfterLastSeeEnoughFlags(), 0);

            // two flags from a new place: the position follows at the
            // assumed camera height, the rotation stays
            const Vector3f next(-2, 0.5f, core::localization::CAMERA_HEIGHT_TWO_FLAGS);
            synthetic::Message m2 = at(3.02f);
            seeFlags(m2, synthetic::cameraPose(next, 30, 10), twoFlags, side);
            ASSERT_TRUE(feed(m2));
            expectNearPos(wm().getMyGlobalPos(), next, 0.01f);
            EXPECT_NEAR(wm().getMyFaceDirection(), 30, 0.5);
        }
    }
}

TEST_F(WorldModelTest, BadFlagReadingsKeepThePreviousPose)
{
    const Vector3f camPos(-3, 1, 0.5f);
    const TransMatrixf cam = synthetic::cameraPose(camPos, 30, 10);
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    ASSERT_TRUE(feed(m));
    const TransMatrixf before = wm().getVisionTrans();

    // two flags with the same y: the circles give no position
    synthetic::Message same = at(3.02f);
    seeFlags(same, cam, {Vision::G1L, Vision::G1R});
    ASSERT_TRUE(feed(same));
    expectNearPos(wm().getMyGlobalPos(), camPos, 0.01f);

    // distances that are not numbers
    synthetic::Message bad = at(3.04f);
    bad.see("G2R", Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1));
    bad.see("F1L", Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1));
    bad.see("G1R", Vector3f(std::numeric_limits<float>::infinity(), 1, 1));
    feed(bad);
    // (readings that the vision refuses leave no fix: dead reckoning then
    // sets the height)
    expectNearPos(wm().getMyGlobalPos(), camPos, 0.01f, false);
    EXPECT_TRUE(finite(wm().getVisionTrans()));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(wm().getVisionTrans().R()(i, j), before.R()(i, j));
}

// A reading with a huge or non-finite number in any of its three fields, of
// a flag, the ball or a player, is refused alone: the update returns at once
// (an angle of 1e12 degrees used to keep the angle normalisation busy for
// ever), every estimate stays finite, and the next clean frames are taken
// in as if it had not come.
TEST_F(WorldModelTest, ReadingsThatCanNotBeRealAreRefusedAndTheCycleGoesOn)
{
    const Vector3f camPos(-3, 1, 0.5f);
    const TransMatrixf cam = synthetic::cameraPose(camPos, 30, 10);
    const Vector3f ball(-1.0f, 1.5f, 0.042f), mate(-2.0f, -1.0f, 0.5f);
    const char* const values[] = {"1e12", "1e30", "-3.85e10", "3e38", "1e39", "-1e300", "inf", "-inf", "nan"};
    const struct
    {
        const char* name; // as the server names it
        Vector3f pol;     // its true reading
    } objects[] = {
        {"G1R", synthetic::polarOf(cam, Vision::getFlagGlobalPos(Vision::G1R))},
        {"B", synthetic::polarOf(cam, ball)},
        {"head", synthetic::polarOf(cam, mate)},
    };
    auto clean = [&](float now) {
        synthetic::Message m = at(now);
        seeFlags(m, cam, fourFlags);
        seeBall(m, cam, ball);
        m.players = playerText("Pelk", 2, cam, mate);
        return m;
    };
    int cases = 0;
    for (const auto& o : objects) {
        for (int field = 0; field < 3; ++field) {
            for (const char* value : values) {
                std::ostringstream what;
                what << o.name << " field " << field << " = " << value;
                SCOPED_TRACE(what.str());
                ++cases;
                wm().reset();
                ASSERT_TRUE(feed(clean(3.00f)));
                // the hostile frame: the three flags that remain, the ball and
                // the player, one of them with the bad field
                std::string pol = "(pol";
                for (int k = 0; k < 3; ++k) {
                    char num[32];
                    std::snprintf(num, sizeof num, " %.4f", o.pol[k]);
                    pol += k == field ? std::string(" ") + value : std::string(num);
                }
                pol += ")";
                synthetic::Message bad = at(3.02f);
                seeFlags(bad, cam, {Vision::G2R, Vision::F1L, Vision::F2L});
                std::string hostile = std::string("(") + o.name + " " + pol + ")";
                if (std::string(o.name) == "head") {
                    hostile = "(P (team Pelk) (id 2) (head " + pol + "))";
                } else {
                    bad.players = playerText("Pelk", 2, cam, mate);
                }
                if (std::string(o.name) != "B")
                    seeBall(bad, cam, ball);
                if (std::string(o.name) != "G1R")
                    seeFlags(bad, cam, {Vision::G1R});
                bad.players += " " + hostile;
                ::testing::internal::CaptureStderr();
                EXPECT_TRUE(feed(bad));
                const std::string err = ::testing::internal::GetCapturedStderr();
                const Vision& seen = *wm().lastPerception().vision();
                if (std::string(o.name) == "G1R")
                    EXPECT_FALSE(seen.isSeen(Vision::G1R));
                else if (std::string(o.name) == "B")
                    EXPECT_FALSE(seen.isSeen(Vision::BALL));
                else
                    EXPECT_TRUE(seen.ourPolMap().empty());
                // a finite number that can't be a reading is said in one line
                // (one that is not a number at all is malformed, as before)
                const double v = std::strtod(value, nullptr);
                if (std::isfinite(v) && std::fabs(v) <= 3.4e38) {
                    EXPECT_EQ(err.rfind("Vision refuses a reading of ", 0), 0u) << err;
                    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
                }
                for (float now : {3.04f, 3.06f}) {
                    EXPECT_TRUE(feed(clean(now)));
                    EXPECT_TRUE(finite(wm().getVisionTrans()));
                    EXPECT_TRUE(finite(wm().getBallGlobalPos()));
                    EXPECT_TRUE(std::isfinite(wm().getMyFaceDirection()));
                    for (const auto& p : wm().getOurGlobalPos())
                        EXPECT_TRUE(finite(p.second));
                }
                expectNearPos(wm().getMyGlobalPos(), camPos, 0.05f);
                expectNearPos(wm().getBallGlobalPos(), ball, 0.1f);
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_EQ(cases, 81);
}

TEST_F(WorldModelTest, AStandingRobotDoesNotMoveWithoutFlags)
{
    // 1.2 s without a fix, the accelerometer a little off level and the
    // gyroscope noisy: the feet stand still, and so does the robot
    const TransMatrixf cam = standingCamera(-3, 1, -60);
    EXPECT_NEAR(cam.p().z(), standingCameraHeight, 1e-3);
    synthetic::Message m = at(3.00f);
    m.body = standingBody(0, 0);
    seeFlags(m, cam, fourFlags);
    ASSERT_TRUE(feed(m));
    const Vector3f torso = wm().getBoneTrans(Humanoid::TORSO).p();
    for (int i = 1; i <= 60; ++i) {
        synthetic::Message d = at(3.00f + 0.02f * i);
        d.body = standingBody(0, 0, "(GYR (n torso) (rt 0.3 -0.2 0.1))(ACC (n torso) (a 0.80 -0.50 9.70))",
                              i % 20 < 10 ? "rf" : "lf"); // the weight goes from foot to foot
        if (i % 3 == 0)
            seeFlags(d, cam, {Vision::G2R}); // one flag: no fix from two
        ASSERT_TRUE(feed(d));
        EXPECT_EQ(wm().getInteFlag(), i);
        expectNearPos(wm().getMyGlobalPos(), cam.p(), 0.005f);
    }
    expectNearPos(wm().getBoneTrans(Humanoid::TORSO).p(), torso, 0.005f);
    EXPECT_TRUE(wm().isPlacedOnFeet());
    EXPECT_EQ(wm().getMySupportFoot(), Humanoid::R_FOOT); // the last on the right
}

TEST_F(WorldModelTest, WeightGoingToTheOtherFootOfAStrideKeepsTheRobotInPlace)
{
    // straight legs in a stride, both feet flat: the left forward, the right
    // back; the weight goes from the left foot to the right one
    typedef robot::humanoid::Nao Nao;
    const std::map<unsigned int, float> stride = {
        {Nao::JID_LTHIGH, 20}, {Nao::JID_LANKLE, -20}, {Nao::JID_RTHIGH, -20}, {Nao::JID_RANKLE, 20}};
    const std::string legs =
        "(HJ (n llj3) (ax 20))(HJ (n llj5) (ax -20))(HJ (n rlj3) (ax -20))(HJ (n rlj5) (ax 20))";
    const TransMatrixf cam = standingCamera(2, -1, 45, 0, 0, stride);
    synthetic::Message m = at(3.00f);
    m.body = legs + standingBody(0, 0);
    seeFlags(m, cam, fourFlags);
    ASSERT_TRUE(feed(m));
    expectNearPos(wm().getMyGlobalPos(), cam.p(), 0.005f);
    const Vector3f left = wm().getLeftFootTrans().p(), right = wm().getRightFootTrans().p();
    // the feet stand apart along the way the robot faces
    ASSERT_GT((left - right).length(), 0.1f);
    // (a few millimetres apart in height: the legs are not quite straight
    // between hip and ankle)
    EXPECT_NEAR(left.z(), right.z(), 5e-3);
    for (int i = 1; i <= 10; ++i) {
        m = at(3.00f + 0.02f * i);
        m.body = legs +
                 standingBody(0, 0, "(GYR (n torso) (rt 0 0 0))(ACC (n torso) (a 0 0 9.81))", i < 5 ? "lf" : "rf");
        ASSERT_TRUE(feed(m));
        expectNearPos(wm().getMyGlobalPos(), cam.p(), 0.002f, false);
        expectNearPos(wm().getLeftFootTrans().p(), left, 0.002f, false);
        expectNearPos(wm().getRightFootTrans().p(), right, 0.002f, false);
        EXPECT_NEAR(wm().getMyFaceDirection(), 45 + 90, 0.05);
    }
    EXPECT_EQ(wm().getMySupportFoot(), Humanoid::R_FOOT);
}

TEST_F(WorldModelTest, TurningHeadKeepsTheTorsoWithFewFlags)
{
    // a fix with the head straight, then the neck turns and the head tilts
    // while none, one or two flags are seen: the torso stays as it stood,
    // and the camera turns with the neck
    const std::vector<std::vector<Vision::FID>> seen = {{}, {Vision::G2R}, twoFlags};
    for (const auto& flags : seen) {
        SCOPED_TRACE(::testing::Message() << flags.size() << " flags");
        wm().reset();
        synthetic::Message m = at(3.00f);
        m.body = standingBody(0, 0);
        seeFlags(m, standingCamera(-3, 1, -60), fourFlags);
        ASSERT_TRUE(feed(m));
        const Vector3f torso = wm().getBoneTrans(Humanoid::TORSO).p();
        for (int k = 1; k <= 20; ++k) {
            const float neck = 4.0f * k, tilt = -1.5f * k;
            const TransMatrixf cam = standingCamera(-3, 1, -60, neck, tilt);
            synthetic::Message d = at(3.00f + 0.02f * k);
            d.body = standingBody(neck, tilt);
            if (k % 3 == 0)
                seeFlags(d, cam, flags);
            ASSERT_TRUE(feed(d));
            const TransMatrixf& t = wm().getBoneTrans(Humanoid::TORSO);
            EXPECT_NEAR(math::atan2Deg(t.o().y(), t.o().x()), 30, 0.1) << k;
            expectNearPos(t.p(), torso, 0.005f);
            EXPECT_NEAR(wm().getMyFaceDirection(), 30 + neck, 0.1) << k;
            expectNearPos(wm().getMyGlobalPos(), cam.p(), 0.005f);
        }
    }
}

TEST_F(WorldModelTest, TurningHeadKeepsTheTorsoOffItsFeet)
{
    // flags that no robot on its feet sees (the camera pitched up with every
    // joint at 0): the pose from the flags alone; then the neck turns with
    // one flag or none in view: the torso stays as it was
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 30, 10);
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    ASSERT_TRUE(feed(m));
    EXPECT_FALSE(wm().isPlacedOnFeet());
    expectNearPos(wm().getMyGlobalPos(), cam.p(), 0.01f);
    const TransMatrixf torso = wm().getBoneTrans(Humanoid::TORSO);
    for (int k = 1; k <= 9; ++k) {
        m = at(3.00f + 0.02f * k);
        char neck[64];
        std::snprintf(neck, sizeof neck, "(HJ (n hj1) (ax %d))", 5 * k);
        m.body = neck;
        if (k % 3 == 0)
            seeFlags(m, cam, {Vision::G2R});
        ASSERT_TRUE(feed(m));
        EXPECT_FALSE(wm().isPlacedOnFeet());
        const TransMatrixf& t = wm().getBoneTrans(Humanoid::TORSO);
        expectNearPos(t.p(), torso.p(), 1e-3f);
        expectNearPos(t.o(), torso.o(), 1e-3f);
        EXPECT_NEAR(wm().getMyFaceDirection(), 30 + 5 * k, 1.0) << k;
    }
}

TEST_F(WorldModelTest, TwoFlagsPlaceAStandingRobot)
{
    // the posture gives the camera's height and tilt: two flags fix the rest
    const TransMatrixf cam = standingCamera(4, -2, 150, 30, 10);
    synthetic::Message m = at(3.00f);
    m.body = standingBody(30, 10);
    seeFlags(m, cam, {Vision::F1L, Vision::G1L});
    ASSERT_TRUE(feed(m));
    expectNearPos(wm().getMyGlobalPos(), cam.p(), 0.005f);
    EXPECT_NEAR(wm().getMyFaceDirection(), 150 + 90 + 30 - 360, 0.1);
    EXPECT_EQ(wm().getInteFlag(), 0);
    // the robot carried elsewhere (a trainer's move): the next flags that
    // disagree with where it stood place it anew
    const TransMatrixf moved = standingCamera(-1, 3, 20);
    m = at(3.02f);
    m.body = standingBody(0, 0);
    seeFlags(m, moved, threeFlags);
    ASSERT_TRUE(feed(m));
    expectNearPos(wm().getMyGlobalPos(), moved.p(), 0.005f);
    EXPECT_NEAR(wm().getMyFaceDirection(), 110, 0.1);
}

TEST_F(WorldModelTest, FirstGyroIntegrationIsBounded)
{
    // a body turning at 10 degrees per second, first seen at 250 s and
    // then again after a 5 s gap: neither interval counts whole
    synthetic::Message m = at(250.00f);
    m.body = "(GYR (n torso) (rt 10 0 0))";
    ASSERT_TRUE(feed(m));
    EXPECT_NEAR(wm().getMyBodyAng().x(), 0.2, 1e-4);
    m.now = 255.00f;
    passOver(250.00f, 255.00f);
    ASSERT_TRUE(feed(m));
    EXPECT_NEAR(wm().getMyBodyAng().x(), 0.2 + 1.0, 1e-3);
    m.now = 255.02f;
    ASSERT_TRUE(feed(m));
    EXPECT_NEAR(wm().getMyBodyAng().x(), 1.4, 1e-3);
}

TEST_F(WorldModelTest, BodyFollowsTheCameraThroughTheKinematics)
{
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 30, 0);
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    ASSERT_TRUE(feed(m));
    // with every joint at 0 the torso hangs straight below the head
    const TransMatrixf& head = wm().getBoneTrans(Humanoid::HEAD);
    const TransMatrixf& torso = wm().getBoneTrans(Humanoid::TORSO);
    expectNearPos(head.p(), wm().getMyGlobalPos(), 1e-4);
    EXPECT_NEAR(torso.p().x(), head.p().x(), 1e-4);
    EXPECT_NEAR(torso.p().y(), head.p().y(), 1e-4);
    EXPECT_LT(torso.p().z(), head.p().z());
    EXPECT_NEAR(wm().getMyBodyAng().x(), 0, 0.05);
    EXPECT_NEAR(wm().getMyBodyAng().y(), 0, 0.05);
    EXPECT_NEAR(wm().getMyBodyAng().z(), 30 - 90, 0.05);
    EXPECT_TRUE(wm().isStable());
    EXPECT_EQ(wm().getBoneTransMap().size(), model().boneCount());
    // a point ahead of the torso, in its frame: straight along its y
    const Vector3f ahead = torso.p() + Vector3f(std::cos(synthetic::PI / 6), std::sin(synthetic::PI / 6), 0);
    expectNearPos(wm().getPosToBone(ahead), Vector3f(0, 1, 0), 1e-3);
    // unknown ids answer the identity
    EXPECT_FLOAT_EQ(wm().getBoneTrans(9999u).n().x(), 1);
}

// ---- posture --------------------------------------------------------------------------

namespace {
/**
 * Brings the torso angles to @p ang by gyroscope integration (no vision) and
 * leaves @p gyro and @p acc as the newest readings.
 */
bool setPosture(const Vector3f& ang, const Vector3f& gyro, const Vector3f& acc)
{
    char body[256];
    // 0.1 s at the final rate after a first step of 0.02 s
    const Vector3f first = (ang - gyro * 0.1f) / 0.02f;
    std::snprintf(body, sizeof body, "(GYR (n torso) (rt %.6f %.6f %.6f))", first.x(), first.y(), first.z());
    synthetic::Message m;
    m.now = 10.0f;
    m.body = body;
    if (!core::WorldModel::GetSingleton().update(boost::make_shared<Perception>(m.text())))
        return false;
    std::snprintf(body, sizeof body, "(GYR (n torso) (rt %.6f %.6f %.6f))(ACC (n torso) (a %.6f %.6f %.6f))",
                  gyro.x(), gyro.y(), gyro.z(), acc.x(), acc.y(), acc.z());
    m.now = 10.1f;
    m.body = body;
    return core::WorldModel::GetSingleton().update(boost::make_shared<Perception>(m.text()));
}
} // namespace

TEST_F(WorldModelTest, PosturePredicates)
{
    const Vector3f g0(0, 0, 0), up(0, 0, 9.81f);
    const struct
    {
        Vector3f ang, gyro, acc;
        bool stable, diving, dived, lying, lied, leftFall, rightFall, fall;
    } cases[] = {
        {Vector3f(0, 0, 0), g0, up, true, false, false, false, false, false, false, false},
        {Vector3f(19.9f, -19.9f, 0), g0, up, true, false, false, false, false, false, false, false},
        {Vector3f(-95, 0, 0), Vector3f(6, 0, 0), up, false, true, true, false, false, false, false, false},
        {Vector3f(-95, 0, 0), Vector3f(-6, 0, 0), up, false, false, true, false, false, false, false, false},
        {Vector3f(-50, 0, 0), Vector3f(-6, 0, 0), up, false, true, false, false, false, false, false, false},
        {Vector3f(-50, 0, 0), Vector3f(-4, 0, 0), up, false, false, false, false, false, false, false, false},
        {Vector3f(0, 0, 0), g0, Vector3f(0, -8.5f, 0), true, false, true, false, false, false, false, false},
        {Vector3f(50, 0, 0), Vector3f(3, 0, 0), up, false, false, false, true, false, false, false, false},
        {Vector3f(95, 0, 0), Vector3f(-3, 0, 0), up, false, false, false, true, true, false, false, false},
        {Vector3f(75, 0, 0), Vector3f(-3, 0, 0), up, false, false, false, false, true, false, false, false},
        {Vector3f(0, 0, 0), g0, Vector3f(0, 8.5f, 0), true, false, false, false, true, false, false, false},
        {Vector3f(0, 0, 0), g0, Vector3f(8.5f, 0, 0), true, false, false, false, false, true, false, false},
        {Vector3f(0, 0, 0), g0, Vector3f(-8.5f, 0, 0), true, false, false, false, false, false, true, false},
        {Vector3f(0, -65, 0), g0, up, false, false, false, false, false, false, false, true},
        {Vector3f(0, 65, 0), g0, up, false, false, false, false, false, false, false, true},
        {Vector3f(0, 59.9f, 0), g0, up, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "angles " << c.ang << " gyro " << c.gyro << " acc " << c.acc);
        wm().reset();
        ASSERT_TRUE(setPosture(c.ang, c.gyro, c.acc));
        expectNearPos(wm().getMyBodyAng(), c.ang, 0.01f);
        EXPECT_EQ(wm().isStable(), c.stable);
        EXPECT_EQ(wm().isDiving(), c.diving);
        EXPECT_EQ(wm().isDived(), c.dived);
        EXPECT_EQ(wm().isLying(), c.lying);
        EXPECT_EQ(wm().isLied(), c.lied);
        EXPECT_EQ(wm().isLeftFall(), c.leftFall);
        EXPECT_EQ(wm().isRightFall(), c.rightFall);
        EXPECT_EQ(wm().isFall(), c.fall);
        EXPECT_FALSE(wm().amILying());
    }
    // the forms with a threshold, and rolling
    wm().reset();
    ASSERT_TRUE(setPosture(Vector3f(-40, -75, 0), Vector3f(1, 1, 1), up));
    EXPECT_TRUE(wm().isDived(30));
    EXPECT_FALSE(wm().isDived(45));
    EXPECT_FALSE(wm().isLied(-30));
    EXPECT_TRUE(wm().isLeftFall(70));
    EXPECT_FALSE(wm().isRightFall(70));
    EXPECT_TRUE(wm().isLeftRolled());
    EXPECT_FALSE(wm().isLeftRolling());
    wm().reset();
    ASSERT_TRUE(setPosture(Vector3f(10, 75, 0), Vector3f(3, 0, 0), up));
    EXPECT_TRUE(wm().isRightRolling());
    EXPECT_TRUE(wm().isRightRolled());
    EXPECT_TRUE(wm().isRightFall(70));
    EXPECT_TRUE(wm().isLied(5));
}

TEST_F(WorldModelTest, SupportFootAndCentreOfPressure)
{
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 30, 0);
    const Vector3f lc(0.01f, 0.02f, -0.02f), rc(-0.01f, 0.03f, -0.02f);
    const struct
    {
        const char* what;
        bool left, right;
        Vector3f lf, rf;
        Humanoid::ESkeleton support;
    } cases[] = {
        {"no foot", false, false, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Humanoid::ILLEGAL},
        {"left", true, false, Vector3f(0, 0, 20), Vector3f(0, 0, 0), Humanoid::L_FOOT},
        {"right", false, true, Vector3f(0, 0, 0), Vector3f(1, 0, 20), Humanoid::R_FOOT},
        {"both equal", true, true, Vector3f(0, 0, 20), Vector3f(0, 0, 20), Humanoid::L_FOOT},
        {"both, right heavier", true, true, Vector3f(0, 0, 10), Vector3f(0, 0, 30), Humanoid::R_FOOT},
        {"both, left heavier", true, true, Vector3f(0, 0, 30), Vector3f(0, 0, 10), Humanoid::L_FOOT},
        {"both without force", true, true, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Humanoid::L_FOOT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wm().reset();
        synthetic::Message m = at(3.00f);
        char buf[256];
        if (c.left) {
            std::snprintf(buf, sizeof buf, "(FRP (n lf) (c %g %g %g) (f %g %g %g))", lc.x(), lc.y(), lc.z(),
                          c.lf.x(), c.lf.y(), c.lf.z());
            m.body += buf;
        }
        if (c.right) {
            std::snprintf(buf, sizeof buf, "(FRP (n rf) (c %g %g %g) (f %g %g %g))", rc.x(), rc.y(), rc.z(),
                          c.rf.x(), c.rf.y(), c.rf.z());
            m.body += buf;
        }
        seeFlags(m, cam, fourFlags);
        ASSERT_TRUE(feed(m));
        EXPECT_EQ(wm().getMySupportFoot(), c.support);
        expectNearPos(wm().getFeetForce(), c.lf + c.rf, 1e-5);
        ASSERT_TRUE(finite(wm().getFeetForcePoint()));
        if (c.support == Humanoid::ILLEGAL) {
            expectNearPos(wm().getFeetForcePoint(), Vector3f(0, 0, 0), 0);
            // no support: the origin stays where it was (at the start)
            expectNearPos(wm().getMyOrigin(), Vector3f(0, 0, 0), 0);
            continue;
        }
        const Vector3f lcg = wm().getLeftFootTrans().transform(lc);
        const Vector3f rcg = wm().getRightFootTrans().transform(rc);
        const float wl = c.left ? c.lf.length() : 0, wr = c.right ? c.rf.length() : 0;
        Vector3f expect = c.left ? lcg : rcg;
        if (c.left && c.right)
            expect = wl + wr > 0 ? (lcg * wl + rcg * wr) / (wl + wr) : (lcg + rcg) * 0.5f;
        // the bones may have been raised to put the origin on the ground:
        // compare x and y
        expectNearPos(wm().getFeetForcePoint(), expect, 1e-4, false);

        // the origin lies on the ground below the support foot, turned only
        // about the vertical
        const TransMatrixf& o = wm().getMyOriginTrans();
        EXPECT_GE(o.p().z(), 0);
        EXPECT_NEAR(o.a().z(), 1, 1e-5);
        const TransMatrixf& foot =
            c.support == Humanoid::L_FOOT ? wm().getLeftFootTrans() : wm().getRightFootTrans();
        const Vector3f bias = model().getFootSupportBias(c.support == Humanoid::L_FOOT);
        TransMatrixf sole = foot;
        sole.transfer(bias);
        EXPECT_NEAR(o.p().x(), sole.p().x(), 1e-4);
        EXPECT_NEAR(o.p().y(), sole.p().y(), 1e-4);
        // the camera at 0.5 m puts the sole below the ground: every bone has
        // been raised so that the origin lies on it
        EXPECT_FLOAT_EQ(o.p().z(), 0);
        EXPECT_NEAR(sole.p().z(), 0, 1e-4);
        EXPECT_NEAR(wm().getMyWalkDirection(), 30, 0.1);
    }
}

// ---- ball and players -----------------------------------------------------------------

TEST_F(WorldModelTest, StillBallInterceptAndStopPoint)
{
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, standingCameraHeight), 30, 0);
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    seeBall(m, cam, Vector3f(1, 0, 0.042f));
    ASSERT_TRUE(feed(m));
    EXPECT_TRUE(wm().canISeeTheBall());
    expectNearPos(wm().getBallGlobalPos(), Vector3f(1, 0, 0.042f), 1e-3);
    expectNearPos(wm().getBallGlobalVel(), Vector3f(0, 0, 0), 1e-6);
    // the origin is still at the field centre (no foot has touched)
    EXPECT_NEAR(wm().getMyInterceptBallTime(), 2.5, 5e-3);
    EXPECT_NEAR(wm().getBallGlobalStopPos2D().x(), 1, 1e-3);
    EXPECT_FALSE(wm().isGroundBall());
    EXPECT_FALSE(wm().isBallToOurGoal());
    expectNearPos(wm().getBallLaPol(), synthetic::polarOf(cam, Vector3f(1, 0, 0.042f)), 1e-4);

    // without vision nothing of the ball changes
    ASSERT_TRUE(feed(at(3.02f)));
    expectNearPos(wm().getBallGlobalPos(), Vector3f(1, 0, 0.042f), 1e-3);
}

TEST_F(WorldModelTest, PredictBallAsAnOperation)
{
    Vector3f p(0, 0, 0.042f), v(1, 0, 0);
    wm().predictBall(p, v);
    EXPECT_NEAR(v.x(), 0.977187, 1e-6);
    EXPECT_NEAR(p.x(), 0.0195437, 1e-7);
}

TEST_F(WorldModelTest, RollingBallSeenEveryThirdCycleIsTracked)
{
    // A ball kicked at 4.5 m/s rolls by the model's own motion, seen every
    // third cycle. The second sighting restarts the estimate with the seen
    // velocity; from then on the sightings agree with the prediction, down
    // to about 1 m/s, and the velocity stays that of the ball (the change
    // between sightings spans three cycles, not one).
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 0, -10);
    Vector3f p(-1, 0, 0.042f), v(4.5f, 0, 0);
    float t = 3.00f;
    for (int sighting = 0; sighting < 20; ++sighting) {
        synthetic::Message m = at(t);
        seeFlags(m, cam, fourFlags);
        seeBall(m, cam, p);
        ASSERT_TRUE(feed(m));
        if (sighting >= 1) {
            SCOPED_TRACE(::testing::Message() << "sighting " << sighting << " speed " << v.x());
            // restarted at the second sighting, filtered from the third on
            EXPECT_EQ(wm().getBallSightingsSinceRestart(), sighting - 1);
            expectNearPos(wm().getBallGlobalPos(), p, 0.02f, false);
            EXPECT_NEAR(wm().getBallGlobalVel().x(), v.x(), 0.15);
            EXPECT_NEAR(wm().getBallGlobalVel().y(), 0, 0.15);
        }
        for (int k = 1; k <= 3; ++k) {
            core::ball::predictBall(p, v);
            if (k < 3) {
                ASSERT_TRUE(feed(at(t + 0.02f * k)));
            }
        }
        t += 0.06f;
    }
    EXPECT_LT(v.x(), 1.4f);
    // the ball rolls away from our goal
    EXPECT_FALSE(wm().isBallToOurGoal());
    const Vector3f stop = core::ball::predictStopPos(wm().getBallGlobalPos(), wm().getBallGlobalVel());
    EXPECT_NEAR(wm().getBallGlobalStopPos2D().x(), stop.x(), 0.05);
}

TEST_F(WorldModelTest, BallRestartsFromVision)
{
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 0, -10);
    const struct
    {
        const char* what;
        Vector3f second;
        Vector3f vel;
    } cases[] = {
        {"0.1 m in one step", Vector3f(0.1f, 0, 0.042f), Vector3f(5, 0, 0)},
        {"1.2 m in one step", Vector3f(1.2f, 0, 0.042f), Vector3f(0, 0, 0)},
        {"towards our goal", Vector3f(-0.2f, 0, 0.042f), Vector3f(-10, 0, 0)},
        // faster than any kick: put there, at rest
        {"0.4 m in one step", Vector3f(0.4f, 0, 0.042f), Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wm().reset();
        synthetic::Message m = at(3.00f);
        seeFlags(m, cam, fourFlags);
        seeBall(m, cam, Vector3f(0, 0, 0.042f));
        ASSERT_TRUE(feed(m));
        m = at(3.02f);
        seeFlags(m, cam, fourFlags);
        seeBall(m, cam, c.second);
        ASSERT_TRUE(feed(m));
        expectNearPos(wm().getBallGlobalPos(), c.second, 2e-3, false);
        EXPECT_NEAR(wm().getBallGlobalVel().x(), c.vel.x(), 0.1);
        EXPECT_NEAR(wm().getBallGlobalVel().y(), c.vel.y(), 0.1);
        expectNearPos(wm().getG1RGlobalPos(), Vision::getFlagGlobalPos(Vision::G1R), 2e-3);
        EXPECT_EQ(wm().isBallToOurGoal(), c.vel.x() < 0);
    }
}

TEST_F(WorldModelTest, BallPutElsewhereTakesItsVelocityFromTheNextSighting)
{
    // a still ball, then seen 3 m away (put there and rolled at 2 m/s): a
    // new place at rest, and the next sighting gives the speed
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 0, -10);
    const struct
    {
        float t;
        Vector3f ball;
        float speed;
    } sightings[] = {
        {3.00f, Vector3f(0, 0, 0.042f), 0},
        {3.06f, Vector3f(3, 0, 0.042f), 0},
        {3.12f, Vector3f(3.12f, 0, 0.042f), 2},
        {3.18f, Vector3f(3.24f, 0, 0.042f), 2},
    };
    for (const auto& s : sightings) {
        synthetic::Message m = at(s.t);
        seeFlags(m, cam, fourFlags);
        seeBall(m, cam, s.ball);
        ASSERT_TRUE(feed(m));
        expectNearPos(wm().getBallGlobalPos(), s.ball, 0.02f, false);
        EXPECT_NEAR(wm().getBallGlobalVel().x(), s.speed, 0.1) << s.t;
    }
}

TEST_F(WorldModelTest, BallFarFromWhereItRolledAfterAGapIsPutThere)
{
    // a still ball, out of sight for 0.6 s, then seen 1.5 m away: too
    // slow a jump for a velocity disagreement, too far for a rolling ball
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 0, -10);
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    seeBall(m, cam, Vector3f(0, 0, 0.042f));
    ASSERT_TRUE(feed(m));
    m = at(3.60f);
    seeFlags(m, cam, fourFlags);
    seeBall(m, cam, Vector3f(1.2f, 0.9f, 0.042f));
    passOver(3.00f, 3.60f);
    ASSERT_TRUE(feed(m));
    expectNearPos(wm().getBallGlobalPos(), Vector3f(1.2f, 0.9f, 0.042f), 0.01f, false);
    expectNearPos(wm().getBallGlobalVel(), Vector3f(0, 0, 0), 1e-6f);
}

TEST_F(WorldModelTest, BallAtRestJumpsAsAKickOnlyWithAKickerNear)
{
    // a ball lying still, then 0.6 m away one vision later (10 m/s): a
    // kick when a player stands at it, put there by hand when nobody does
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, 0.5f), 0, -10);
    const struct
    {
        const char* what;
        std::string players;
        float speed;
    } cases[] = {
        {"nobody near", "", 0},
        {"an opponent at the ball", playerText("Rival", 3, cam, Vector3f(-0.3f, 0.1f, 0.5f)), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wm().reset();
        for (float t : {3.00f, 3.06f, 3.12f}) {
            synthetic::Message m = at(t);
            seeFlags(m, cam, fourFlags);
            seeBall(m, cam, Vector3f(0, 0, 0.042f));
            m.players = c.players;
            ASSERT_TRUE(feed(m));
        }
        synthetic::Message m = at(3.18f);
        seeFlags(m, cam, fourFlags);
        seeBall(m, cam, Vector3f(0.6f, 0, 0.042f));
        ASSERT_TRUE(feed(m));
        expectNearPos(wm().getBallGlobalPos(), Vector3f(0.6f, 0, 0.042f), 0.02f, false);
        EXPECT_NEAR(wm().getBallGlobalVel().x(), c.speed, 0.2);
    }
}

TEST_F(WorldModelTest, PlayersFromTheirHeads)
{
    GameState::setUnum(2);
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, standingCameraHeight), 0, 0);
    const std::string ours = Vision::ourTeamName();
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    seeBall(m, cam, Vector3f(1, 0, 0.042f));
    m.players =
        playerText(ours, 5, cam, Vector3f(0, 0, 0.5f)) + playerText(ours, 7, cam, Vector3f(1, 0.5f, 0.2f)) +
        playerText("Rival", 3, cam, Vector3f(2, 0, 0.5f)) + playerText("Rival", 9, cam, Vector3f(-1, 0.5f, 0.5f));
    ASSERT_TRUE(feed(m));
    EXPECT_EQ(wm().getOurGlobalPos().size(), 3u);
    expectNearPos(wm().getOurGlobalPos(5), Vector3f(0, 0, 0.5f), 1e-3);
    expectNearPos(wm().getOurGlobalPos(2), wm().getMyGlobalPos(), 0);
    expectNearPos(wm().getOppGlobalPos(3), Vector3f(2, 0, 0.5f), 1e-3);
    EXPECT_EQ(wm().getOppGlobalPos(4).x(), 100000);
    EXPECT_EQ(wm().getOppGlobalPos2D(4).y(), 100000);
    // 5 is 1 m from the still ball; 7 is nearer but its head is low
    EXPECT_EQ(wm().getOurFastestToBallNum(), 5u);
    EXPECT_EQ(wm().getOppFastestToBallNum(), 3u);
    EXPECT_NEAR(wm().getOppFastestToBallTime(), 1 / 0.6, 5e-3);
    // the robot (origin at the centre) needs 2.5 s: the opponent is earlier
    EXPECT_NEAR(wm().howIFasterToBallThanOpps(), 1 / 0.6 - 2.5, 0.01);
    // the origin is at the centre: opponent 9 is nearer than 3
    EXPECT_EQ(wm().getOppClosestToMe(), 9u);
    EXPECT_NEAR(wm().getOppClosestToMeDistance(), std::sqrt(1.5), 2e-3);
    EXPECT_TRUE(wm().amIFastestToBallOfOurTeam() == (wm().getOurFastestToBallNum() == 2));
    expectNearPos(wm().getOppFastestToBallPos(), wm().getOppGlobalPos(3), 0);

    math::TConvexPolygon<float> box;
    box.create(Vector2f(1.5f, -1), Vector2f(3, -1), Vector2f(3, 1), Vector2f(1.5f, 1));
    EXPECT_TRUE(wm().isHaveOppInArea(box));
    box.create(Vector2f(4, -1), Vector2f(6, -1), Vector2f(6, 1), Vector2f(4, 1));
    EXPECT_FALSE(wm().isHaveOppInArea(box));

    // no vision: the maps stay
    ASSERT_TRUE(feed(at(3.02f)));
    EXPECT_EQ(wm().getOppGlobalPos().size(), 2u);
}

TEST_F(WorldModelTest, FastestPlayerRaces)
{
    // a still ball at (1, 0)
    const TransMatrixf cam = synthetic::cameraPose(Vector3f(-3, 1, standingCameraHeight), 0, 0);
    synthetic::Message m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    seeBall(m, cam, Vector3f(1, 0, 0.042f));
    ASSERT_TRUE(feed(m));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    typedef core::WorldModel::TPlayerPosMap Map;
    const float never = core::WorldModel::NEVER_TIME;
    const struct
    {
        const char* what;
        Map players;
        float speed;
        unsigned int fastest, fastest1;
        float time1;
    } cases[] = {
        {"nearest wins", {{1, Vector3f(3, 0, 0.5f)}, {2, Vector3f(2, 0, 0.5f)}}, 0.4f, 2, 2, 1 / 0.4f + 1},
        {"tie: lower number",
         {{4, Vector3f(0.5f, 1, 0.5f)}, {3, Vector3f(0.5f, 1, 0.5f)}},
         0.4f,
         3,
         3,
         std::sqrt(1.25f) / 0.4f},
        {"a player who is down",
         {{1, Vector3f(0.5f, 0.4f, 0.2f)}, {2, Vector3f(0.5f, -1, 0.5f)}},
         0.4f,
         2,
         2,
         std::sqrt(1.25f) / 0.4f},
        {"the first of the map down",
         {{1, Vector3f(0.5f, 0.2f, 0.1f)}, {2, Vector3f(0.5f, 1, 0.5f)}},
         0.4f,
         2,
         2,
         std::sqrt(1.25f) / 0.4f},
        {"ahead of the ball", {{1, Vector3f(1.8f, 0, 0.5f)}, {2, Vector3f(0, 0, 0.5f)}}, 0.4f, 1, 2, 1 / 0.4f},
        {"cannot reach is never",
         {{1, Vector3f(nan, 0, 0.5f)}, {2, Vector3f(5, 0, 0.5f)}},
         0.4f,
         2,
         2,
         4 / 0.4f + 1},
        {"nobody can reach", {{6, Vector3f(0.5f, 1, 0.5f)}, {8, Vector3f(0.2f, 1, 0.5f)}}, 0.0f, 6, 6, never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float time = -5;
        EXPECT_EQ(wm().calFastestIdToBall(c.players, c.speed, time), c.fastest);
        EXPECT_GE(time, 0);
        float time1 = -5;
        EXPECT_EQ(wm().calFastestIdToBall1(c.players, c.speed, time1), c.fastest1);
        EXPECT_NEAR(time1, c.time1, 5e-3 * c.time1);
    }
    float untouched = -5;
    EXPECT_EQ(wm().calFastestIdToBall(Map(), 0.4f, untouched), 0u);
    EXPECT_FLOAT_EQ(untouched, -5);
    EXPECT_EQ(core::WorldModel::calClosestIdToPosition(Vector3f(0, 0, 0), Map(), untouched), 0u);
    EXPECT_FLOAT_EQ(untouched, -5);
    // a ball met behind the player deep in our half
    wm().reset();
    m = at(3.00f);
    seeFlags(m, cam, fourFlags);
    seeBall(m, cam, Vector3f(-5, 0, 0.042f));
    ASSERT_TRUE(feed(m));
    float t = 0;
    EXPECT_EQ(wm().calFastestIdToBall({{1, Vector3f(-4, 0, 0.5f)}, {2, Vector3f(-7, 0, 0.5f)}}, 0.4f, t), 2u);
    EXPECT_NEAR(t, 5.0f, 0.01);
}

TEST_F(WorldModelTest, FieldAndTouchPredicates)
{
    const struct
    {
        Vector2f p;
        float margin;
        bool in;
    } cases[] = {
        {Vector2f(10.4f, 0), 0, true}, {Vector2f(10.5f, 0), 0, false}, {Vector2f(0, -6.9f), 0, true},
        {Vector2f(0, 7), 0, false},    {Vector2f(12, 0), 2, true},     {Vector2f(-14.6f, 0), 4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wm().isPlayerInField(c.p, c.margin), c.in) << c.p << " " << c.margin;
    EXPECT_FALSE(wm().isTouchBall(0));
    EXPECT_FALSE(wm().isTouchBall(2));
    EXPECT_FALSE(wm().isCloseToGoal());
    EXPECT_TRUE(wm().isGroundBall() == false || std::fabs(wm().getBallGlobalPos().z()) < 0.03f);
}

TEST_F(WorldModelTest, CameraSearchMemory)
{
    wm().setLastBallPol(Vector3f(3, 10, -5));
    wm().setSearchSpeedX(400);
    wm().setSearchSpeedY(-100);
    const Vector3f pre = wm().addPrePolBall();
    EXPECT_FLOAT_EQ(pre.y(), 10 - 7.03f);
    EXPECT_FLOAT_EQ(pre.z(), -5 + 2);
    wm().setLastG2RPol(Vector3f(13, 0, 1));
    EXPECT_FLOAT_EQ(wm().addPrePolG2R().y(), -7.03f);
    EXPECT_FLOAT_EQ(wm().getSearchSpeed().x(), 400);
}

// ---- recorded messages (compared with their truth in worldmodel_replay_test.cpp) ---------

TEST_F(WorldModelTest, EveryEstimateStaysFiniteInTheRecordings)
{
    for (const std::string& name : perception_test::agentLogs()) {
        SCOPED_TRACE(name);
        test_state::resetForTest();
        wm().reset();
        if (name == "server-messages-ball.log")
            GameState::setOurTeamIndex(TI_LEFT);
        const std::vector<std::string> lines = fixtureLines(name);
        ASSERT_FALSE(lines.empty());
        int accepted = 0;
        ::testing::internal::CaptureStderr();
        for (const std::string& line : lines) {
            if (feed(line))
                ++accepted;
            bool ok = finite(wm().getVisionTrans()) && finite(wm().getMyOriginTrans()) &&
                      finite(wm().getMyBodyAng()) && finite(wm().getBallGlobalPos()) &&
                      finite(wm().getBallGlobalVel()) && finite(wm().getBallAveragePos()) &&
                      std::isfinite(wm().getBallGlobalStopPos2D().x()) &&
                      std::isfinite(wm().getBallGlobalStopPos2D().y()) &&
                      std::isfinite(wm().getMyInterceptBallTime()) && std::isfinite(wm().getMyFaceDirection()) &&
                      finite(wm().getFeetForcePoint()) && finite(wm().getFeetForce());
            for (const auto& b : wm().getBoneTransMap())
                ok = ok && finite(b.second);
            for (const auto& p : wm().getOurGlobalPos())
                ok = ok && finite(p.second);
            for (const auto& p : wm().getOppGlobalPos())
                ok = ok && finite(p.second);
            if (!ok) {
                ADD_FAILURE() << "an estimate is not finite after line " << accepted;
                break;
            }
        }
        // well-formed messages print nothing, except the hearing's report of
        // team talk whose stamp is too old (these recordings stamp with a
        // counter, not the time)
        std::istringstream err(::testing::internal::GetCapturedStderr());
        std::string line;
        while (std::getline(err, line)) {
            EXPECT_TRUE(line.rfind("[Hear Perception] this message is too old", 0) == 0 ||
                        line.rfind("nowTime", 0) == 0)
                << line;
        }
        EXPECT_EQ(accepted, static_cast<int>(lines.size()));
        EXPECT_FLOAT_EQ(wm().getAverageStepTime(), 0.02f);
    }
}

TEST_F(WorldModelTest, GameTimeAndSideAreSafeToReadWhileUpdating)
{
    const std::vector<std::string> lines = fixtureLines("server-messages-2agents-left.log");
    std::atomic<bool> done(false);
    std::atomic<long> reads(0);
    std::thread reader([&]() {
        float last = 0;
        while (!done.load()) {
            const float t = wm().getGameTime();
            const TTeamIndex side = wm().getOurTeamIndex();
            EXPECT_TRUE(std::isfinite(t));
            EXPECT_TRUE(side == TI_LEFT || side == TI_RIGHT || side == TI_NULL);
            last = t;
            ++reads;
        }
        (void)last;
    });
    for (const std::string& line : lines)
        feed(line);
    done.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_NEAR(wm().getGameTime(), wm().lastPerception().gameState().gameTime(), 0);
}

TEST_F(WorldModelTest, HearingReportsTheGameTimeOfTheWorldModel)
{
    GameState::setOurTeamIndex(TI_LEFT);
    synthetic::Message m = at(5.00f);
    m.gameTime = 12.32f;
    ASSERT_TRUE(feed(m));
    // a stale team-talk message, parsed before this update
    ::testing::internal::CaptureStderr();
    const Perception p("(time (now 5.02))(GS (t 12.34) (pm PlayOn))(hear 12.34 self L21,SD0AAB)");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("nowTime12.32 hear message : ", 0), 0u) << err;
}
