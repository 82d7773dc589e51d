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
// reached and plays the rise. Class-wide counters carry the number of
// first stages in a row that ended without the start pose; after three, the
// fourth attempt takes an alternative way into it.
//
// Body angles are the world model's torso angles about x and y, degrees;
// pose tolerances degrees; times seconds of simulation time. Think thread
// only.

#include "task/Task.h"

#include "task/KeepBalance.h"

#include <string>

namespace task {

/** Controlled fall from a left-side fall: the stance, ending on the back. */
class LeftFallToLie : public Task
{
public:
    explicit LeftFallToLie(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    virtual bool isDoneByTime() const;
    /** Lying on the back: body angle x above 70 with |y| below 10. */
    virtual bool isDoneByAng() const;
    const std::string& taskName() const { return mTaskName; }

private:
    bool mTerminable;
    std::string mTaskName;
};

/** Controlled fall from a right-side fall: the stance, ending on the back. */
class RightFallToLie : public Task
{
public:
    explicit RightFallToLie(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    virtual bool isDoneByTime() const;
    virtual bool isDoneByAng() const;
    const std::string& taskName() const { return mTaskName; }

private:
    bool mTerminable;
    std::string mTaskName;
};

/** Controlled fall from a left-side fall onto the front ("LFTLP"). */
class LeftFallToDive : public Task
{
public:
    explicit LeftFallToDive(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    virtual bool isDoneByTime() const;
    virtual bool isDoneByAng() const;
    const std::string& taskName() const { return mTaskName; }

private:
    bool mTerminable;
    std::string mTaskName;
};

/** Controlled fall from a right-side fall onto the front ("RFTLP"). */
class RightFallToDive : public Task
{
public:
    explicit RightFallToDive(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    virtual bool isDoneByTime() const;
    virtual bool isDoneByAng() const;
    const std::string& taskName() const { return mTaskName; }

private:
    bool mTerminable;
    std::string mTaskName;
};

/** Getting up from the back: into the start pose, or the rise from it. */
class GetUpFromLie : public Task
{
public:
    /// the start pose counts as reached within this tolerance (degrees)
    static const float start_pose_tolerance;

    explicit GetUpFromLie(Task* primary);
    /** While bringing the body into the start pose: that pose is reached; otherwise false. */
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    virtual bool isDoneByTime() const;
    /** Upright: |x| and |y| of the body angle below 5. */
    virtual bool isDoneByAng() const;
    /** The chain has played through and the body is not upright. */
    virtual bool isGetUpFailed() const;
    const std::string& taskName() const { return mTaskName; }

    /** First stages in a row that ended without the start pose. */
    static float changeSteps() { return changeSteps_houqi; }
    /** Tests only: the counter as at program start. */
    static void resetForTest() { changeSteps_houqi = 0.0f; }

private:
    bool mTerminable;
    std::string mTaskName;
    static float changeSteps_houqi;
};

/** Getting up from the front: from the dived pose, into the start pose, the rise, or the alternative. */
class GetUpFromDive : public Task
{
public:
    /// the start pose counts as reached within this tolerance (degrees)
    static const float start_pose_tolerance;
    /// the goalkeeper's dived pose counts as held within this tolerance (degrees)
    static const float dived_pose_tolerance;

    explicit GetUpFromDive(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    virtual bool isDoneByTime() const;
    virtual bool isDoneByAng() const;
    virtual bool isGetUpFailed() const;
    const std::string& taskName() const { return mTaskName; }

    static float changeSteps() { return changeSteps_qianqi; }
    static void resetForTest() { changeSteps_qianqi = 0.0f; }

private:
    bool mTerminable;
    std::string mTaskName;
    static float changeSteps_qianqi;
};

/** Push-up from the front, first stage (not started by the agent). */
class PushUpPre : public Task
{
public:
    PushUpPre(Task* primary, KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    /** Always true. */
    bool isNotReady() const { return true; }
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    const std::string& taskName() const { return taskName_; }

private:
    std::string taskName_;
    bool mTerminable;
};

/** Push-up from the front, the rise with its roll check and time extension (not started by the agent). */
class PushUpDirectly : public Task
{
public:
    explicit PushUpDirectly(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    /** Some joint of pose "push-upPrepared0.1" is more than 30 degrees off. */
    bool isNotReady() const;
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    const std::string& taskName() const { return mTaskName; }
    float getBufferTime() const { return bufferTime; }

private:
    std::string mTaskName;
    float bufferTime;
};

/** Mantodea get-up from the back, first stage (not started by the agent). */
class MantodeaUpPre : public Task
{
public:
    MantodeaUpPre(Task* primary, KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    const std::string& taskName() const { return taskName_; }

private:
    std::string taskName_;
    bool mTerminable;
};

/** Mantodea get-up from the back, the rise (not started by the agent). */
class MantodeaUpDirectly : public Task
{
public:
    explicit MantodeaUpDirectly(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
    const std::string& taskName() const { return mTaskName; }
    float getBufferTime() const { return bufferTime; }

private:
    std::string mTaskName;
    float bufferTime;
};

/** Rolls a robot that rests on its side over onto its back ("LRRolled"). */
class Roll : public Task
{
public:
    explicit Roll(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    static bool shouldDo(KeepBalance::KeepBalanceState current, KeepBalance::KeepBalanceState possible);
};

/** Wriggles the body ("wriggle"; not started by the agent). */
class ShakeBody : public Task
{
public:
    explicit ShakeBody(Task* primary);
    bool isTerminable() const override;
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
};

} // namespace task

#endif
