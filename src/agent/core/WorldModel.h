#ifndef CORE_WORLDMODEL_H
#define CORE_WORLDMODEL_H

// STAND-IN for the world model: keeps the newest perception, refuses one that
// is not newer, and publishes the game time, play mode, uniform number and
// side. The world model proper (history, prediction, localisation, ball and
// players) replaces this file.

#include "Singleton.h"
#include "SoccerDefines.h"
#include "configuration/Formation.h"
#include "perception/Perception.h"

#include <atomic>

namespace core {

class WorldModel : public Singleton<WorldModel>
{
public:
    WorldModel();

    /** Takes @p p in when it is newer than the newest perception; false otherwise. */
    bool update(boost::shared_ptr<perception::Perception> p);

    const perception::Perception& lastPerception() const { return *mLast; }

    /** Simulation time of the newest perception. */
    float getSimTime() const { return mLast->time().now(); }

    /** Game time of the newest perception; safe to read from any thread. */
    float getGameTime() const { return mGameTime.load(); }

    serversetting::TPlayMode getPlayMode() const { return mLast->getPlayMode(); }
    serversetting::TTeamIndex getOurTeamIndex() const { return perception::GameState::getOurTeamIndex(); }
    unsigned int getMyUnum() const { return perception::GameState::unum(); }

    /** Number of accepted perceptions. */
    unsigned int getSimCycle() const { return mSimCycle; }

    configuration::Formation::FormationType getNowFormation() const { return mNowFT; }
    void setNowFormation(configuration::Formation::FormationType ft) { mNowFT = ft; }

private:
    boost::shared_ptr<perception::Perception> mLast;
    std::atomic<float> mGameTime;
    unsigned int mSimCycle;
    configuration::Formation::FormationType mNowFT;
};

} // namespace core

#endif
