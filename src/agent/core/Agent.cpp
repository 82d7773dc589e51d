/*
 * Connects the agent to the server, or replays a message log, and runs its three threads over
 * shared state. The sense thread publishes each perception in mPer under mPerMutex and counts
 * arrivals under mTimeMutex. The think thread swaps out the newest perception, feeds the times of
 * the perceptions it missed to the world model, and stores think()'s result in mAct. The act
 * thread waits for a new arrival count, sleeps until nextActTime and sends mAct. stop() clears
 * mIsAlive under both mutexes, so every wait wakes and ends. run() does the same work in a single
 * thread.
 */
#include "core/Agent.h"

#include "ClassException.h"
#include "CommUnit.h"
#include "configuration/Configuration.h"
#include "core/WorldModel.h"
#include "net/Socket.h"

#include <boost/thread/thread.hpp>

#include <exception>
#include <iostream>
#include <thread>

namespace core {

Agent::Agent() : mSenseCount(0), mIsAlive(false), mSendFailed(false), mExitStatus(0) {}

Agent::~Agent()
{
    if (mSenseLog.is_open()) {
        mSenseLog.close();
    }
}

std::string Agent::messageLogPath(const std::string& team, unsigned int unum, const std::string& host)
{
    // Example: team "A", unum 3, host "localhost" gives "logs/A-3/localhost.log".
    return "logs/" + team + "-" + std::to_string(unum) + "/" + host + ".log";
}

bool Agent::init()
{
    const configuration::Configuration& conf = configuration::Configuration::GetSingleton();
    const configuration::Options& opt = conf.options();
    const std::string server = opt.arg<std::string>("server");
    const std::string logPath =
        messageLogPath(opt.arg<std::string>("teamname"), opt.arg<unsigned int>("unum"), server);
    const int port = opt.arg<int>("port");

    CommUnit& comm = CommUnit::GetSingleton();
    // A port at or below zero means off-line mode: the message log at logPath is replayed. Only
    // CommUnit failures are caught here, while the on-line branch catches only socket failures.
    if (port <= 0) {
        try {
            comm.connect(logPath, -1);
        } catch (const ClassException<CommUnit>& e) {
            std::cerr << "Agent::init() [off-line mode]" << e.what() << std::endl;
            return false;
        }
    } else {
        try {
            comm.connect(server, port);
        } catch (const ClassException<net::Socket>& e) {
            std::cerr << "Agent::init()" << e.what() << std::endl;
            return false;
        }
        if (opt.count("offclient")) {
            // Each received message is written to the replay path, truncated first, so a later
            // off-line run can play it back. A file that can't be opened only disables this
            // logging.
            mSenseLog.open(logPath.c_str(), std::ios::out | std::ios::trunc);
            if (!mSenseLog.is_open()) {
                std::cerr << "can not open file " << logPath << " for offclient logging" << std::endl;
            }
        }
    }

    try {
        comm << "(scene " << conf.formation().getMy().robot << ")";
        comm.send();
    } catch (const ClassException<net::Socket>& e) {
        std::cerr << "Agent::init()" << e.what() << std::endl;
        return false;
    }

    // Both times are set here so that the first nextActTime has a defined base.
    mLastSenseTime = Clock::now();
    mLastActTime = mLastSenseTime;
    // The threads run only while this flag is set, so after a failed init each loop ends at once.
    mIsAlive.store(true);
    return true;
}

boost::shared_ptr<perception::Perception> Agent::sense()
{
    std::string msg;
    try {
        CommUnit::GetSingleton() >> msg;
    } catch (const ClassException<net::Socket>& e) {
        std::cout << "boost::shared_ptr<Perception>";
        std::cerr << "boost::shared_ptr<Perception>" << e.what() << std::endl;
        msg.clear();
    } catch (const std::exception& e) {
        std::cerr << "boost::shared_ptr<Perception> " << e.what() << std::endl;
        msg.clear();
    }
    // Any read failure is turned into an empty message. The resulting null perception ends the
    // sense thread as if the link had closed.
    if (msg.empty()) {
        return boost::shared_ptr<perception::Perception>();
    }
    if (mSenseLog.is_open() && mSenseLog.good()) {
        // The flush keeps the log complete even if the program stops abruptly.
        mSenseLog << msg << '\n';
        mSenseLog.flush();
    }
    // A message that fails to parse throws from here; the sense thread catches it and drops that
    // one message.
    return boost::shared_ptr<perception::Perception>(new perception::Perception(msg));
}

void Agent::perform(boost::shared_ptr<action::Action> act)
{
    if (!act) {
        return;
    }
    // The send time is taken even when the send fails, because nextActTime depends on it.
    mLastActTime = Clock::now();
    try {
        CommUnit& comm = CommUnit::GetSingleton();
        comm << act->command();
        comm.send();
    } catch (const ClassException<net::Socket>& e) {
        // The server has gone; the sense thread ends the run. Say it once.
        if (!mSendFailed) {
            mSendFailed = true;
            std::cerr << "Agent::perform()" << e.what() << std::endl;
        }
    }
    boost::lock_guard<boost::mutex> lock(mLastActMutex);
    // The action is recorded even after a failed send, and the world model predicts the next
    // perception from it.
    mLastAction = act;
}

boost::shared_ptr<const action::Action> Agent::getLastAction() const
{
    boost::lock_guard<boost::mutex> lock(mLastActMutex);
    return mLastAction;
}

void Agent::stop()
{
    {
        // Both mutexes are held so that a waiter between its predicate check and its wait can't
        // miss the change. The order, mPerMutex then mTimeMutex, matches the sense thread's.
        boost::lock_guard<boost::mutex> perLock(mPerMutex);
        boost::lock_guard<boost::mutex> timeLock(mTimeMutex);
        mIsAlive.store(false);
    }
    mPerCond.notify_all();
    mTimeCond.notify_all();
}

void Agent::senseThread()
{
    while (mIsAlive.load()) {
        boost::shared_ptr<perception::Perception> p;
        try {
            p = sense();
        } catch (const std::exception& e) {
            // one message that can't be taken in is dropped; the link goes on
            std::cerr << "[Sense Thread] a message is dropped: " << e.what() << std::endl;
            continue;
        }
        if (!p) {
            // the closed link and the end of a replay are the normal ends;
            // any other end is said, and the program's status tells it
            bool fault = false;
            const std::string why = CommUnit::GetSingleton().endingText(&fault);
            if (fault) {
                std::cerr << "[Sense Thread] " << why << ": the agent stops" << std::endl;
                mExitStatus.store(1);
            }
            break;
        }
        {
            boost::lock_guard<boost::mutex> perLock(mPerMutex);
            // an older perception not yet taken is dropped; its time still
            // counts for the world model's clock
            if (mPer)
                mPassedOver.push_back(mPer->time().now());
            mPer = p;
            {
                boost::lock_guard<boost::mutex> timeLock(mTimeMutex);
                mLastSenseTime = Clock::now();
                // The count changes only under mTimeMutex, which is what the act thread's wait
                // predicate reads.
                ++mSenseCount;
            }
            mTimeCond.notify_one();
        }
        mPerCond.notify_one();
    }
    // The think and act threads are woken here so they see the cleared flag and end.
    stop();
}

void Agent::thinkThread()
{
    WorldModel& wm = WorldModel::GetSingleton();
    while (mIsAlive.load()) {
        boost::shared_ptr<perception::Perception> p;
        std::vector<float> passedOver;
        {
            boost::unique_lock<boost::mutex> lock(mPerMutex);
            mPerCond.wait(lock, [this] { return mPer || !mIsAlive.load(); });
            // The swap leaves mPer null, so a perception is never thought twice. The missed times
            // are replayed in arrival order before the new update.
            p.swap(mPer);
            passedOver.swap(mPassedOver);
        }
        for (float t : passedOver)
            wm.passOver(t);
        // A null perception only happens when stop() woke the thread; the loop check then ends it.
        if (!p) {
            // woken without a perception: the agent stops
            std::cerr << "[Think Thread] the generatored perception @ " << wm.getSimTime() << " is failed."
                      << std::endl;
            continue;
        }
        thinkCycle(p);
    }
}

void Agent::thinkCycle(const boost::shared_ptr<perception::Perception>& p)
{
    const char* failure = nullptr;
    std::string text;
    try {
        // the world model predicts the next perception from what was sent last
        if (WorldModel::GetSingleton().update(p, getLastAction())) {
            boost::shared_ptr<action::Action> act = think();
            boost::lock_guard<boost::mutex> lock(mActMutex);
            mAct = act;
        } else {
            std::cerr << "[Think Thread] the perception @ " << p->time().now() << " is skipped." << std::endl;
        }
        return;
    } catch (const std::exception& e) {
        // The message is kept in text so the pointer stays valid until it is printed.
        text = e.what();
        failure = text.c_str();
    } catch (...) {
        failure = "an unknown failure";
    }
    // One failed cycle never ends the game: the current action stays and the
    // next perception gets a fresh cycle.
    std::cerr << "[Think Thread] the cycle of the perception @ " << p->time().now() << " failed: " << failure
              << std::endl;
}

boost::shared_ptr<action::Action> Agent::currentAction()
{
    boost::lock_guard<boost::mutex> lock(mActMutex);
    return mAct;
}

void Agent::actThread()
{
    // The act thread acts once for each change of the count. Several arrivals during one sleep
    // lead to a single send.
    unsigned long seen = 0;
    for (;;) {
        Clock::time_point next;
        {
            boost::unique_lock<boost::mutex> lock(mTimeMutex);
            mTimeCond.wait(lock, [this, seen] { return mSenseCount != seen || !mIsAlive.load(); });
            if (!mIsAlive.load()) {
                break;
            }
            seen = mSenseCount;
            calculateNextActTime();
            next = mNextActTime;
        }
        // The thread sleeps without holding the lock, so the sense thread can go on publishing.
        std::this_thread::sleep_until(next);
        if (!mIsAlive.load()) {
            break;
        }
        // Holding mActMutex keeps the think thread from replacing mAct during the send.
        boost::lock_guard<boost::mutex> lock(mActMutex);
        try {
            perform(mAct);
        } catch (const std::exception& e) {
            std::cerr << "[Act Thread] the action is not sent: " << e.what() << std::endl;
        }
    }
}

Agent::Clock::time_point Agent::nextActTime(Clock::time_point lastSense, Clock::time_point lastAct)
{
    // Example: arrival at 0 ms and last send at 25 ms give next = 10 and behind = 15. Rounding up
    // 15/20 to 1 step moves next to 30 ms. A last send at exactly 10 ms leaves next at 10.
    Clock::time_point next = lastSense + std::chrono::milliseconds(10);
    if (next < lastAct) {
        // whole 20 ms steps up to the first point not earlier than the last send
        const Clock::duration step = std::chrono::milliseconds(20);
        const Clock::duration behind = lastAct - next;
        next += step * ((behind + step - Clock::duration(1)) / step);
    }
    return next;
}

void Agent::calculateNextActTime()
{
    mNextActTime = nextActTime(mLastSenseTime, mLastActTime);
}

void Agent::runMultiThreads()
{
    boost::thread_group threads;
    threads.create_thread([this] { senseThread(); });
    threads.create_thread([this] { actThread(); });
    try {
        // The think loop runs on the calling thread.
        thinkThread();
    } catch (...) {
        // Let the other two end before the failure leaves: the act thread
        // wakes at once, the sense thread with the next message.
        stop();
        threads.join_all();
        // The think thread's failure is rethrown only after both other threads have ended.
        throw;
    }
    threads.join_all();
}

void Agent::run()
{
    WorldModel& wm = WorldModel::GetSingleton();
    for (;;) {
        boost::shared_ptr<perception::Perception> p = sense();
        // Unlike thinkCycle, this loop stops at the first update that fails.
        if (!p || !wm.update(p, getLastAction())) {
            break;
        }
        perform(think());
    }
    std::cerr << "[ERROR] Agent::run receive nothing!" << std::endl;
}

} // namespace core
