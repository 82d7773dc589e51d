/*
 * Parses the command line, then loads the formation file and picks this player's 2v2 entry by
 * uniform number. It builds the robot model that entry names and installs its body names. init
 * sets both the robot singleton and core::BodyNames.
 */
#include "configuration/Configuration.h"

#include "ClassException.h"
#include "core/BodyNames.h"
#include "robot/humanoid/Nao.h"
#include "robot/humanoid/SoccerBot.h"

#include <iostream>

namespace configuration {

Configuration::Configuration()
{
    mOpt.greetings();
}

Options::ParseResult Configuration::init(int argc, char** argv, bool exitOnHelp)
{
    const Options::ParseResult r = mOpt.parseCmdLine(argc, argv, exitOnHelp);
    // On help or a parse failure nothing is loaded or built, and the caller gets the result.
    if (r != Options::PARSE_OK) {
        return r;
    }
    mFormation.loadFile(mOpt.arg<std::string>("formation_conf"));
    mFormation.setMyFormation("2v2", mOpt.arg<unsigned int>("unum"));
    buildRobot(mFormation.getMy().robot);
    return Options::PARSE_OK;
}

void Configuration::buildRobot(const std::string& robot)
{
    using namespace robot::humanoid;
    if (robot == Nao::SCENE) {
        robot::Robot::init<Nao>();
    } else if (robot == SoccerBot056::SCENE) {
        robot::Robot::init<SoccerBot056>();
    } else if (robot == SoccerBot058::SCENE) {
        robot::Robot::init<SoccerBot058>();
    } else {
        std::cout << "namespace configuration";
        throw ClassException<Configuration>("The robot " + robot + "is not support!", true);
    }
    // This runs after the robot init so the names come from the model just built.
    core::BodyNames::install(core::BodyNames::fromHumanoid(Humanoid::getSingleton()));
}

} // namespace configuration
