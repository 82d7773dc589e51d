#include "soccer/TeamPlayer.h"

#include "action/BeamAction.h"
#include "action/InitAction.h"
#include "configuration/Configuration.h"
#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"

namespace soccer {

TeamPlayer::TeamPlayer() : mInitDone(false) {}

bool TeamPlayer::init()
{
    // the stand-in keeps its own start-up and its diagnostics
    if (!core::Agent::init()) {
        return false;
    }
    // the key frames are read here, before the cycle starts
    controller::FixedAngleTrace::GetSingleton();
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    if (!startupMessage(sense(), "TeamPlayer::init()", "at the start-up")) {
        return false;
    }
    const configuration::Configuration& conf = configuration::Configuration::GetSingleton();
    perform(TActionPtr(new action::InitAction(conf.options().arg<std::string>("teamname"),
                                              conf.options().arg<unsigned int>("unum"))));

    // Wait, one message at a time, until the server has given us a number.
    do {
        if (!startupMessage(sense(), "TeamPlayer::init()", "before the uniform number came")) {
            return false;
        }
    } while (wm.getMyUnum() == 0);

    perform(TActionPtr(new action::BeamAction(myFormation().beforeKickOffBeam)));
    return true;
}

Player::TActionPtr TeamPlayer::stance()
{
    controller::FixedAngleTrace& engine = controller::FixedAngleTrace::GetSingleton();
    if (!mInitDone) {
        // upright while the beam takes effect, then down into the squat
        TActionPtr body = engine.controlPreferThan("init", "*");
        mInitDone = engine.isFinished() && engine.entryTaskName() == "init";
        return body;
    }
    return engine.controlPreferThan("squat", "*");
}

} // namespace soccer
