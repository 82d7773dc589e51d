#ifndef SOCCER_PLAYER_H
#define SOCCER_PLAYER_H

// The soccer agent's base: the decision cycle that the think thread runs once
// per perception, the two roots of motion (the root task and the balance
// watch) and the skills with which the play-mode handlers act.
//
// One cycle (think): the goalkeeper sets the team's formation type, rebuilds
// the pass zones once per second of game time and says the team message;
// every player then reads what it heard, moves its head and hands the cycle
// to the handler of the play mode. The cycle's action joins, in this order,
// the goalkeeper's say, the head action and the handler's action. The head
// action carries zero speeds for the body joints, so the handler's joint
// speeds, which come later in the same command, are the ones the server
// applies.
//
// Field frame of the world model: metres, our goal line at x = -10.5 (posts
// at y = +-1.05), the opponent goal at x = 10.5; directions in degrees
// counter-clockwise from +x, in [-180, 180]. Every skill returns the cycle's
// action (null: nothing to send) and runs on the think thread only.

#include "core/Agent.h"

#include "configuration/Formation.h"
#include "math/Angle.h"
#include "math/TVector.h"
#include "task/BasicKick.h"
#include "task/KeepBalance.h"
#include "task/Task.h"

#include <boost/shared_ptr.hpp>

namespace action {
class BeamAction;
}

namespace soccer {

/** The goalkeeper's posture: the balance watch's states under the same values. */
enum GoalKeeperState
{
    LIED_STATE = task::KeepBalance::LIED_STATE,
    LYING_STATE = task::KeepBalance::LYING_STATE,
    DIVED_STATE = task::KeepBalance::DIVED_STATE,
    DIVING_STATE = task::KeepBalance::DIVING_STATE,
    LEFTFALL_STATE = task::KeepBalance::LEFTFALL_STATE,
    RIGHTFALL_STATE = task::KeepBalance::RIGHTFALL_STATE,
    BALANCE_STATE = task::KeepBalance::BALANCE_STATE
};

class Player : public core::Agent
{
public:
    typedef boost::shared_ptr<action::Action> TActionPtr;
    typedef configuration::Formation::FormationType FormationType;
    typedef configuration::Formation::FormationData FormationData;

    /** Farthest distance from the goal centre at which a shot is tried (m). */
    static const float max_shoot_distance;
    /** Narrowest opening of the goal worth a shot (degrees). */
    static const float min_shoot_angle;
    /** Narrowest opening worth dribbling through (degrees). */
    static const float min_dribble_angle;
    /** The remembered shot is dropped once the ball is this far from where it was chosen (m). */
    static const float shot_memory_dist;
    /** After a beam to a spot, the robot is beamed there again only when farther away than this (m) ... */
    static const float beam_retry_dist;
    /** ... and this long (s) after the beam. */
    static const float beam_settle_time;
    /** Calls of beamAndInit further apart than this (s) belong to different beaming phases. */
    static const float beam_phase_gap;
    /** A beam to the same spot is sent again at most this often in a phase (a lost beam). */
    static const int max_beam_retries;
    /** The legs hold the start pose "init" when every leg joint is within this of it (degrees) ... */
    static const float start_pose_leg_err;
    /** ... and after joining the squat waits for that at most this long (s of server time). */
    static const float start_pose_wait;

    Player();
    ~Player() override;

    /** Start-up: connect and announce the robot, read the first perception, send the init command. */
    bool init() override;

    /** One decision cycle; always an action::Actions (say, head, handler; null parts left out). */
    TActionPtr think() override;

    /** A say of the status sentence for receiver @p p_recvNum (not used by the agent). */
    virtual TActionPtr mysay(int p_recvNum, bool p_isFall, float p_bx, float p_by, float p_rx, float p_ry);

    /** Writes every heard message of the newest perception into the world model (the last one wins). */
    void myhear();

    /** The team's formation type from where the opponents stand. */
    FormationType chooseFormation() const;

    /**
     * Takes in one message of the start-up, with @p lastAction, the command
     * sent last (none: the world model predicts nothing); false, with "@p who
     * <why the messages ended> @p stage" (e.g. "the server closed the link")
     * or the refusal on standard error, when no message came or the world
     * model refuses it.
     */
    static bool startupMessage(const boost::shared_ptr<perception::Perception>& p, const char* who,
                               const char* stage,
                               const boost::shared_ptr<const action::Action>& lastAction =
                                   boost::shared_ptr<const action::Action>());

    /** The head action: the head camera with vision, else the stored search speeds. */
    static TActionPtr headAction();

    /**
     * This player's formation entry: the configuration's, or a blank entry
     * (type PT_NULL, zero beams) while none is selected.
     */
    const FormationData& myFormation() const;
    bool isGoalKeeper() const;

    /** Tests only: use @p data as this player's formation entry (null: the configuration's again). */
    void setFormationForTest(const FormationData* data) { mTestFormation = data; }

    // ---- skills ---------------------------------------------------------

    TActionPtr goTo(const math::Vector2f& stopPos, math::AngDeg dir, bool avoidBall, bool is4Kick);
    TActionPtr goToSlow(const math::Vector2f& stopPos, math::AngDeg dir, bool avoidBall, bool is4Kick);
    TActionPtr goTo(const math::Vector2f& stopPos, const math::Vector2f& lookAt, bool avoidBall, bool is4Kick);
    TActionPtr goToSlow(const math::Vector2f& stopPos, const math::Vector2f& lookAt, bool avoidBall, bool is4Kick);
    /**
     * Beams to (x, y, direction) and takes the start pose; only "squat" once
     * standing within 0.05 m of the spot or, after a beam there in this
     * phase, within beam_retry_dist. After joining, until the legs have
     * first held the start pose (every leg joint within start_pose_leg_err,
     * for at most start_pose_wait after the first call), the start pose is
     * played instead of the squat; a beam sent while they did not is sent
     * once more when they do. That start-up lasts as long as the play mode
     * of the first call: in a later play mode neither the wait nor its
     * beams are left.
     */
    TActionPtr beamAndInit(const math::Vector3f& beamPos);
    TActionPtr kickTo(const math::Vector2f& goal, bool maxForce, bool walkSlow);
    TActionPtr kickToTT(const math::Vector2f& goal, bool maxForce, bool walkSlow);
    TActionPtr kickBetween(const math::Vector2f& goalLeft, const math::Vector2f& goalRight);
    TActionPtr walkToBall();
    boost::shared_ptr<task::BasicKick> chooseKickType(const math::Vector2f& goal, bool maxForce);
    /** True: kick with the left leg. */
    bool chooseKickFoot(const math::Vector2f& goal) const;
    /** True when the ball is nearer to the left foot. */
    bool chooseKickFoot2(const math::Vector2f& goal) const;
    /** The kick height estimate for a kick mode over the distance from @p ballPos to @p target. */
    float calKickHeight(const math::Vector2f& target, const math::Vector2f& ballPos,
                        task::Kick::KickMode mode) const;
    /** The first opponent (by number) within @p dist in the cone towards @p goal; 0 when none. */
    int isSpaceAhead(const math::Vector2f& goal, float dist) const;
    /** The middle of the widest free opening of the segment x, [miny, maxy] seen from @p pos. */
    math::Vector2f chooseLargestAttackAngle(float x, float miny, float maxy, const math::Vector2f& pos,
                                            math::AngDeg& maxAng) const;
    TActionPtr shoot();
    TActionPtr dribble(const math::Vector2f& goal);
    TActionPtr dribble();
    TActionPtr clearBall();
    TActionPtr defense();
    TActionPtr runDefensePos();
    TActionPtr pass(bool walkSlow);
    math::Vector2f calPassPoint(unsigned int num) const;
    boost::shared_ptr<action::BeamAction> randomBeam() const;
    bool isPassingToMe() const;
    bool amIFreeToShoot(unsigned int num) const;

    /** The pass point of the last pass (the best zone's centre when that pass was chosen). */
    const math::Vector2f& lastPassPoint() const { return mLastPassPoint; }
    /** The remembered shot: when it was chosen, its opening, its aim and where the ball was. */
    bool hasShotMemory() const { return mHasShot; }
    float shotTime() const { return mShotTime; }
    math::AngDeg shotAngle() const { return mShotMaxAng; }
    const math::Vector2f& shotPoint() const { return mShotPoint; }
    /** Tests only: forget the remembered shot and the last pass point. */
    void resetSkillMemoryForTest();

    // ---- the goalkeeper's save (torso frame: x to the right, y forward) ----

    /** Cycles of ball prediction (0.02 s each) that the save looks ahead. */
    static const int keep_goal_steps;
    /** A crossing point further than this to a side of my facing line (m) picks that side. */
    static const float fall_bias;

    /** The save: dive, hold the dived posture, or the balance watch; null: nothing to do. */
    TActionPtr keepGoal();
    GoalKeeperState updateGoalKeeperState();
    /** More than 2 of the last 5 cycles predicted the ball on or behind our goal line @p n steps ahead. */
    bool isBallWillInAfterNSteps(int n);
    /** More than 2 of the last 5 cycles predicted the ball to pass into my reach band @p n steps ahead. */
    bool isBallWillCrossMeAfterNStps(int n);
    /** The side on which the ball will pass me; UNKNOWN when it does not or comes straight at me. */
    task::Direction calFallDirection(int n);
    /** Half the foot length plus the ball radius plus 0.03 m: the band in front of me that I reach. */
    static float keeperReach();
    /**
     * Another reading of the same save, which the behaviour does not ask:
     * more than 2 of the last 5 cycles saw the ball heading between the
     * points (-9, -1.05) and (-9, 1.05) and predicted it keep_goal_steps
     * ahead nearer than half the foot length plus the ball radius in front
     * of me, and the ball is now further than keeperReach() in front of me.
     * Votes once per simulation cycle and keeps the prediction of the newest
     * vote in ballPredictedPos (field frame).
     */
    bool isGoal();
    /**
     * With isGoal(): the side at which the line from the ball to its
     * predicted position (torso frame) crosses the forward distance of half
     * the foot length plus the ball radius, further than fall_bias from my
     * facing line; UNKNOWN otherwise.
     */
    task::Direction calFallDirection();
    /** The ball's position keep_goal_steps ahead, as the newest vote of isGoal() predicted it. */
    const math::Vector3f& getBallPredictedPos() const { return ballPredictedPos; }
    /** The side the last dive went to (UNKNOWN: none since the keeper last stood). */
    task::Direction lastDiveDirection() const { return mDiveDir; }
    /** Tests only: forget the save's vote histories and the last dive. */
    void resetGoalKeeperForTest();

protected:
    // ---- play-mode handlers (our side first in each pair) -----------------
    virtual TActionPtr playPlayOn() = 0;
    virtual TActionPtr playBeforeKickOff() = 0;
    virtual TActionPtr playOurKickOff() = 0;
    virtual TActionPtr playOppKickOff() = 0;
    virtual TActionPtr playOurKickIn() = 0;
    virtual TActionPtr playOppKickIn() = 0;
    virtual TActionPtr playOurCornerKick() = 0;
    virtual TActionPtr playOppCornerKick() = 0;
    virtual TActionPtr playOurGoalKick() = 0;
    virtual TActionPtr playOppGoalKick() = 0;
    virtual TActionPtr playOurOffSide() = 0;
    virtual TActionPtr playOppOffSide() = 0;
    virtual TActionPtr playGameOver() = 0;
    virtual TActionPtr playOurGoal() = 0;
    virtual TActionPtr playOppGoal() = 0;
    virtual TActionPtr playOurFreeKick() = 0;
    virtual TActionPtr playOppFreeKick() = 0;

    // ---- pair dispatchers: our side's handler or the opponent's ------------
    TActionPtr playKickOff();
    TActionPtr playKickIn();
    TActionPtr playCornerKick();
    TActionPtr playGoalKick();
    TActionPtr playOffSide();
    TActionPtr playGoal();
    TActionPtr playFreeKick();

    /** The handler of the present play mode (unknown modes: a warning, then play-on). */
    TActionPtr playByMode();

    /// root of the motion task tree (open, no parent)
    task::Task mTask;
    /// the balance watch, asked first by every motion skill
    task::KeepBalance mBalance;

private:
    /** Our side's handler when our side matches the pair's mode, else the opponent's. */
    bool isOurMode(serversetting::TPlayMode left, serversetting::TPlayMode right) const;

    math::Vector3f ballPredictedPos;
    const FormationData* mTestFormation;

    // the save's vote histories (newest first) and the simulation time of their last refresh
    float mBallInTime;
    bool mBallInVotes[5];
    float mCrossMeTime;
    bool mCrossMeVotes[5];
    float mGoalTime;
    bool mGoalVotes[5];
    // the side of the dive under way or just made; the hold keeps to it
    task::Direction mDiveDir;

    // remembered shot
    bool mHasShot;
    float mShotTime;
    math::AngDeg mShotMaxAng;
    math::Vector2f mShotPoint;
    math::Vector2f mShotBall;
    // last pass point
    math::Vector2f mLastPassPoint;

    // the last beam of the present beaming phase (time -1: none) and the last call of beamAndInit
    math::Vector3f mBeamSpot;
    float mBeamTime;
    float mBeamCallTime;
    int mBeamRetries;
    // the start-up's wait for the legs in the start pose (see beamAndInit):
    // they have held it since joining, or the wait has run out, or the
    // start-up is over; the wait has been reported; the last beam was sent
    // with the legs out of the pose; the beams still to send once they hold
    // it; the server time of the first beamAndInit (-1: none yet) and the
    // play mode then, whose end ends the start-up
    bool mStartPoseHeld;
    bool mStartPoseAwaited;
    bool mBeamedOutOfPose;
    int mStartPoseBeams;
    float mStartPoseSince;
    serversetting::TPlayMode mStartUpMode;

    enum StartPose
    {
        START_POSE_AWAITED,
        START_POSE_HELD,
        START_POSE_GIVEN_UP
    };
    /** Where the start-up's wait for the legs in the start pose stands at server time @p now. */
    StartPose startPose(float now);
};

} // namespace soccer

#endif
