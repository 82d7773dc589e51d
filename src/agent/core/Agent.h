#ifndef CORE_AGENT_H
#define CORE_AGENT_H

#include "action/Action.h"
#include "perception/Perception.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace core {

/**
 * Base of the player: the connection start-up and the three threads of the
 * running agent. The sense thread receives and parses each server message
 * and publishes it; the think thread (the caller of runMultiThreads) takes
 * the newest perception, updates the world model and asks think() for the
 * cycle's action; the act thread sends the current action 10 ms after each
 * arrival.
 */
class Agent
{
public:
    typedef std::chrono::steady_clock Clock;

    Agent();
    virtual ~Agent();

    /** Connects (or opens the replay log) and announces the robot. */
    virtual bool init();

    /** Called once after the run. */
    virtual void done() {}

    /** The action of the cycle; null sends nothing. Runs on the think thread. */
    virtual boost::shared_ptr<action::Action> think() = 0;

    /** Runs the sense and act threads and the think loop until the link ends. */
    void runMultiThreads();

    /** Single-threaded alternative: sense, update, think and perform in turn. */
    void run();

    /** Receives and parses one message; null when the link or log has ended. */
    boost::shared_ptr<perception::Perception> sense();

    /** Sends one action; null sends nothing. */
    void perform(boost::shared_ptr<action::Action> act);

    /** The action performed last. */
    boost::shared_ptr<const action::Action> getLastAction() const;

    bool isAlive() const { return mIsAlive.load(); }

    /** The program's exit status after the run: 0, or 1 when the server's messages ended in a fault. */
    int exitStatus() const { return mExitStatus.load(); }

    /** The message-log path: "logs/" + team + "-" + unum + "/" + host + ".log". */
    static std::string messageLogPath(const std::string& team, unsigned int unum, const std::string& host);

    /**
     * The next send time for the latest arrival @p lastSense and the last
     * send @p lastAct: 10 ms after the arrival, moved on in 20 ms steps while
     * it is earlier than the last send.
     */
    static Clock::time_point nextActTime(Clock::time_point lastSense, Clock::time_point lastAct);

protected:
    void senseThread();
    void thinkThread();
    /**
     * One cycle of the think thread for the perception @p p: the world
     * model's update, then think() and the new current action. A cycle that
     * fails in any way is reported in one line on standard error and
     * changes nothing more: the thread goes on with the next perception.
     */
    void thinkCycle(const boost::shared_ptr<perception::Perception>& p);
    /** The current action, the one the act thread sends. */
    boost::shared_ptr<action::Action> currentAction();
    void actThread();
    void calculateNextActTime();

private:
    /** Ends the run: clears the alive flag under both waits' mutexes and wakes both. */
    void stop();

    boost::shared_ptr<perception::Perception> mPer;
    /// the times of the perceptions that mPer replaced before the think thread took them
    std::vector<float> mPassedOver;
    boost::shared_ptr<action::Action> mAct;
    boost::shared_ptr<action::Action> mLastAction;
    Clock::time_point mLastActTime;
    Clock::time_point mLastSenseTime;
    Clock::time_point mNextActTime;
    unsigned long mSenseCount; ///< arrivals published so far (guarded by mTimeMutex)
    boost::mutex mPerMutex;
    boost::condition_variable_any mPerCond;
    boost::mutex mTimeMutex;
    boost::condition_variable_any mTimeCond;
    boost::mutex mActMutex;
    mutable boost::mutex mLastActMutex;
    std::atomic<bool> mIsAlive;
    std::ofstream mSenseLog;
    bool mSendFailed;
    std::atomic<int> mExitStatus;
};

} // namespace core

#endif
