// The commands that the player sends, byte for byte: every recorded session
// (the shared fixtures, data/replay/ and our own recordings in tests/data/)
// is replayed through the whole think cycle, as the agent's think thread runs
// it (the world model's update with the action sent before, the decision
// cycle, the command text), and each cycle's command must equal the stored
// text in tests/data/commands/ (one command a line; a skipped message gives
// "-", a failed cycle "! " and its message).
//
// The stored texts are the agent's answers as they stand; a change that is
// meant to alter them writes them anew with
//   LORVANE_WRITE_COMMANDS=1 build/x86_64/lorvane_tests --gtest_filter='CommandReplay.*'
// and the difference is then read like any other change of the code.

#include <gtest/gtest.h>

#include "CommUnit.h"
#include "action/Action.h"
#include "perception_fixtures.h"
#include "recording_player.h"
#include "soccer/TeamPlayer.h"
#include "soccer_world.h"
#include "state_reset.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using configuration::Formation;
using math::Vector2f;
using math::Vector3f;
using namespace soccer_test;

namespace {

/** A recorded session: where it lies and, for a recording that starts after the
 *  server told the number and side, the number and side it was recorded with. */
struct Recording
{
    const char* name;
    std::string path;
    unsigned int unum;
    serversetting::TTeamIndex side;
};

std::vector<Recording> recordings()
{
    const std::string fixtures = std::string(LORVANE_SHARED_DIR) + "/fixtures/";
    const std::string source = std::string(LORVANE_SOURCE_DIR) + "/";
    const serversetting::TTeamIndex told = serversetting::TI_NULL;
    return {
        {"nao", fixtures + "server-messages-nao.log", 0, told},
        {"2agents-left", fixtures + "server-messages-2agents-left.log", 0, told},
        {"2agents-right", fixtures + "server-messages-2agents-right.log", 0, told},
        {"ball", fixtures + "server-messages-ball.log", 0, told},
        {"scan", fixtures + "server-messages-scan.log", 0, told},
        {"replay-nao", source + "data/replay/server-messages-nao.log", 0, told},
        {"keeper-far-flags", source + "tests/data/keeper-far-flags.log", 1, serversetting::TI_LEFT},
        {"keeper-turning-fall", source + "tests/data/keeper-turning-fall.log", 1, serversetting::TI_LEFT},
    };
}

/** Who thinks: the team player in a role, or the test player that runs every skill in turn. */
enum Thinker
{
    KEEPER,
    ATTACKER,
    SKILLS
};

const char* thinkerName(Thinker t)
{
    return t == KEEPER ? "keeper" : t == ATTACKER ? "attacker" : "skills";
}

Formation::FormationData entry(Formation::PlayerType type)
{
    Formation::FormationData d = Formation::FormationData();
    d.type = type;
    d.beforeKickOffBeam = Vector3f(-3.0f, 0.5f, 0.0f);
    d.ourGoalBeam = Vector3f(-4.0f, 0.0f, 0.0f);
    d.oppGoalBeam = Vector3f(-5.0f, 0.0f, 0.0f);
    d.oppGoalKick = Vector3f(-6.0f, 1.0f, 0.0f);
    d.homePos = Vector3f(-2.0f, 0.0f, 0.0f);
    d.attackPos = Vector3f(1.0f, 0.5f, 0.0f);
    d.defendPos = Vector3f(-6.0f, -0.5f, 0.0f);
    d.attraction = Vector2f(0.5f, 0.3f);
    d.xRange = Vector2f(-10.0f, 10.0f);
    d.yRange = Vector2f(-5.0f, 5.0f);
    d.behindBall = 0.5f;
    return d;
}

/** One cycle as the think thread runs it; the line that stands for its command. */
std::string thinkCycle(soccer::Player& player, const boost::shared_ptr<perception::Perception>& p,
                       boost::shared_ptr<const action::Action>& last)
{
    try {
        if (!core::WorldModel::GetSingleton().update(p, last))
            return "-";
        boost::shared_ptr<action::Action> act = player.think();
        if (!act)
            return "";
        last = act;
        return act->command();
    } catch (const std::exception& e) {
        return std::string("! ") + e.what();
    }
}

/** The command lines of one recording replayed with one thinker. */
std::vector<std::string> replay(const Recording& rec, Thinker thinker)
{
    test_state::resetForTest();
    std::srand(1);
    if (rec.unum != 0) {
        perception::GameState::setUnum(rec.unum);
        perception::GameState::setOurTeamIndex(rec.side);
    }
    CommUnit& comm = CommUnit::GetSingleton();
    comm.connect(rec.path, -1);

    Formation::FormationData d =
        entry(thinker == KEEPER ? Formation::PT_GOALKEEPER
                                : thinker == ATTACKER ? Formation::PT_ATTACKER_CENTRAL : Formation::PT_DEFENDER_CENTRAL);
    RecordingPlayer skills;
    soccer::TeamPlayer& team = soccer::TeamPlayer::GetSingleton();
    soccer::Player& player = thinker == SKILLS ? static_cast<soccer::Player&>(skills) : team;
    player.setFormationForTest(&d);
    unsigned long cycle = 0;
    skills.onHandler = [&](const std::string& h) { return everySkill(skills, h, cycle, 13); };

    std::vector<std::string> lines;
    boost::shared_ptr<const action::Action> last;
    while (boost::shared_ptr<perception::Perception> p = player.sense()) {
        ++cycle;
        lines.push_back(thinkCycle(player, p, last));
    }
    comm.disconnect();
    team.resetForTest();
    test_state::resetForTest();
    return lines;
}

std::string storedPath(const Recording& rec, Thinker thinker)
{
    return std::string(LORVANE_SOURCE_DIR) + "/tests/data/commands/" + rec.name + "." + thinkerName(thinker) +
           ".txt";
}

class CommandReplay : public SoccerTest
{};

TEST_F(CommandReplay, EveryRecordingGivesTheStoredCommandsByteForByte)
{
    const bool write = std::getenv("LORVANE_WRITE_COMMANDS") != nullptr;
    unsigned long compared = 0;
    for (const Recording& rec : recordings()) {
        for (Thinker thinker : {KEEPER, ATTACKER, SKILLS}) {
            SCOPED_TRACE(std::string(rec.name) + " " + thinkerName(thinker));
            const std::vector<std::string> got = replay(rec, thinker);
            ASSERT_GT(got.size(), 60u) << "the recording " << rec.path << " is missing or short";
            const std::string path = storedPath(rec, thinker);
            if (write) {
                std::ofstream out(path.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
                for (const std::string& line : got)
                    out << line << '\n';
                ASSERT_TRUE(out.good()) << "can not write " << path;
                continue;
            }
            std::ifstream in(path.c_str(), std::ios::binary);
            ASSERT_TRUE(in.is_open()) << "no stored commands " << path;
            std::vector<std::string> want;
            std::string line;
            while (std::getline(in, line))
                want.push_back(line);
            ASSERT_EQ(got.size(), want.size()) << "cycles of " << path;
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i], want[i]) << "cycle " << i + 1 << " of " << path;
                ++compared;
            }
        }
    }
    if (!write) {
        EXPECT_GT(compared, 10000u);
    }
}

} // namespace
