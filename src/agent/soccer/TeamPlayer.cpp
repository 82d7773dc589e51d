#include "soccer/TeamPlayer.h"

#include "action/BeamAction.h"
#include "action/InitAction.h"
#include "action/JointAction.h"
#include "configuration/Configuration.h"
#include "core/WorldModel.h"

namespace soccer {

TeamPlayer::TeamPlayer() {}

bool TeamPlayer::init()
{
    if (!core::Agent::init()) {
        return false;
    }
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    boost::shared_ptr<perception::Perception> p = sense();
    if (!p || !wm.update(p)) {
        return false;
    }
    const configuration::Configuration& conf = configuration::Configuration::GetSingleton();
    perform(boost::shared_ptr<action::Action>(new action::InitAction(
        conf.options().arg<std::string>("teamname"), conf.options().arg<unsigned int>("unum"))));

    // Wait, one message at a time, until the server has given us a number.
    do {
        p = sense();
        if (!p || !wm.update(p)) {
            return false;
        }
    } while (wm.getMyUnum() == 0);

    perform(boost::shared_ptr<action::Action>(
        new action::BeamAction(conf.formation().getMy().beforeKickOffBeam)));
    return true;
}

boost::shared_ptr<action::Action> TeamPlayer::think()
{
    return boost::shared_ptr<action::Action>(new action::JointAction());
}

} // namespace soccer
