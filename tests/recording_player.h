#ifndef TESTS_RECORDING_PLAYER_H
#define TESTS_RECORDING_PLAYER_H

// A soccer::Player for tests: every play-mode handler records its name and
// then does what the test asks (by default it returns a marker action whose
// command text is "(mark NAME)"). The root task, the balance watch and the
// dispatch are open to the test. Tests build one on the stack; it is no
// singleton, so it lives beside the program's team player.

#include "action/Action.h"
#include "core/WorldModel.h"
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

/**
 * Every skill of @p p in turn, 40 cycles each, aimed at the opponent goal, and
 * a beam before kick-off: the first @p skills - 1 of shoot, dribble, clear,
 * defend, pass, kick, the defence spot, go to the ball, go slowly behind it,
 * the kick on the spot, dribble to a point, and a slow walk to a spot that
 * turns the robot, then (ending every round) the walk to the ball.
 */
inline RecordingPlayer::TActionPtr everySkill(RecordingPlayer& p, const std::string& handler, unsigned long cycle,
                                              unsigned long skills = 12)
{
    if (handler == "playBeforeKickOff")
        return p.beamAndInit(math::Vector3f(-3.0f, 0.5f, 0.0f));
    const math::Vector2f ball = core::WorldModel::GetSingleton().getBallGlobalPos2D();
    const math::Vector2f goal(10.5f, 0.0f);
    unsigned long k = (cycle / 40) % skills;
    if (k == skills - 1)
        k = 12;
    switch (k) {
    case 0:
        return p.shoot();
    case 1:
        return p.dribble();
    case 2:
        return p.clearBall();
    case 3:
        return p.defense();
    case 4:
        return p.pass(false);
    case 5:
        return p.kickTo(goal, true, false);
    case 6:
        return p.runDefensePos();
    case 7:
        return p.goTo(ball, goal, true, false);
    case 8:
        return p.goToSlow(ball + math::Vector2f(-0.5f, 0.0f), 0.0f, true, false);
    case 9:
        return p.kickToTT(goal, false, true);
    case 10:
        return p.dribble(math::Vector2f(9.0f, 0.0f));
    case 11:
        return p.goToSlow(math::Vector2f(-2.0f, 1.5f), 90.0f, false, false);
    default:
        return p.walkToBall();
    }
}

} // namespace soccer_test

#endif
