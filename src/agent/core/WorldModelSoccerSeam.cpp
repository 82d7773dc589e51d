// Test seam of the world model for the behaviour tests: the race to the ball
// and the score.

#include "core/WorldModel.h"

namespace core {

void WorldModel::setTestBallRace(float myInterceptTime, unsigned int oppFastest, float oppFastestTime)
{
    mMyInterceptBallTime = myInterceptTime;
    mOppFastestToBall = oppFastest;
    mOppFastestToBallTime = oppFastestTime;
}

void WorldModel::setTestOurFastest(unsigned int num)
{
    mOurFastestToBall = num;
    mOurFastestToBall1 = num;
}

void WorldModel::setTestGoals(int ours, int opps)
{
    mOurGoal = ours;
    mOppGoal = opps;
}

} // namespace core
