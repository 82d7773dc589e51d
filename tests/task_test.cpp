// Tests of the motion task tree: the task clock, the sub-task queue, the
// default predicates, stop, and the navigation between leaves.

#include <gtest/gtest.h>

#include "action/JointAction.h"
#include "motion_world.h"
#include "task/Task.h"

#include <boost/make_shared.hpp>

using motion_test::MotionTest;
using motion_test::Sense;
using task::Task;

namespace {

/** A leaf whose verdicts the test sets, and whose action it recognises. */
class Leaf : public Task
{
public:
    Leaf(float time = 1.0f, Task* parent = nullptr, bool achievable = true, bool terminable = true,
         bool done = false)
        : Task(time, parent), achievable(achievable), terminable(terminable), done(done),
          action(new action::JointAction()), performed(0)
    {}
    bool isAchieveable() const override { return achievable; }
    bool isTerminable() const override { return terminable; }
    bool isDone() const override { return done; }
    boost::shared_ptr<action::Action> perform() override
    {
        Task::perform();
        ++performed;
        return action;
    }

    bool achievable, terminable, done;
    boost::shared_ptr<action::Action> action;
    int performed;
};

typedef boost::shared_ptr<Leaf> LeafPtr;

LeafPtr leaf(Task* parent, bool achievable = true, bool terminable = true, bool done = false)
{
    return boost::make_shared<Leaf>(1.0f, parent, achievable, terminable, done);
}

class TaskTest : public MotionTest
{
protected:
    void at(float t) { Sense().at(t).apply(); }
};

TEST_F(TaskTest, ClockStartsAtFirstPerform)
{
    at(10.0f);
    Task t(0.5f, nullptr);
    EXPECT_FLOAT_EQ(t.getRemainTime(), 0.5f); // not started: its duration
    EXPECT_FALSE(t.isTimeOut());
    at(12.0f);
    EXPECT_FALSE(t.perform()); // no sub-tasks: no action
    EXPECT_FLOAT_EQ(t.getStartTime(), 12.0f);
    EXPECT_TRUE(t.isFirstDoAction());
    at(12.2f);
    EXPECT_NEAR(t.getRemainTime(), 0.3f, 1e-5f);
    EXPECT_FALSE(t.isFirstDoAction());
    t.perform(); // the clock does not restart
    EXPECT_FLOAT_EQ(t.getStartTime(), 12.0f);
    at(12.4995f);
    EXPECT_TRUE(t.isTimeOut()); // less than 0.001 s left
    at(12.7f);
    EXPECT_LT(t.getRemainTime(), 0.0f);
}

TEST_F(TaskTest, OpenTaskIsAlwaysTimedOut)
{
    at(3.0f);
    Task t(-1.0f, nullptr);
    EXPECT_FLOAT_EQ(t.getRemainTime(), -1.0f);
    EXPECT_TRUE(t.isTimeOut());
    t.perform();
    EXPECT_TRUE(t.isTimeOut());
}

TEST_F(TaskTest, PerformRunsOnlyTheFrontAndDropsAtMostOnePerCycle)
{
    at(1.0f);
    Task root(-1.0f, nullptr);
    LeafPtr a = leaf(&root), b = leaf(&root), c = leaf(&root);
    root.append(a);
    root.append(b);
    root.append(c);
    EXPECT_EQ(root.perform(), a->action);
    EXPECT_EQ(a->performed, 1);
    EXPECT_EQ(b->performed, 0);
    EXPECT_FLOAT_EQ(b->getStartTime(), -1.0f); // waiting tasks do not start
    a->done = true;
    b->done = true; // b is done too, but only a leaves in this cycle
    EXPECT_EQ(root.perform(), b->action);
    EXPECT_EQ(root.getSubTaskList().size(), 2u);
    at(1.02f);
    EXPECT_EQ(root.perform(), c->action);
    EXPECT_EQ(root.getSubTaskList().size(), 1u);
    EXPECT_FLOAT_EQ(c->getStartTime(), 1.02f);
    c->done = true;
    EXPECT_FALSE(root.perform());
    EXPECT_TRUE(root.getSubTaskList().empty());
}

// isAchieveable, isTerminable, isDone and isSubTaskOfAllLessThanTwo of a
// task with no, one and two sub-tasks.
TEST_F(TaskTest, DefaultPredicatesByNumberOfSubTasks)
{
    struct Case
    {
        int subTasks;
        bool frontVerdicts; // achievable, terminable and done of the front sub-task
        bool achievable, terminable, done, lessThanTwo;
    };
    const Case cases[] = {
        {0, false, true, true, true, true},     {1, true, true, true, true, true},
        {1, false, false, false, false, true},  {2, true, true, true, false, false},
        {2, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Task t(1.0f, nullptr);
        for (int i = 0; i < c.subTasks; ++i)
            t.append(leaf(&t, c.frontVerdicts, c.frontVerdicts, c.frontVerdicts));
        SCOPED_TRACE(testing::Message() << c.subTasks << " sub-tasks, verdicts " << c.frontVerdicts);
        EXPECT_EQ(t.isAchieveable(), c.achievable);
        EXPECT_EQ(t.isTerminable(), c.terminable);
        EXPECT_EQ(t.isDone(), c.done);
        EXPECT_EQ(t.isSubTaskOfAllLessThanTwo(), c.lessThanTwo);
    }
}

TEST_F(TaskTest, LessThanTwoAndThreeLookDownTheFrontChain)
{
    Task root(-1.0f, nullptr);
    auto mid = boost::make_shared<Task>(1.0f, &root);
    root.append(mid);
    EXPECT_TRUE(root.isSubTaskOfAllLessThanTwo());
    mid->append(leaf(mid.get()));
    mid->append(leaf(mid.get()));
    EXPECT_FALSE(root.isSubTaskOfAllLessThanTwo());
    EXPECT_TRUE(root.isSubTaskOfAllLessThanThree());
    mid->append(leaf(mid.get()));
    EXPECT_FALSE(root.isSubTaskOfAllLessThanThree());
}

TEST_F(TaskTest, StopOverAMixedList)
{
    // not achievable, achievable and terminable, then achievable and not
    // terminable, then anything: the first two go, the rest stays
    Task root(-1.0f, nullptr);
    LeafPtr gone1 = leaf(&root, false, false), gone2 = leaf(&root, true, true);
    LeafPtr keep = leaf(&root, true, false), behind = leaf(&root, false, true);
    for (LeafPtr l : {gone1, gone2, keep, behind})
        root.append(l);
    EXPECT_FALSE(root.stop());
    ASSERT_EQ(root.getSubTaskList().size(), 2u);
    EXPECT_EQ(root.getFirstSubTask(), keep);
    EXPECT_EQ(root.getSecondSubTask(), behind);

    keep->terminable = true;
    EXPECT_TRUE(root.stop());
    EXPECT_TRUE(root.getSubTaskList().empty());
    EXPECT_TRUE(root.stop()); // an empty list stops at once
}

TEST_F(TaskTest, ClearRemovesEverything)
{
    Task root(-1.0f, nullptr);
    LeafPtr a = leaf(&root, true, false);
    root.append(a);
    root.append(leaf(&root));
    root.clear();
    EXPECT_TRUE(root.getSubTaskList().empty());
    EXPECT_EQ(a.use_count(), 1); // released by the list
}

// root
//  +- s1 ---- l11, l12
//  +- s2 ---- s21 ---- l211
//  |          +- l22
//  +- l3
TEST_F(TaskTest, LeafNavigationAcrossParents)
{
    Task root(-1.0f, nullptr);
    auto s1 = boost::make_shared<Task>(1.0f, &root);
    auto s2 = boost::make_shared<Task>(1.0f, &root);
    LeafPtr l3 = leaf(&root);
    root.append(s1);
    root.append(s2);
    root.append(l3);
    LeafPtr l11 = leaf(s1.get()), l12 = leaf(s1.get());
    s1->append(l11);
    s1->append(l12);
    auto s21 = boost::make_shared<Task>(1.0f, s2.get());
    LeafPtr l22 = leaf(s2.get());
    s2->append(s21);
    s2->append(l22);
    LeafPtr l211 = leaf(s21.get());
    s21->append(l211);

    EXPECT_EQ(root.getFirstOfAllSubTask(), l11);
    EXPECT_EQ(l11->getFirstOfAllSubTask(), Task::TTaskPtr()); // a leaf has none, not itself
    EXPECT_EQ(l11->getNextOfAllSubTask(), l12);
    // behind the last leaf of s1 comes the first leaf of s2's first sub-task
    s1->clear();
    s1->append(l12);
    EXPECT_EQ(l12->getNextOfAllSubTask(), l211);
    // from the front leaf of s21, the search climbs to s2's second sub-task
    EXPECT_EQ(l211->getNextOfAllSubTask(), l22);
    root.clear();
    root.append(l3);
    EXPECT_EQ(l3->getNextOfAllSubTask(), Task::TTaskPtr());  // the last leaf of the tree
    EXPECT_EQ(root.getNextOfAllSubTask(), Task::TTaskPtr()); // the root has none
}

TEST_F(TaskTest, SubDoneAsksTheRunningLeaf)
{
    Task root(-1.0f, nullptr);
    EXPECT_TRUE(root.isSubDone()); // own verdict: no sub-tasks
    auto mid = boost::make_shared<Task>(1.0f, &root);
    root.append(mid);
    LeafPtr l = leaf(mid.get());
    mid->append(l);
    mid->append(leaf(mid.get()));
    EXPECT_FALSE(root.isSubDone());
    l->done = true;
    EXPECT_TRUE(root.isSubDone());
}

} // namespace
