#include "action/Say.h"

#include "core/WorldModel.h"
#include "perception/Message.h"

namespace action {

Say::Say(const std::string& msg)
    : mMsg(msg), mGameTime(Singleton<core::WorldModel>::GetSingleton().getGameTime()),
      mSide(Singleton<core::WorldModel>::GetSingleton().getOurTeamIndex())
{}

Say::Say(const std::string& msg, float gameTime, serversetting::TTeamIndex side)
    : mMsg(msg), mGameTime(gameTime), mSide(side)
{}

std::string Say::command() const
{
    // The stamp is the one the hearers check the message's age against.
    return "(say " + Message::makePayload(mSide, mGameTime, mMsg) + ")";
}

} // namespace action
