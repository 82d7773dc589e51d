// Tests of the stand-in team player's cycle: the stance after the beam and
// the head action.

#include <gtest/gtest.h>

#include "action/Actions.h"
#include "action/JointAction.h"
#include "motion_world.h"
#include "soccer/TeamPlayer.h"

using motion_test::engine;
using motion_test::MotionTest;
using motion_test::Sense;
using motion_test::wm;

namespace {

class StandInPlayer : public MotionTest
{
protected:
    static soccer::TeamPlayer& player() { return soccer::TeamPlayer::GetSingleton(); }

    static const action::Actions& parts(const boost::shared_ptr<action::Action>& a)
    {
        return dynamic_cast<const action::Actions&>(*a);
    }
};

TEST_F(StandInPlayer, InitOnceAfterTheBeamThenSquat)
{
    ASSERT_GT(engine().calTaskTime("init"), 0.0f) << "the shipped key frames are read from data/";
    const float end = engine().calTaskTime("init");
    float t = 4.0f;
    Sense().at(t).allJoints(0.0f).vision().apply();
    boost::shared_ptr<action::Action> a = player().think();
    ASSERT_EQ(parts(a).get().size(), 2u); // head, then body
    EXPECT_TRUE(dynamic_cast<const action::JointAction*>(parts(a).get()[0].get()));
    EXPECT_EQ(engine().entryTaskName(), "init");
    // "init" plays to its end, then "squat" takes over for good
    while (t < 4.0f + end + 0.1f) {
        t += 0.02f;
        Sense().at(t).allJoints(0.0f).apply();
        player().think();
    }
    EXPECT_TRUE(player().isInitDone());
    EXPECT_EQ(engine().entryTaskName(), "squat");
    for (int i = 0; i < 100; ++i) {
        t += 0.02f;
        Sense().at(t).allJoints(0.0f).apply();
        player().think();
        ASSERT_EQ(engine().entryTaskName(), "squat") << t;
    }
}

TEST_F(StandInPlayer, HeadActionWithAndWithoutVision)
{
    // vision with the ball and two flags: the camera keeps the head still
    Sense().at(1.0f).ball(2.0f, 10.0f, -20.0f).flags(2).apply();
    float speed = 1.0f;
    boost::shared_ptr<action::Action> head = soccer::TeamPlayer::headAction();
    ASSERT_TRUE(dynamic_cast<const action::JointAction&>(*head).getDegree(0, speed));
    EXPECT_FLOAT_EQ(speed, 0.0f);
    // no vision: the stored search speeds
    wm().setSearchSpeedX(-120.0f);
    wm().setSearchSpeedY(30.0f);
    Sense().at(1.02f).apply();
    head = soccer::TeamPlayer::headAction();
    const action::JointAction& ja = dynamic_cast<const action::JointAction&>(*head);
    ASSERT_TRUE(ja.getDegree(0, speed));
    EXPECT_NEAR(speed, -120.0f, 1e-3f);
    ASSERT_TRUE(ja.getDegree(1, speed));
    EXPECT_NEAR(speed, 30.0f, 1e-3f);
}

} // namespace
