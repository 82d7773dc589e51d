#include "soccer/TeamPlayer.h"

#include "action/BeamAction.h"
#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"

namespace soccer {

TeamPlayer::TeamPlayer() : mInitDone(false) {}

bool TeamPlayer::init()
{
    if (!Player::init()) {
        return false;
    }
    core::WorldModel& wm = core::WorldModel::GetSingleton();
    // Wait, one message at a time, until the server has given us a number.
    boost::shared_ptr<perception::Perception> p;
    do {
        p = sense();
        if (!p || !wm.update(p)) {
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
