#ifndef CONTROLLER_FIXEDANGLETRACE_H
#define CONTROLLER_FIXEDANGLETRACE_H

// The key-frame engine: plays named chains of key frames, each naming a
// stored pose of the joints and the time in which to reach it.
//
// Frames are read from "data/nao.txt", poses from "data/nao_pose.txt"
// (relative to the working directory), both in one block format: a name
// line, then data lines up to the first empty line ("#" lines are skipped
// and may also stand between blocks). A frame's data are six fields: pose,
// time (s), changeable (0/1), adjustFoot (integer), next ("null" ends the
// chain) and changeFoot (0/1: play the pose mirrored left for right). A
// pose's data are pairs of joint sensor name and angle in degrees. A later
// block of the same name reads over an earlier one field by field. A
// trailing carriage return is dropped from every line and a line of white
// space only counts as empty.
//
// Each cycle the engine is asked for the chain its caller wants; it decides
// whether to switch, keep going or move on to the next frame, and returns
// the joint speeds (constant speed, at least 0.04 s) that lead into the
// present key pose. Present angles come from the world model's predicted
// perception, times from its simulation time (seconds).
//
// One process-wide instance shared by every task and behaviour of the think
// thread, so only one chain plays at a time. No locks.

#include "Singleton.h"
#include "action/Action.h"
#include "math/Angle.h"
#include "perception/JointPerception.h"

#include <boost/shared_ptr.hpp>

#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace controller {

class FixedAngleTrace : public Singleton<FixedAngleTrace>
{
public:
    /** One key frame. */
    struct Task
    {
        /// the key pose this frame moves to
        std::string pose;
        /// seconds in which the joints reach the pose
        float time;
        /// a request for another chain interrupts this frame at once
        bool changeable;
        /// kept with the record; not used by the engine
        int adjustFoot;
        /// the following frame; "null" ends the chain
        std::string next;
        /// play the pose mirrored left for right
        bool changeFoot;

        Task() : time(0.0f), changeable(false), adjustFoot(0), changeFoot(false) {}
    };

    /// node-based: the pointer to the present frame stays valid while entries are added
    typedef std::map<std::string, Task> TTaskMap;
    typedef std::map<std::string, perception::JointPerception> TPoseMap;
    typedef boost::shared_ptr<action::Action> TActionPtr;

    static const char* const task_file;
    static const char* const pose_file;
    /// the "next" of a chain's last frame, and the frame name once a chain has ended
    static const char* const null_name;

    /** Loads both data files (see init). */
    FixedAngleTrace();

    /** Reloads both data files and holds the record "squat"; the present chain stays as it was. */
    void init();

    /** One cycle of play, asking for chain @p taskName. */
    TActionPtr control(const std::string& taskName);
    /**
     * Restarts on @p task when the last chain has ended, or when @p task is
     * not the chain started last and @p oldTask is "*" or that chain; then
     * control(@p task).
     */
    TActionPtr controlPreferThan(const std::string& task, const std::string& oldTask);
    /** Makes frame @p task the present one, starting now. */
    void setCurrentTask(const std::string& task);
    /** Seconds from the first frame of chain @p task to the end of its last (a loop ends at its first repeated
     * frame). */
    float calTaskTime(const std::string& task) const;
    /** Every joint of pose @p pose within @p angErr degrees of the newest perception (true for an unknown pose).
     */
    bool isPoseReached(const std::string& pose, math::AngDeg angErr) const;
    const std::string& currentTaskName() const { return mTaskName; }

    TTaskMap& taskMap() { return mTaskMap; }
    const TTaskMap& taskMap() const { return mTaskMap; }
    TPoseMap& poseMap() { return mPoseMap; }
    const TPoseMap& poseMap() const { return mPoseMap; }

    /** Clears the next-frame mark and plays on the present frame. */
    TActionPtr continueTask();
    /** Stores @p t under @p name; true when the name was new. */
    bool addTask(const std::string& name, const Task& t);
    /** Stores @p jp under @p name; true when the name was new. */
    bool addPose(const std::string& name, const perception::JointPerception& jp);
    /** Stores @p task under a known @p taskName, keeping its changeFoot; false for an unknown name. */
    bool changeTask(std::string taskName, Task task);
    /** The pose name of the present frame. */
    std::string getCurrentPose() const;
    /** Rewrites both data files from the maps. */
    void saveToFile() const;
    /** Writes the maps to the given files; false when one can't be written. */
    bool saveToFile(const std::string& taskFile, const std::string& poseFile) const;

    const std::string& entryTaskName() const { return mEntryTaskName; }
    bool isFinished() const { return mIsFinished; }
    bool isStartNextTask() const { return mIsStartNextTask; }
    bool isFootExchanged() const { return mFootExchanged; }
    const perception::JointPerception& desiredPose() const { return mDesiredPose; }

    /**
     * Reads one data file into @p m (frames or poses) on top of what it
     * holds. False, with a line on standard error, when the file can't be
     * opened or ends in a name line without a line end.
     */
    static bool loadFile(const std::string& file, TTaskMap& m);
    static bool loadFile(const std::string& file, TPoseMap& m);
    /** The same from a stream; @p source names it in diagnostics. */
    static bool load(std::istream& is, const std::string& source, TTaskMap& m);
    static bool load(std::istream& is, const std::string& source, TPoseMap& m);

    /**
     * Tests only: loads the given files in place of the shipped ones and
     * returns to the state of a new engine (no chain started, time 0).
     */
    void resetForTest(const std::string& taskFile = task_file, const std::string& poseFile = pose_file);

private:
    void init(const std::string& taskFile, const std::string& poseFile);
    /// the speeds that reach the present pose in @p time
    TActionPtr reach(float time) const;

    TTaskMap mTaskMap;
    TPoseMap mPoseMap;
    std::string mEntryTaskName;
    std::string mTaskName;
    float mTaskBeginTime;
    /// the present frame inside mTaskMap (not owning)
    Task* mTask;
    perception::JointPerception mDesiredPose;
    bool mFootExchanged;
    bool mIsFinished;
    bool mIsStartNextTask;
};

/** Reads the six fields; a field that can't be read keeps its value and stops the reading. */
std::istream& operator>>(std::istream& is, FixedAngleTrace::Task& t);
/** The six fields separated by one blank, the flags as 0 or 1. */
std::ostream& operator<<(std::ostream& os, const FixedAngleTrace::Task& t);

} // namespace controller

#endif
