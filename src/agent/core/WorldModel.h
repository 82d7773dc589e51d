#ifndef CORE_WORLDMODEL_H
#define CORE_WORLDMODEL_H

// Everything the agent believes about itself, the ball and the other
// players, updated once per received perception on the think thread.
//
// An update keeps the perception in a bounded history, predicts the next
// perception from the action performed last, places the camera on the field
// (on a robot standing on its feet: its height and tilt from the posture,
// the rest from the flags seen and where the feet stood before; off its
// feet: from the flags alone, or the torso kept as it was), runs the forward
// kinematics of the whole body from it, works out the posture and the
// support foot, and tracks the ball (motion model plus one Kalman filter per
// axis) and the other players seen.
//
// Threads: everything runs on the think thread except getGameTime() and
// getOurTeamIndex(), which any thread may call while an update runs.

#include "Singleton.h"
#include "SoccerDefines.h"
#include "configuration/Formation.h"
#include "core/Localization.h"
#include "core/PlayerMemory.h"
#include "math/Matrix.h"
#include "math/TConvexPolygon.h"
#include "math/TVector.h"
#include "perception/ExtenedKalmanFilter.h"
#include "perception/Perception.h"
#include "robot/humanoid/Humanoid.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <deque>
#include <map>

namespace action {
class Action;
}

namespace core {

class WorldModel : public Singleton<WorldModel>
{
public:
    typedef boost::shared_ptr<perception::Perception> TPerceptionPtr;
    typedef std::deque<TPerceptionPtr> TPerceptionDeque;
    typedef std::map<unsigned int, math::Vector3f> TPlayerPosMap;
    typedef std::map<unsigned int, math::TransMatrixf> TBoneTransMap;
    typedef robot::humanoid::Humanoid::ESkeleton ESkeleton;
    typedef configuration::Formation::FormationType FormationType;
    typedef boost::shared_ptr<const action::Action> TActionPtr;
    /** Gives the action performed last (null before the first). */
    typedef boost::function<TActionPtr()> TLastActionProvider;

    /** Number of perceptions the history keeps. */
    static constexpr unsigned int max_perception_size = 100;
    /**
     * Simulation times (s) at or beyond this size are refused: a float time
     * there can no longer tell the 20 ms steps apart.
     */
    static constexpr float max_sim_time = 100000.0f;
    /**
     * The clock's rule. A perception up to this (s) newer than the newest
     * one held continues the clock and is taken at once. One farther from
     * it, ahead or behind, is a jump: refused, unless max_time_jump_run
     * perceptions in a row confirm the new clock (each newer than the one
     * before, by no more than this), whose last one then starts a new
     * history. A perception that continues the clock ends any such run, so
     * a lone jump of any size holds off no real perception.
     * 25 cycles: a lagging server or a slow cycle skips a few.
     */
    static constexpr float max_clock_step = 0.5f;
    static constexpr int max_time_jump_run = 3;
    /** Marker position of a player the model does not hold. */
    static const math::Vector3f mIllegalPos;

    /**
     * Sets up the vision's tables (our team name from the option teamname
     * when the configuration has read one) and the initial state. Build it
     * after the command line has been read and before the threads start.
     */
    WorldModel();
    ~WorldModel();

    // ---- update ---------------------------------------------------------

    /**
     * Takes in a new perception with the action performed last (from the
     * provider, see setLastActionProvider). False, with nothing changed,
     * for a null perception, one that is not newer than the newest held, or
     * one whose time is not finite, too large or a jump that is not
     * confirmed (see max_sim_time and max_clock_step): such a time is
     * refused for its own perception only and never becomes the clock.
     * One exception: when the newest perception held stepped more than one
     * cycle ahead of the one before it, and this one lies between the two,
     * the newest was a lone frame: it leaves the history (with the goal it
     * counted and its flag sighting) and this one is taken in its place.
     */
    bool update(TPerceptionPtr p);
    /** The same with the last performed action given directly. */
    bool update(TPerceptionPtr p, TActionPtr lastAction);
    /**
     * The time of a perception that came before the next one handed to
     * update and is passed over: it counts for the clock's rule (it goes on
     * with the clock, or belongs to a jump) as if it had been taken in.
     */
    void passOver(float now);

    /**
     * Where update(p) gets the last performed action from; the agent sets
     * it to its own getLastAction. Without a provider no prediction is made.
     */
    void setLastActionProvider(const TLastActionProvider& provider) { mLastActionProvider = provider; }

    /** Back to the state of a new world model (history, self, ball, players, goals, bookkeeping). */
    void reset();

    // ---- perception, time and game state ----------------------------------

    const perception::Perception& lastPerception() const { return *mPerceptions.back(); }
    const perception::Perception& predictedPerception() const { return mPredictedPerception; }
    const TPerceptionDeque& getPerceptions() const { return mPerceptions; }
    /** Number of accepted updates. */
    unsigned int getSimCycle() const { return mSimCycle; }
    /** Simulation time of the first accepted update. */
    float getStartSimTime() const { return mStartSimTime; }
    float getSimTime() const { return lastPerception().time().now(); }
    /** Time between the newest two perceptions minus one step: 0.02 per missed cycle. */
    float getLostSimTime() const { return mLostSimTime; }
    /**
     * The mean interval between the perceptions of the history as a whole
     * number of 0.02 s steps (a fraction of 0.2 step or more counts as a
     * step); 0.02 while fewer than two perceptions have been received.
     */
    float getAverageStepTime() const;
    /** Game time of the newest perception. Safe from any thread. */
    float getGameTime() const { return mGameTime.load(std::memory_order_relaxed); }
    serversetting::TPlayMode getPlayMode() const { return lastPerception().getPlayMode(); }
    /** The newest two perceptions differ in play mode. */
    bool isGameStateChanged() const;
    /** Our side as the server reported it. Safe from any thread. */
    serversetting::TTeamIndex getOurTeamIndex() const;
    /** Our uniform number; 0 until the server has given one. */
    unsigned int getMyUnum() const;
    int getOurGoal() const { return mOurGoal; }
    int getOppGoal() const { return mOppGoal; }
    float timeAfterLastSeeEnoughFlags() const { return getSimTime() - mLastTimeSeeEnoughFlags; }
    /** Flags and goal posts in the newest vision; 0 without vision. */
    int getFlagNumbersISee() const;
    bool canISeeTheBall() const;
    /** The newest vision received (kept across cycles without vision); may be null. */
    boost::shared_ptr<const perception::Vision> getLatestVision() const { return latestV; }
    /** Gyroscope 0 of the newest perception, degrees per second. */
    const math::Vector3f& getMyGyroRate() const;
    /** Accelerometer 0 of the newest perception, m/s^2. */
    const math::Vector3f& getMyAccelerometer() const;
    bool isTouch(unsigned int id) const;
    bool isDoubleSupport() const;
    const math::Vector3f& getFeetForce() const { return mFeetForce; }
    ESkeleton getMySupportFoot() const { return mMySupportBone; }
    bool amILying() const { return mAmILying; }

    // ---- shared bookkeeping of motion and behaviour ------------------------

    void setHearOurFastestToBallNum(unsigned int num) { mHearOurFastestToBall = num; }
    unsigned int getHearOurFastestToBallNum() const { return mHearOurFastestToBall; }
    void setNowFormation(FormationType ft) { nowFT = ft; }
    FormationType getNowFormation() const { return nowFT; }
    void setBestZone(int x, int y)
    {
        bestZoneX = x;
        bestZoneY = y;
    }
    int getBestZoneX() const { return bestZoneX; }
    int getBestZoneY() const { return bestZoneY; }
    void setDribbleSide(bool isLeft) { isLeftDribble = isLeft; }
    bool getDribbleSide() const { return isLeftDribble; }
    bool getKickWalk() const { return kickWalk; }
    void setSearchDir(bool right) { searchRight = right; }
    bool getSearchDir() const { return searchRight; }
    void setSearchChangeTime(float t) { searchChangeTime = t; }
    float getSearchChangeTime() const { return searchChangeTime; }
    void setSearchSpeedX(float x) { searchSpeed.x() = x; }
    void setSearchSpeedY(float y) { searchSpeed.y() = y; }
    math::Vector2f getSearchSpeed() const { return searchSpeed; }
    void setSearchFlagsDir(bool dir) { searchFlagsDir = dir; }
    bool getSearchFlagsDir() const { return searchFlagsDir; }
    void setLastCameraGreat(bool great) { isLastCameraGreat = great; }
    void setLastBallPol(const math::Vector3f& v) { lastBallPol = v; }
    /** The remembered ball reading moved by one cycle of head search motion. */
    math::Vector3f addPrePolBall();
    void setLastG2RPol(const math::Vector3f& v) { lastG2RPol = v; }
    math::Vector3f addPrePolG2R();
    /** The ball's polar reading in the newest vision that held the ball. */
    const math::Vector3f& getBallLaPol() const { return ballLaPol; }

    // ---- self -------------------------------------------------------------

    /** The camera's field transform. */
    const math::TransMatrixf& getVisionTrans() const { return mMyVisionMatrix; }
    const math::Vector3f& getMyGlobalPos() const { return mMyVisionMatrix.p(); }
    math::Vector2f getMyGlobalPos2D() const { return mMyVisionMatrix.p().xy(); }
    math::AngDeg getMyFaceDirection() const { return mMyFaceDirection; }
    /** The ground origin: the support foot's sole point, turned about z only. */
    const math::TransMatrixf& getMyOriginTrans() const { return mMyOriginMatrix; }
    const math::Vector3f& getMyOrigin() const { return mMyOriginMatrix.p(); }
    math::Vector2f getMyOrigin2D() const { return mMyOriginMatrix.p().xy(); }
    math::AngDeg getMyWalkDirection() const { return mMyWalkDirection; }
    /** A bone's field transform; the identity for an id the model lacks. */
    const math::TransMatrixf& getBoneTrans(unsigned int id) const;
    const math::TransMatrixf& getBoneTrans(ESkeleton part) const;
    const math::TransMatrixf& getJointTrans(unsigned int id) const { return getBoneTrans(id); }
    const math::TransMatrixf& getLeftFootTrans() const;
    const math::TransMatrixf& getRightFootTrans() const;
    const TBoneTransMap& getBoneTransMap() const { return mBoneTrans; }
    /** Torso angles about x, y and z, degrees. */
    const math::Vector3f& getMyBodyAng() const { return mMyBodyAng; }
    /** @p p in the torso's frame. */
    math::Vector3f getPosToBone(const math::Vector3f& p) const;
    math::Vector3f getBallPosToBone() const { return getPosToBone(mBallGlobalPos); }
    /**
     * Advances the dead reckoning by one step; its position: the camera on
     * the feet as they stood at the last fix, with this cycle's posture (a
     * robot whose feet stand still does not move).
     */
    math::Vector3f calMyGlobalPosByInte();
    /** The model keeps no own velocity: zero. */
    const math::Vector3f& getMyGlobalVel() const;
    bool isCloseToGoal() const;
    /** Dead-reckoning steps since the last fix from two or more flags. */
    int getInteFlag() const { return inteFlag; }
    /** The update placed the camera from the posture of a robot standing on its feet. */
    bool isPlacedOnFeet() const { return mOnGround; }
    const math::Vector3f& getLeftFootForceCenter() const { return mLeftFootForceCenter; }
    const math::Vector3f& getRightFootForceCenter() const { return mRightFootForceCenter; }
    const math::Vector3f& getFeetForcePoint() const { return mFeetForcePoint; }

    bool isStable() const;
    bool isLeftRolling() const;
    bool isLeftRolled() const;
    bool isRightRolling() const;
    bool isRightRolled() const;
    bool isDiving() const;
    bool isDived() const;
    bool isDived(math::AngDeg a) const;
    bool isLying() const;
    bool isLied() const;
    bool isLied(math::AngDeg a) const;
    bool isLeftFall() const;
    bool isLeftFall(math::AngDeg a) const;
    bool isRightFall() const;
    bool isRightFall(math::AngDeg a) const;
    bool isFall() const;

    // ---- ball and players ---------------------------------------------------

    const math::Vector3f& getBallGlobalPos() const { return mBallGlobalPos; }
    math::Vector2f getBallGlobalPos2D() const { return mBallGlobalPos.xy(); }
    /** The x and y of the ball estimate (not where the robot would meet it). */
    math::Vector2f getInterceptBallGlobalPos2D() const { return mBallGlobalPos.xy(); }
    const math::Vector3f& getBallGlobalVel() const { return mBallGlobalVel; }
    /**
     * Sightings that the ball filter has blended in since the estimate last
     * restarted from vision (0 just after a restart: the velocity is then one
     * difference of two noisy sightings, or zero).
     */
    int getBallSightingsSinceRestart() const { return mBallSightingsSinceRestart; }
    math::Vector2f getBallGlobalStopPos2D() const { return mBallGlobalStopPos.xy(); }
    const math::Vector3f& getBallAveragePos() const { return mBallAveragePos; }
    /** Time for the robot to reach the ball; -1 when it can't within 60 s. */
    float getMyInterceptBallTime() const { return mMyInterceptBallTime; }
    const math::Vector3f& getG1RGlobalPos() const { return mG1RGlobalPos; }
    const TPlayerPosMap& getOurGlobalPos() const { return mTeammateGlobalPos; }
    const TPlayerPosMap& getOppGlobalPos() const { return mOpponentGlobalPos; }
    /**
     * The team mates (without our own entry) and opponents seen lately:
     * those of the newest vision, and for a few seconds those it no longer
     * shows while their place is out of view (the walk's obstacles).
     */
    const TPlayerPosMap& getOurRecentGlobalPos() const { return mTeammateMemory.positions(); }
    const TPlayerPosMap& getOppRecentGlobalPos() const { return mOpponentMemory.positions(); }
    /** That player's position, or mIllegalPos. */
    const math::Vector3f& getOurGlobalPos(unsigned int unum) const;
    const math::Vector3f& getOppGlobalPos(unsigned int unum) const;
    math::Vector2f getOurGlobalPos2D(unsigned int unum) const { return getOurGlobalPos(unum).xy(); }
    math::Vector2f getOppGlobalPos2D(unsigned int unum) const { return getOppGlobalPos(unum).xy(); }
    unsigned int getOurFastestToBallNum() const { return mOurFastestToBall; }
    unsigned int getOurFastestToBallNum1() const { return mOurFastestToBall1; }
    float getOurFastestToBallTime() const { return mOurFastestToBallTime; }
    bool amIFastestToBallOfOurTeam() const { return mOurFastestToBall == getMyUnum(); }
    bool amIFastestToBallOfOurTeam1() const { return mOurFastestToBall1 == getMyUnum(); }
    unsigned int getOppFastestToBallNum() const { return mOppFastestToBall; }
    float getOppFastestToBallTime() const { return mOppFastestToBallTime; }
    const math::Vector3f& getOppFastestToBallPos() const { return getOppGlobalPos(mOppFastestToBall); }
    /**
     * How much earlier than the fastest opponent the robot reaches the ball
     * (positive: earlier). A side that can't reach the ball counts as
     * arriving at NEVER_TIME.
     */
    float howIFasterToBallThanOpps() const;
    unsigned int getOppClosestToMe() const { return mOppClosestToMe; }
    float getOppClosestToMeDistance() const { return mOppClosestToMeDist; }
    /** Advances a ball state by one 0.02 s step in place. */
    void predictBall(math::Vector3f& p, math::Vector3f& v) const;
    bool isBallToOurGoal() const;
    bool isPlayerInField(const math::Vector2f& p, float margin) const;
    bool isTouchBall(unsigned int footID) const;
    bool isGroundBall() const;
    bool isHaveOppInArea(const math::TConvexPolygon<float>& area) const;

    /** The time that stands for "can't reach the ball" in the fastest-player races. */
    static const float NEVER_TIME;

    /**
     * The player of @p players fastest to the ball estimate at @p speed;
     * @p minTime gets its time (penalties included). 0, with @p minTime
     * untouched, for an empty map. With @p aheadPenalty a player standing
     * ahead of the ball (larger x) loses one second.
     */
    unsigned int calFastestIdToBall(const TPlayerPosMap& players, float speed, float& minTime,
                                    bool aheadPenalty = false) const;
    unsigned int calFastestIdToBall1(const TPlayerPosMap& players, float speed, float& minTime) const
    {
        return calFastestIdToBall(players, speed, minTime, true);
    }
    /** The player nearest @p pos; 0, with @p minDist untouched, for an empty map. */
    static unsigned int calClosestIdToPosition(const math::Vector3f& pos, const TPlayerPosMap& players,
                                               float& minDist);

    // ---- test seam --------------------------------------------------------
    // Tests set the state that otherwise comes from the server; the agent
    // never calls these. Joints, sensors (accelerometer, gyroscope, foot
    // pressure) and vision readings come with the perceptions.

    /**
     * Makes @p last the newest perception without running the update
     * stages: the history is @p last alone (or @p last appended, with
     * @p keepHistory), the prediction a copy of it; simulation and game time
     * follow it, and when its vision holds two or more flags or the ball,
     * the time of the last view of enough flags and the last ball reading.
     */
    void setTestPerception(TPerceptionPtr last, bool keepHistory = false);
    void setTestPredictedPerception(const perception::Perception& predicted);
    /** Moves the newest perception and the prediction to simulation time @p t. */
    void setTestSimTime(float t);
    /** Torso angles about x, y and z, degrees. */
    void setTestBodyAngles(const math::Vector3f& ang);
    void setTestBall(const math::Vector3f& pos, const math::Vector3f& vel);
    /** The polar reading of the last vision that held the ball. */
    void setTestBallPol(const math::Vector3f& pol) { ballLaPol = pol; }
    void setTestLastTimeSeeEnoughFlags(float t) { mLastTimeSeeEnoughFlags = t; }
    /** The ground origin, and the walking direction that goes with it. */
    void setTestOrigin(const math::TransMatrixf& origin);
    /** The camera's field transform, and the facing direction that goes with it. */
    void setTestVisionTrans(const math::TransMatrixf& vision);
    /** A bone's field transform. */
    void setTestBoneTrans(ESkeleton part, const math::TransMatrixf& t);
    /**
     * The team mates and opponents held, by uniform number, as a vision at
     * the newest perception's time through the camera set last would show
     * them (the players seen lately remember them too).
     */
    void setTestPlayers(const TPlayerPosMap& ours, const TPlayerPosMap& opps);
    /** The newest vision received (null: none yet). */
    void setTestLatestVision(boost::shared_ptr<const perception::Vision> v) { latestV = v; }
    /**
     * The race to the ball: my intercept time (-1: can't reach it), the
     * opponent fastest to the ball (0: none) and its time.
     */
    void setTestBallRace(float myInterceptTime, unsigned int oppFastest, float oppFastestTime);
    /** Our team mate fastest to the ball, by both estimates (0: none). */
    void setTestOurFastest(unsigned int num);
    /** The sightings filtered since the ball estimate restarted (0: it just did). */
    void setTestBallSightings(int n) { mBallSightingsSinceRestart = n; }
    /** The goals counted so far: ours and the opponents'. */
    void setTestGoals(int ours, int opps);
    /** The remembered readings of the ball and the post G2R that the head search uses. */
    const math::Vector3f& getTestLastBallPol() const { return lastBallPol; }
    const math::Vector3f& getTestLastG2RPol() const { return lastG2RPol; }

private:
    bool updatePerception(TPerceptionPtr p, TActionPtr lastAction);
    /** Counts a jump to @p now; true once enough jumps in a row agree on the new clock. */
    bool acceptTimeJump(float now);
    enum TimeVerdict
    {
        TIME_REFUSED,    ///< not newer than the clock, or a jump not yet confirmed
        TIME_GOES_ON,    ///< goes on with the clock
        TIME_NEW_CLOCK,  ///< the last of a run that confirms a jump
        TIME_AFTER_LONE  ///< between the clock's last two times, which were more than a cycle apart: the last was lone
    };
    /** The clock's rule for a perception at @p now; moves the clock. */
    TimeVerdict judgeTime(float now);
    /** Drops the newest perception held and what it counted. */
    void dropNewest();
    void countGoal(const perception::Perception& lp, const perception::Perception& p);
    void updateSelf();
    /** The camera from the flags with the body off its feet; false: they fix nothing (the camera is kept). */
    bool localization(const perception::Vision& v, int n);
    bool placeOnGround(const TBoneTransMap& inHead);
    /** The camera's height above the sole of the robot standing straight (m; 0 without a model). */
    float standingCameraHeight();
    void localizeOnGround(const perception::Vision* v, int n);
    void carryTorso(const TBoneTransMap& inHead);
    math::Vector3f calcVisionSensorPositionWith2Flags(const perception::Vision& v) const;
    math::Vector3f calcVisionSensorPosition(const perception::Vision& v) const;
    math::Vector3f calcVisionPositionWithTwoFlags(const perception::Vision& v, perception::Vision::FID fa,
                                                  perception::Vision::FID fb) const;
    bool calcVisionPositionWithThreeFlags(const perception::Vision& v, perception::Vision::FID fa,
                                          perception::Vision::FID fb, perception::Vision::FID fc,
                                          math::Vector3f& pos) const;
    bool calcVisionSensorRotation(const math::Vector3f& myPos, const perception::Vision& v,
                                  perception::Vision::FID fa, perception::Vision::FID fb,
                                  perception::Vision::FID fc, math::Matrix3x3f& R) const;
    void updateBodyAngles(int n);
    void updateFeet();
    void updateOrigin(int n);
    /** Time between the newest two perceptions, bounded for integrations. */
    float lastStepTime() const;

    void updateBall();
    /** A foot of ours or a player seen stands near enough to kick the ball at @p ball. */
    bool anyoneCanKick(const math::Vector3f& ball) const;
    void updatePlayers();
    void placePlayers(const perception::Vision::TTeamPolMap& seen, TPlayerPosMap& out) const;
    float predictInterceptBall(math::Vector3f& posBall, math::Vector3f& velBall, const math::Vector3f& pos,
                               float speed, float maxTime) const;

    const robot::humanoid::Humanoid* humanoid() const;

    unsigned int mSimCycle;
    float mStartSimTime;
    float mLostSimTime;
    TPerceptionDeque mPerceptions;
    /// the history still starts with the default record of the constructor
    bool mHasDefaultPerception;
    /// refused jumps in a row that agree on a new clock, and the newest of them
    int mTimeJumpRun;
    float mTimeJumpLast;
    /// the clock: the newest time that went on with it and the one before
    /// (of perceptions taken in or passed over); a jump confirmed by passed
    /// over ones starts a new history with the next one taken in
    bool mClockStarted;
    float mClockTime;
    float mClockBefore;
    bool mNewClockPending;
    /// the goals counted and the last flag sighting before the newest
    /// perception held came in (what dropping it as a lone frame restores)
    int mOurGoalBeforeNewest;
    int mOppGoalBeforeNewest;
    float mEnoughFlagsBeforeNewest;
    std::atomic<float> mGameTime;
    TLastActionProvider mLastActionProvider;
    bool mAmILying;
    float mLastTimeSeeEnoughFlags;
    TBoneTransMap mBoneTrans;

    math::Vector3f mBallGlobalPos;
    math::Vector3f mG1RGlobalPos;
    math::Vector3f mBallGlobalVel;
    math::Vector3f mBallAveragePos;
    math::TVector<perception::PVExtenedKalmanFilter<float>, 3> mBallPvekf;
    math::Vector3f mBallGlobalStopPos;
    float mMyInterceptBallTime;
    /// simulation time of the last vision that held the ball; < 0 before
    float mLastBallSeenTime;
    /// the ball's velocity came from sightings (false after it was put
    /// somewhere else: the next sighting gives it)
    bool mBallVelKnown;
    /// sightings filtered since the last restart of the ball estimate
    int mBallSightingsSinceRestart;
    TPlayerPosMap mTeammateGlobalPos;
    TPlayerPosMap mOpponentGlobalPos;
    PlayerMemory mTeammateMemory;
    PlayerMemory mOpponentMemory;
    unsigned int mOppClosestToMe;
    float mOppClosestToMeDist;

    math::TransMatrixf mMyVisionMatrix;
    math::AngDeg mMyFaceDirection;
    math::Vector3f mMyBodyAng;
    math::Vector3f mMyLastBodyAng;
    math::Vector3f mMyGlobalPos;
    math::Vector3f ballLaPol;
    math::TransMatrixf mMyOriginMatrix;
    math::AngDeg mMyWalkDirection;
    math::Vector3f mLeftFootForceCenter;
    math::Vector3f mRightFootForceCenter;
    math::Vector3f mFeetForcePoint;
    math::Vector3f mFeetForce;
    ESkeleton mMySupportBone;
    /// the level frame under the sole of the foot that stands (mGroundFoot),
    /// what is known of it, and the camera's transform in it this cycle
    localization::GroundPose mGroundPose;
    localization::PoseInfo mGroundInfo;
    ESkeleton mGroundFoot;
    math::TransMatrixf mCameraOnGround;
    /// the camera's height above the sole with every joint at 0, for the
    /// model it was worked out for (0: none yet)
    const robot::humanoid::Humanoid* mStandingModel;
    float mStandingCameraHeight;
    /// the robot stood on its feet in the last update
    bool mOnGround;

    perception::Perception mPredictedPerception;

    unsigned int mOurFastestToBall;
    unsigned int mOurFastestToBall1;
    unsigned int mHearOurFastestToBall;
    float mOurFastestToBallTime;
    unsigned int mOppFastestToBall;
    float mOppFastestToBallTime;
    int mOurGoal;
    int mOppGoal;

    bool kickWalk;
    bool isLeftDribble;
    bool searchRight;
    float searchChangeTime;
    math::Vector2f searchSpeed;
    boost::shared_ptr<const perception::Vision> latestV;
    math::Vector3f preBallPol;
    math::Vector3f lastBallPol;
    math::Vector3f preG2RPol;
    math::Vector3f lastG2RPol;
    int inteFlag;
    bool searchFlagsDir;
    bool isLastCameraGreat;
    FormationType nowFT;
    int bestZoneX;
    int bestZoneY;
};

} // namespace core

#endif
