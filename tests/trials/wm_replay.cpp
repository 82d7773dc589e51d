// Test-only tool: replays a message log recorded with -o through the world
// model and prints its estimates once per message, for comparison with the
// trainer's ground truth at the same game times.
//
//   lorvane_wm_replay LOG [agent options: --teamname T --unum N --formation_conf F ...]
//
// Output (TSV, one header line): simulation time, game time, play mode,
// flags seen, ball seen (0/1), torso position (m), torso heading (degrees,
// direction of the torso's forward axis on the field, 0 = +x), camera
// heading (degrees), ball position (m) and velocity (m/s). Every message after the first two
// is taken as answered with the stand-in's zero joint speeds.
//
// Exit status: 0 after the whole log, 1 when the log or the configuration
// can't be used, 2 for a bad command line.

#include "action/JointAction.h"
#include "configuration/Configuration.h"
#include "core/WorldModel.h"
#include "math/Angle.h"
#include "perception/Perception.h"
#include "robot/humanoid/Humanoid.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << "usage: lorvane_wm_replay LOG [agent options]" << std::endl;
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "lorvane_wm_replay: can not open " << argv[1] << std::endl;
        return 1;
    }
    // the agent's own options, with the log path taken out
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    try {
        configuration::Configuration& conf = configuration::Configuration::GetSingleton();
        if (conf.init(static_cast<int>(args.size()), args.data(), false) != configuration::Options::PARSE_OK) {
            return 2;
        }
    } catch (...) {
        // the configuration's own exceptions carry no common base
        std::cerr << "lorvane_wm_replay: the formation or the robot model can not be used" << std::endl;
        return 1;
    }

    core::WorldModel& wm = core::WorldModel::GetSingleton();
    const boost::shared_ptr<const action::Action> zero(new action::JointAction());
    std::printf("sim_time\tgame_time\tplay_mode\tflags\tball_seen\ttorso_x\ttorso_y\ttorso_z\t"
                "torso_heading_deg\tcamera_heading_deg\tball_x\tball_y\tball_z\tball_vx\tball_vy\tball_vz\n");
    std::string line;
    unsigned long n = 0;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        ++n;
        // the start-up answers the first message with init and the one naming the number with the beam
        const boost::shared_ptr<const action::Action> last =
            n > 2 ? zero : boost::shared_ptr<const action::Action>();
        if (!wm.update(boost::make_shared<perception::Perception>(line), last)) {
            continue;
        }
        const math::TransMatrixf& torso = wm.getBoneTrans(robot::humanoid::Humanoid::TORSO);
        const math::Vector3f& b = wm.getBallGlobalPos();
        const math::Vector3f& bv = wm.getBallGlobalVel();
        std::printf("%.2f\t%.2f\t%d\t%d\t%d\t%.4f\t%.4f\t%.4f\t%.2f\t%.2f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\n",
                    wm.getSimTime(), wm.lastPerception().gameState().gameTime(),
                    static_cast<int>(wm.getPlayMode()), wm.getFlagNumbersISee(), wm.canISeeTheBall() ? 1 : 0,
                    torso.p().x(), torso.p().y(), torso.p().z(), math::atan2Deg(torso.o().y(), torso.o().x()),
                    wm.getMyFaceDirection(), b.x(), b.y(), b.z(), bv.x(), bv.y(), bv.z());
    }
    return 0;
}
