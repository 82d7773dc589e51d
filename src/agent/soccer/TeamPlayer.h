#ifndef SOCCER_TEAMPLAYER_H
#define SOCCER_TEAMPLAYER_H

// The soccer agent that the program runs: the player's start-up, which
// waits for the server's uniform number and beams the robot onto the field,
// and the seventeen play-mode handlers. During play every player acts by
// the role (PlayerType) of its formation entry: going for the ball
// (dribble, shoot, defend, keep goal) or taking a position (the formation's
// strategic position, a support spot relative to the ball, a free-space
// spot, the goalkeeper's cover point).
//
// Field frame as in Player.h: metres, our goal centre at (-10.5, 0), the
// opponent goal centre at (10.5, 0); directions in degrees. Think thread
// only, except init, which runs on the main thread before the threads start.

#include "Singleton.h"
#include "core/WorldModel.h"
#include "soccer/Player.h"

#include <chrono>
#include <string>

namespace soccer {

class TeamPlayer : public Player, public Singleton<TeamPlayer>
{
public:
    typedef configuration::Formation::PlayerType PlayerType;
    /** A role behaviour of the team player. */
    typedef TActionPtr (TeamPlayer::*TBehaviour)();

    /** The offset of playBeforeKickOff's beam from the formation spot (x, y, direction). */
    static const math::Vector3f before_kick_off_offset;
    /** The keeper's area: x below this (m) ... */
    static const float keeper_area_x;
    /** ... and |y| below this (m). */
    static const float keeper_area_half_width;
    /** The save runs when the ball is this close to our goal centre (m, inclusive). */
    static const float keep_goal_ball_dist;
    /** The cover point keeps this far in front of our goal line (m). */
    static const float cover_min_x;

    TeamPlayer();
    ~TeamPlayer() override;

    /** Start-up: the player's handshake, the wait for a uniform number, one beam to the before-kick-off spot. */
    bool init() override;
    /** How long the wait for a uniform number lasts before it is said on standard error. */
    static const std::chrono::milliseconds unum_wait_notice_delay;
    /** The line that says the wait: the number and team asked for. */
    static std::string unumWaitNotice();

    /** The behaviour that play-on runs for a role, and its name. */
    static TBehaviour roleBehaviour(PlayerType type);
    static std::string roleBehaviourName(PlayerType type);
    /** The spot that a role walks to on the opponent's goal kick; false: the role plays its behaviour. */
    static bool oppGoalKickSpot(PlayerType type, math::Vector2f& spot);
    /** The attacker family's support offset from the ball for a behaviour and our fastest team mate. */
    static math::Vector2f attackerOffset(TBehaviour behaviour, unsigned int fastest);

    /** The goalkeeper's cover point between the ball and our goal. */
    math::Vector2f calGoalKeeperDefensePos() const;
    /** Walks to the cover point, facing the ball. */
    TActionPtr coverGoal();
    /** I stand inside the keeper's area and the ball is within keep_goal_ball_dist of our goal centre. */
    bool shouldKeepGoal() const;

    bool isPassing() const { return mIsPassing; }
    bool isAllAttack() const { return mAllAttack; }
    /** Tests only: the state of a new team player (root, balance watch, save and skill memory, flags). */
    void resetForTest();

    // ---- role behaviours and positioning ------------------------------------
    TActionPtr runStrategicPos();
    TActionPtr runOpenPos();
    TActionPtr defaultBehaviour();
    TActionPtr goalKeeperBehaviour();
    TActionPtr defender4Behaviour();
    TActionPtr defender3Behaviour();
    TActionPtr defender2Behaviour();
    TActionPtr defenderSweeperBehaviour();
    TActionPtr defenderWingBehaviour();
    TActionPtr attacker9Behaviour();
    TActionPtr attacker8Behaviour();
    TActionPtr attacker7Behaviour();
    TActionPtr attacker6Behaviour();
    TActionPtr attacker5Behaviour();
    TActionPtr attackerCentralBehaviour();
    TActionPtr attackerWingBehaviour();
    TActionPtr middleFielderBehaviour();

    // ---- dead balls and the late game -----------------------------------------
    /** The kicker's run-up point lies this far behind the ball (m). */
    static const float run_up_dist;
    /** The point the kicker aims at when nobody can receive its pass: the opponent goal centre. */
    static const math::Vector2f dead_ball_shot_point;

    /** Our kick-in, corner kick or free kick: the central attacker kicks, the others take positions. */
    TActionPtr playOurDeadBall();
    /** The opponent's kick-in or corner kick: the team takes defending positions. */
    TActionPtr playOppDeadBall();
    /** Less than 150 s left and behind, or goalless with the ball mostly in their half. */
    bool shouldAllAttack() const;
    /** More than one team mate between our goal line and the ball, within the ball's |y| (not used by the agent).
     */
    bool isDefenseStable() const;

    /**
     * The team mate that the dead-ball kicker @p me at @p myPos passes to,
     * among the positions @p ours that the world model holds: the most
     * advanced one ahead of me (the lowest number among equals); when nobody
     * is ahead, number 5 (6 when I am 5) if its position is held. 0 when
     * there is none of these: the kicker shoots at dead_ball_shot_point.
     */
    static unsigned int deadBallReceiver(unsigned int me, const math::Vector2f& myPos,
                                         const core::WorldModel::TPlayerPosMap& ours);
    /**
     * The kicker keeps walking to its run-up point (rather than kicking now)
     * while it has not started the kick and the walk has an action; when it
     * stands more than 0.1 m wider of the field's long axis than the ball,
     * only while it does not walk within 60 degrees of the way to the axis.
     */
    static bool keepWalkingToRunUp(const math::Vector2f& ball, const math::Vector2f& me, math::AngDeg walkDir,
                                   bool isPassing, bool hasWalk);

    // ---- play-mode handlers (public for tests; the cycle calls them through the player) ----
    TActionPtr playPlayOn() override;
    TActionPtr playBeforeKickOff() override;
    TActionPtr playOurKickOff() override;
    TActionPtr playOppKickOff() override;
    TActionPtr playOurKickIn() override;
    TActionPtr playOppKickIn() override;
    TActionPtr playOurCornerKick() override;
    TActionPtr playOppCornerKick() override;
    TActionPtr playOurGoalKick() override;
    TActionPtr playOppGoalKick() override;
    TActionPtr playOurOffSide() override;
    TActionPtr playOppOffSide() override;
    TActionPtr playGameOver() override;
    TActionPtr playOurGoal() override;
    TActionPtr playOppGoal() override;
    TActionPtr playOurFreeKick() override;
    TActionPtr playOppFreeKick() override;

    /** Squat in place, dropping what the root runs; a fallen robot gets up first. */
    TActionPtr stillPose();
    /** The handler of the present play mode. */
    TActionPtr dispatch() { return playByMode(); }
    task::Task& root() { return mTask; }
    task::KeepBalance& balance() { return mBalance; }

private:
    /** Beams to @p spot unless the balance watch is getting the robot up. */
    TActionPtr beamUnlessFallen(const math::Vector3f& spot);
    /** The attacker family: dribble when fastest, else the support spot of @p self's offset. */
    TActionPtr attackerBehaviour(TBehaviour self);
    /** The defender family. */
    TActionPtr defenderBehaviour();
    /** Our dead ball's kicker: the run-up behind the ball, then the pass (or the shot). */
    TActionPtr deadBallKicker();

    bool mIsPassing;
    bool mAllAttack;
};

} // namespace soccer

#endif
