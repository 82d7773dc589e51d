#ifndef TESTS_RECORDING_PLAYER_H
#define TESTS_RECORDING_PLAYER_H

// A soccer::Player for tests: every play-mode handler records its name and
// then does what the test asks (by default it returns a marker action whose
// command text is "(mark NAME)"). The root task, the balance watch and the
// dispatch are open to the test. Tests build one on the stack; it is no
// singleton, so it lives beside the program's team player.

#include "action/Action.h"
#include "soccer/Player.h"

#include <boost/function.hpp>

#include <string>
#include <vector>

namespace soccer_test {

/** An action that only marks where it came from. */
class Mark : public action::Action
{
public:
    explicit Mark(const std::string& name) : mName(name) {}
    std::string command() const override { return "(mark " + mName + ")"; }
    const std::string& name() const { return mName; }

private:
    std::string mName;
};

class RecordingPlayer : public soccer::Player
{
public:
    /** What a handler does after it has been recorded; gets the handler's name. */
    typedef boost::function<TActionPtr(const std::string&)> THandlerAction;

    /// the handlers that ran, in order
    std::vector<std::string> handlers;
    /// empty: return a Mark of the handler's name
    THandlerAction onHandler;

    task::Task& root() { return mTask; }
    task::KeepBalance& balance() { return mBalance; }
    TActionPtr dispatch() { return playByMode(); }

protected:
    TActionPtr playPlayOn() override { return ran("playPlayOn"); }
    TActionPtr playBeforeKickOff() override { return ran("playBeforeKickOff"); }
    TActionPtr playOurKickOff() override { return ran("playOurKickOff"); }
    TActionPtr playOppKickOff() override { return ran("playOppKickOff"); }
    TActionPtr playOurKickIn() override { return ran("playOurKickIn"); }
    TActionPtr playOppKickIn() override { return ran("playOppKickIn"); }
    TActionPtr playOurCornerKick() override { return ran("playOurCornerKick"); }
    TActionPtr playOppCornerKick() override { return ran("playOppCornerKick"); }
    TActionPtr playOurGoalKick() override { return ran("playOurGoalKick"); }
    TActionPtr playOppGoalKick() override { return ran("playOppGoalKick"); }
    TActionPtr playOurOffSide() override { return ran("playOurOffSide"); }
    TActionPtr playOppOffSide() override { return ran("playOppOffSide"); }
    TActionPtr playGameOver() override { return ran("playGameOver"); }
    TActionPtr playOurGoal() override { return ran("playOurGoal"); }
    TActionPtr playOppGoal() override { return ran("playOppGoal"); }
    TActionPtr playOurFreeKick() override { return ran("playOurFreeKick"); }
    TActionPtr playOppFreeKick() override { return ran("playOppFreeKick"); }

private:
    TActionPtr ran(const std::string& name)
    {
        handlers.push_back(name);
        if (onHandler)
            return onHandler(name);
        return TActionPtr(new Mark(name));
    }
};

} // namespace soccer_test

#endif
