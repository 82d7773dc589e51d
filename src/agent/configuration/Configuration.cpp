#include "configuration/Configuration.h"

#include "ClassException.h"
#include "core/BodyNames.h"

#include <iostream>

namespace configuration {

Configuration::Configuration()
{
    mOpt.greetings();
}

Options::ParseResult Configuration::init(int argc, char** argv, bool exitOnHelp)
{
    const Options::ParseResult r = mOpt.parseCmdLine(argc, argv, exitOnHelp);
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
    // STAND-IN until the humanoid model lands: the model is not built from
    // its scene files yet; the Nao's name tables are installed from the
    // built-in copy. Then: robot::Robot::init<robot::humanoid::Nao>() (and
    // SoccerBot056 / SoccerBot058 for their files), followed by installing
    // the built model's tables into core::BodyNames.
    if (robot == "rsg/agent/nao/nao.rsg") {
        core::BodyNames::install(core::BodyNames::nao());
    } else if (robot == "rsg/agent/soccerbot056.rsg" || robot == "rsg/agent/soccerbot058/soccerbot.rsg") {
        core::BodyNames names;
        names.gyroRates["torso"] = 0;
        names.accelerometers["torso"] = 0;
        core::BodyNames::install(names);
    } else {
        std::cout << "namespace configuration";
        throw ClassException<Configuration>("The robot " + robot + "is not support!", true);
    }
}

} // namespace configuration
