#include "state_reset.h"

#include <gtest/gtest.h>

#include "CommUnit.h"
#include "controller/FixedAngleTrace.h"
#include "core/BodyNames.h"
#include "core/WorldModel.h"
#include "perception/GameState.h"
#include "perception/Hear.h"
#include "perception/Vision.h"
#include "robot/Robot.h"
#include "soccer/TeamPlayer.h"
#include "task/CameraMotion.h"
#include "task/FallAndGetUp.h"
#include "task/KeepBalance.h"
#include "task/Step.h"
#include "task/Shoot.h"

namespace test_state {

void resetForTest()
{
    perception::GameState::setUnum(0);
    perception::GameState::setOurTeamIndex(serversetting::TI_NULL);

    // the tables as a world model without a team name builds them
    perception::Vision::setOurTeamName("");
    perception::Vision::setupObjectsVision(serversetting::TI_NULL);
    perception::Vision::setupPlayerVision();
    perception::Vision::setupStaticObjectsGlobalPos();

    if (core::WorldModel::HasSingleton()) {
        core::WorldModel& wm = core::WorldModel::GetSingleton();
        wm.reset();
        wm.setLastActionProvider(core::WorldModel::TLastActionProvider());
    }
    // after the world model's reset, which hands the hearing its clock
    perception::Hear::setGameTimeReader(nullptr);

    if (CommUnit::HasSingleton())
        CommUnit::GetSingleton().disconnect();

    // motion: the key-frame engine as built (the shipped data, no chain
    // started), the head camera's counter, the balance watch's posture and
    // the get-ups' failure counters, the team player's motion, memories and flags
    if (controller::FixedAngleTrace::HasSingleton())
        controller::FixedAngleTrace::GetSingleton().resetForTest();
    task::CameraMotion::resetForTest();
    task::KeepBalance::resetForTest();
    task::GetUpFromLie::resetForTest();
    task::GetUpFromDive::resetForTest();
    task::Step::resetForTest();
    // the kick tables empty, read again by the next shot from the shipped files
    task::Shoot::resetForTest();
    if (soccer::TeamPlayer::HasSingleton())
        soccer::TeamPlayer::GetSingleton().resetForTest();
}

void resetForSuite()
{
    resetForTest();
    robot::Robot::destrut();
    core::BodyNames::install(core::BodyNames::nao());
}

namespace {

class ResetListener : public testing::EmptyTestEventListener
{
    void OnTestSuiteStart(const testing::TestSuite&) override { resetForSuite(); }
    void OnTestStart(const testing::TestInfo&) override { resetForTest(); }
    void OnTestEnd(const testing::TestInfo&) override { resetForTest(); }
    void OnTestSuiteEnd(const testing::TestSuite&) override { resetForSuite(); }
};

const bool listenerInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    return true;
}();

} // namespace

} // namespace test_state
