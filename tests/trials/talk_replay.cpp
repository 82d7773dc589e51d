// Test-only tool: replays a field player's message log (recorded with -o)
// through the world model and the player's hearing, and prints, for every
// message that carried a team mate's talk, what the message said and the
// formation type that the player's world model holds afterwards.
//
//   lorvane_talk_replay LOG [agent options: --teamname T --unum N --formation_conf F ...]
//
// Output (TSV, one header line): simulation time, game time, heard
// formation type, heard fastest number, formation type after hearing.
//
// Exit status: 0 after the whole log, 1 when the log or the configuration
// can't be used, 2 for a bad command line.

#include "action/JointAction.h"
#include "configuration/Configuration.h"
#include "core/WorldModel.h"
#include "perception/Hear.h"
#include "perception/Message.h"
#include "perception/Perception.h"
#include "soccer/TeamPlayer.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << "usage: lorvane_talk_replay LOG [agent options]" << std::endl;
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "lorvane_talk_replay: can not open " << argv[1] << std::endl;
        return 1;
    }
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    try {
        configuration::Configuration& conf = configuration::Configuration::GetSingleton();
        if (conf.init(static_cast<int>(args.size()), args.data(), false) != configuration::Options::PARSE_OK)
            return 2;
    } catch (...) {
        std::cerr << "lorvane_talk_replay: the formation or the robot model can not be used" << std::endl;
        return 1;
    }

    core::WorldModel& wm = core::WorldModel::GetSingleton();
    soccer::TeamPlayer& player = soccer::TeamPlayer::GetSingleton();
    const boost::shared_ptr<const action::Action> zero(new action::JointAction());
    std::printf("sim_time\tgame_time\theard_formation\theard_fastest\tformation_after\n");
    std::string line;
    unsigned long n = 0;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        ++n;
        const boost::shared_ptr<const action::Action> last =
            n > 2 ? zero : boost::shared_ptr<const action::Action>();
        if (!wm.update(boost::make_shared<perception::Perception>(line), last))
            continue;
        const std::vector<boost::shared_ptr<perception::Hear>> heard = wm.lastPerception().hear();
        player.myhear();
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (!heard[i] || heard[i]->isSelfMsg())
                continue;
            Message msg;
            if (!msg.DestructDirectMsg(heard[i]->message()))
                continue;
            std::printf("%.2f\t%.2f\t%d\t%u\t%d\n", wm.getSimTime(), wm.lastPerception().gameState().gameTime(),
                        static_cast<int>(msg.getFormation()), static_cast<unsigned int>(msg.getFastestNum()),
                        static_cast<int>(wm.getNowFormation()));
        }
    }
    return 0;
}
