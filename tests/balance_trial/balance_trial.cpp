// Test-only trial player for the balance watch, the falls, the get-ups and
// the goalkeeper's dives in the real server. It joins like the agent, is
// beamed, stands in the squat and then, by its mode:
//   back, front, left, right  makes itself fall that way with its own
//                             joints, then leaves the body to the balance
//                             watch (the squat when the watch gives nothing);
//   diveR, diveL              dives (Fall), holds the dive (KeepFall) for
//                             --hold seconds, then leaves the body to the
//                             balance watch;
//   chain NAME                plays key-frame chain NAME once and holds its
//                             last pose (for authoring);
//   stand                     the squat with the balance watch.
// Each cycle it prints one line on standard output: game time, phase,
// accepted and classified posture, the engine's chain and frame, whether
// the dived pose is reached within 7 degrees, body angles, accelerometer;
// with --joints also every joint angle. With --head it turns the head
// camera in every cycle after the squat as the agent does (the get-ups play
// with a moving head in games).
//
// Run by tests/trials/trial_balance.py. Usage: balance_trial --mode MODE
//        [--chain NAME] [--hold S] [--joints] [--head]
//        [--beam X Y DIR] -- AGENT-OPTIONS (port, unum, teamname)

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
#include "task/Fall.h"
#include "task/KeepBalance.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}
core::WorldModel& wm()
{
    return core::WorldModel::GetSingleton();
}

struct TrialOptions
{
    std::string mode = "stand";
    std::string chain;
    float hold = 5.0f;
    bool joints = false;
    /// the head camera moves as the agent's does (the agent's player turns it in every cycle)
    bool head = false;
    math::Vector3f beam = math::Vector3f(-3.0f, 0.0f, 0.0f);
};

/** The motions that make the robot fall, as key frames of their own (pose text, time). */
struct Push
{
    const char* name;
    std::vector<std::pair<const char*, float>> frames;
};

const std::vector<Push>& pushes()
{
    static const std::vector<Push> p = {
        // lean back: hips and ankles stretched backwards, arms forward
        {"back", {{"laj1 0 raj1 0 llj3 -25 rlj3 -25 llj4 0 rlj4 0 llj5 -45 rlj5 -45", 0.4f}}},
        // lean forward: hips bent, ankles pushed down
        {"front", {{"laj1 -90 raj1 -90 llj3 60 rlj3 60 llj4 0 rlj4 0 llj5 45 rlj5 45", 0.4f}}},
        // fall to the left: push with the right leg, tilt at the ankles
        {"left",
         {{"llj2 -25 rlj2 -45 llj6 25 rlj6 45 llj3 0 rlj3 0 llj4 0 rlj4 0 llj5 0 rlj5 0 laj2 0 raj2 0", 0.4f}}},
        {"right",
         {{"llj2 45 rlj2 25 llj6 -45 rlj6 -25 llj3 0 rlj3 0 llj4 0 rlj4 0 llj5 0 rlj5 0 laj2 0 raj2 0", 0.4f}}},
    };
    return p;
}

void addPush(const Push& p)
{
    std::string frame = std::string("trial_") + p.name;
    for (size_t i = 0; i < p.frames.size(); ++i) {
        perception::JointPerception jp;
        std::istringstream is(p.frames[i].first);
        jp.readPose(is);
        const std::string poseName = frame + "_pose" + std::to_string(i);
        engine().addPose(poseName, jp);
        controller::FixedAngleTrace::Task t;
        t.pose = poseName;
        t.time = p.frames[i].second;
        t.changeable = false;
        t.next = (i + 1 < p.frames.size()) ? std::string("trial_") + p.name + std::to_string(i + 1) : "null";
        engine().addTask(i == 0 ? frame : std::string("trial_") + p.name + std::to_string(i), t);
    }
}

class TrialPlayer : public core::Agent
{
public:
    explicit TrialPlayer(const TrialOptions& o) : mOpt(o), mPhase("init"), mPhaseStart(-1.0f) {}

    bool init() override
    {
        if (!core::Agent::init())
            return false;
        engine();
        for (const Push& p : pushes())
            addPush(p);
        boost::shared_ptr<perception::Perception> p = sense();
        if (!p || !wm().update(p))
            return false;
        const configuration::Configuration& conf = configuration::Configuration::GetSingleton();
        perform(boost::shared_ptr<action::Action>(new action::InitAction(
            conf.options().arg<std::string>("teamname"), conf.options().arg<unsigned int>("unum"))));
        do {
            p = sense();
            if (!p || !wm().update(p))
                return false;
        } while (wm().getMyUnum() == 0);
        perform(boost::shared_ptr<action::Action>(new action::BeamAction(mOpt.beam)));
        return true;
    }

    boost::shared_ptr<action::Action> think() override
    {
        const float now = wm().getSimTime();
        if (mPhaseStart < 0.0f)
            mPhaseStart = now;
        const float inPhase = now - mPhaseStart;
        boost::shared_ptr<action::Action> body;

        if (mPhase == "init") {
            body = engine().controlPreferThan("init", "*");
            if (engine().isFinished() && engine().entryTaskName() == "init")
                next("squat", now);
        } else if (mPhase == "squat") {
            body = engine().controlPreferThan("squat", "*");
            // stand still a while; the trainer starts the game meanwhile
            if (inPhase > 2.0f && wm().getPlayMode() == serversetting::PM_PLAY_ON)
                next(startPhase(), now);
        } else if (mPhase == "push") {
            body = mWatch.perform();
            if (!body)
                body = engine().controlPreferThan(std::string("trial_") + mOpt.mode, "*");
            if (inPhase > 1.0f)
                next("watch", now);
        } else if (mPhase == "watch") {
            body = mWatch.perform();
            if (!body)
                body = engine().controlPreferThan("squat", "*");
        } else if (mPhase == "dive") {
            if (!mDiveStarted) {
                mDiveStarted = true;
                mDir = mOpt.mode == "diveR" ? task::RIGHT : task::LEFT;
                mRoot.append(task::Task::TTaskPtr(new task::Fall(&mRoot, mDir)));
            }
            body = mRoot.perform();
            if (mRoot.getSubTaskList().empty() || mRoot.getFirstSubTask()->isDone()) {
                mRoot.clear();
                mRoot.append(task::Task::TTaskPtr(new task::KeepFall(&mRoot, mDir)));
                next("hold", now);
                body = mRoot.perform();
            }
        } else if (mPhase == "hold") {
            body = mRoot.perform();
            if (inPhase > mOpt.hold) {
                mRoot.clear();
                mWatch.reset();
                next("watch", now);
            }
        } else if (mPhase == "chain") {
            body = (inPhase < 0.001f || !engine().isFinished()) ? engine().controlPreferThan(mOpt.chain, "*")
                                                                : engine().control(mOpt.chain);
        }
        report();
        boost::shared_ptr<action::Actions> acts(new action::Actions());
        if (mOpt.head && mPhase != "init" && mPhase != "squat")
            acts->add(headAction());
        acts->add(body);
        return acts;
    }

private:
    std::string startPhase() const
    {
        if (mOpt.mode == "diveR" || mOpt.mode == "diveL")
            return "dive";
        if (mOpt.mode == "chain")
            return "chain";
        if (mOpt.mode == "stand")
            return "watch";
        return "push";
    }

    /** The head camera's action of this cycle, as the agent's player gives it. */
    static boost::shared_ptr<action::Action> headAction() { return soccer::Player::headAction(); }

    void next(const std::string& phase, float now)
    {
        mPhase = phase;
        mPhaseStart = now;
    }

    void report()
    {
        const math::Vector3f& b = wm().getMyBodyAng();
        const math::Vector3f& a = wm().getMyAccelerometer();
        std::printf("%.2f\t%s\t%d\t%d\t%s\t%s\t%d\t%.1f\t%.1f\t%.2f\t%.2f\t%.2f", wm().getGameTime(),
                    mPhase.c_str(), int(task::KeepBalance::getCurrentState()),
                    int(task::KeepBalance::getPossibleState()), engine().entryTaskName().c_str(),
                    engine().currentTaskName().c_str(), int(engine().isPoseReached("pituipq", 7.0f)), b.x(), b.y(),
                    a.x(), a.y(), a.z());
        if (mOpt.joints) {
            const robot::humanoid::Humanoid& h = robot::humanoid::Humanoid::getSingleton();
            const perception::JointPerception& j = wm().lastPerception().joints();
            std::printf("\t");
            for (unsigned int id = 2; id < h.degreeOfFreedom(); ++id)
                std::printf("%s %.1f ", h.getJointSensorName(id).c_str(), j.jointAng(id));
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    TrialOptions mOpt;
    std::string mPhase;
    float mPhaseStart;
    task::KeepBalance mWatch;
    task::Task mRoot{-1.0f, nullptr};
    task::Direction mDir = task::UNKNOWN;
    bool mDiveStarted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    TrialOptions o;
    std::vector<char*> rest = {argv[0]};
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc)
            o.mode = argv[++i];
        else if (a == "--chain" && i + 1 < argc)
            o.chain = argv[++i];
        else if (a == "--hold" && i + 1 < argc)
            o.hold = std::stof(argv[++i]);
        else if (a == "--joints")
            o.joints = true;
        else if (a == "--head")
            o.head = true;
        else if (a == "--beam" && i + 3 < argc) {
            const float x = std::stof(argv[++i]), y = std::stof(argv[++i]), d = std::stof(argv[++i]);
            o.beam = math::Vector3f(x, y, d);
        } else {
            std::cerr << "balance_trial: unknown argument " << a << std::endl;
            return 2;
        }
    }
    for (++i; i < argc; ++i)
        rest.push_back(argv[i]);
    configuration::Configuration& conf = configuration::Configuration::GetSingleton();
    if (conf.init(static_cast<int>(rest.size()), rest.data()) != configuration::Options::PARSE_OK)
        return 2;
    TrialPlayer player(o);
    if (!player.init())
        return 1;
    player.runMultiThreads();
    return 0;
}
