/*
 * Plays the fall motions through the shared key-frame engine: Fall picks a chain for the direction
 * and foot contact, KeepFall holds a fallen pose, and LeftFall and RightFall play one test chain.
 * Each sets its duration from its chain's time in the engine, so isTimeOut ends it when the chain
 * would be over.
 */
#include "task/Fall.h"

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"

namespace task {

namespace {

const core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}

const char* const test_chain = "testfall";

} // namespace

// With direction UNKNOWN the chain name is the member's default.
Fall::Fall() : Task(-1.0f, nullptr), mDir(UNKNOWN)
{
    mDuration = engine().calTaskTime(mTaskName);
}

// For UNKNOWN no chain is chosen, so the member's default name is played.
Fall::Fall(Task* primary, Direction dir) : Task(-1.0f, primary), mDir(dir)
{
    // the literal sensor ids 0 and 1 of the foot pressure readings
    if (dir == RIGHT)
        mTaskName = wm().isTouch(0) ? "rightfall_pt_int_squat" : "rightfall_pt_init";
    else if (dir == LEFT)
        mTaskName = wm().isTouch(1) ? "leftfall_pt_int_squat" : "leftfall_pt_init";
    mDuration = engine().calTaskTime(mTaskName);
}

bool Fall::isDone() const
{
    return isTimeOut();
}

// The clock starts on the first perform, not at construction, so the duration counts from when the
// fall motion begins.
boost::shared_ptr<action::Action> Fall::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = wm().getSimTime();
    updateSubTaskList();
    return engine().controlPreferThan(mTaskName, "*");
}

// Any direction other than RIGHT, UNKNOWN included, gives the left chain.
const char* KeepFall::chainOf(Direction dir)
{
    return dir == RIGHT ? "rightfall_pt_2_6" : "leftfall_pt_2_6";
}

KeepFall::KeepFall() : Task(-1.0f, nullptr), mDir(UNKNOWN)
{
    mDuration = engine().calTaskTime(chainOf(mDir));
}

KeepFall::KeepFall(Task* primary, Direction dir) : Task(-1.0f, primary), mDir(dir)
{
    mDuration = engine().calTaskTime(chainOf(mDir));
}

bool KeepFall::isDone() const
{
    return isTimeOut();
}

boost::shared_ptr<action::Action> KeepFall::perform()
{
    // the clock is left alone: the hold lasts until the goalkeeper ends it
    updateSubTaskList();
    return engine().controlPreferThan(chainOf(mDir), "*");
}

// The duration is recomputed because the chain, and so its time, changes with the direction.
void KeepFall::SetDirection(Direction dir)
{
    mDir = dir;
    mDuration = engine().calTaskTime(chainOf(mDir));
}

LeftFall::LeftFall(Task* primary) : Task(-1.0f, primary), mTaskName(test_chain)
{
    mDuration = engine().calTaskTime(mTaskName);
}

// Unlike Fall, the sub-task list is not updated here.
boost::shared_ptr<action::Action> LeftFall::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = wm().getSimTime();
    return engine().controlPreferThan(mTaskName, "*");
}

RightFall::RightFall(Task* primary) : Task(-1.0f, primary), mTaskName(test_chain)
{
    mDuration = engine().calTaskTime(mTaskName);
}

boost::shared_ptr<action::Action> RightFall::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = wm().getSimTime();
    return engine().controlPreferThan(mTaskName, "*");
}

} // namespace task
