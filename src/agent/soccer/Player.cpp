/*
 * Runs the agent's top level. init brings up the base agent, reads the key frames, feeds the first
 * server message into the world model and sends the init action. think then builds one combined
 * action per cycle. In think only the goalkeeper chooses the formation, rebuilds the pass zones on
 * whole seconds of game time and says them. Every player then applies what it heard and adds a
 * head action plus the action for the current play mode, which the dispatch methods split into our
 * and the opponents' handlers by team index.
 */
#include "soccer/Player.h"

#include "action/Actions.h"
#include "action/InitAction.h"
#include "action/JointAction.h"
#include "action/Say.h"
#include "CommUnit.h"
#include "configuration/Configuration.h"
#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"
#include "perception/Message.h"
#include "soccer/PassZoneStrategy.h"
#include "task/CameraMotion.h"

#include <iostream>

namespace soccer {

Player::Player()
    : mTask(-1.0f, nullptr), ballPredictedPos(0.0f, 0.0f, 0.0f), mTestFormation(nullptr), mHasShot(false),
      mShotTime(0.0f), mShotMaxAng(0.0f), mShotPoint(0.0f, 0.0f), mShotBall(0.0f, 0.0f),
      mLastPassPoint(0.0f, 0.0f), mBeamSpot(0.0f, 0.0f, 0.0f), mBeamTime(-1.0f), mBeamCallTime(-1.0f),
      mBeamRetries(0), mStartPoseHeld(false), mStartPoseAwaited(false),
      mBeamedOutOfPose(false), mStartPoseBeams(0), mStartPoseSince(-1.0f),
      mStartUpMode(serversetting::PM_NULL)
{
    // The player starts with empty keeper vote histories and no dive side, so its first save
    // decision counts no earlier ball.
    resetGoalKeeperForTest();
}

Player::~Player() {}

bool Player::init()
{
    if (!core::Agent::init())
        return false;
    // the key frames are read here, before the cycle starts
    controller::FixedAngleTrace::GetSingleton();
    // A missing or refused first message fails init before the init action is sent.
    if (!startupMessage(sense(), "Player::init()", "at the start-up"))
        return false;
    const configuration::Options& opt = configuration::Configuration::GetSingleton().options();
    perform(TActionPtr(new action::InitAction(opt.arg<std::string>("teamname"), opt.arg<unsigned int>("unum"))));
    return true;
}

bool Player::startupMessage(const boost::shared_ptr<perception::Perception>& p, const char* who, const char* stage,
                            const boost::shared_ptr<const action::Action>& lastAction)
{
    // With no perception, the communication unit's ending text is printed together with the
    // caller's name and stage.
    if (!p) {
        std::cerr << who << " " << CommUnit::GetSingleton().endingText() << " " << stage << std::endl;
        return false;
    }
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    // The last action is passed to the world model only when one is given; if the update refuses
    // the message, the call returns false.
    if (!(lastAction ? wm.update(p, lastAction) : wm.update(p))) {
        std::cerr << who << " the server's message @ " << p->time().now() << " " << stage
                  << " is refused: its time is not newer than the last one's or can't be a clock" << std::endl;
        return false;
    }
    return true;
}

const Player::FormationData& Player::myFormation() const
{
    // A test formation, when set, overrides the configuration, and a configuration without this
    // player's entry yields one shared, default-constructed static entry.
    if (mTestFormation)
        return *mTestFormation;
    const configuration::Formation& f = configuration::Configuration::GetSingleton().formation();
    if (f.hasMy())
        return f.getMy();
    static const FormationData blank = FormationData();
    return blank;
}

bool Player::isGoalKeeper() const
{
    return myFormation().type == configuration::Formation::PT_GOALKEEPER;
}

Player::TActionPtr Player::think()
{
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    boost::shared_ptr<action::Actions> acts(new action::Actions());

    if (isGoalKeeper()) {
        wm.setNowFormation(chooseFormation());
        long long hundredths = 0;
        // The zones are rebuilt only when Message::timeHundredths succeeds and the game time falls
        // on a whole second, for example at 12.00 s but not at 12.01 s. In the cycles between, the
        // best zone left by the last rebuild or the last heard message is said again.
        if (Message::timeHundredths(wm.getGameTime(), hundredths) && hundredths % 100 == 0) {
            const PassZoneStrategy zones;
            wm.setBestZone(zones.getBestX(), zones.getBestY());
        }
        wm.setHearOurFastestToBallNum(4);
        // This message is built before myhear runs, so it carries the keeper's own formation and
        // zone even if a heard message overwrites them in the world model this cycle.
        acts->add(TActionPtr(new action::Say(
            Message::MakeDirectMsg(wm.getNowFormation(), wm.getBestZoneX(), wm.getBestZoneY(), 4))));
    }

    // Heard messages are applied before the head and play actions are built, so both of those see
    // this cycle's formation and zone.
    myhear();
    acts->add(headAction());
    acts->add(playByMode());
    return acts;
}

Player::TActionPtr Player::headAction()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    if (wm.lastPerception().vision())
        return task::CameraMotion(nullptr).perform();
    // no vision this cycle: the head keeps turning as it last did
    boost::shared_ptr<action::JointAction> head(new action::JointAction());
    // Joints 0 and 1 keep turning at the world model's search speeds in x and y.
    head->set4Search(0, wm.getSearchSpeed().x());
    head->set4Search(1, wm.getSearchSpeed().y());
    return head;
}

Player::TActionPtr Player::mysay(int p_recvNum, bool p_isFall, float p_bx, float p_by, float p_rx, float p_ry)
{
    // Both points lie on the ground (z = 0), and the message's first argument is always 0 here.
    mVector3f ball = {p_bx, p_by, 0.0f};
    mVector3f robot = {p_rx, p_ry, 0.0f};
    return TActionPtr(new action::Say(Message::makeSen1(0, p_recvNum, p_isFall, ball, robot)));
}

void Player::myhear()
{
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    const std::vector<boost::shared_ptr<perception::Hear>> heard = wm.lastPerception().hear();
    // Each message overwrites the previous one, so when several are heard in one cycle the last
    // one in the list decides.
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (!heard[i])
            continue;
        // a text that is no direct message leaves the defaults, which are written all the same
        Message msg;
        msg.DestructDirectMsg(heard[i]->message());
        wm.setNowFormation(msg.getFormation());
        wm.setBestZone(msg.getZoneX(), msg.getZoneY());
        wm.setHearOurFastestToBallNum(msg.getFastestNum());
    }
}

Player::FormationType Player::chooseFormation() const
{
    const core::WorldModel::TPlayerPosMap& opps = core::WorldModel::GetSingleton().getOppGlobalPos();
    int opp2num = 0, opphalfnum = 0, oppdefnum = 0;
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it) {
        const float x = it->second.x();
        // The tests are independent, so an opponent beyond x = 6.5 is counted in opphalfnum as
        // well.
        if (x < -2.0f)
            ++opp2num;
        if (x > 0.0f)
            ++opphalfnum;
        if (x > 6.5f)
            ++oppdefnum;
    }
    // Attack is chosen when more than two opponents are deep in our half or at most three are in
    // theirs, which includes an empty map. For example, 2 deep and 4 in their half falls through
    // to the defend test, which needs 5 opponents beyond x = 6.5; otherwise the formation is home.
    if (opp2num > 2 || opphalfnum <= 3)
        return configuration::Formation::FT_ATTACK_MIDDLE;
    if (oppdefnum >= 5)
        return configuration::Formation::FT_DEFEND_MIDDLE;
    return configuration::Formation::FT_HOME;
}

// ---- dispatch ---------------------------------------------------------------

bool Player::isOurMode(serversetting::TPlayMode left, serversetting::TPlayMode right) const
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    const serversetting::TTeamIndex side = wm.getOurTeamIndex();
    const serversetting::TPlayMode pm = wm.getPlayMode();
    // A team index that is neither left nor right matches neither mode, so the opponents' handler
    // runs.
    return (side == serversetting::TI_LEFT && pm == left) || (side == serversetting::TI_RIGHT && pm == right);
}

Player::TActionPtr Player::playKickOff()
{
    return isOurMode(serversetting::PM_KICK_OFF_LEFT, serversetting::PM_KICK_OFF_RIGHT) ? playOurKickOff()
                                                                                        : playOppKickOff();
}

Player::TActionPtr Player::playKickIn()
{
    return isOurMode(serversetting::PM_KICK_IN_LEFT, serversetting::PM_KICK_IN_RIGHT) ? playOurKickIn()
                                                                                      : playOppKickIn();
}

Player::TActionPtr Player::playCornerKick()
{
    return isOurMode(serversetting::PM_CORNER_KICK_LEFT, serversetting::PM_CORNER_KICK_RIGHT)
               ? playOurCornerKick()
               : playOppCornerKick();
}

Player::TActionPtr Player::playGoalKick()
{
    return isOurMode(serversetting::PM_GOAL_KICK_LEFT, serversetting::PM_GOAL_KICK_RIGHT) ? playOurGoalKick()
                                                                                          : playOppGoalKick();
}

Player::TActionPtr Player::playOffSide()
{
    return isOurMode(serversetting::PM_OFFSIDE_LEFT, serversetting::PM_OFFSIDE_RIGHT) ? playOurOffSide()
                                                                                      : playOppOffSide();
}

Player::TActionPtr Player::playGoal()
{
    return isOurMode(serversetting::PM_GOAL_LEFT, serversetting::PM_GOAL_RIGHT) ? playOurGoal() : playOppGoal();
}

Player::TActionPtr Player::playFreeKick()
{
    return isOurMode(serversetting::PM_FREE_KICK_LEFT, serversetting::PM_FREE_KICK_RIGHT) ? playOurFreeKick()
                                                                                          : playOppFreeKick();
}

Player::TActionPtr Player::playByMode()
{
    switch (core::WorldModel::GetSingleton().getPlayMode()) {
    case serversetting::PM_BEFORE_KICK_OFF:
        return playBeforeKickOff();
    case serversetting::PM_KICK_OFF_LEFT:
    case serversetting::PM_KICK_OFF_RIGHT:
        return playKickOff();
    case serversetting::PM_PLAY_ON:
        return playPlayOn();
    case serversetting::PM_KICK_IN_LEFT:
    case serversetting::PM_KICK_IN_RIGHT:
        return playKickIn();
    case serversetting::PM_CORNER_KICK_LEFT:
    case serversetting::PM_CORNER_KICK_RIGHT:
        return playCornerKick();
    case serversetting::PM_GOAL_KICK_LEFT:
    case serversetting::PM_GOAL_KICK_RIGHT:
        return playGoalKick();
    case serversetting::PM_OFFSIDE_LEFT:
    case serversetting::PM_OFFSIDE_RIGHT:
        return playOffSide();
    case serversetting::PM_GAME_OVER:
        return playGameOver();
    case serversetting::PM_GOAL_LEFT:
    case serversetting::PM_GOAL_RIGHT:
        return playGoal();
    case serversetting::PM_FREE_KICK_LEFT:
    case serversetting::PM_FREE_KICK_RIGHT:
        return playFreeKick();
    // An unhandled play mode is reported and then played as play-on.
    default:
        std::cerr << "[WARNING] Player can not handle this Play Mode!" << std::endl;
        return playPlayOn();
    }
}

} // namespace soccer
