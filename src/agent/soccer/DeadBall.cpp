// Dead-ball plays of the team player: kick-ins, corner kicks and free kicks.
//
// On our dead ball the formation's central attacker is the kicker: when it
// is our player fastest to the ball it walks to a run-up point 0.7 m behind
// the ball, on the line from where the ball should go through the ball, and
// then passes (to the best pass zone) or, with nobody to pass to, shoots at
// the opponent goal; once the kick has started it keeps kicking until play
// goes on. The other roles take their positions. On the opponent's dead ball
// the team defends: the keeper covers the goal, the attacker family and the
// numbered defenders keep their places, and everyone else either stands
// goal-side of the ball (our player fastest to it) or covers.
//
// Field frame as in Player.h: metres, our goal centre at (-10.5, 0), the
// opponent goal centre at (10.5, 0); directions in degrees. Think thread
// only.

#include "soccer/TeamPlayer.h"

#include "task/Walk.h"

#include <cmath>

namespace soccer {

using math::AngDeg;
using math::Vector2f;
using math::Vector3f;
typedef configuration::Formation F;

const float TeamPlayer::run_up_dist = 0.7f;
const Vector2f TeamPlayer::dead_ball_shot_point(10.5f, 0.0f);

namespace {

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

const Vector2f our_goal(-10.5f, 0.0f);
/// the kicker standing wider than the ball by more than this (m) ...
const float wide_margin = 0.1f;
/// ... kicks at once when it walks within this (degrees) of the way to the long axis
const AngDeg to_axis_tolerance = 60.0f;
/// on the opponent's dead ball our player fastest to the ball stands this far goal-side of it (m)
const float goal_side_dist = 1.8f;

/** @p v scaled to length 1; the zero vector when it has no direction. */
Vector2f unit(const Vector2f& v)
{
    const float len = v.length();
    if (!(len > 1e-6f) || !std::isfinite(len))
        return Vector2f(0.0f, 0.0f);
    return v / len;
}

/** A position that the world model really holds (not its stand-in for an unknown one). */
bool isHeld(const Vector3f& p)
{
    const Vector3f& illegal = core::WorldModel::mIllegalPos;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    return !(p.x() == illegal.x() && p.y() == illegal.y() && p.z() == illegal.z());
}

/** The numbered attackers and defenders keep their own role's play at every dead ball. */
bool hasNumberedRole(F::PlayerType type)
{
    switch (type) {
    case F::PT_ATTACKER_9:
    case F::PT_ATTACKER_8:
    case F::PT_ATTACKER_7:
    case F::PT_ATTACKER_6:
    case F::PT_ATTACKER_5:
    case F::PT_DEFENDER_4:
    case F::PT_DEFENDER_3:
    case F::PT_DEFENDER_2:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- our dead ball ------------------------------------------------------------------

Player::TActionPtr TeamPlayer::playOurDeadBall()
{
    // a dead ball right after play-on is a new phase: nobody has kicked yet
    const core::WorldModel::TPerceptionDeque& history = wm().getPerceptions();
    if (history.size() >= 2) {
        const core::WorldModel::TPerceptionPtr& previous = history[history.size() - 2];
        if (previous && previous->getPlayMode() == serversetting::PM_PLAY_ON)
            mIsPassing = false;
    }

    const PlayerType type = myFormation().type;
    if (hasNumberedRole(type))
        return (this->*roleBehaviour(type))();
    switch (type) {
    case F::PT_GOALKEEPER:
        return coverGoal();
    case F::PT_DEFENDER_CENTRAL:
    case F::PT_DEFENDER_SWEEPER:
        return defenderSweeperBehaviour();
    case F::PT_DEFENDER_WING:
        return defenderWingBehaviour();
    case F::PT_MIDFIELDER_CENTER:
        return middleFielderBehaviour();
    case F::PT_ATTACKER_WING:
        return attackerWingBehaviour();
    case F::PT_ATTACKER_CENTRAL:
        return deadBallKicker();
    default: // the midfield sweeper and wing, the joystick, PT_NULL and anything else
        return playPlayOn();
    }
}

unsigned int TeamPlayer::deadBallReceiver(unsigned int me, const Vector2f& myPos,
                                          const core::WorldModel::TPlayerPosMap& ours)
{
    // the most advanced team mate ahead of me; the map runs in ascending number,
    // so among equals the lowest number stays
    unsigned int best = me;
    float bestX = myPos.x();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = ours.begin(); it != ours.end(); ++it) {
        if (it->first == me || !isHeld(it->second))
            continue;
        if (it->second.x() > bestX) {
            best = it->first;
            bestX = it->second.x();
        }
    }
    if (best != me)
        return best;
    // nobody ahead: number 5 (6 when that is me), but only where the world
    // model holds it; a missing player would be passed at an unknown position
    const unsigned int fallback = me == 5 ? 6 : 5;
    core::WorldModel::TPlayerPosMap::const_iterator it = ours.find(fallback);
    if (it != ours.end() && isHeld(it->second))
        return fallback;
    return 0;
}

bool TeamPlayer::keepWalkingToRunUp(const Vector2f& ball, const Vector2f& me, AngDeg walkDir, bool isPassing,
                                    bool hasWalk)
{
    const bool walkOn = !isPassing && hasWalk;
    if (std::fabs(ball.y()) + wide_margin > std::fabs(me.y()))
        return walkOn;
    // wide of the ball: walking towards the long axis already, the kick can start from here
    const AngDeg toAxis = Vector2f(0.0f, -ball.y()).angle();
    if (std::fabs(math::calClipAng(walkDir, toAxis)) > to_axis_tolerance)
        return walkOn;
    return false;
}

Player::TActionPtr TeamPlayer::deadBallKicker()
{
    if (!wm().amIFastestToBallOfOurTeam())
        return runOpenPos();
    const Vector2f ball = wm().getBallGlobalPos2D();
    const Vector2f me = wm().getMyOrigin2D();
    const unsigned int receiver = deadBallReceiver(wm().getMyUnum(), me, wm().getOurGlobalPos());
    const Vector2f aim = receiver != 0 ? calPassPoint(receiver) : dead_ball_shot_point;
    const Vector2f runUp = ball + unit(ball - aim) * run_up_dist;
    const AngDeg walkDir = wm().getMyWalkDirection();
    // The walk to the run-up point is asked for only when its action can be
    // used: once the kick has started, or when it starts at once from wide of
    // the ball, a walk asked for anyway would be queued behind the kick (one
    // more in every cycle of the dead ball) or run before it.
    TActionPtr go;
    if (!mIsPassing && keepWalkingToRunUp(ball, me, walkDir, false, true))
        go = goTo(runUp, ball, true, false);
    if (keepWalkingToRunUp(ball, me, walkDir, mIsPassing, go != nullptr))
        return go;
    if (!mIsPassing && boost::dynamic_pointer_cast<task::Walk>(mTask.getFirstSubTask()))
        mTask.stop(); // the kick starts from here: the walk to the run-up point ends at its next chance
    mIsPassing = true;
    if (receiver != 0)
        return pass(true);
    return kickTo(dead_ball_shot_point, true, true);
}

// ---- the opponent's dead ball ---------------------------------------------------------

Player::TActionPtr TeamPlayer::playOppDeadBall()
{
    const PlayerType type = myFormation().type;
    if (hasNumberedRole(type))
        return (this->*roleBehaviour(type))();
    switch (type) {
    case F::PT_GOALKEEPER:
        return coverGoal();
    default:
        if (wm().amIFastestToBallOfOurTeam()) {
            // goal-side of the ball, facing it
            const Vector2f ball = wm().getBallGlobalPos2D();
            return goTo(ball + unit(our_goal - ball) * goal_side_dist, ball, true, false);
        }
        return runDefensePos();
    }
}

// ---- predicates ---------------------------------------------------------------------------

bool TeamPlayer::isDefenseStable() const
{
    const Vector2f ball = wm().getBallGlobalPos2D();
    const float halfWidth = std::fabs(ball.y());
    int count = 0;
    const core::WorldModel::TPlayerPosMap& ours = wm().getOurGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = ours.begin(); it != ours.end(); ++it) {
        const Vector3f& p = it->second;
        if (-10.5f < p.x() && p.x() < ball.x() && -halfWidth < p.y() && p.y() < halfWidth)
            ++count;
    }
    return count > 1;
}

} // namespace soccer
