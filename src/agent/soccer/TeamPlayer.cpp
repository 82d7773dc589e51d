#include "soccer/TeamPlayer.h"

#include "action/Actions.h"
#include "action/BeamAction.h"
#include "action/InitAction.h"
#include "action/JointAction.h"
#include "configuration/Configuration.h"
#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"
#include "task/CameraMotion.h"

#include <iostream>

namespace soccer {

namespace {

/**
 * Takes in one message of the start-up; false, with the reason on standard
 * error, when the link has closed or the world model refuses the message.
 */
bool startupMessage(const boost::shared_ptr<perception::Perception>& p, const char* stage)
{
    if (!p) {
        std::cerr << "TeamPlayer::init() the server closed the link " << stage << std::endl;
        return false;
    }
    if (!core::WorldModel::GetSingleton().update(p)) {
        std::cerr << "TeamPlayer::init() the server's message @ " << p->time().now() << " " << stage
                  << " is refused: its time is not newer than the last one's or can't be a clock" << std::endl;
        return false;
    }
    return true;
}

} // namespace

TeamPlayer::TeamPlayer() : mInitDone(false) {}

bool TeamPlayer::init()
{
    if (!core::Agent::init()) {
        return false;
    }
    // the key frames are read here, before the cycle starts
    controller::FixedAngleTrace::GetSingleton();
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    if (!startupMessage(sense(), "at the start-up")) {
        return false;
    }
    const configuration::Configuration& conf = configuration::Configuration::GetSingleton();
    perform(boost::shared_ptr<action::Action>(new action::InitAction(
        conf.options().arg<std::string>("teamname"), conf.options().arg<unsigned int>("unum"))));

    // Wait, one message at a time, until the server has given us a number.
    do {
        if (!startupMessage(sense(), "before the uniform number came")) {
            return false;
        }
    } while (wm.getMyUnum() == 0);

    perform(boost::shared_ptr<action::Action>(
        new action::BeamAction(conf.formation().getMy().beforeKickOffBeam)));
    return true;
}

boost::shared_ptr<action::Action> TeamPlayer::headAction()
{
    const core::WorldModel& wm = core::WorldModel::GetSingleton();
    if (wm.lastPerception().vision())
        return task::CameraMotion(nullptr).perform();
    // no vision this cycle: the head keeps turning as it last did
    boost::shared_ptr<action::JointAction> head(new action::JointAction());
    head->set4Search(0, wm.getSearchSpeed().x());
    head->set4Search(1, wm.getSearchSpeed().y());
    return head;
}

boost::shared_ptr<action::Action> TeamPlayer::think()
{
    controller::FixedAngleTrace& engine = controller::FixedAngleTrace::GetSingleton();
    boost::shared_ptr<action::Action> body;
    if (!mInitDone) {
        // upright while the beam takes effect, then down into the squat
        body = engine.controlPreferThan("init", "*");
        mInitDone = engine.isFinished() && engine.entryTaskName() == "init";
    } else {
        body = engine.controlPreferThan("squat", "*");
    }
    boost::shared_ptr<action::Actions> acts(new action::Actions());
    acts->add(headAction());
    acts->add(body);
    return acts;
}

} // namespace soccer
