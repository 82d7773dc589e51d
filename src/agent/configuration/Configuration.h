#ifndef CONFIGURATION_CONFIGURATION_H
#define CONFIGURATION_CONFIGURATION_H

#include "Singleton.h"
#include "configuration/Formation.h"
#include "configuration/Options.h"

#include <string>

namespace configuration {

/** The options and the formation, for every part of the agent. */
class Configuration : public Singleton<Configuration>
{
public:
    Configuration();

    /**
     * Reads the command line and the formation file, selects this player's
     * entry of formation "2v2" and builds its robot model.
     * Returns PARSE_OK, or PARSE_HELP / PARSE_ERROR from the command line
     * (help ends the program unless @p exitOnHelp is false). Throws
     * ClassException<Formation> for a formation error and the exceptions of
     * buildRobot.
     */
    Options::ParseResult init(int argc, char** argv, bool exitOnHelp = true);

    const Options& options() const { return mOpt; }
    const Formation& formation() const { return mFormation; }

    /**
     * Builds the robot model of scene file @p robot from the simulator's
     * scene files and installs its name tables. Throws
     * ClassException<Configuration> for an unsupported model; the scene
     * reader's and the model's exceptions pass through.
     */
    static void buildRobot(const std::string& robot);

private:
    Options mOpt;
    Formation mFormation;
};

} // namespace configuration

#endif
