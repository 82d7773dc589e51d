// Trial program for motions in the real server (tests only; not part of the
// agent and not installed). It joins the server like the agent (scene, init,
// wait for the uniform number, beam) and then runs one named motion in every
// cycle, writing one line per cycle of what the robot sensed.
//
//   motion_trial [agent options] -- [--seconds S] [--beam X Y DIR] [--log FILE] MODE [ARGS...]
//
// Agent options are the agent's own (--server, --port, --teamname, --unum,
// --formation_conf). --seconds ends the run after S seconds of simulation
// time (default: until the server closes the link); --beam overrides the
// formation's before-kick-off beam; --log writes the cycle lines to FILE
// (default: standard output). The key-frame data are read from data/ of
// the working directory.
//
// Cycle lines (tab-separated, after a header): simulation time, game time,
// the key-frame engine's present frame, vision in this cycle (0/1), ball seen
// (0/1), the ball's last polar reading (distance, horizontal and vertical
// degrees), then every joint angle in degrees in id order.
//
// A new mode is one function that turns the mode's arguments into a
// per-cycle function, plus its line in the table `modes` below.

#include "action/Actions.h"
#include "action/BeamAction.h"
#include "action/InitAction.h"
#include "action/JointAction.h"
#include "configuration/Configuration.h"
#include "controller/FixedAngleTrace.h"
#include "core/Agent.h"
#include "core/WorldModel.h"
#include "robot/humanoid/Humanoid.h"
#include "soccer/Player.h"
#include "task/Shoot.h"
#include "task/LowerLimbsMotion.h"
#include "task/Step.h"
#include "task/Walk.h"
#include "task/WalkSlow.h"

#include <boost/function.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

typedef boost::shared_ptr<action::Action> TActionPtr;
typedef std::vector<std::string> TArgs;

/** What a mode sees in each cycle. */
struct Cycle
{
    /// seconds of simulation time since the first cycle after the beam
    float sinceStart;
};

/** One cycle of a mode: the action to send (null: nothing). */
typedef boost::function<TActionPtr(const Cycle&)> TModeCycle;

core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}
controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}

/** The head held still. */
TActionPtr headStill()
{
    boost::shared_ptr<action::JointAction> head(new action::JointAction());
    head->set4Search(0, 0.0f);
    head->set4Search(1, 0.0f);
    return head;
}

/** The head camera; without vision in this cycle the head keeps its last search speeds. */
TActionPtr headCamera()
{
    return soccer::Player::headAction();
}

TActionPtr join(TActionPtr head, TActionPtr body)
{
    boost::shared_ptr<action::Actions> acts(new action::Actions());
    acts->add(head);
    acts->add(body);
    return acts;
}

/** "init" until it has played once, then "squat". */
class Stance
{
public:
    Stance() : mInitDone(false) {}
    TActionPtr operator()()
    {
        if (mInitDone)
            return engine().controlPreferThan("squat", "*");
        TActionPtr a = engine().controlPreferThan("init", "*");
        mInitDone = engine().isFinished() && engine().entryTaskName() == "init";
        return a;
    }

private:
    bool mInitDone;
};

bool argCount(const TArgs& a, size_t n, const char* mode)
{
    if (a.size() == n)
        return true;
    std::cerr << "motion_trial: mode " << mode << " takes " << n << " argument(s)" << std::endl;
    return false;
}

// ---- modes ------------------------------------------------------------------------

/** chain NAME: plays key-frame chain NAME over and over, head still. */
TModeCycle chainMode(const TArgs& a)
{
    if (!argCount(a, 1, "chain"))
        return TModeCycle();
    const std::string name = a[0];
    return [name](const Cycle&) { return join(headStill(), engine().controlPreferThan(name, "*")); };
}

/** stand: "init" once, then "squat", head still. */
TModeCycle standMode(const TArgs& a)
{
    if (!argCount(a, 0, "stand"))
        return TModeCycle();
    Stance stance;
    return [stance](const Cycle&) mutable { return join(headStill(), stance()); };
}

/** camera: the head camera alone, the body standing as in stand. */
TModeCycle cameraMode(const TArgs& a)
{
    if (!argCount(a, 0, "camera"))
        return TModeCycle();
    Stance stance;
    return [stance](const Cycle&) mutable {
        TActionPtr head = headCamera();
        return join(head, stance());
    };
}

/**
 * mirror SECONDS: a pose with the left arm raised forward and the right arm
 * down, played as stored for SECONDS, then from a frame that mirrors it.
 */
TModeCycle mirrorMode(const TArgs& a)
{
    if (!argCount(a, 1, "mirror"))
        return TModeCycle();
    const float plain = static_cast<float>(std::atof(a[0].c_str()));
    const robot::humanoid::Humanoid& model = robot::humanoid::Humanoid::getSingleton();
    perception::JointPerception pose = engine().poseMap()["squat"];
    pose[model.getJointSensorId("laj1")].setAngle(0.0f);
    pose[model.getJointSensorId("laj2")].setAngle(30.0f);
    pose[model.getJointSensorId("raj1")].setAngle(-90.0f);
    engine().addPose("trial_asym", pose);
    controller::FixedAngleTrace::Task t;
    t.pose = "trial_asym";
    t.time = 1.0f;
    t.changeable = true;
    t.next = "null";
    engine().addTask("trial_asym", t);
    t.changeFoot = true;
    engine().addTask("trial_asym_mirrored", t);
    return [plain](const Cycle& c) {
        const char* name = c.sinceStart < plain ? "trial_asym" : "trial_asym_mirrored";
        return join(headStill(), engine().controlPreferThan(name, "*"));
    };
}

/**
 * walk LOG SETTLE [slow] [still] [tol D A] X Y DIR [X Y DIR ...]: stands as in stand for
 * SETTLE seconds and until the game is in PlayOn, then walks through the
 * course of targets (field x, y and final direction) one after the other,
 * with a new walk handed to the running one in every cycle as the behaviour
 * does; "slow" walks with the slow walk, "still" keeps the head still instead
 * of the head camera, "tol D A" gives the walk a stop tolerance of D metres
 * and A degrees instead of the behaviour's 0.01 m and 3 degrees. Each target
 * counts as reached when
 * the walk ends itself. Writes one line per cycle to LOG: time, target
 * index (-1 standing first, the target count once done), the origin and
 * walking direction the world model holds, whether the walk ended this cycle,
 * the running totals of leg motions by the leg solver's answer (solved,
 * near miss, missed), the team mates the world model holds, the walk's
 * obstacle count and planned point, and the running totals of cycles in which
 * the running step could be cut off, of plannings whose wish was longer than
 * 1 m, and of plannings, the running step (left 1 / right 0 / none -1,
 * its size and turn), and the team mates seen lately (the walk's obstacles).
 */
TModeCycle walkMode(const TArgs& a)
{
    bool slow = false, still = false;
    math::Vector3f tolerance(0.01f, 0.01f, 3.0f);
    size_t first = 2;
    for (; first < a.size(); ++first) {
        if (a[first] == "slow" || a[first] == "still") {
            (a[first] == "slow" ? slow : still) = true;
        } else if (a[first] == "tol" && first + 2 < a.size()) {
            const float d = static_cast<float>(std::atof(a[first + 1].c_str()));
            tolerance.set(d, d, static_cast<float>(std::atof(a[first + 2].c_str())));
            first += 2;
        } else {
            break;
        }
    }
    if (a.size() < first + 3 || (a.size() - first) % 3 != 0) {
        std::cerr << "motion_trial: mode walk takes LOG SETTLE [slow] [still] and triples X Y DIR" << std::endl;
        return TModeCycle();
    }
    struct State
    {
        std::ofstream log;
        float settle = 0.0f;
        bool slow = false;
        bool still = false;
        math::Vector3f tolerance;
        std::vector<math::Vector3f> course;
        int index = -1;
        Stance stance;
        boost::shared_ptr<task::Task> root{new task::Task(-1.0f, nullptr)};
        std::vector<const task::Task*> leaves;
        int solved[3] = {0, 0, 0};
        /// cycles in which the running step could be cut off
        int terminable = 0;
        /// plannings, and those whose wish was longer than 1 m (rescaled by the step)
        int plans = 0;
        int longWishes = 0;
        const void* lastPlan = nullptr;
    };
    boost::shared_ptr<State> st(new State());
    st->log.open(a[0].c_str());
    st->settle = static_cast<float>(std::atof(a[1].c_str()));
    st->slow = slow;
    st->still = still;
    st->tolerance = tolerance;
    for (size_t i = first; i + 2 < a.size(); i += 3)
        st->course.push_back(math::Vector3f(static_cast<float>(std::atof(a[i].c_str())),
                                            static_cast<float>(std::atof(a[i + 1].c_str())),
                                            static_cast<float>(std::atof(a[i + 2].c_str()))));
    st->log << "time\ttarget\tx\ty\twalkdir\treached\tik_solved\tik_near\tik_missed\tmates\tblocks\tplan_x\tplan_y"
            << "\tterminable\tlong_wishes\tplans\tstep_left\tstep_x\tstep_y\tstep_dir\tmates_kept" << std::endl;
    return [st](const Cycle& c) -> TActionPtr {
        TActionPtr head = st->still ? headStill() : headCamera();
        TActionPtr body;
        bool reached = false;
        int blocks = -1;
        math::Vector2f plan(0, 0);
        int stepLeft = -1;
        math::Vector3f step(0, 0, 0);
        if (st->index < 0) {
            body = st->stance();
            if (c.sinceStart >= st->settle && wm().getPlayMode() == serversetting::PM_PLAY_ON)
                st->index = 0;
        }
        if (st->index >= 0 && st->index < static_cast<int>(st->course.size())) {
            const math::Vector3f& t = st->course[st->index];
            const math::Vector2f target(t.x(), t.y());
            boost::shared_ptr<task::Task> w;
            if (st->slow)
                w.reset(new task::WalkSlow(target, t.z(), false, nullptr));
            else
                w.reset(
                    new task::Walk(target, t.z(), false, false, false, st->tolerance, 0, false, false, nullptr));
            boost::shared_ptr<task::Task> front = st->root->getFirstSubTask();
            if (!front || !front->revise(w))
                st->root->append(w);
            body = st->root->perform();
            front = st->root->getFirstSubTask();
            if (const task::Walk* fw = dynamic_cast<const task::Walk*>(front.get())) {
                blocks = static_cast<int>(fw->getBlocks().size());
                plan = fw->getPlanTarget();
                const boost::shared_ptr<const task::Step> running =
                    boost::dynamic_pointer_cast<const task::Step>(fw->getFirstSubTask());
                if (running) {
                    if (running->isTerminable())
                        ++st->terminable;
                    stepLeft = running->isLeft() ? 1 : 0;
                    step.set(running->size().x(), running->size().y(), running->dir());
                }
                // a new step: count its wish
                const task::Task* last =
                    fw->getSubTaskList().empty() ? nullptr : fw->getSubTaskList().back().get();
                if (last && last != st->lastPlan && fw->lastWish().planned) {
                    st->lastPlan = last;
                    ++st->plans;
                    if (fw->lastWish().size.squareLength() > 1.0f)
                        ++st->longWishes;
                }
            } else if (const task::WalkSlow* sw = dynamic_cast<const task::WalkSlow*>(front.get())) {
                blocks = static_cast<int>(sw->getBlocks().size());
                plan = sw->getPlanTarget();
            }
            if (front && front->isDone()) {
                st->root->clear();
                reached = true;
                ++st->index;
            }
            // the leg solver's answer, once per leg motion
            boost::shared_ptr<task::Task> leaf = st->root->getFirstOfAllSubTask();
            const task::LowerLimbsMotion* legs = dynamic_cast<const task::LowerLimbsMotion*>(leaf.get());
            if (legs && (st->leaves.empty() || st->leaves.back() != legs)) {
                st->leaves.push_back(legs);
                task::LowerLimbsMotion::TJointAngleMap probe = wm().predictedPerception().joints().jointAngles();
                ++st->solved[legs->solveJoints(probe)];
            }
        }
        if (!body) {
            boost::shared_ptr<action::JointAction> rest(new action::JointAction());
            rest->fill(0.0f);
            body = rest;
        }
        char buf[320];
        std::snprintf(
            buf, sizeof buf,
            "%.2f\t%d\t%.3f\t%.3f\t%.1f\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\t%.2f\t%d\t%d\t%d\t%d\t%.3f\t%.3f\t%.1f\t%d",
            wm().getSimTime(), st->index, wm().getMyOrigin2D().x(), wm().getMyOrigin2D().y(),
            wm().getMyWalkDirection(), reached ? 1 : 0, st->solved[0], st->solved[1], st->solved[2],
            static_cast<int>(wm().getOurGlobalPos().size()), blocks, plan.x(), plan.y(), st->terminable,
            st->longWishes, st->plans, stepLeft, step.x(), step.y(), step.z(),
            static_cast<int>(wm().getOurRecentGlobalPos().size()));
        st->log << buf << std::endl;
        return join(head, body);
    };
}

/**
 * The head turned towards pan and tilt (degrees) within a few cycles. Tilted
 * 35 degrees down, the camera sees the ball at the feet and the flags and
 * posts at the far end of the field at once.
 */
TActionPtr headAt(float pan, float tilt)
{
    const perception::JointPerception& j = wm().lastPerception().joints();
    boost::shared_ptr<action::JointAction> head(new action::JointAction());
    head->set4Search(0, (pan - j.jointAng(0)) / 0.1f);
    head->set4Search(1, (tilt - j.jointAng(1)) / 0.1f);
    return head;
}

/** Where the torso stands in the pose "init" in the origin frame (x to the right, y forward; metres). */
math::Vector2f initTorsoFromOrigin()
{
    typedef robot::humanoid::Humanoid H;
    const H& model = H::getSingleton();
    const robot::humanoid::TJointAngles angles = engine().poseMap()["init"].jointAngles();
    math::TransMatrixf left;
    left.identity();
    left.p() = math::Vector3f(-model.getHalfFeetWidth(), 0.0f, model.getMinFootHeight());
    robot::humanoid::TBoneMats mats;
    model.forwardKinematics(H::L_FOOT, left, angles, mats);
    const math::Vector3f t = mats[model.getBoneId(H::TORSO)].p();
    const math::Vector3f r = mats[model.getBoneId(H::R_FOOT)].p();
    return math::Vector2f(t.x() - 0.5f * (r.x() + left.p().x()), t.y() - 0.5f * (r.y() + left.p().y()));
}

/**
 * kick L|R X Y: a shot towards the field point (X, Y). The robot stands with
 * the head camera on the ball; once it has seen the ball for a while before
 * kick-off, it asks the shot for its stand point, beams itself so that its
 * origin (between the feet) comes there, facing
 * the kick's body direction (upright, in "init") and reports both on
 * standard error ("kick: stand ..."), then squats with the head tilted 35
 * degrees down (the ball and the far flags in view); from the first cycle of
 * PlayOn the shot runs, then "squat".
 */
TModeCycle kickMode(const TArgs& a)
{
    if (!argCount(a, 3, "kick"))
        return TModeCycle();
    if (a[0] != "L" && a[0] != "R") {
        std::cerr << "motion_trial: kick takes L or R" << std::endl;
        return TModeCycle();
    }
    struct State
    {
        Stance stance;
        boost::shared_ptr<task::Shoot> shot;
        int ballSeen = 0;
        bool beamed = false;
        bool started = false;
        bool reported = false;
    };
    const bool left = a[0] == "L";
    const math::Vector2f target(static_cast<float>(std::atof(a[1].c_str())),
                                static_cast<float>(std::atof(a[2].c_str())));
    boost::shared_ptr<State> st(new State());
    return [st, left, target](const Cycle& c) -> TActionPtr {
        // the head camera finds the ball; from the beam on the head is held where the camera sees
        // the ball and enough flags, so that the world model keeps the robot's place
        TActionPtr head = st->beamed ? headAt(0.0f, -35.0f) : headCamera();
        if (wm().lastPerception().vision() && wm().canISeeTheBall())
            ++st->ballSeen;
        if (!st->beamed) {
            // about 2 s of vision with the ball in it
            // upright until the beam: a beam sets the torso upright, which a squat does not survive
            if (wm().getPlayMode() != serversetting::PM_BEFORE_KICK_OFF || st->ballSeen < 30)
                return join(head, engine().controlPreferThan("init", "*"));
            st->shot.reset(new task::Shoot(target, left, false, nullptr));
            const task::KickParameter p = st->shot->calKickParameter();
            const math::Vector2f ball = wm().getInterceptBallGlobalPos2D();
            std::fprintf(stderr, "kick: stand %.4f %.4f facing %.2f for the ball at %.4f %.4f\n", p.movePos.x(),
                         p.movePos.y(), p.bodyAng, ball.x(), ball.y());
            st->beamed = true;
            // a beam places the torso; the origin (between the feet) is to come to the stand point
            const math::Vector2f torso = initTorsoFromOrigin();
            const float cs = math::cosDeg(p.bodyAng), sn = math::sinDeg(p.bodyAng);
            const math::Vector2f beam =
                p.movePos + math::Vector2f(torso.y() * cs + torso.x() * sn, torso.y() * sn - torso.x() * cs);
            boost::shared_ptr<action::Actions> acts(new action::Actions());
            acts->add(join(head, engine().controlPreferThan("init", "*")));
            acts->add(TActionPtr(new action::BeamAction(math::Vector3f(beam.x(), beam.y(), p.bodyAng))));
            return acts;
        }
        if (!st->started) {
            if (wm().getPlayMode() != serversetting::PM_PLAY_ON)
                return join(head, st->stance());
            st->started = true;
            const math::Vector2f me = wm().getMyOrigin2D();
            std::fprintf(stderr, "kick: start at %.2f s, origin %.4f %.4f facing %.2f, achievable %d\n",
                         c.sinceStart, me.x(), me.y(), wm().getMyWalkDirection(),
                         st->shot->isAchieveable() ? 1 : 0);
        }
        if (!st->shot->isDone())
            return join(head, st->shot->perform());
        if (!st->reported) {
            st->reported = true;
            std::fprintf(stderr, "kick: done at %.2f s\n", c.sinceStart);
        }
        return join(head, engine().controlPreferThan("squat", "*"));
    };
}

struct Mode
{
    const char* name;
    const char* usage;
    TModeCycle (*make)(const TArgs&);
};

const Mode modes[] = {
    {"chain", "chain NAME        play key-frame chain NAME over and over", &chainMode},
    {"stand", "stand             init once, then squat", &standMode},
    {"camera", "camera            the head camera, standing as in stand", &cameraMode},
    {"mirror", "mirror SECONDS    an asymmetric pose, mirrored after SECONDS", &mirrorMode},
    {"walk", "walk LOG SETTLE [slow] [still] [tol D A] X Y DIR...  stand, then walk through the targets",
     &walkMode},
    {"kick", "kick L|R X Y      beam to the shot's stand point, shoot towards (X, Y) at PlayOn", &kickMode},
};

void usage()
{
    std::cerr << "usage: motion_trial [agent options] -- [--seconds S] [--beam X Y DIR] [--log FILE] MODE [ARGS]\n"
                 "modes:\n";
    for (const Mode& m : modes)
        std::cerr << "  " << m.usage << "\n";
}

// ---- the player --------------------------------------------------------------------

class TrialPlayer : public core::Agent
{
public:
    TrialPlayer(TModeCycle mode, std::ostream& out) : mMode(mode), mOut(out), mStart(-1.0f) {}

    /** The agent's start-up: scene, init, the uniform number, then the beam to @p beam. */
    bool join(const math::Vector3f* beam)
    {
        if (!core::Agent::init())
            return false;
        boost::shared_ptr<perception::Perception> p = sense();
        if (!p || !wm().update(p))
            return false;
        const configuration::Configuration& conf = configuration::Configuration::GetSingleton();
        perform(TActionPtr(new action::InitAction(conf.options().arg<std::string>("teamname"),
                                                  conf.options().arg<unsigned int>("unum"))));
        do {
            p = sense();
            if (!p || !wm().update(p))
                return false;
        } while (wm().getMyUnum() == 0);
        perform(TActionPtr(new action::BeamAction(beam ? *beam : conf.formation().getMy().beforeKickOffBeam)));
        return true;
    }

    TActionPtr think() override
    {
        const float now = wm().getSimTime();
        if (mStart < 0.0f)
            mStart = now;
        Cycle c;
        c.sinceStart = now - mStart;
        TActionPtr act = mMode(c);
        writeLine();
        return act;
    }

    /** Sense, update, think and act in turn until @p seconds have passed (< 0: until the link ends). */
    void runFor(float seconds)
    {
        for (;;) {
            boost::shared_ptr<perception::Perception> p = sense();
            if (!p)
                break;
            if (!wm().update(p, getLastAction()))
                continue;
            perform(think());
            if (seconds >= 0.0f && wm().getSimTime() - mStart >= seconds)
                break;
        }
    }

    void writeHeader()
    {
        const robot::humanoid::Humanoid& model = robot::humanoid::Humanoid::getSingleton();
        mOut << "time\tgame\tframe\tvision\tball\tball_d\tball_h\tball_v";
        for (unsigned int id = 0; id < model.degreeOfFreedom(); ++id)
            mOut << '\t' << model.getJointSensorName(id);
        mOut << std::endl;
    }

private:
    void writeLine()
    {
        const perception::Perception& p = wm().lastPerception();
        const math::Vector3f& ball = wm().getBallLaPol();
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.2f\t%.2f\t%s\t%d\t%d\t%.3f\t%.2f\t%.2f", wm().getSimTime(),
                      wm().getGameTime(), engine().currentTaskName().c_str(), p.vision() ? 1 : 0,
                      wm().canISeeTheBall() ? 1 : 0, ball.x(), ball.y(), ball.z());
        mOut << buf;
        const robot::humanoid::Humanoid& model = robot::humanoid::Humanoid::getSingleton();
        for (unsigned int id = 0; id < model.degreeOfFreedom(); ++id) {
            std::snprintf(buf, sizeof buf, "\t%.2f", p.joints().jointAng(id));
            mOut << buf;
        }
        mOut << '\n';
        mOut.flush();
    }

    TModeCycle mMode;
    std::ostream& mOut;
    float mStart;
};

} // namespace

int main(int argc, char* argv[])
{
    int split = argc;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            split = i;
            break;
        }
    }
    if (split >= argc - 1) {
        usage();
        return 2;
    }
    float seconds = -1.0f;
    bool haveBeam = false;
    math::Vector3f beam;
    std::string logFile;
    int i = split + 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string opt = argv[i];
        if (opt == "--seconds" && i + 1 < argc) {
            seconds = static_cast<float>(std::atof(argv[++i]));
        } else if (opt == "--beam" && i + 3 < argc) {
            beam.set(static_cast<float>(std::atof(argv[i + 1])), static_cast<float>(std::atof(argv[i + 2])),
                     static_cast<float>(std::atof(argv[i + 3])));
            haveBeam = true;
            i += 3;
        } else if (opt == "--log" && i + 1 < argc) {
            logFile = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    if (i >= argc) {
        usage();
        return 2;
    }
    const std::string modeName = argv[i];
    const TArgs modeArgs(argv + i + 1, argv + argc);

    configuration::Configuration& conf = configuration::Configuration::GetSingleton();
    if (conf.init(split, argv) != configuration::Options::PARSE_OK)
        return 2;
    engine(); // the key frames, before the mode adds its own

    TModeCycle cycle;
    for (const Mode& m : modes) {
        if (modeName == m.name)
            cycle = m.make(modeArgs);
    }
    if (!cycle) {
        usage();
        return 2;
    }

    std::ofstream file;
    if (!logFile.empty()) {
        file.open(logFile.c_str());
        if (!file) {
            std::cerr << "motion_trial: can not write " << logFile << std::endl;
            return 2;
        }
    }
    TrialPlayer player(cycle, logFile.empty() ? std::cout : file);
    if (!player.join(haveBeam ? &beam : nullptr))
        return 1;
    player.writeHeader();
    player.runFor(seconds);
    return 0;
}
