#ifndef ROBOT_HUMANOID_SOCCERBOT_H
#define ROBOT_HUMANOID_SOCCERBOT_H

#include <string>

#include "robot/humanoid/Humanoid.h"

namespace robot {
namespace humanoid {

/**
 * The older SoccerBot models: a skeleton, its joint tables and the total
 * mass, the gyroscope and accelerometer "torso" as id 0; no body-part map
 * (every ESkeleton lookup fails) and no further dimensions.
 */
class SoccerBot056 : public Humanoid
{
public:
    static const char* const SCENE;

    SoccerBot056();
    /** The model from the scene files under @p dataFolder (tests). */
    explicit SoccerBot056(const std::string& dataFolder);
    virtual ~SoccerBot056();

protected:
    virtual void init() override;
};

class SoccerBot058 : public Humanoid
{
public:
    static const char* const SCENE;

    SoccerBot058();
    /** The model from the scene files under @p dataFolder (tests). */
    explicit SoccerBot058(const std::string& dataFolder);
    virtual ~SoccerBot058();

protected:
    virtual void init() override;
};

} // namespace humanoid
} // namespace robot

#endif // ROBOT_HUMANOID_SOCCERBOT_H
