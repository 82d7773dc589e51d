// Real recorded server messages replayed through the whole player: the
// communication unit reads a recording as in the agent's replay mode, the
// world model takes each message with the action sent before it, and the
// decision cycle runs its handlers with every skill in turn. Nothing may
// crash and no command may carry a number that is not finite.

#include <gtest/gtest.h>

#include "CommUnit.h"
#include "action/Action.h"
#include "perception_fixtures.h"
#include "soccer_world.h"
#include "state_reset.h"

#include <string>
#include <vector>

using configuration::Formation;
using math::Vector2f;
using math::Vector3f;
using namespace soccer_test;

namespace {

class PlayerReplay : public SoccerTest
{};

TEST_F(PlayerReplay, RecordingsRunThroughTheWholePlayerWithFiniteCommands)
{
    std::vector<std::string> logs = perception_test::agentLogs();
    logs.push_back("server-messages-scan.log");
    unsigned long allKicking = 0;
    for (Formation::PlayerType type : {Formation::PT_GOALKEEPER, Formation::PT_DEFENDER_CENTRAL}) {
        for (const std::string& log : logs) {
            SCOPED_TRACE(log + " type " + std::to_string(type));
            test_state::resetForTest();
            CommUnit& comm = CommUnit::GetSingleton();
            comm.connect(perception_test::fixturePath(log), -1);
            RecordingPlayer player;
            Formation::FormationData d = Formation::FormationData();
            d.type = type;
            player.setFormationForTest(&d);
            unsigned long cycle = 0;
            player.onHandler = [&](const std::string& h) { return everySkill(player, h, cycle); };
            boost::shared_ptr<const action::Action> last;
            unsigned long thought = 0;
            unsigned long walking = 0, kicking = 0;
            while (boost::shared_ptr<perception::Perception> p = player.sense()) {
                ++cycle;
                if (!wm().update(p, last))
                    continue;
                boost::shared_ptr<action::Action> act = player.think();
                ASSERT_TRUE(act);
                const std::string text = act->command();
                ASSERT_EQ(text.find("nan"), std::string::npos) << "cycle " << cycle << ": " << text;
                ASSERT_EQ(text.find("inf"), std::string::npos) << "cycle " << cycle << ": " << text;
                last = act;
                ++thought;
                const task::Task::TTaskPtr first = player.root().getFirstSubTask();
                if (boost::dynamic_pointer_cast<task::BasicKick>(first))
                    ++kicking;
                else if (first)
                    ++walking;
            }
            EXPECT_GT(thought, 60u);
            EXPECT_FALSE(player.handlers.empty());
            EXPECT_GT(walking, 0u) << "the skills walked";
            allKicking += kicking;
            comm.disconnect();
        }
    }
    // the recorded robot stands where the server put it, so it never reaches a kick's stand point
    EXPECT_EQ(allKicking, 0u);
}

} // namespace
