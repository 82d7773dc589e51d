// Tests of the head camera motion: the rule table of good views, the search
// after losing the ball, the ball sweep, following the ball and the flag
// sweep.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "motion_world.h"
#include "task/CameraMotion.h"

#include <cmath>
#include <limits>

using motion_test::MotionTest;
using motion_test::Sense;
using motion_test::wm;
using task::CameraMotion;

namespace {

// The pan and tilt values that one head action carries, pan from joint 0 and tilt from joint 1;
// the flags say whether the action sets each joint at all.
struct Head
{
    bool hasPan, hasTilt;
    float pan, tilt;
};

Head head(const boost::shared_ptr<action::Action>& a)
{
    // A reference dynamic_cast throws std::bad_cast, so any cycle that returns something other
    // than a JointAction fails the test here.
    const action::JointAction& ja = dynamic_cast<const action::JointAction&>(*a);
    Head h{false, false, 0.0f, 0.0f};
    h.hasPan = ja.getDegree(0, h.pan);
    h.hasTilt = ja.getDegree(1, h.tilt);
    // the body is never moved by the head motion
    for (const auto& e : ja.jointMap()) {
        if (e.first > 1) {
            EXPECT_FLOAT_EQ(e.second, 0.0f);
        }
    }
    return h;
}

// Each call builds a fresh CameraMotion with no parent, so anything that carries over between
// cycles must live in the world model or in CameraMotion's static state, such as lastCameraGreat.
boost::shared_ptr<action::Action> cycle()
{
    return CameraMotion(nullptr).perform();
}

class CameraTest : public MotionTest
{};

TEST_F(CameraTest, GoodViewKeepsTheHeadStill)
{
    // A leftover search speed of 300 shows that a good view resets it to 0 as well as holding the
    // head.
    wm().setSearchSpeedX(300.0f);
    Sense().at(1.0f).ball(3.0f, 20.0f, -30.0f).flags(2).apply();
    const Head h = head(cycle());
    EXPECT_TRUE(h.hasPan && h.hasTilt);
    EXPECT_FLOAT_EQ(h.pan, 0.0f);
    EXPECT_FLOAT_EQ(h.tilt, 0.0f);
    EXPECT_EQ(CameraMotion::lastCameraGreat(), 0);
    EXPECT_FLOAT_EQ(wm().getSearchSpeed().x(), 0.0f);
}

// The ball is last seen at horizontal -20 and vertical 15. For ten cycles without it, rule number
// i turns the head at -500 pan and 500 tilt. At 1.3 s, with no flags either, rule 100 starts the
// ±50000 sweep.
TEST_F(CameraTest, TenCyclesTowardsTheLostBallThenTheSweep)
{
    Sense().at(1.0f).ball(3.0f, -20.0f, 15.0f).flags(3).apply();
    cycle();
    for (int i = 1; i <= 10; ++i) {
        Sense().at(1.0f + 0.02f * i).vision().flags(3).apply();
        // The last ball position is set again after each apply, so every cycle's turn direction
        // comes from the same remembered ball.
        wm().setTestBallPol(math::Vector3f(3.0f, -20.0f, 15.0f));
        const Head h = head(cycle());
        EXPECT_EQ(CameraMotion::lastCameraGreat(), i);
        EXPECT_FLOAT_EQ(h.pan, -500.0f) << i; // the ball was last seen to the right
        EXPECT_FLOAT_EQ(h.tilt, 500.0f) << i; // and above
        EXPECT_FLOAT_EQ(wm().getSearchSpeed().x(), -500.0f);
        EXPECT_FLOAT_EQ(wm().getSearchSpeed().y(), 500.0f);
    }
    Sense().at(1.3f).vision().apply();
    const Head h = head(cycle());
    EXPECT_EQ(CameraMotion::lastCameraGreat(), 100);
    EXPECT_FLOAT_EQ(std::fabs(h.pan), 50000.0f); // the sweep
}

TEST_F(CameraTest, BallWithFewFlagsFollowsTheBallOrLooksForFlags)
{
    struct Case
    {
        float sinceEnoughFlags;
        bool sticks;
    };
    // The limit lies between 2.9 and 3.0 seconds since enough flags were seen. Below it the head
    // stays on the ball; from it on, the head at pan 80 turns to look for flags.
    for (const Case& c : {Case{2.9f, true}, Case{3.0f, false}, Case{10.0f, false}}) {
        Sense().at(20.0f).ball(3.0f, 5.0f, -20.0f).flags(1).joint("hj2", 0.0f).joint("hj1", 80.0f).apply();
        wm().setTestLastTimeSeeEnoughFlags(20.0f - c.sinceEnoughFlags);
        const Head h = head(cycle());
        EXPECT_EQ(CameraMotion::lastCameraGreat(), 100);
        if (c.sticks) {
            EXPECT_FLOAT_EQ(h.pan, 0.0f) << c.sinceEnoughFlags; // the ball is in the band
            EXPECT_FLOAT_EQ(h.tilt, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(h.pan, -500.0f) << c.sinceEnoughFlags; // beyond 70: back
            EXPECT_FLOAT_EQ(h.tilt, 0.0f);
        }
    }
}

TEST_F(CameraTest, StickToBallBand)
{
    struct Case
    {
        float h, v, pan, tilt;
    };
    // The band is inclusive: horizontal -10 to 10 and vertical -30 to -10 give no motion. For
    // example, 10.5 gives pan 100, -9 gives tilt 100 and -31 gives tilt -100.
    const Case cases[] = {
        {5.0f, -20.0f, 0.0f, 0.0f},   {10.5f, -20.0f, 100.0f, 0.0f}, {-10.5f, -20.0f, -100.0f, 0.0f},
        {10.0f, -10.0f, 0.0f, 0.0f},  {0.0f, -9.0f, 0.0f, 100.0f},   {0.0f, -31.0f, 0.0f, -100.0f},
        {-10.0f, -30.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        wm().setTestBallPol(math::Vector3f(2.0f, c.h, c.v));
        const Head h = head(CameraMotion(nullptr).stickToBall());
        EXPECT_FLOAT_EQ(h.pan, c.pan) << c.h << " " << c.v;
        EXPECT_FLOAT_EQ(h.tilt, c.tilt) << c.h << " " << c.v;
        // The search speed's x follows the pan command of every case.
        EXPECT_FLOAT_EQ(wm().getSearchSpeed().x(), c.pan);
    }
}

TEST_F(CameraTest, BallSweepReversesAtTheStopsAtMostEvery80ms)
{
    struct Case
    {
        float pan, tilt;
        bool dir;
        float lastChange; // seconds before now
        bool dirAfter;
        float panSpeed;
        bool hasTilt;
    };
    // At a stop of ±120 the sweep direction flips, unless the last flip was only 0.06 s ago,
    // inside the 80 ms guard. At pan 100 it keeps its direction. A tilt of 31 adds a downward tilt
    // of -150.
    const Case cases[] = {
        {120.0f, 0.0f, true, 1.0f, false, 50000.0f, false},   // reversed for the next cycle
        {-120.0f, 31.0f, false, 1.0f, true, -50000.0f, true}, // the head also comes down
        {120.0f, 0.0f, true, 0.06f, true, 50000.0f, false},   // reversed just now: not again
        {100.0f, 0.0f, false, 1.0f, false, -50000.0f, false}, // not at the stop
    };
    for (const Case& c : cases) {
        Sense().at(5.0f).joint("hj1", c.pan).joint("hj2", c.tilt).apply();
        wm().setSearchDir(c.dir);
        wm().setSearchChangeTime(5.0f - c.lastChange);
        const Head h = head(CameraMotion(nullptr).searchBall());
        EXPECT_EQ(wm().getSearchDir(), c.dirAfter) << c.pan;
        EXPECT_FLOAT_EQ(h.pan, c.panSpeed) << c.pan;
        EXPECT_EQ(h.hasTilt, c.hasTilt) << c.pan;
        if (c.hasTilt) {
            EXPECT_FLOAT_EQ(h.tilt, -150.0f);
        }
    }
    // a reversal is stamped with the present time
    Sense().at(7.0f).joint("hj1", 121.0f).apply();
    // With the change time at 0, the last flip lies far back, so pan 121 must flip and stamp the
    // present time of 7.
    wm().setSearchChangeTime(0.0f);
    CameraMotion(nullptr).searchBall();
    EXPECT_FLOAT_EQ(wm().getSearchChangeTime(), 7.0f);
}

TEST_F(CameraTest, FlagSweepLevelsTheHeadFirst)
{
    struct Case
    {
        float pan, tilt;
        bool dir;
        float panSpeed, tiltSpeed;
        bool dirAfter;
    };
    // A tilt of ±7 stops the pan and drives the tilt back towards level at ∓500, while a tilt of 6
    // is left alone. Past a pan of 70 the direction reverses; otherwise the pan follows the
    // direction flag at ±500.
    const Case cases[] = {
        {30.0f, -7.0f, false, 0.0f, 500.0f, true}, {-30.0f, 7.0f, true, 0.0f, -500.0f, false},
        {80.0f, 0.0f, true, -500.0f, 0.0f, false}, {-71.0f, 6.0f, false, 500.0f, 0.0f, true},
        {10.0f, 0.0f, true, 500.0f, 0.0f, true},   {10.0f, 0.0f, false, -500.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        Sense().at(5.0f).joint("hj1", c.pan).joint("hj2", c.tilt).apply();
        wm().setSearchFlagsDir(c.dir);
        const Head h = head(CameraMotion(nullptr).searchFlags());
        EXPECT_FLOAT_EQ(h.pan, c.panSpeed) << c.pan << " " << c.tilt;
        EXPECT_FLOAT_EQ(h.tilt, c.tiltSpeed) << c.pan << " " << c.tilt;
        EXPECT_EQ(wm().getSearchFlagsDir(), c.dirAfter) << c.pan << " " << c.tilt;
    }
}

TEST_F(CameraTest, PerformLeavesTheClockAlone)
{
    Sense().at(2.0f).vision().apply();
    CameraMotion cam(nullptr);
    // perform returns an action but never sets the start time, so it stays at -1.
    EXPECT_TRUE(cam.perform());
    EXPECT_FLOAT_EQ(cam.getStartTime(), -1.0f);
}

} // namespace
