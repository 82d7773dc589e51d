#ifndef TASK_FALLANDGETUP_H
#define TASK_FALLANDGETUP_H

// Controlled falls and getting up. Each task plays one key-frame chain of
// the key-frame engine, chosen when the task is built, and lasts exactly as
// long as that chain (so it is done when the chain has played through). The
// balance watch builds the falls to a side, the get-ups from the back and
// from the front, and the roll of a robot resting on its side; the push-up,
// mantodea and wriggle variants belong to the library and are not started
// by the agent.
//
// Getting up from the back or the front runs in two stages: a first task
// brings the body into the start pose and may be cut off as soon as that
// pose is reached; the watch then builds a new task, which finds the pose
// reached and plays the rise. A rise that has failed (the watch takes the
// robot as lying again by the rise's deep crouch) may be cut off as well,
// and the watch starts the next attempt. Class-wide counters carry the number of
// first stages in a row that ended without the start pose; after three, the
// fourth attempt takes an alternative way into it. On the back, after a
// failed rise with the ball at the legs, the way into the start pose first
// sweeps the ball out from between them; on the front, after a failed rise,
// the robot rolls onto its back and the rise from the back follows.
//
// Body angles are the world model's torso angles about x and y, degrees;
// pose tolerances degrees; times seconds of simulation time. Think thread
// only.

#include "task/Task.h"

#include "task/KeepBalance.h"

#include <string>

namespace task {

/**
 * A task that plays one key-frame chain, named when it is built, for
 * exactly as long as that chain lasts; it takes the body over from any
 * other chain. The shared ground of every fall and get-up below.
 */
class ChainTask : public Task
{
public:
    bool isTerminable() const override { return mTerminable; }
    bool isDone() const override { return isTimeOut(); }
    boost::shared_ptr<action::Action> perform() override;
    /** The chain has played through. */
    virtual bool isDoneByTime() const { return isTimeOut(); }
    const std::string& taskName() const { return mTaskName; }

protected:
    explicit ChainTask(Task* primary, const std::string& chain = std::string(), bool terminable = false);
    /** Names the chain to play and takes its time as the task's duration. */
    void setChain(const std::string& chain);

    bool mTerminable;
    std::string mTaskName;
};

/**
 * Controlled fall from a fall to a side: plays the key-frame chain it is
 * given and is done by the chain's time. The four falls below differ only in
 * their chain; each is a type of its own, so that the running one can be told.
 */
class SideFallTask : public ChainTask
{
public:
    /** The chain of the falls that end on the back: the stance. */
    static const char* const lie_chain;

    SideFallTask(Task* primary, const char* chain) : ChainTask(primary, chain) {}

    /** Lying on the back: body angle x above 70 with |y| below 10. */
    virtual bool isDoneByAng() const;
};

/** From a left-side fall onto the back. */
struct LeftFallToLie : SideFallTask
{
    explicit LeftFallToLie(Task* primary) : SideFallTask(primary, lie_chain) {}
};

/** From a right-side fall onto the back. */
struct RightFallToLie : SideFallTask
{
    explicit RightFallToLie(Task* primary) : SideFallTask(primary, lie_chain) {}
};

/** From a left-side fall onto the front. */
struct LeftFallToDive : SideFallTask
{
    explicit LeftFallToDive(Task* primary) : SideFallTask(primary, "LFTLP") {}
};

/** From a right-side fall onto the front. */
struct RightFallToDive : SideFallTask
{
    explicit RightFallToDive(Task* primary) : SideFallTask(primary, "RFTLP") {}
};

/**
 * The two-stage get-up: while its chain is the one that brings the body
 * into the start pose, the task may be cut off as soon as that pose is
 * reached.
 */
class GetUpTask : public ChainTask
{
public:
    /** While bringing the body into the start pose: that pose is reached; during a rise: it has failed. */
    bool isTerminable() const override;
    /**
     * The rise has failed: it plays its last two poses (the deep crouch,
     * standing up) while the balance watch has accepted lying on the back
     * or the front. Ending it then starts the next attempt about 1 s sooner.
     */
    bool isRiseFailed() const;
    /** Upright: |x| and |y| of the body angle below 5. */
    virtual bool isDoneByAng() const;
    /** The chain has played through and the body is not upright. */
    virtual bool isGetUpFailed() const;

protected:
    GetUpTask(Task* primary, const char* startPose, float tolerance);

    /**
     * The chain of a new attempt: the @p rise when the start pose is @p ready;
     * after three tries for the start pose (@p tries counts them), the
     * @p alternative way into it; the @p init chain otherwise. A joint the
     * body lies on may never reach the start pose (an ankle pinned under it,
     * seen in the real server): once the alternative has not helped either
     * (@p alternatives counts it), the rise starts all the same.
     */
    static const char* nextAttempt(bool ready, float& tries, int& alternatives, const char* init,
                                   const char* alternative, const char* rise);

private:
    const char* mStartPose;
    float mStartTolerance;
};

/** Getting up from the back: into the start pose, or the rise from it. */
class GetUpFromLie : public GetUpTask
{
public:
    /// the start pose counts as reached within this tolerance (degrees)
    static const float start_pose_tolerance;

    /// the ball within this distance (m) of the torso lies at the legs
    static const float ball_between_legs;

    /**
     * The next attempt: as nextAttempt() says; when the last rise from the
     * back failed with the ball at the legs, the way into the start pose is
     * the one that first sweeps the ball out from between them.
     */
    explicit GetUpFromLie(Task* primary);

    /** First stages in a row that ended without the start pose. */
    static float changeSteps() { return changeSteps_houqi; }
    /** Alternative ways into the start pose tried since it was last reached. */
    static int alternatives() { return alternatives_houqi; }
    /** The last rise from the back ended, or was due to end, no longer than a second ago. */
    static bool riseFailedLately();
    /** Tests only: the counters as at program start. */
    static void resetForTest()
    {
        changeSteps_houqi = 0.0f;
        alternatives_houqi = 0;
        riseEnd_houqi = -1000.0f;
    }

private:
    static float changeSteps_houqi;
    static int alternatives_houqi;
    /// simulation time (s) the last rise from the back was due to end
    static float riseEnd_houqi;
};

/** Getting up from the front: from the dived pose, into the start pose, the rise, the alternative, or the roll onto the back. */
class GetUpFromDive : public GetUpTask
{
public:
    /// the start pose counts as reached within this tolerance (degrees)
    static const float start_pose_tolerance;
    /// the goalkeeper's dived pose counts as held within this tolerance (degrees)
    static const float dived_pose_tolerance;

    /**
     * The next attempt: from the dived pose its own chain; within a second of
     * a rise from the front that failed, the roll onto the back; else as
     * nextAttempt() says.
     */
    explicit GetUpFromDive(Task* primary);

    static float changeSteps() { return changeSteps_qianqi; }
    /** Push-ups tried since the start pose was last reached. */
    static int pushUps() { return pushUps_qianqi; }
    /** The last rise from the front ended, or was due to end, no longer than a second ago. */
    static bool riseFailedLately();
    static void resetForTest()
    {
        changeSteps_qianqi = 0.0f;
        pushUps_qianqi = 0;
        riseEnd_qianqi = -1000.0f;
    }

private:
    static float changeSteps_qianqi;
    static int pushUps_qianqi;
    /// simulation time (s) the last rise from the front was due to end
    static float riseEnd_qianqi;
};

/** Push-up from the front, first stage (not started by the agent). */
class PushUpPre : public ChainTask
{
public:
    PushUpPre(Task* primary, KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    /** Always true. */
    bool isNotReady() const { return true; }
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
};

/** Push-up from the front, the rise with its roll check and time extension (not started by the agent). */
class PushUpDirectly : public ChainTask
{
public:
    explicit PushUpDirectly(Task* primary);
    boost::shared_ptr<action::Action> perform() override;
    /** Some joint of pose "push-upPrepared0.1" is more than 30 degrees off. */
    bool isNotReady() const;
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    float getBufferTime() const { return bufferTime; }

private:
    float bufferTime;
};

/** Mantodea get-up from the back, first stage (not started by the agent). */
class MantodeaUpPre : public ChainTask
{
public:
    MantodeaUpPre(Task* primary, KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
};

/** Mantodea get-up from the back, the rise (not started by the agent). */
class MantodeaUpDirectly : public ChainTask
{
public:
    explicit MantodeaUpDirectly(Task* primary);
    boost::shared_ptr<action::Action> perform() override;
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    float getBufferTime() const { return bufferTime; }

private:
    float bufferTime;
};

/** Rolls a robot that rests on its side over onto its back ("LRRolled"). */
class Roll : public ChainTask
{
public:
    explicit Roll(Task* primary);
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
};

/** Wriggles the body ("wriggle"; not started by the agent). */
class ShakeBody : public ChainTask
{
public:
    explicit ShakeBody(Task* primary);
};

} // namespace task

#endif
