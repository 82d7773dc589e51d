// Test seam of the world model for the behaviour tests: the race to the ball.

#include "core/WorldModel.h"

namespace core {

void WorldModel::setTestBallRace(float myInterceptTime, unsigned int oppFastest, float oppFastestTime)
{
    mMyInterceptBallTime = myInterceptTime;
    mOppFastestToBall = oppFastest;
    mOppFastestToBallTime = oppFastestTime;
}

} // namespace core
