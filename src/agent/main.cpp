// Program entry of the agent: reads the command line and the formation,
// starts the team player and runs its threads until the server closes the
// link.
//
// Exit status: 0 after a normal end (the server closed or reset the link,
// the replayed log ended) and after --help; 1 when the server's messages end
// in a fault (an empty frame, a frame longer than the limit, another receive
// error, an empty line in a replayed log), when the formation
// or the robot model (scene files under /usr/local/share/rcssserver3d/)
// can't be used or the start-up with the server fails;
// 2 when the command line can't be used. Any other failure that reaches this
// far ends the program with a message and status 1, never silently.

#include "ClassException.h"
#include "configuration/Configuration.h"
#include "robot/humanoid/Humanoid.h"
#include "robot/importer/RSGImporter.h"
#include "soccer/TeamPlayer.h"

#include <exception>
#include <iostream>

int main(int argc, char* argv[])
{
    try {
        configuration::Configuration& conf = configuration::Configuration::GetSingleton();
        if (conf.init(argc, argv) != configuration::Options::PARSE_OK) {
            return 2;
        }
        soccer::TeamPlayer& player = soccer::TeamPlayer::GetSingleton();
        if (!player.init()) {
            return 1;
        }
        player.runMultiThreads();
        player.done();
        return player.exitStatus();
    } catch (const ClassException<configuration::Formation>& e) {
        std::cerr << "ClassException<configuration::Formation>" << e.what() << std::endl;
        return 1;
    } catch (const ClassException<configuration::Configuration>& e) {
        std::cerr << "ClassException<configuration::Configuration>" << e.what() << std::endl;
        return 1;
    } catch (const ClassException<robot::importer::RSGImporter>& e) {
        std::cerr << "ClassException<robot::importer::RSGImporter>" << e.what() << std::endl;
        return 1;
    } catch (const ClassException<robot::humanoid::Humanoid>& e) {
        std::cerr << "ClassException<robot::humanoid::Humanoid>" << e.what() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "[ERROR] the agent stops: " << e.what() << std::endl;
        return 1;
    } catch (...) {
        std::cerr << "[ERROR] the agent stops: an unknown failure" << std::endl;
        return 1;
    }
    return 0;
}
