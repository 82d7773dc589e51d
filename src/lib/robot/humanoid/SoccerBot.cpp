/*
 * Builds the two SoccerBot models. Each constructor passes its class's SCENE path to Humanoid,
 * with an optional data folder, and then runs that class's own init. That init first runs
 * Humanoid::init. It then leaves the gyroscope and accelerometer name maps with one entry each:
 * "torso" at id 0.
 */
#include "robot/humanoid/SoccerBot.h"

namespace robot {
namespace humanoid {

namespace {

void setTorsoSensors(Humanoid::TSensorNameIdMap& gyro, Humanoid::TSensorNameIdMap& acc)
{
    // Clearing first drops whatever Humanoid::init put in the map, so exactly one sensor name
    // remains.
    gyro.clear();
    gyro["torso"] = 0;
    acc.clear();
    acc["torso"] = 0;
}

} // namespace

const char* const SoccerBot056::SCENE = "rsg/agent/soccerbot056.rsg";
const char* const SoccerBot058::SCENE = "rsg/agent/soccerbot058/soccerbot.rsg";

SoccerBot056::SoccerBot056() : Humanoid(SCENE)
{
    init();
}

SoccerBot056::SoccerBot056(const std::string& dataFolder) : Humanoid(SCENE, dataFolder)
{
    init();
}

SoccerBot056::~SoccerBot056() {}

void SoccerBot056::init()
{
    Humanoid::init();
    // The maps are set after Humanoid::init, so this replaces what the base set.
    setTorsoSensors(mGyroRateNames, mAccelerometerNames);
}

SoccerBot058::SoccerBot058() : Humanoid(SCENE)
{
    init();
}

SoccerBot058::SoccerBot058(const std::string& dataFolder) : Humanoid(SCENE, dataFolder)
{
    init();
}

SoccerBot058::~SoccerBot058() {}

void SoccerBot058::init()
{
    Humanoid::init();
    setTorsoSensors(mGyroRateNames, mAccelerometerNames);
}

} // namespace humanoid
} // namespace robot
