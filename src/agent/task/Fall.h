#ifndef TASK_FALL_H
#define TASK_FALL_H

// The goalkeeper's dives. Fall throws the robot to the right or the left as
// a key-frame chain, from the squat when the foot on that side touches the
// ground, else from the upright start. KeepFall then holds the dived
// posture with a second chain and never ends by itself: it stays until the
// goalkeeper logic clears it or puts another task in front. LeftFall and
// RightFall are test tasks of one fixed chain.
//
// Durations are the chains' total times in seconds. Think thread only.

#include "task/Task.h"

#include <string>

namespace task {

class Fall : public Task
{
public:
    Fall();
    Fall(Task* primary, Direction dir);
    /** The dive chain has played through. */
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    /** Changes the direction only; the chain stays as chosen. */
    void SetDirection(Direction dir) { mDir = dir; }
    Direction getDirection() const { return mDir; }
    const std::string& taskName() const { return mTaskName; }

private:
    Direction mDir;
    std::string mTaskName;
};

class KeepFall : public Task
{
public:
    KeepFall();
    KeepFall(Task* primary, Direction dir);
    /** Never while the hold chain lasts 0.001 s or more: the clock does not start. */
    bool isDone() const override;
    boost::shared_ptr<action::Action> perform() override;
    /** Changes the direction and takes the duration of its hold chain. */
    void SetDirection(Direction dir);
    Direction getDirection() const { return mDir; }
    /** The hold chain of @p dir ("leftfall_pt_2_6" unless RIGHT). */
    static const char* chainOf(Direction dir);

private:
    Direction mDir;
};

/** Test task: plays "testfall"; done from the start (not built by the agent). */
class LeftFall : public Task
{
public:
    explicit LeftFall(Task* primary);
    boost::shared_ptr<action::Action> perform() override;

private:
    std::string mTaskName;
};

/** Test task: plays "testfall"; done from the start (not built by the agent). */
class RightFall : public Task
{
public:
    explicit RightFall(Task* primary);
    boost::shared_ptr<action::Action> perform() override;

private:
    std::string mTaskName;
};

} // namespace task

#endif
