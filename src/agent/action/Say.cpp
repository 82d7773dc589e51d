#include "action/Say.h"

#include "core/WorldModel.h"

namespace action {

Say::Say(const std::string& msg)
    : mMsg(msg),
      mGameTime(Singleton<core::WorldModel>::GetSingleton().getGameTime()),
      mSide(Singleton<core::WorldModel>::GetSingleton().getOurTeamIndex())
{
}

Say::Say(const std::string& msg, float gameTime, serversetting::TTeamIndex side)
    : mMsg(msg), mGameTime(gameTime), mSide(side)
{
}

std::string Say::command() const
{
    // The hundredths of the game time, from the float product as the
    // hearers compute it (5.02 gives 502, not 501).
    const float hundredths = mGameTime * 100.0f;
    int stamp = 0;
    if (hundredths > -2147483000.0f && hundredths < 2147483000.0f) {
        stamp = static_cast<int>(hundredths) % 100;
    }
    const char* side = mSide == serversetting::TI_LEFT ? "L" : "R";
    return std::string("(say ") + side + std::to_string(stamp) + "," + mMsg + ")";
}

} // namespace action
