#ifndef TASK_TASK_H
#define TASK_TASK_H

// The node of the motion task tree. Every motion of the robot (a walk, a
// step, one swing phase of a foot, a kick, a fall, getting up, a dive, head
// motion) is a task that knows how long it lasts, when it started, which
// task holds it and which sub-tasks it is made of. The owner of a tree calls
// perform() on its root once per cycle; the call walks down the front
// sub-task of every level and returns the action of the leaf that runs now.
// Sub-tasks leave the front of their parent's list as they report
// themselves done.
//
// Times are seconds of simulation time (core::WorldModel::getSimTime). A
// task's clock starts at its first perform(), not at its construction.
//
// Ownership: a task owns its sub-tasks through the shared pointers of its
// list; the parent link is a plain back pointer, as a parent outlives the
// sub-tasks in its list. Think thread only.

#include "action/Action.h"

#include <boost/shared_ptr.hpp>

#include <list>

namespace task {

/** Dive direction of the goalkeeper. */
enum Direction
{
    RIGHT = 0,
    LEFT = 1,
    UNKNOWN = 2
};

class Task
{
public:
    typedef boost::shared_ptr<Task> TTaskPtr;
    typedef boost::shared_ptr<const Task> TConstTaskPtr;
    typedef std::list<TTaskPtr> TTaskList;

    /** @p time: planned length in seconds, -1 for an open task; @p primary: the parent, null for a root. */
    Task(float time, Task* primary);
    virtual ~Task();

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    /** The task can be carried out from the present state (default: the front sub-task's verdict, true when none).
     */
    virtual bool isAchieveable() const;
    /** The task may be cut off now without harm (default: the front sub-task's verdict, true when none). */
    virtual bool isTerminable() const;
    /** The task has reached its end: no sub-tasks; with one, its verdict; never with two or more. */
    virtual bool isDone() const;
    /**
     * One cycle: starts the clock at the first call, updates the sub-task
     * list and returns the front sub-task's action; null without sub-tasks.
     */
    virtual boost::shared_ptr<action::Action> perform();
    /** Takes over the goal of a newer task of the same kind; false when nothing was merged. */
    virtual bool revise(TConstTaskPtr rt);
    /** Removes the front sub-task when it is done (at most one per call). */
    virtual void updateSubTaskList();

    /**
     * Removes running sub-tasks from the front while they are not
     * achievable or are terminable. True when the list became empty; false
     * when an achievable, non-terminable sub-task stays.
     */
    bool stop();
    /** Removes every sub-task at once. */
    void clear();
    /** Adds @p t at the back of the list. */
    void append(TTaskPtr t);

    bool isTop() const { return mParentTask == nullptr; }

    /** The duration before the first perform; afterwards the time left (negative once passed). */
    float getRemainTime() const;
    /** Less than 0.001 s left (always for an open task). */
    bool isTimeOut() const;
    /** The clock started in this very cycle. */
    bool isFirstDoAction() const;
    /** Whether the running leaf is done (this task's own verdict without sub-tasks). */
    bool isSubDone() const;

    TTaskPtr getFirstSubTask();
    TConstTaskPtr getFirstSubTask() const;
    /** The sub-task behind the front one; null when there are fewer than two. */
    TTaskPtr getSecondSubTask() const;
    /** The running leaf below this task; null without sub-tasks. */
    TTaskPtr getFirstOfAllSubTask() const;
    /** The leaf that runs after this one (asked of a front sub-task); null when none. */
    TTaskPtr getNextOfAllSubTask() const;
    /** No level along the front sub-tasks holds two or more sub-tasks. */
    bool isSubTaskOfAllLessThanTwo() const;
    /** No level along the front sub-tasks holds three or more sub-tasks. */
    bool isSubTaskOfAllLessThanThree() const;

    float getDuration() const { return mDuration; }
    float getStartTime() const { return mStartTime; }
    Task* getParentTask() const { return mParentTask; }
    const TTaskList& getSubTaskList() const { return mSubTaskList; }

protected:
    /// planned length, seconds; -1: open
    float mDuration;
    /// simulation time of the first perform; -1: not started
    float mStartTime;
    /// the task whose list holds this one; null for a root (not owning)
    Task* mParentTask;
    /// the sub-tasks in running order; the front one runs
    TTaskList mSubTaskList;
};

} // namespace task

#endif
