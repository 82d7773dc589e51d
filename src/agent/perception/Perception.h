#ifndef PERCEPTION_PERCEPTION_H
#define PERCEPTION_PERCEPTION_H

#include "perception/ForceResistance.h"
#include "perception/GameState.h"
#include "perception/GyroRate.h"
#include "perception/Hear.h"
#include "perception/JointPerception.h"
#include "perception/Time.h"
#include "perception/Touch.h"
#include "perception/Vision.h"

#include <boost/shared_ptr.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace action {
class Action;
}

namespace perception {

/** Everything one server message tells: one cycle's perceptions. */
class Perception
{
public:
    /** An empty record: time 0 with step 0.02, no vision, no touch, nothing heard. */
    Perception();

    /**
     * Parses one server message. A list that a perceptor can't read gives a
     * line on standard error and parsing goes on with the next list.
     */
    explicit Perception(const std::string& msg);

    const Time& time() const { return mTime; }
    boost::shared_ptr<const Vision> vision() const { return mVision; }
    const JointPerception& joints() const { return mJoints; }
    const GameState& gameState() const { return mGameSate; }
    boost::shared_ptr<const Touch> touch() const { return mTouch; }
    const ForceResistance& forceResistance() const { return mForceResistance; }
    std::vector<boost::shared_ptr<Hear>> hear() const { return mHear; }
    const GyroRate& gyroRate() const { return mGyroRate; }
    const Accelerometer& accelerometer() const { return mAccelerometer; }
    serversetting::TPlayMode getPlayMode() const { return mGameSate.getPlayMode(); }

    /** False without vision, else the vision's own verdict. */
    bool isEnoughFlags() const;

    /** Joint rates from the previous record; false (nothing changed) unless this one is newer. */
    bool update(const Perception& last);

    /**
     * Turns this record into the one expected after @p act has acted for
     * @p t seconds; with @p advanceTime the time moves on by t.
     */
    bool predict(boost::shared_ptr<const action::Action> act, float t, bool advanceTime);

    /** Time and step, for a predicted record. */
    Time& timeRef() { return mTime; }

private:
    void parse(const std::string& msg);

    boost::shared_ptr<Vision> mVision;
    std::vector<boost::shared_ptr<Hear>> mHear;
    Time mTime;
    JointPerception mJoints;
    GyroRate mGyroRate;
    Accelerometer mAccelerometer;
    boost::shared_ptr<Touch> mTouch;
    GameState mGameSate;
    ForceResistance mForceResistance;
};

typedef boost::shared_ptr<Perception> PerceptionPtr;

std::ostream& operator<<(std::ostream& os, const Perception& p);

} // namespace perception

#endif
