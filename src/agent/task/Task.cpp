/*
 * A task is a tree node that queues sub-tasks and delegates to the front one, so sub-tasks run in
 * append order. perform stamps the start time on its first call, drops a finished front and
 * returns the front's action, or an empty pointer when the queue is empty. Timing uses the world
 * model's simulation time.
 */
#include "task/Task.h"

#include "core/WorldModel.h"

#include <cmath>

namespace task {

namespace {
float now()
{
    return core::WorldModel::GetSingleton().getSimTime();
}
} // namespace

// A start time below zero marks a task not yet performed; getRemainTime then returns the whole
// duration.
Task::Task(float time, Task* primary) : mDuration(time), mStartTime(-1.0f), mParentTask(primary) {}

Task::~Task() {}

bool Task::isAchieveable() const
{
    return mSubTaskList.empty() || mSubTaskList.front()->isAchieveable();
}

bool Task::isTerminable() const
{
    return mSubTaskList.empty() || mSubTaskList.front()->isTerminable();
}

bool Task::isDone() const
{
    if (mSubTaskList.empty())
        return true;
    // With two or more queued, work remains beyond the front, so the task is not done whatever the
    // front reports.
    if (mSubTaskList.size() >= 2)
        return false;
    return mSubTaskList.front()->isDone();
}

boost::shared_ptr<action::Action> Task::perform()
{
    if (mStartTime < 0.0f)
        mStartTime = now();
    updateSubTaskList();
    if (mSubTaskList.empty())
        return boost::shared_ptr<action::Action>();
    // the front task may take itself out of the list while it runs: keep it
    TTaskPtr front = mSubTaskList.front();
    return front->perform();
}

bool Task::revise(TConstTaskPtr)
{
    return false;
}

void Task::updateSubTaskList()
{
    // At most one sub-task is dropped per call; a next one that is already done still gets
    // performed once.
    if (!mSubTaskList.empty() && mSubTaskList.front()->isDone())
        mSubTaskList.pop_front();
}

bool Task::stop()
{
    while (!mSubTaskList.empty()) {
        const TTaskPtr& front = mSubTaskList.front();
        // Stops at the first sub-task that is still achievable but cannot be cut off now; false
        // means the stop must wait.
        if (front->isAchieveable() && !front->isTerminable())
            return false;
        mSubTaskList.pop_front();
    }
    return true;
}

void Task::clear()
{
    mSubTaskList.clear();
}

void Task::append(TTaskPtr t)
{
    mSubTaskList.push_back(t);
}

float Task::getRemainTime() const
{
    if (mStartTime < 0.0f)
        return mDuration;
    return mStartTime + mDuration - now();
}

bool Task::isTimeOut() const
{
    return getRemainTime() < 0.001f;
}

bool Task::isFirstDoAction() const
{
    return std::fabs(mStartTime - now()) < 0.0001f;
}

bool Task::isSubDone() const
{
    TTaskPtr leaf = getFirstOfAllSubTask();
    return leaf ? leaf->isDone() : isDone();
}

Task::TTaskPtr Task::getFirstSubTask()
{
    return mSubTaskList.empty() ? TTaskPtr() : mSubTaskList.front();
}

Task::TConstTaskPtr Task::getFirstSubTask() const
{
    return mSubTaskList.empty() ? TConstTaskPtr() : TConstTaskPtr(mSubTaskList.front());
}

Task::TTaskPtr Task::getSecondSubTask() const
{
    if (mSubTaskList.size() < 2)
        return TTaskPtr();
    return *(++mSubTaskList.begin());
}

Task::TTaskPtr Task::getFirstOfAllSubTask() const
{
    if (mSubTaskList.empty())
        return TTaskPtr();
    const TTaskPtr& front = mSubTaskList.front();
    TTaskPtr below = front->getFirstOfAllSubTask();
    return below ? below : front;
}

Task::TTaskPtr Task::getNextOfAllSubTask() const
{
    if (isTop())
        return TTaskPtr();
    // The next leaf is the first leaf of the parent's second sub-task; otherwise the search climbs
    // a level, and the top task gives null.
    TTaskPtr second = mParentTask->getSecondSubTask();
    if (second) {
        TTaskPtr leaf = second->getFirstOfAllSubTask();
        return leaf ? leaf : second;
    }
    return mParentTask->getNextOfAllSubTask();
}

bool Task::isSubTaskOfAllLessThanTwo() const
{
    if (mSubTaskList.empty())
        return true;
    if (mSubTaskList.size() >= 2)
        return false;
    return mSubTaskList.front()->isSubTaskOfAllLessThanTwo();
}

bool Task::isSubTaskOfAllLessThanThree() const
{
    if (mSubTaskList.empty())
        return true;
    if (mSubTaskList.size() >= 3)
        return false;
    return mSubTaskList.front()->isSubTaskOfAllLessThanThree();
}

} // namespace task
