// The team player's start-up and play-mode handlers.
//
// Kick-off and the modes that beam (before kick-off, after a goal) keep the
// robot still, but a robot that has fallen is first got up by the balance
// watch: neither the squat nor the beam clears the watch while it acts.

#include "soccer/TeamPlayer.h"

#include "action/Actions.h"
#include "controller/FixedAngleTrace.h"
#include "configuration/Configuration.h"
#include "core/LateNotice.h"
#include "core/WorldModel.h"

#include <iostream>
#include <sstream>

namespace soccer {

using math::Vector2f;
using math::Vector3f;
typedef configuration::Formation F;

const Vector3f TeamPlayer::before_kick_off_offset(-0.2f, 0.3f, 0.0f);

namespace {

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

} // namespace

const std::chrono::milliseconds TeamPlayer::unum_wait_notice_delay(3000);

TeamPlayer::TeamPlayer() : mIsPassing(false), mAllAttack(false) {}

std::string TeamPlayer::unumWaitNotice()
{
    const configuration::Options& opt = configuration::Configuration::GetSingleton().options();
    std::ostringstream line;
    line << "TeamPlayer::init() uniform number " << opt.arg<unsigned int>("unum") << " of team "
         << opt.arg<std::string>("teamname") << " was asked for, and the server has not given it after "
         << unum_wait_notice_delay.count() / 1000.0 << " s; still waiting";
    return line.str();
}

TeamPlayer::~TeamPlayer() {}

bool TeamPlayer::init()
{
    if (!Player::init())
        return false;
    // one server message at a time until the server has given us a number
    // (a number that another player of the team has is refused, and the
    // server then never gives one: that wait is said once, not ended); taken
    // in with the command sent last, as the think cycle does, so that the
    // start pose's joint speeds are worked out from the joints read
    const core::LateNotice unumWait(unumWaitNotice(), unum_wait_notice_delay);
    do {
        if (!startupMessage(sense(), "TeamPlayer::init()", "before the uniform number came", getLastAction()))
            return false;
    } while (wm().getMyUnum() == 0);
    // the sign that the player has joined, which scripts/start.sh waits for
    const configuration::Options& opt = configuration::Configuration::GetSingleton().options();
    std::cout << "joined team " << opt.arg<std::string>("teamname") << " as number " << wm().getMyUnum()
              << " on the " << serversetting::getTeamIndexName(wm().getOurTeamIndex()) << " side" << std::endl;
    perform(beamAndInit(myFormation().beforeKickOffBeam));
    return true;
}

void TeamPlayer::resetForTest()
{
    mTask.clear();
    mBalance.clear();
    resetGoalKeeperForTest();
    resetSkillMemoryForTest();
    setFormationForTest(nullptr);
    mIsPassing = false;
    mAllAttack = false;
}

Player::TActionPtr TeamPlayer::stillPose()
{
    TActionPtr act = mBalance.perform();
    if (act) {
        // down: the balance watch gets the robot up before it keeps still
        mTask.clear();
        return act;
    }
    mBalance.clear();
    mTask.clear();
    return controller::FixedAngleTrace::GetSingleton().controlPreferThan("squat", "*");
}

Player::TActionPtr TeamPlayer::beamUnlessFallen(const Vector3f& spot)
{
    // A beam moves a lying robot as it lies, and the beam's reset of the
    // balance watch would keep the watch from ever accepting the fall: while
    // the robot is not upright, the watch alone acts.
    TActionPtr act = mBalance.perform();
    if (act || task::KeepBalance::getPossibleState() != task::KeepBalance::BALANCE_STATE ||
        task::KeepBalance::getCurrentState() != task::KeepBalance::BALANCE_STATE) {
        mTask.clear();
        return act;
    }
    return beamAndInit(spot);
}

// ---- handlers, in slot order ---------------------------------------------------

Player::TActionPtr TeamPlayer::playPlayOn()
{
    if (wm().isGameStateChanged())
        mTask.clear();
    if (!mAllAttack)
        mAllAttack = shouldAllAttack();
    return (this->*roleBehaviour(myFormation().type))();
}

Player::TActionPtr TeamPlayer::playBeforeKickOff()
{
    return beamUnlessFallen(myFormation().beforeKickOffBeam + before_kick_off_offset);
}

Player::TActionPtr TeamPlayer::playOurKickOff()
{
    if (wm().amIFastestToBallOfOurTeam())
        return dribble(Vector2f(1.0f, -1.0f));
    return stillPose();
}

Player::TActionPtr TeamPlayer::playOppKickOff()
{
    return stillPose();
}

Player::TActionPtr TeamPlayer::playOurKickIn()
{
    return playOurDeadBall();
}

Player::TActionPtr TeamPlayer::playOppKickIn()
{
    return playOppDeadBall();
}

Player::TActionPtr TeamPlayer::playOurCornerKick()
{
    return playOurDeadBall();
}

Player::TActionPtr TeamPlayer::playOppCornerKick()
{
    return playOppDeadBall();
}

Player::TActionPtr TeamPlayer::playOurGoalKick()
{
    if (wm().getMyUnum() == 4)
        return dribble(Vector2f(10.5f, 0.0f));
    return runStrategicPos();
}

Player::TActionPtr TeamPlayer::playOppGoalKick()
{
    const PlayerType type = myFormation().type;
    Vector2f spot;
    if (oppGoalKickSpot(type, spot))
        return goTo(spot, 0.0f, true, false);
    if (type == F::PT_GOALKEEPER)
        return goalKeeperBehaviour();
    return defaultBehaviour();
}

Player::TActionPtr TeamPlayer::playOurOffSide()
{
    return playPlayOn();
}

Player::TActionPtr TeamPlayer::playOppOffSide()
{
    return playPlayOn();
}

Player::TActionPtr TeamPlayer::playGameOver()
{
    std::cerr << "[ERROR] Player can not hanle playGameOver" << std::endl;
    return TActionPtr();
}

Player::TActionPtr TeamPlayer::playOurGoal()
{
    mAllAttack = shouldAllAttack();
    return beamUnlessFallen(myFormation().ourGoalBeam);
}

Player::TActionPtr TeamPlayer::playOppGoal()
{
    mAllAttack = shouldAllAttack();
    return beamUnlessFallen(myFormation().oppGoalBeam);
}

Player::TActionPtr TeamPlayer::playOurFreeKick()
{
    return playOurDeadBall();
}

// the opponent takes this kick: we defend it as their other dead balls
Player::TActionPtr TeamPlayer::playOppFreeKick()
{
    return playOppDeadBall();
}

bool TeamPlayer::oppGoalKickSpot(PlayerType type, Vector2f& spot)
{
    switch (type) {
    case F::PT_ATTACKER_9:
        spot = Vector2f(3.0f, 3.0f);
        return true;
    case F::PT_ATTACKER_8:
        spot = Vector2f(3.0f, -3.0f);
        return true;
    case F::PT_ATTACKER_7:
        spot = Vector2f(5.0f, -3.0f);
        return true;
    case F::PT_ATTACKER_6:
        spot = Vector2f(7.0f, 0.0f);
        return true;
    case F::PT_ATTACKER_5:
        spot = Vector2f(5.0f, 3.0f);
        return true;
    case F::PT_DEFENDER_4:
        spot = Vector2f(-5.0f, 0.0f);
        return true;
    case F::PT_DEFENDER_3:
        spot = Vector2f(-5.0f, -3.0f);
        return true;
    case F::PT_DEFENDER_2:
        spot = Vector2f(-5.0f, 3.0f);
        return true;
    default:
        return false;
    }
}

// ---- the late game (the dead-ball plays are in DeadBall.cpp) ------------------------

bool TeamPlayer::shouldAllAttack() const
{
    if (600.0f - wm().getGameTime() >= 150.0f)
        return false;
    return wm().getOurGoal() < wm().getOppGoal() ||
           (wm().getOurGoal() == 0 && wm().getBallAveragePos().x() > 2.0f);
}

} // namespace soccer
