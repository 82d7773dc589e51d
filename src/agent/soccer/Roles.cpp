// Roles and positioning of the team player. The role (PlayerType) of the
// formation entry picks one behaviour; a behaviour either goes for the ball
// (dribble, shoot, defend, keep goal) or takes a position: the formation's
// strategic position, a support spot at an offset from the ball, the centre
// of my free space, or the keeper's cover point between the ball and our
// goal.
//
// Field frame as in Player.h. An offset (dx, dy) of the attacker family is
// subtracted from the ball: a positive dx stands behind the ball (towards
// our goal), a negative dy towards +y.

#include "soccer/TeamPlayer.h"

#include "core/WorldModel.h"
#include "math/TConvexPolygon.h"
#include "math/TLine2.h"

#include <algorithm>
#include <cmath>

namespace soccer {

using math::AngDeg;
using math::Vector2f;
using math::Vector3f;
typedef configuration::Formation F;

// The keeper's area reaches 1.8 m in front of our goal line: x below -8.7.
const float TeamPlayer::keeper_area_x = 1.8f - 10.5f;
const float TeamPlayer::keeper_area_half_width = 1.95f;
// shouldKeepGoal compares with <=, so a ball exactly 3.5 m from our goal centre still counts.
const float TeamPlayer::keep_goal_ball_dist = 3.5f;
// Keeps the cover point 0.2 m in front of our goal line at -10.5.
const float TeamPlayer::cover_min_x = -10.3f;

namespace {

// Every method here reads the one shared world model through this.
core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

const Vector2f opp_goal(10.5f, 0.0f);
const Vector2f our_goal(-10.5f, 0.0f);

} // namespace

// ---- the role table ----------------------------------------------------------------

TeamPlayer::TBehaviour TeamPlayer::roleBehaviour(PlayerType type)
{
    // Several roles share one behaviour. The central and sweeper defenders share the defender
    // family. The wing defender, centre midfielder and both general attacker types share
    // attackerCentralBehaviour, and so share its row of attackerOffset.
    switch (type) {
    case F::PT_GOALKEEPER:
        return &TeamPlayer::goalKeeperBehaviour;
    case F::PT_DEFENDER_CENTRAL:
    case F::PT_DEFENDER_SWEEPER:
        return &TeamPlayer::defenderSweeperBehaviour;
    case F::PT_DEFENDER_WING:
    case F::PT_MIDFIELDER_CENTER:
    case F::PT_ATTACKER_WING:
    case F::PT_ATTACKER_CENTRAL:
        return &TeamPlayer::attackerCentralBehaviour;
    case F::PT_ATTACKER_9:
        return &TeamPlayer::attacker9Behaviour;
    case F::PT_ATTACKER_8:
        return &TeamPlayer::attacker8Behaviour;
    case F::PT_ATTACKER_7:
        return &TeamPlayer::attacker7Behaviour;
    case F::PT_ATTACKER_6:
        return &TeamPlayer::attacker6Behaviour;
    case F::PT_ATTACKER_5:
        return &TeamPlayer::attacker5Behaviour;
    case F::PT_DEFENDER_4:
        return &TeamPlayer::defender4Behaviour;
    case F::PT_DEFENDER_3:
        return &TeamPlayer::defender3Behaviour;
    case F::PT_DEFENDER_2:
        return &TeamPlayer::defender2Behaviour;
    default: // the midfield sweeper and wing, the joystick, PT_NULL and anything else
        return &TeamPlayer::defaultBehaviour;
    }
}

std::string TeamPlayer::roleBehaviourName(PlayerType type)
{
    // Keyed by behaviour rather than by role, so roles that share a behaviour get the same name.
    static const struct
    {
        TBehaviour behaviour;
        const char* name;
    } names[] = {
        {&TeamPlayer::goalKeeperBehaviour, "goalKeeperBehaviour"},
        {&TeamPlayer::defenderSweeperBehaviour, "defenderSweeperBehaviour"},
        {&TeamPlayer::attackerCentralBehaviour, "attackerCentralBehaviour"},
        {&TeamPlayer::attacker9Behaviour, "attacker9Behaviour"},
        {&TeamPlayer::attacker8Behaviour, "attacker8Behaviour"},
        {&TeamPlayer::attacker7Behaviour, "attacker7Behaviour"},
        {&TeamPlayer::attacker6Behaviour, "attacker6Behaviour"},
        {&TeamPlayer::attacker5Behaviour, "attacker5Behaviour"},
        {&TeamPlayer::defender4Behaviour, "defender4Behaviour"},
        {&TeamPlayer::defender3Behaviour, "defender3Behaviour"},
        {&TeamPlayer::defender2Behaviour, "defender2Behaviour"},
        {&TeamPlayer::defaultBehaviour, "defaultBehaviour"},
    };
    // Each pointer that roleBehaviour can return has a row here, so the empty string is reached
    // for no role.
    const TBehaviour b = roleBehaviour(type);
    for (std::size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        if (names[i].behaviour == b)
            return names[i].name;
    return "";
}

// The offset is subtracted from the ball's intercept point by attackerBehaviour. A column is
// picked by our fastest team mate, so the supporters spread around whoever goes for the ball.
Vector2f TeamPlayer::attackerOffset(TBehaviour behaviour, unsigned int fastest)
{
    // columns: our fastest team mate 4, 5, 6, 7, 8, 9, any other number
    static const struct
    {
        TBehaviour behaviour;
        float d[7][2];
    } table[] = {
        {&TeamPlayer::attacker9Behaviour,
         {{7, 0}, {1.5f, -1.2f}, {3, -2.4f}, {3, 2.4f}, {1.5f, 1.2f}, {7, 0}, {7, 0}}},
        {&TeamPlayer::attacker8Behaviour,
         {{6, 0}, {3, -2.4f}, {3, 2.4f}, {1.5f, 1.2f}, {6, 0}, {1.5f, -1.2f}, {6, 0}}},
        {&TeamPlayer::attacker7Behaviour,
         {{5, 0}, {3, 2.4f}, {1.5f, 1.2f}, {5, 0}, {1.5f, -1.2f}, {3, -2.4f}, {5, 0}}},
        {&TeamPlayer::attacker6Behaviour,
         {{3, 0}, {1.5f, 1.2f}, {3, 0}, {1.5f, -1.2f}, {3, -2.4f}, {3, 2.4f}, {3, 0}}},
        {&TeamPlayer::attacker5Behaviour,
         {{4, 0}, {4, 0}, {1.5f, -1.2f}, {3, -2.4f}, {3, 2.4f}, {1.5f, 1.2f}, {4, 0}}},
        {&TeamPlayer::attackerCentralBehaviour,
         {{1.5f, 1.2f}, {1.5f, -1.2f}, {1.5f, 0}, {1.5f, 0}, {1.5f, 0}, {1.5f, 0}, {1.5f, 0}}},
    };
    // The wing attacker and the midfielder keep a fixed offset whoever is fastest, and are checked
    // before the table.
    if (behaviour == &TeamPlayer::attackerWingBehaviour)
        return Vector2f(1.5f, -1.2f);
    if (behaviour == &TeamPlayer::middleFielderBehaviour)
        return Vector2f(1.5f, 1.2f);
    // Numbers 4 to 9 give columns 0 to 5; 0 and every other number give column 6. Example: fastest
    // 5 gives column 1. For attacker8 that is (3, -2.4), so with the intercept point at (2, 1) the
    // spot is (-1, 3.4): 3 m behind the ball, towards +y.
    const unsigned int col = (fastest >= 4 && fastest <= 9) ? fastest - 4 : 6;
    for (std::size_t i = 0; i < sizeof(table) / sizeof(table[0]); ++i)
        if (table[i].behaviour == behaviour)
            return Vector2f(table[i].d[col][0], table[i].d[col][1]);
    // Any behaviour without a row, such as the goalkeeper's, stands 1.5 m straight behind the
    // ball.
    return Vector2f(1.5f, 0.0f);
}

// ---- positioning --------------------------------------------------------------------

Player::TActionPtr TeamPlayer::runStrategicPos()
{
    // The formation gives the spot for the present ball position. Only its x and y are used, and
    // the player faces the ball.
    const Vector3f s = configuration::Formation::calStrategicPosition(myFormation(), wm().getBallGlobalPos());
    return goTo(s.xy(), wm().getBallGlobalPos2D(), true, false);
}

Player::TActionPtr TeamPlayer::runOpenPos()
{
    const Vector2f me = wm().getMyOrigin2D();
    const Vector2f b = wm().getBallGlobalPos2D();
    const float pass_dist = 5.0f;
    // the box always reaches 0.5 m behind me
    const float minX = std::min(std::max(-10.5f, b.x() - pass_dist), me.x() - 0.5f);
    const float maxX = std::min(10.5f, b.x() + pass_dist);
    const float minY = std::max(-7.0f, b.y() - pass_dist);
    const float maxY = std::min(7.0f, b.y() + pass_dist);
    math::TVoronoi<float> cell;
    cell.create(Vector2f(minX, minY), Vector2f(maxX, minY), Vector2f(maxX, maxY), Vector2f(minX, maxY));
    if (!cell.setInnerPoint(me))
        return runStrategicPos();
    const unsigned int myNum = wm().getMyUnum();
    const core::WorldModel::TPlayerPosMap& ours = wm().getOurGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = ours.begin(); it != ours.end(); ++it)
        if (it->first != myNum)
            cell.cutByLine(math::Line2f::makeMidperpendicularFromTwoPoints(me, it->second.xy()));
    const core::WorldModel::TPlayerPosMap& opps = wm().getOppGlobalPos();
    for (core::WorldModel::TPlayerPosMap::const_iterator it = opps.begin(); it != opps.end(); ++it)
        cell.cutByLine(math::Line2f::makeMidperpendicularFromTwoPoints(me, it->second.xy()));
    // The centroid is the middle of my free space, away from every neighbour.
    const Vector2f target = cell.calCentroid();
    // The player faces halfway between the direction to the ball and the direction to the opponent
    // goal.
    const AngDeg direction = ((b - me).angle() + (opp_goal - me).angle()) / 2.0f;
    return goTo(target, direction, true, false);
}

Vector2f TeamPlayer::calGoalKeeperDefensePos() const
{
    // Our goal posts, on the goal line at y = ±1.05.
    const Vector2f L(-10.5f, 1.05f), R(-10.5f, -1.05f);
    const Vector2f b = wm().getBallGlobalPos2D();
    // The nearer post sets the reach. Along the bisector of the angles to the two posts, the point
    // lies that reach times the cosine of half the angle between them, less 0.5 m, away from the
    // ball. This puts the keeper 0.5 m ball-side of the posts' line for a ball square in front.
    const float dist = std::min((L - b).length(), (R - b).length());
    const AngDeg aL = (L - b).angle();
    const AngDeg aR = (R - b).angle();
    const AngDeg half = 0.5f * math::calClipAng(aL, aR);
    const AngDeg dir = math::calBisectorTwoAngles(aL, aR);
    Vector2f p = b + Vector2f(math::cosDeg(dir), math::sinDeg(dir)) * (dist * math::cosDeg(half) - 0.5f);
    // A ball position that is not a finite number would give a non-finite point. The keeper then
    // stands 0.5 m in front of the goal centre.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        p = Vector2f(-10.0f, 0.0f);
    // Keeps the point inside the posts at ±1.05.
    p.y() = std::max(-0.995f, std::min(0.995f, p.y()));
    // a ball behind our goal line would put the point behind it too
    p.x() = std::max(cover_min_x, p.x());
    return p;
}

Player::TActionPtr TeamPlayer::coverGoal()
{
    // Always returns the walk; there is no null case here.
    return goTo(calGoalKeeperDefensePos(), wm().getBallGlobalPos2D(), true, false);
}

// ---- behaviours ---------------------------------------------------------------------

Player::TActionPtr TeamPlayer::defaultBehaviour()
{
    // The heard fastest number is the team's view of who goes for the ball. Only that player
    // shoots; the rest hold formation.
    if (wm().getHearOurFastestToBallNum() == wm().getMyUnum())
        return shoot();
    return runStrategicPos();
}

bool TeamPlayer::shouldKeepGoal() const
{
    const Vector2f me = wm().getMyOrigin2D();
    // All three must hold: inside the keeper's area in x and in |y|, and the ball near our goal.
    return me.x() < keeper_area_x && std::fabs(me.y()) < keeper_area_half_width &&
           (wm().getBallGlobalPos2D() - our_goal).length() <= keep_goal_ball_dist;
}

Player::TActionPtr TeamPlayer::goalKeeperBehaviour()
{
    if (shouldKeepGoal()) {
        TActionPtr act = keepGoal();
        // keepGoal can give no action; the keeper then goes on as if no save were due.
        if (act)
            return act;
    }
    if (wm().amIFastestToBallOfOurTeam()) {
        TActionPtr act = shoot();
        // The shot is taken only when isSpaceAhead gives 0 for 1.5 m towards the opponent goal, or
        // when the ball is within 2 m of that goal.
        if (act && (isSpaceAhead(opp_goal, 1.5f) == 0 || (wm().getBallGlobalPos2D() - opp_goal).length() < 2.0f))
            return act;
        // Defends only within 5.4 m of our goal line (x below -5.1), and only when an opponent is
        // known and within 1 m of me. Otherwise the keeper plays on as the central attacker.
        if (wm().getMyOrigin2D().x() < 5.4f - 10.5f && wm().getOppClosestToMe() != 0 &&
            wm().getOppClosestToMeDistance() < 1.0f)
            return defense();
        return attackerCentralBehaviour();
    }
    // Not fastest: the keeper covers the goal even when it stands far from it.
    return coverGoal();
}

Player::TActionPtr TeamPlayer::defenderBehaviour()
{
    // Dribbles only when the heard number and my own estimate both name me.
    if (wm().getHearOurFastestToBallNum() == wm().getMyUnum() && wm().amIFastestToBallOfOurTeam())
        return dribble(opp_goal);
    // Defends once the ball is more than 6 m into our half, within 6 m of our goal line.
    if (wm().getBallGlobalPos2D().x() < -4.5f)
        return defense();
    return runStrategicPos();
}

Player::TActionPtr TeamPlayer::defender4Behaviour()
{
    return defenderBehaviour();
}
Player::TActionPtr TeamPlayer::defender3Behaviour()
{
    return defenderBehaviour();
}
Player::TActionPtr TeamPlayer::defender2Behaviour()
{
    return defenderBehaviour();
}
Player::TActionPtr TeamPlayer::defenderSweeperBehaviour()
{
    return defenderBehaviour();
}

Player::TActionPtr TeamPlayer::defenderWingBehaviour()
{
    if (wm().amIFastestToBallOfOurTeam()) {
        // Dribbles when isSpaceAhead gives 0 for 3 m towards the goal; otherwise kicks towards it.
        if (isSpaceAhead(opp_goal, 3.0f) == 0)
            return dribble(opp_goal);
        return kickTo(opp_goal, true, false);
    }
    if (wm().getBallGlobalPos2D().x() < -4.5f)
        return defense();
    return runStrategicPos();
}

Player::TActionPtr TeamPlayer::attackerBehaviour(TBehaviour self)
{
    if (wm().amIFastestToBallOfOurTeam1())
        return dribble(opp_goal);
    // The spot follows the point where the ball will be met, not the ball itself. The player faces
    // direction 0, along +x.
    const Vector2f spot = wm().getInterceptBallGlobalPos2D() - attackerOffset(self, wm().getOurFastestToBallNum());
    return goTo(spot, 0.0f, true, false);
}

// Each wrapper passes its own pointer, so attackerOffset finds the row of the role that called it.
Player::TActionPtr TeamPlayer::attacker9Behaviour()
{
    return attackerBehaviour(&TeamPlayer::attacker9Behaviour);
}
Player::TActionPtr TeamPlayer::attacker8Behaviour()
{
    return attackerBehaviour(&TeamPlayer::attacker8Behaviour);
}
Player::TActionPtr TeamPlayer::attacker7Behaviour()
{
    return attackerBehaviour(&TeamPlayer::attacker7Behaviour);
}
Player::TActionPtr TeamPlayer::attacker6Behaviour()
{
    return attackerBehaviour(&TeamPlayer::attacker6Behaviour);
}
Player::TActionPtr TeamPlayer::attacker5Behaviour()
{
    return attackerBehaviour(&TeamPlayer::attacker5Behaviour);
}
Player::TActionPtr TeamPlayer::attackerCentralBehaviour()
{
    return attackerBehaviour(&TeamPlayer::attackerCentralBehaviour);
}
// Passes its own pointer, which attackerOffset matches before the table, so this behaviour gets
// the fixed (1.5, -1.2) offset.
Player::TActionPtr TeamPlayer::attackerWingBehaviour()
{
    return attackerBehaviour(&TeamPlayer::attackerWingBehaviour);
}
// Passes its own pointer and gets the fixed (1.5, 1.2) offset, which stands towards -y, opposite
// the wing attacker.
Player::TActionPtr TeamPlayer::middleFielderBehaviour()
{
    return attackerBehaviour(&TeamPlayer::middleFielderBehaviour);
}

} // namespace soccer
