// The player's skills: the motion contract on the root task, beaming,
// looking ahead, shooting, dribbling, clearing, defending and passing; and
// the faults they must not have (angles across +-180 degrees, directions of
// zero-length vectors, the dribble at the goal mouth, a pass point fixed for
// the run, a shot remembered for the run).

#include <gtest/gtest.h>

#include "action/Actions.h"
#include "action/BeamAction.h"
#include "action/JointAction.h"
#include "soccer_world.h"
#include "task/Walk.h"
#include "task/WalkSlow.h"

#include <cmath>
#include <string>
#include <vector>

using configuration::Formation;
using math::AngDeg;
using math::Vector2f;
using math::Vector3f;
using namespace soccer_test;

namespace {

// Pi to float precision, used to turn the cases' degree angles into radians for std::cos, std::sin
// and std::atan.
const float kPi = 3.14159265f;

// Compares each coordinate on its own within tol, 1e-5 by default, so a failure names the axis.
void expectAt(const Vector2f& v, float x, float y, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x(), x, tol);
    EXPECT_NEAR(v.y(), y, tol);
}

// Each test starts from the SoccerTest setup with a standing robot sensed at 10 s, so every skill
// has a current perception; tests call standAt with later times to move the clock on.
class Skills : public SoccerTest
{
protected:
    void SetUp() override
    {
        SoccerTest::SetUp();
        standAt(10.0f);
    }

    /** A standing robot's perception at time @p t. */
    static void standAt(float t) { Sense().at(t).allJoints(0.0f).apply(); }

    // Gives null when the root's first sub-task is missing or is not a task::Walk, so tests assert
    // on it before reading it.
    static boost::shared_ptr<task::Walk> walkOf(RecordingPlayer& p)
    {
        return boost::dynamic_pointer_cast<task::Walk>(p.root().getFirstSubTask());
    }

    /** Where a kick to @p goal would have the robot stand, and face. */
    static task::KickParameter standFor(RecordingPlayer& p, const Vector2f& goal, bool maxForce)
    {
        // The kick type is chosen for this goal and force, and calKickParameter gives its stand
        // point movePos and heading bodyAng.
        boost::shared_ptr<task::BasicKick> k = p.chooseKickType(goal, maxForce);
        task::KickParameter kp = k->calKickParameter();
        // The expected stand point is moved 0.03 m back along the heading: with bodyAng 0, movePos
        // (x, y) becomes (x - 0.03, y).
        kp.movePos -= Vector2f(0.03f * math::cosDeg(kp.bodyAng), 0.03f * math::sinDeg(kp.bodyAng));
        return kp;
    }

    // The command is lowercased first, so a NaN or infinity is caught however the number printer
    // cases it.
    static bool isFiniteText(const std::string& text)
    {
        std::string lower;
        for (char c : text)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos;
    }

    /** The two walks (target and direction) that two players' first sub-tasks hold are the same. */
    static void expectSameWalk(RecordingPlayer& a, RecordingPlayer& b)
    {
        boost::shared_ptr<task::Walk> wa = walkOf(a), wb = walkOf(b);
        ASSERT_TRUE(wa);
        ASSERT_TRUE(wb);
        EXPECT_NEAR(wa->getTarget().x(), wb->getTarget().x(), 1e-5f);
        EXPECT_NEAR(wa->getTarget().y(), wb->getTarget().y(), 1e-5f);
        // Headings are compared through calClipAng so that 179.9 and -179.9 count as the same
        // direction.
        EXPECT_NEAR(math::calClipAng(wa->getDirection(), wb->getDirection()), 0.0f, 1e-3f);
    }
};

// ---- the motion contract --------------------------------------------------------

TEST_F(Skills, GoToAppendsAWalkAndRevisesTheRunningOne)
{
    // The ball at (5, 5) is kept well away from the walk target at (2, 0).
    RecordingPlayer p;
    placeMe(0, 0, 0);
    placeBall(5, 5);
    EXPECT_TRUE(p.goTo(Vector2f(2, 0), 0.0f, true, false));
    ASSERT_EQ(p.root().getSubTaskList().size(), 1u);
    boost::shared_ptr<task::Walk> w = walkOf(p);
    ASSERT_TRUE(w);
    // The clock moves on 20 ms before the second goTo, as in the next cycle of a run.
    standAt(10.02f);
    p.goTo(Vector2f(3, 1), 45.0f, true, false);
    ASSERT_EQ(p.root().getSubTaskList().size(), 1u) << "no second walk";
    EXPECT_EQ(walkOf(p), w) << "the running walk takes the new goal";
    // The same Walk object, now with the second call's target and heading, shows the goal was
    // revised in place.
    expectAt(w->getTarget(), 3, 1);
    EXPECT_FLOAT_EQ(w->getDirection(), 45.0f);

    // the lookAt form faces the point
    p.goTo(Vector2f(3, 1), Vector2f(3, 5), true, false);
    // Facing (3, 5) from the target (3, 1) points straight along +y, which is 90 degrees.
    EXPECT_FLOAT_EQ(w->getDirection(), 90.0f);

    // the slow walk is a walk of its own kind: queued behind the walk
    p.goToSlow(Vector2f(1, 1), 0.0f, true, false);
    // A WalkSlow does not revise the running Walk but is queued second behind it.
    ASSERT_EQ(p.root().getSubTaskList().size(), 2u);
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::WalkSlow>(p.root().getSecondSubTask()));
}

TEST_F(Skills, GoToQueuesBehindAKick)
{
    RecordingPlayer p;
    placeMe(0, 0, 0);
    placeBall(0.2f, 0);
    // With a kick already first on the root, goTo queues its walk second instead of revising or
    // replacing the kick.
    p.root().append(p.chooseKickType(Vector2f(10.5f, 0), true));
    p.goTo(Vector2f(2, 0), 0.0f, true, false);
    ASSERT_EQ(p.root().getSubTaskList().size(), 2u);
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::BasicKick>(p.root().getFirstSubTask()));
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::Walk>(p.root().getSecondSubTask()));
}

TEST_F(Skills, TheBalanceWatchComesFirstAndEmptiesTheRoot)
{
    RecordingPlayer p;
    placeMe(0, 0, 0);
    placeBall(5, 5);
    p.goTo(Vector2f(2, 0), 0.0f, true, false);
    ASSERT_EQ(p.root().getSubTaskList().size(), 1u);
    // lying on the back: after 0.3 s the watch starts getting up
    boost::shared_ptr<action::Action> a;
    // t starts just past 20 s and steps by 20 ms cycles; the loop stops at the first cycle where
    // the balance task has sub-tasks.
    float t = 20.013f;
    for (; t < 20.35f; t += 0.02f) {
        Sense s;
        // The sense reading this test uses for a robot lying on its back.
        s.acc = Vector3f(0.0f, 9.5f, 0.5f);
        s.at(t).allJoints(0.0f).apply();
        a = p.goTo(Vector2f(2, 0), 0.0f, true, false);
        if (!p.balance().getSubTaskList().empty())
            break;
    }
    ASSERT_FALSE(p.balance().getSubTaskList().empty()) << "the watch acted by " << t;
    EXPECT_TRUE(a);
    // Once the watch acts, the walk on the root is dropped, and the returned command holds no nan
    // or inf.
    EXPECT_TRUE(p.root().getSubTaskList().empty());
    EXPECT_TRUE(isFiniteText(a->command()));
}

TEST_F(Skills, ARobotKnockedOverInTheMiddleOfAKickGetsUpWithoutWaitingForTheKick)
{
    const Vector2f goal(10.5f, 0);
    RecordingPlayer p;
    placeMe(0, 0, 0);
    placeBall(0.2f, 0);
    p.root().append(p.chooseKickType(goal, true));
    // on its back from 20 s on: the watch must act 0.3 s later, while the kick still runs
    boost::shared_ptr<action::Action> a;
    // Each cycle places robot and ball afresh, so the kick's scene stays the same while only the
    // fall is new.
    float t = 20.013f;
    for (; t < 20.5f; t += 0.02f) {
        Sense s;
        s.acc = Vector3f(0.0f, 9.5f, 0.5f);
        s.at(t).allJoints(0.0f).apply();
        placeMe(0, 0, 0);
        placeBall(0.2f, 0);
        a = p.kickTo(goal, true, false);
        if (!p.balance().getSubTaskList().empty())
            break;
    }
    ASSERT_FALSE(p.balance().getSubTaskList().empty()) << "the watch acted by " << t;
    // The watch must act before 20.4 s, while the kick would still be running, instead of waiting
    // for the kick to end.
    EXPECT_LT(t, 20.4f);
    EXPECT_TRUE(a);
    EXPECT_TRUE(p.root().getSubTaskList().empty()) << "the kick is dropped";
    EXPECT_TRUE(isFiniteText(a->command()));

    // standing, a running kick still goes on as before
    RecordingPlayer q;
    // A fresh player and a standing sense at 30 s: the kick stays first and the balance task stays
    // empty.
    standAt(30.0f);
    placeMe(0, 0, 0);
    placeBall(0.2f, 0);
    q.root().append(q.chooseKickType(goal, true));
    EXPECT_TRUE(q.kickTo(goal, true, false));
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::BasicKick>(q.root().getFirstSubTask()));
    EXPECT_TRUE(q.balance().getSubTaskList().empty());
}

TEST_F(Skills, BeamAndInit)
{
    RecordingPlayer p;
    placeMe(-3, 1, 0);
    // With the robot at (-3, 1, 0), the cases place the beam threshold on position between 0.049 m
    // and 0.06 m, and a 90 degree change of heading alone does not beam.
    struct Case
    {
        Vector3f beam;
        bool beams;
    } cases[] = {{Vector3f(-3.03f, 1, 0), false},
                 {Vector3f(-3, 1.049f, 90), false},
                 {Vector3f(-3.2f, 1.3f, 0), true},
                 {Vector3f(-3.06f, 1, 0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beam.x());
        // A task is appended before each call, so the test can see beamAndInit empty the root.
        p.root().append(task::Task::TTaskPtr(new task::Task(1.0f, nullptr)));
        boost::shared_ptr<action::Action> a = p.beamAndInit(c.beam);
        // The result must be an Actions group; dynamic_cast to a reference throws std::bad_cast if
        // it is not.
        const action::Actions::TActionPtrs& parts = dynamic_cast<const action::Actions&>(*a).get();
        EXPECT_TRUE(p.root().getSubTaskList().empty());
        if (!c.beams) {
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_TRUE(dynamic_cast<const action::JointAction*>(parts[0].get()));
            // With no beam, a single joint action starts the motion engine at "squat"; with a
            // beam, the BeamAction with the given pose comes first, and the engine starts at
            // "init".
            EXPECT_EQ(motion_test::engine().entryTaskName(), "squat");
        } else {
            ASSERT_EQ(parts.size(), 2u);
            const action::BeamAction* beam = dynamic_cast<const action::BeamAction*>(parts[0].get());
            ASSERT_TRUE(beam);
            expectAt(beam->pos().xy(), c.beam.x(), c.beam.y());
            EXPECT_EQ(beam->pos().z(), c.beam.z());
            EXPECT_TRUE(dynamic_cast<const action::JointAction*>(parts[1].get()));
            EXPECT_EQ(motion_test::engine().entryTaskName(), "init");
        }
    }
}

TEST_F(Skills, KickToWalksToTheStandPointThenKicks)
{
    const Vector2f goal(10.5f, 0);
    placeBall(3, 0.5f);
    placeMe(1, 0, 0);
    RecordingPlayer p;
    // The stand point is worked out before kickTo, from the same scene, with the ball at (3, 0.5)
    // and the robot at (1, 0).
    const task::KickParameter kp = standFor(p, goal, true);
    EXPECT_TRUE(p.kickTo(goal, true, false));
    ASSERT_TRUE(walkOf(p));
    expectAt(walkOf(p)->getTarget(), kp.movePos.x(), kp.movePos.y());
    EXPECT_NEAR(math::calClipAng(walkOf(p)->getDirection(), kp.bodyAng), 0.0f, 1e-3f);
    // on the stand point, facing the kick: the walk has nothing left to do and the kick runs
    for (int i = 1; i <= 30 && !boost::dynamic_pointer_cast<task::BasicKick>(p.root().getFirstSubTask()); ++i) {
        // For up to 30 cycles the robot is placed exactly on the stand point with the kick's
        // heading, until the kick task comes first on the root.
        standAt(10.0f + 0.02f * i);
        placeBall(3, 0.5f);
        placeMe(kp.movePos.x(), kp.movePos.y(), kp.bodyAng);
        p.kickTo(goal, true, false);
    }
    ASSERT_TRUE(boost::dynamic_pointer_cast<task::BasicKick>(p.root().getFirstSubTask()));
    // a running kick is finished first: no new walk in front of it
    standAt(11.0f);
    placeBall(3, 0.5f);
    // A new goal at (0, 7) does not put a walk in front of the kick that is running.
    p.kickTo(Vector2f(0, 7), true, false);
    EXPECT_TRUE(boost::dynamic_pointer_cast<task::BasicKick>(p.root().getFirstSubTask()));
}

// ---- looking ahead ----------------------------------------------------------------

TEST_F(Skills, IsSpaceAheadCones)
{
    RecordingPlayer p;
    struct Case
    {
        const char* what;
        float ballX;
        Vector2f goal;
        std::vector<Vector2f> opps;
        float dist;
        int expected;
    } cases[] = {
        {"ball at -10.5: 60 degrees, 55 inside",
         -10.5f,
         Vector2f(9, 0),
         {Vector2f(0.5f * std::cos(55 * kPi / 180), 0.5f * std::sin(55 * kPi / 180))},
         1,
         1},
        {"ball at -10.5: 65 outside",
         -10.5f,
         Vector2f(9, 0),
         {Vector2f(0.5f * std::cos(65 * kPi / 180), -0.5f * std::sin(65 * kPi / 180))},
         1,
         0},
        {"ball at 3: 30 degrees, 25 inside",
         3,
         Vector2f(9, 0),
         {Vector2f(0.5f * std::cos(25 * kPi / 180), -0.5f * std::sin(25 * kPi / 180))},
         1,
         1},
        {"ball at 3: 35 outside",
         3,
         Vector2f(9, 0),
         {Vector2f(0.5f * std::cos(35 * kPi / 180), 0.5f * std::sin(35 * kPi / 180))},
         1,
         0},
        {"ball at -3: 40 degrees half-cone",
         -3,
         Vector2f(9, 0),
         {Vector2f(0.5f * std::cos(38 * kPi / 180), 0.5f * std::sin(38 * kPi / 180))},
         1,
         1},
        {"too far", 0, Vector2f(9, 0), {Vector2f(1.1f, 0)}, 1, 0},
        {"the first by number",
         0,
         Vector2f(9, 0),
         {Vector2f(3, 0), Vector2f(0.6f, 0.1f), Vector2f(0.3f, 0)},
         1,
         2},
        {"cone across 180 degrees", 0, Vector2f(-9, 0), {Vector2f(-0.5f, -0.05f)}, 1, 1},
        {"behind, goal ahead", 0, Vector2f(9, 0), {Vector2f(-0.5f, -0.05f)}, 1, 0},
        {"none at all", 0, Vector2f(9, 0), {}, 1, 0},
    };
    // The robot stays at the origin facing +x; each case replaces the opponents and leaves no
    // teammates.
    placeMe(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeBall(c.ballX, 0);
        wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players(c.opps));
        // The case names give the cone's half angle by ball x: 60 degrees at -10.5, 40 at -3, 30
        // at 3. The result is a player number, or 0 for none; in the three-opponent case, 2 picks
        // the second listed, not the nearer third.
        EXPECT_EQ(p.isSpaceAhead(c.goal, c.dist), c.expected);
    }
}

TEST_F(Skills, LargestAttackAngle)
{
    RecordingPlayer p;
    // Half the opening from (5, 0) to the posts at (10.5, +-1.05), about 10.8 degrees; with no
    // opponents the whole opening, 2 * a1, is free.
    const float a1 = std::atan(1.05f / 5.5f) * 180 / kPi; // half the opening from (5, 0)
    const float yBlock = 0.5f * 5.5f / 3.0f;              // (8, 0.5) seen on the goal line
    // lo and hi are, in radians, the edges of the wider lower gap from the lower post up to the
    // blocked point; the aim is its bisector.
    const float lo = std::atan2(-1.05f, 5.5f), hi = std::atan2(yBlock, 5.5f);
    struct Case
    {
        const char* what;
        std::vector<Vector2f> opps;
        float y, ang;
    } cases[] = {
        {"no opponents: the goal centre", {}, 0.0f, 2 * a1},
        {"one in the middle: the lower half first", {Vector2f(8, 0)}, 5.5f * std::tan(-a1 / 2 * kPi / 180), a1},
        {"one off-centre: the wider lower gap",
         {Vector2f(8, 0.5f)},
         5.5f * std::tan((lo + hi) / 2),
         (hi - lo) * 180 / kPi},
        {"behind the ball or beyond the line: not counted", {Vector2f(4, 0), Vector2f(11, 0)}, 0.0f, 2 * a1},
        {"outside the opening: not counted", {Vector2f(8, 3)}, 0.0f, 2 * a1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players(c.opps));
        // maxAng starts at -1, so an unwritten output fails the check.
        AngDeg maxAng = -1;
        const Vector2f aim = p.chooseLargestAttackAngle(10.5f, -1.05f, 1.05f, Vector2f(5, 0), maxAng);
        // In every case the aim lies on the goal line x = 10.5; only its y and the gap's width
        // differ.
        EXPECT_FLOAT_EQ(aim.x(), 10.5f);
        EXPECT_NEAR(aim.y(), c.y, 1e-4f);
        EXPECT_NEAR(maxAng, c.ang, 1e-3f);
    }
    // from on the line itself: finite
    wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), core::WorldModel::TPlayerPosMap());
    AngDeg maxAng = 0;
    // From a point on the goal line itself the opening is 180 degrees, and the aim must still be a
    // finite number.
    const Vector2f aim = p.chooseLargestAttackAngle(10.5f, -1.05f, 1.05f, Vector2f(10.5f, 0), maxAng);
    EXPECT_TRUE(std::isfinite(aim.y()));
    EXPECT_NEAR(maxAng, 180.0f, 1e-3f);
}

// ---- shooting -----------------------------------------------------------------

TEST_F(Skills, ShootKicksOnlyCloseAndOpenEnough)
{
    std::vector<Vector2f> wall;
    for (float yl = -0.75f; yl < 0.8f; yl += 0.3f)
        wall.push_back(Vector2f(8, yl * 1.5f / 4.0f)); // gaps of 0.3 m on the goal line from (6.5, 0)
    // The case names set the rule: a kick only within 5 m of the goal and with a gap of at least 5
    // degrees; otherwise the shot gives the same walk as a dribble.
    struct Case
    {
        const char* what;
        Vector2f ball;
        std::vector<Vector2f> opps;
        bool kicks;
    } cases[] = {
        {"6 m out: dribble", Vector2f(4.5f, 0), {}, false},
        {"5.1 m out: dribble", Vector2f(5.4f, 0), {}, false},
        {"4 m out, 29 degrees open: kick", Vector2f(6.5f, 0), {}, true},
        {"4.9 m out: kick", Vector2f(5.6f, 0), {}, true},
        {"4 m out, no gap of 5 degrees: dribble", Vector2f(6.5f, 0), wall, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players(c.opps));
        placeBall(c.ball.x(), c.ball.y());
        // The robot stands 0.8 m behind and 0.3 m to the side of the ball.
        placeMe(c.ball.x() - 0.8f, c.ball.y() + 0.3f, 0);
        RecordingPlayer shooter, reference;
        shooter.shoot();
        if (c.kicks) {
            AngDeg ang;
            Vector2f aim = reference.chooseLargestAttackAngle(10.5f, -1.05f, 1.05f, c.ball, ang);
            // The aim is pushed 0.5 m further along the line from the ball; from (6.5, 0) with no
            // opponents, (10.5, 0) becomes (11, 0).
            aim += (aim - c.ball) / (aim - c.ball).length() * 0.5f;
            EXPECT_NEAR(aim.x(), 11.0f, 1e-5f) << "0.5 m behind the goal line";
            reference.kickTo(aim, true, false);
            const task::KickParameter kp = standFor(reference, aim, true);
            ASSERT_TRUE(walkOf(shooter));
            // The shooter's walk ends on the reference kick's stand point, 3 cm back along its
            // heading as standFor gives it.
            EXPECT_NEAR((walkOf(shooter)->getTarget() - kp.movePos).length(), 0.0f, 1e-5f);
        } else {
            reference.dribble();
        }
        expectSameWalk(shooter, reference);
    }
}

TEST_F(Skills, TheRememberedShotOnlyWidensButIsForgottenOnceTheBallMovesOn)
{
    RecordingPlayer p;
    struct Step
    {
        const char* what;
        float t;
        Vector2f ball;
        // After each step the player must remember the shot chosen at this time; when it equals
        // the step's t, a fresh choice was made.
        float chosenAt; // time of the remembered shot afterwards
    } steps[] = {
        {"first shot", 10.0f, Vector2f(7, 2), 10.0f},
        {"wider within 0.25 s: kept", 10.2f, Vector2f(7.5f, 1.7f), 10.0f},
        {"wider after 0.25 s: taken", 10.3f, Vector2f(7.6f, 1.6f), 10.3f},
        {"narrower, ball 0.8 m on: kept", 10.9f, Vector2f(7.0f, 2.1f), 10.3f},
        {"narrower, ball 1.5 m on: chosen afresh", 11.5f, Vector2f(7.0f, -3.0f), 11.5f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Each step moves the clock on and places the robot 1 m behind the ball, facing +x.
        standAt(s.t);
        placeBall(s.ball.x(), s.ball.y());
        placeMe(s.ball.x() - 1, s.ball.y(), 0);
        p.shoot();
        ASSERT_TRUE(p.hasShotMemory());
        EXPECT_FLOAT_EQ(p.shotTime(), s.chosenAt);
        // A fresh choice must equal chooseLargestAttackAngle from where the ball is now, both
        // point and angle.
        if (s.chosenAt == s.t) {
            AngDeg ang;
            const Vector2f aim = p.chooseLargestAttackAngle(10.5f, -1.05f, 1.05f, s.ball, ang);
            EXPECT_NEAR(p.shotPoint().y(), aim.y(), 1e-5f);
            EXPECT_NEAR(p.shotAngle(), ang, 1e-4f);
        }
    }
    // the last shot aims from where the ball is now, below the goal centre
    EXPECT_LT(p.shotPoint().y(), 0.0f);
}

TEST_F(Skills, AtTheGoalMouthTheDribbleGoesOverTheLine)
{
    struct Case
    {
        const char* what;
        AngDeg walkDir;
        Vector2f dribbleTo;
    } cases[] = {
        {"walking between the posts: on along the walk", 0.0f, Vector2f(11.2f, 0.3f)},
        {"walking across: to the goal centre, not back to midfield", 90.0f, Vector2f(10.5f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ball is 0.3 m short of the goal line and the robot 0.3 m behind it, on the same y.
        placeBall(10.2f, 0.3f);
        placeMe(9.9f, 0.3f, c.walkDir);
        RecordingPlayer shooter, reference;
        shooter.shoot();
        reference.dribble(c.dribbleTo);
        expectSameWalk(shooter, reference);
        // In both cases the walk heads within 90 degrees of +x, never back towards midfield.
        EXPECT_LT(std::fabs(walkOf(shooter)->getDirection()), 90.0f) << "towards the opponent goal";
    }
}

// ---- dribbling ------------------------------------------------------------------

TEST_F(Skills, DribbleSideDoesNotDependOnWhereTheFieldTurnsThrough180)
{
    // the same scene turned about the ball: the side chosen must not change;
    // at 0 degrees the two directions compared lie on either side of 180
    const Vector2f ball(5, 0), goalRel(4, 0.1f), meRel(-1, 0.05f);
    // The turns near 0 (-2 and 1) put the compared directions on either side of 180 as well as
    // both on one side.
    for (float turn : {0.0f, 45.0f, 90.0f, 180.0f, 270.0f, -2.0f, 1.0f}) {
        SCOPED_TRACE(turn);
        const float c = std::cos(turn * kPi / 180), s = std::sin(turn * kPi / 180);
        // Turns a vector given relative to the ball by turn degrees and adds the ball's position.
        auto turned = [&](const Vector2f& v) {
            return ball + Vector2f(c * v.x() - s * v.y(), s * v.x() + c * v.y());
        };
        placeBall(ball.x(), ball.y());
        const Vector2f me = turned(meRel);
        placeMe(me.x(), me.y(), turn);
        // The stored side starts as true, so the check below sees whether dribble rewrote it.
        wm().setDribbleSide(true);
        RecordingPlayer p;
        p.dribble(turned(goalRel));
        EXPECT_FALSE(wm().getDribbleSide()) << "the robot left of its way comes in from the right";
        // the target lies on the robot's side of the ball's line
        boost::shared_ptr<task::Walk> w = walkOf(p);
        ASSERT_TRUE(w);
        const Vector2f u = (turned(goalRel) - ball) / (turned(goalRel) - ball).length();
        const Vector2f off = w->getTarget() - ball;
        // The 2D cross product of u and off is negative when the target lies to the right of the
        // line from the ball to the goal.
        EXPECT_LT(u.x() * off.y() - u.y() * off.x(), 0.0f) << "right of the way to the goal";
    }
}

TEST_F(Skills, ZeroLengthDirectionsGiveNoNaN)
{
    // In each case two points a skill takes a direction between coincide: ball on the goal point,
    // robot on the ball, or a dribble aimed at the ball itself.
    struct Case
    {
        const char* what;
        Vector2f ball, me;
        AngDeg walkDir;
        int skill; // 0 shoot, 1 clearBall, 2 dribble to the ball itself, 3 runDefensePos, 4 dribble()
    } cases[] = {
        {"ball on the goal point, walking across", Vector2f(10.5f, 0), Vector2f(10.1f, 0), 90.0f, 0},
        {"ball on the goal point, walking in", Vector2f(10.5f, 0), Vector2f(10.1f, 0), 0.0f, 0},
        {"robot on the ball, clearing", Vector2f(1, 1), Vector2f(1, 1), 30.0f, 1},
        {"dribbling to where the ball lies", Vector2f(2, 1), Vector2f(1, 1), 0.0f, 2},
        {"robot on the ball, dribbling there", Vector2f(2, 1), Vector2f(2, 1), 0.0f, 2},
        {"ball stopped on the defending goal point", Vector2f(-10.5f, 0), Vector2f(-9, 0), 180.0f, 3},
        {"robot on the ball, dribbling on", Vector2f(3, 0), Vector2f(3, 0), 0.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeBall(c.ball.x(), c.ball.y());
        placeMe(c.me.x(), c.me.y(), c.walkDir);
        RecordingPlayer p;
        boost::shared_ptr<action::Action> a;
        switch (c.skill) {
        case 0:
            a = p.shoot();
            break;
        case 1:
            a = p.clearBall();
            break;
        case 2:
            a = p.dribble(c.ball);
            break;
        case 3:
            a = p.runDefensePos();
            break;
        default:
            a = p.dribble();
            break;
        }
        boost::shared_ptr<task::Walk> w = walkOf(p);
        ASSERT_TRUE(w);
        EXPECT_TRUE(std::isfinite(w->getTarget().x()) && std::isfinite(w->getTarget().y()));
        EXPECT_TRUE(std::isfinite(w->getDirection()));
        if (a) {
            EXPECT_TRUE(isFiniteText(a->command())) << a->command();
        }
        // and for some cycles of walking
        for (int i = 1; i <= 10; ++i) {
            // Ten more cycles 20 ms apart with the same scene; performing the root directly must
            // keep every command free of nan and inf.
            standAt(10.0f + 0.02f * i);
            placeBall(c.ball.x(), c.ball.y());
            placeMe(c.me.x(), c.me.y(), c.walkDir);
            a = p.root().perform();
            if (a) {
                ASSERT_TRUE(isFiniteText(a->command())) << a->command();
            }
        }
    }
    // goTo itself refuses targets and directions without a number
    RecordingPlayer p;
    placeMe(1, 2, 30);
    // A NaN target and an infinite heading are refused: the walk keeps the robot's own place (1,
    // 2) and heading 30.
    p.goTo(Vector2f(std::nanf(""), 0), std::numeric_limits<float>::infinity(), true, false);
    ASSERT_TRUE(walkOf(p));
    expectAt(walkOf(p)->getTarget(), 1, 2);
    EXPECT_NEAR(walkOf(p)->getDirection(), 30.0f, 1e-4f);
}

// ---- defending ----------------------------------------------------------------

TEST_F(Skills, ClearBall)
{
    // Behind or beside the ball, the walk goes 0.168 m past it on the far side; in front or level
    // on the wing, it goes to (-11.1, 0), in the wing case facing that point from the robot.
    struct Case
    {
        const char* what;
        Vector2f ball, me;
        Vector2f target;
        AngDeg dir;
    } cases[] = {
        {"behind the ball: through it", Vector2f(0, 0), Vector2f(-1, 0), Vector2f(0.168f, 0), 0.0f},
        {"in front of the ball: round it to our goal", Vector2f(0, 0), Vector2f(1, 0), Vector2f(-11.1f, 0),
         180.0f},
        {"level with the ball on the wing: walk round", Vector2f(0, 5), Vector2f(1, 5.2f), Vector2f(-11.1f, 0),
         (Vector2f(-11.1f, 0) - Vector2f(1, 5.2f)).angle()},
        {"beside the ball: through it", Vector2f(0, 0), Vector2f(0, 1), Vector2f(0, -0.168f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeBall(c.ball.x(), c.ball.y());
        placeMe(c.me.x(), c.me.y(), 0);
        RecordingPlayer p;
        p.clearBall();
        boost::shared_ptr<task::Walk> w = walkOf(p);
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->getTarget().x(), c.target.x(), 1e-5f);
        EXPECT_NEAR(w->getTarget().y(), c.target.y(), 1e-5f);
        // Headings are compared with calClipAng, so 180 and -180 count as the same.
        EXPECT_NEAR(math::calClipAng(w->getDirection(), c.dir), 0.0f, 1e-3f);
    }
}

TEST_F(Skills, RunDefensePos)
{
    // Each case gives the player type, the point where the ball stops and the expected walk
    // target; the trailing comments give the stop distances the cases are built on.
    struct Case
    {
        Formation::PlayerType type;
        Vector2f stop;
        Vector2f target;
    } cases[] = {
        {Formation::PT_DEFENDER_CENTRAL, Vector2f(-9.5f, 0.5f), Vector2f(-9.5f, 0.5f)}, // 1 m: on the stop point
        {Formation::PT_DEFENDER_CENTRAL, Vector2f(-0.5f, 0.5f),
         Vector2f(-10.5f + 6.18f, 0.5f)},                                              // 10 m: 6.18 m out
        {Formation::PT_DEFENDER_WING, Vector2f(-8.5f, -0.5f), Vector2f(-9.0f, -0.5f)}, // 2 m: 1.5 m out
        {Formation::PT_DEFENDER_SWEEPER, Vector2f(-10.5f, 4.5f), Vector2f(-10.5f, -0.5f + 3.09f)},
        {Formation::PT_ATTACKER_CENTRAL, Vector2f(-0.5f, 0), Vector2f(-10.5f + 6.18f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Value-initialized formation data with only the type set; d is local to the loop body,
        // and p uses it only within that body.
        Formation::FormationData d = Formation::FormationData();
        d.type = c.type;
        RecordingPlayer p;
        p.setFormationForTest(&d);
        placeBall(c.stop.x(), c.stop.y());
        placeMe(-5, 3, 0);
        p.runDefensePos();
        boost::shared_ptr<task::Walk> w = walkOf(p);
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->getTarget().x(), c.target.x(), 1e-4f);
        EXPECT_NEAR(w->getTarget().y(), c.target.y(), 1e-4f);
        // The heading is checked only when the target lies more than 1 cm from the stop point,
        // since a point on the robot's own target gives no direction.
        if ((c.stop - c.target).length() > 0.01f) {
            EXPECT_NEAR(math::calClipAng(w->getDirection(), (c.stop - c.target).angle()), 0.0f, 1e-3f);
        }
    }
}

TEST_F(Skills, DefenseCoversOnlyWhenClearlyBeaten)
{
    // The case names set the rule: cover only when beaten by 3 s, the ball in our half, the
    // opponent nearer the ball than me, and the ball reachable at all; otherwise defense clears
    // the ball.
    struct Case
    {
        const char* what;
        float myTime, oppTime, ballX;
        Vector2f opp;
        bool covers;
    } cases[] = {
        {"beaten by 3 s, opponent at the ball", 4, 1, 0, Vector2f(0.2f, 0), true},
        {"beaten by only 2 s", 3, 1, 0, Vector2f(0.2f, 0), false},
        {"my time 2 s", 2, -0.5f, 0, Vector2f(0.2f, 0), false},
        {"ball in their half", 4, 1, 1.5f, Vector2f(1.7f, 0), false},
        {"opponent farther from the ball than I am", 4, 1, 0, Vector2f(4, 0), false},
        {"I can't reach it at all", -1, 1, 0, Vector2f(0.2f, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeBall(c.ballX, 0);
        // The robot is always 2 m behind the ball, while the opponent stands 0.2 m from it except
        // in the farther case.
        placeMe(c.ballX - 2, 0, 0);
        wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players({c.opp}));
        // Sets the race times to the ball for me and for the opponent, as the case gives them.
        wm().setTestBallRace(c.myTime, 1, c.oppTime);
        RecordingPlayer p, reference;
        // defense must produce the same walk as the reference skill chosen by the case.
        p.defense();
        if (c.covers)
            reference.runDefensePos();
        else
            reference.clearBall();
        expectSameWalk(p, reference);
    }
}

// ---- passing --------------------------------------------------------------------

TEST_F(Skills, EachPassGoesToTheCentreOfTheBestZoneOfTheMoment)
{
    RecordingPlayer p;
    placeBall(0, 0);
    placeMe(-0.5f, 0, 0);
    // All three zone cases below fit the centre (2 * first - 8, 2 * second - 5): (5, 0) gives (2,
    // -5), (7, 1) gives (6, -3), (-1, -1) gives (-10, -7).
    wm().setBestZone(5, 0);
    p.pass(false);
    // The pass point equals where a plain kickTo on that point would send the robot.
    expectAt(p.lastPassPoint(), 2, -5);
    {
        RecordingPlayer reference;
        reference.kickTo(Vector2f(2, -5), false, false);
        expectSameWalk(p, reference);
    }
    wm().setBestZone(7, 1);
    // The root is cleared so the second pass makes a walk of its own, and the point is taken from
    // the zone as it is now.
    p.root().clear();
    p.pass(false);
    expectAt(p.lastPassPoint(), 6, -3); // the second pass goes where the zone now is
    {
        RecordingPlayer reference;
        reference.kickTo(Vector2f(6, -3), false, false);
        expectSameWalk(p, reference);
    }
    // no zone known yet: the grid's corner beyond it, as the team talk's -1 gives
    wm().setBestZone(-1, -1);
    p.pass(true);
    expectAt(p.lastPassPoint(), -10, -7);
}

TEST_F(Skills, CalPassPointIsTheCentreOfTheFreeSpace)
{
    struct Case
    {
        const char* what;
        Vector2f mate, ball;
        std::vector<Vector2f> opps;
        Vector2f expected;
    } cases[] = {
        {"nobody near: the box's centre", Vector2f(0, 0), Vector2f(0, 0), {}, Vector2f(2, 0)},
        {"an opponent ahead cuts the box", Vector2f(0, 0), Vector2f(0, 0), {Vector2f(3, 0)}, Vector2f(0.375f, 0)},
        {"the box clipped to the field and 1 m behind the mate",
         Vector2f(7, 5),
         Vector2f(8, 4),
         {},
         Vector2f(8.25f, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::WorldModel::TPlayerPosMap ours;
        ours[1] = Vector3f(-5, 0, 0.4f); // me, far behind
        ours[2] = Vector3f(c.mate.x(), c.mate.y(), 0.4f);
        wm().setTestPlayers(ours, players(c.opps));
        placeBall(c.ball.x(), c.ball.y());
        RecordingPlayer p;
        // The point is asked for teammate 2, whose position comes from setTestPlayers.
        const Vector2f pt = p.calPassPoint(2);
        EXPECT_NEAR(pt.x(), c.expected.x(), 1e-3f);
        EXPECT_NEAR(pt.y(), c.expected.y(), 1e-3f);
    }
}

TEST_F(Skills, SmallerSkills)
{
    RecordingPlayer p;
    placeMe(0, 0, 0);
    placeBall(1, 0);
    // the foot: the ball ahead, the goal to the left of the way -> right leg
    EXPECT_FALSE(p.chooseKickFoot(Vector2f(5, 3)));
    EXPECT_TRUE(p.chooseKickFoot(Vector2f(5, -3)));
    // the kick's height estimate
    EXPECT_NEAR(p.calKickHeight(Vector2f(11, 0), Vector2f(1, 0), task::Kick::KICK_MODE_FAST),
                0.349f * 10 - 0.005299f * 100 + 0.01035f, 1e-4f);
    // The height is a quadratic in the kick distance d: FAST to (11, 0) has d = 10 and uses one
    // set of coefficients, HIGH to (1, 2) has d = 2 and uses another, and LOW always gives 0.
    EXPECT_NEAR(p.calKickHeight(Vector2f(1, 2), Vector2f(1, 0), task::Kick::KICK_MODE_HIGH),
                1.493f * 2 - 0.06596f * 4 + 0.8518f, 1e-4f);
    EXPECT_EQ(p.calKickHeight(Vector2f(1, 2), Vector2f(1, 0), task::Kick::KICK_MODE_LOW), 0.0f);
    // a random beam in our half on a 0.1 m grid
    for (int i = 0; i < 20; ++i) {
        // Each beam must lie in x -5.5 to -0.5 and y -3.5 to 3.5 with heading 0; the 0.1 m grid is
        // checked on x only.
        const Vector3f b = p.randomBeam()->pos();
        EXPECT_GE(b.x(), -5.5f);
        EXPECT_LE(b.x(), -0.5f);
        EXPECT_GE(b.y(), -3.5f);
        EXPECT_LE(b.y(), 3.5f);
        EXPECT_NEAR(b.x() * 10, std::round(b.x() * 10), 1e-3f);
        EXPECT_EQ(b.z(), 0.0f);
    }
    // an opponent within 2 m
    wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players({Vector2f(1.5f, 1)}));
    // The opponent at (1.5, 1) is about 1.8 m from the robot, the one at (2.5, 1) about 2.7 m.
    EXPECT_TRUE(p.amIFreeToShoot(0));
    wm().setTestPlayers(core::WorldModel::TPlayerPosMap(), players({Vector2f(2.5f, 1)}));
    EXPECT_FALSE(p.amIFreeToShoot(0));
    // walking to the ball, facing it
    p.walkToBall();
    // walkToBall's target is the ball itself.
    ASSERT_TRUE(walkOf(p));
    expectAt(walkOf(p)->getTarget(), 1, 0);
    // kicking between two points: along their bisector from the ball
    p.root().clear();
    // The reference goal (11, 0) lies on the bisector from the ball at (1, 0), 0.5 m past the
    // midpoint of the two posts.
    RecordingPlayer reference;
    p.kickBetween(Vector2f(10.5f, 1.05f), Vector2f(10.5f, -1.05f));
    reference.kickTo(Vector2f(11, 0), true, false);
    expectSameWalk(p, reference);
}

TEST_F(Skills, PassingToMeIsHeard)
{
    // Team and number are set before the perceptions, as the checks depend on which player is
    // hearing.
    perception::GameState::setOurTeamIndex(serversetting::TI_LEFT);
    perception::GameState::setUnum(4);
    RecordingPlayer p;
    // Each perception is a standing robot's sense text with the heard element appended and fed to
    // the world model.
    auto perceive = [](float t, const std::string& hear) {
        Sense s;
        s.at(t).allJoints(0.0f);
        wm().setTestPerception(boost::make_shared<perception::Perception>(s.text() + hear), true);
    };
    // A message heard at 12.30 s counts for 12.30 and 12.34 s but no longer at 12.38 s.
    perceive(12.30f, "(hear 12.30 -20 L30,x->4)");
    EXPECT_TRUE(p.isPassingToMe());
    perceive(12.34f, "");
    EXPECT_TRUE(p.isPassingToMe()) << "0.04 s ago";
    perceive(12.38f, "");
    EXPECT_FALSE(p.isPassingToMe()) << "0.08 s ago";
    // A message heard from self, or addressed to another number, never counts as a pass to me.
    perceive(12.40f, "(hear 12.40 self L40,x->4)");
    EXPECT_FALSE(p.isPassingToMe()) << "my own message";
    perceive(12.42f, "(hear 12.42 10 L42,x->5)");
    EXPECT_FALSE(p.isPassingToMe()) << "to another";
}

} // namespace
