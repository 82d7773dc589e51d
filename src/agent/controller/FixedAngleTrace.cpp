/*
 * Plays keyframe motions read from two text files. A task is one frame: a pose name, a duration,
 * two flags, a foot adjustment and the name of the next frame. A pose is a set of joint angles,
 * and both kinds are stored in blocks of a name line followed by data lines. control drives the
 * robot toward the present frame's pose through Timing and follows the next links until "null".
 * mTask points into mTaskMap, mDesiredPose is copied from mPoseMap and mTaskBeginTime comes from
 * the world model's simulation time. init, which the constructor calls, must run before control,
 * which dereferences mTask.
 */
#include "controller/FixedAngleTrace.h"

#include "controller/Timing.h"
#include "core/WorldModel.h"

#include <fstream>
#include <iostream>
#include <cmath>
#include <set>
#include <sstream>

namespace controller {

using perception::JointPerception;

const char* const FixedAngleTrace::task_file = "data/nao.txt";
const char* const FixedAngleTrace::pose_file = "data/nao_pose.txt";
// A next name equal to this ends a chain; mTaskName set to it marks the motion as ended.
const char* const FixedAngleTrace::null_name = "null";

namespace {

// the time in which an ended chain's last pose is held: the float just below 0.4 s
const float hold_time = 0.39999998f;
// a frame moves on once less than this is left of its time
const float frame_end = 0.005f;

float now()
{
    return core::WorldModel::GetSingleton().getSimTime();
}

/// mirrors @p pose left for right. The mirror fills in the partner of every
/// joint it swaps; the partners of joints that the pose does not hold are
/// left out again, so that those joints keep still instead of going to 0.
void mirror(JointPerception& pose)
{
    JointPerception held;
    for (JointPerception::TJointMap::const_iterator it = pose.jointMap().begin(); it != pose.jointMap().end();
         ++it)
        held[it->first].setAngle(1.0f);
    held.exchange();
    pose.exchange();
    JointPerception mirrored;
    for (JointPerception::TJointMap::const_iterator it = held.jointMap().begin(); it != held.jointMap().end();
         ++it) {
        if (it->second.angle() != 0.0f)
            mirrored[it->first] = pose.jointMap().at(it->first);
    }
    pose = mirrored;
}

/// one line without a trailing carriage return; false at the end of the
/// stream. @p hadEnd tells whether a line end followed it.
bool readLine(std::istream& is, std::string& line, bool& hadEnd)
{
    if (!std::getline(is, line))
        return false;
    // getline sets eof when the last line has no line end, so hadEnd is false only for such a
    // line.
    hadEnd = !is.eof();
    // Lets files with CRLF line ends read like LF files.
    if (!line.empty() && line[line.size() - 1] == '\r')
        line.erase(line.size() - 1);
    return true;
}

bool isBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

void readEntry(std::istream& is, FixedAngleTrace::Task& t)
{
    is >> t;
}

void readEntry(std::istream& is, JointPerception& p)
{
    p.readPose(is);
}

/// the block reader shared by both files
template <class Map>
bool loadBlocks(std::istream& is, const std::string& source, Map& m)
{
    std::string line;
    bool hadEnd = true;
    while (readLine(is, line, hadEnd)) {
        // Only a '#' in the first column makes a comment; a line such as "  #x" becomes a name.
        if (isBlank(line) || line[0] == '#')
            continue;
        const std::string name = line;
        // A name on the last line with no line end has no data, so reading stops with false;
        // entries read before it stay in the map.
        if (!hadEnd) {
            std::cerr << "FixedAngleTrace data breaks: " << name << std::endl;
            return false;
        }
        std::string text;
        // A block runs up to a blank line or the end, its lines joined with spaces so values may
        // span lines.
        while (readLine(is, line, hadEnd) && !isBlank(line)) {
            if (line[0] == '#')
                continue;
            text += line;
            text += ' ';
        }
        std::istringstream data(text);
        // operator[] creates the entry or reuses it. A repeated task name reads into the existing
        // entry, so fields its block leaves out keep their earlier values.
        readEntry(data, m[name]);
    }
    return true;
}

template <class Map>
bool loadNamedFile(const std::string& file, Map& m)
{
    // On an open failure the map is left as it was.
    std::ifstream in(file.c_str());
    if (!in) {
        std::cerr << "FixedAngleTrace can not open file: " << file << std::endl;
        return false;
    }
    return loadBlocks(in, file, m);
}

} // namespace

std::istream& operator>>(std::istream& is, FixedAngleTrace::Task& t)
{
    // each field only when it reads; the first one that doesn't ends the reading
    std::string pose, next;
    float time = 0.0f;
    bool changeable = false, changeFoot = false;
    int adjustFoot = 0;
    // Example: "stand 0.5 1" sets pose, time and changeable, while adjustFoot, next and changeFoot
    // keep their values. The bools read as 0 or 1, since "true" fails.
    if (!(is >> pose))
        return is;
    t.pose = pose;
    if (!(is >> time))
        return is;
    t.time = time;
    if (!(is >> changeable))
        return is;
    t.changeable = changeable;
    if (!(is >> adjustFoot))
        return is;
    t.adjustFoot = adjustFoot;
    if (!(is >> next))
        return is;
    t.next = next;
    if (!(is >> changeFoot))
        return is;
    t.changeFoot = changeFoot;
    return is;
}

std::ostream& operator<<(std::ostream& os, const FixedAngleTrace::Task& t)
{
    // The bools are written as 1 or 0 so that operator>> reads them back.
    return os << t.pose << ' ' << t.time << ' ' << (t.changeable ? 1 : 0) << ' ' << t.adjustFoot << ' ' << t.next
              << ' ' << (t.changeFoot ? 1 : 0);
}

// ---- engine -----------------------------------------------------------------------

FixedAngleTrace::FixedAngleTrace()
    : mTaskBeginTime(0.0f), mTask(nullptr), mFootExchanged(false), mIsFinished(true), mIsStartNextTask(false)
{
    init();
}

void FixedAngleTrace::init()
{
    init(task_file, pose_file);
}

void FixedAngleTrace::init(const std::string& taskFile, const std::string& poseFile)
{
    // A file that fails to open leaves its map empty, since the results of loadFile are not
    // checked.
    mTaskMap.clear();
    mPoseMap.clear();
    loadFile(taskFile, mTaskMap);
    loadFile(poseFile, mPoseMap);
    // operator[] inserts a default "squat" when it is missing, so mTask is not null after init.
    mTask = &mTaskMap["squat"];
    mIsFinished = true;
    mIsStartNextTask = false;
}

void FixedAngleTrace::resetForTest(const std::string& taskFile, const std::string& poseFile)
{
    init(taskFile, poseFile);
    mEntryTaskName.clear();
    mTaskName.clear();
    mTaskBeginTime = 0.0f;
    mDesiredPose = JointPerception();
    mFootExchanged = false;
}

bool FixedAngleTrace::loadFile(const std::string& file, TTaskMap& m)
{
    return loadNamedFile(file, m);
}

bool FixedAngleTrace::loadFile(const std::string& file, TPoseMap& m)
{
    return loadNamedFile(file, m);
}

bool FixedAngleTrace::load(std::istream& is, const std::string& source, TTaskMap& m)
{
    return loadBlocks(is, source, m);
}

bool FixedAngleTrace::load(std::istream& is, const std::string& source, TPoseMap& m)
{
    return loadBlocks(is, source, m);
}

FixedAngleTrace::TActionPtr FixedAngleTrace::reach(float time) const
{
    return Timing().control(core::WorldModel::GetSingleton().predictedPerception(), mDesiredPose, time);
}

void FixedAngleTrace::setCurrentTask(const std::string& task)
{
    const std::string name = task; // may refer into the present record
    mTaskName = name;
    mTaskBeginTime = now();
    // Unknown task or pose names are inserted as default entries.
    mTask = &mTaskMap[name];
    mDesiredPose = mPoseMap[mTask->pose];
    mFootExchanged = mTask->changeFoot;
    mIsFinished = false;
    // The pose is mirrored when the frame asks for a foot change.
    if (mFootExchanged)
        mirror(mDesiredPose);
}

FixedAngleTrace::TActionPtr FixedAngleTrace::control(const std::string& taskName)
{
    // A new task replaces the present frame only while that frame is changeable; otherwise the
    // request waits until the chain ends.
    if (taskName != mTaskName && mTask->changeable) {
        mEntryTaskName = taskName;
        setCurrentTask(taskName);
        return reach(mTask->time);
    }
    // Example: time 0.5, begun at 10.0, now 10.3 gives 0.2 left. At 10.498 only 0.002 is left,
    // which is below frame_end, so the frame moves on.
    const float remain = mTask->time + mTaskBeginTime - now();
    if (remain > frame_end) {
        mIsFinished = false;
        return reach(remain);
    }
    if (mTask->next == null_name) {
        // The last pose is held and the name becomes "null", so the next controlPreferThan starts
        // its task afresh.
        mIsFinished = true;
        mTaskName = null_name;
        return reach(hold_time);
    }
    setCurrentTask(mTask->next);
    // The flag reports a frame change until continueTask clears it.
    mIsStartNextTask = true;
    return reach(mTask->time);
}

FixedAngleTrace::TActionPtr FixedAngleTrace::controlPreferThan(const std::string& task, const std::string& oldTask)
{
    // Restarts when nothing runs, or when a different task is asked for and oldTask is "*" or the
    // present entry task.
    if (mTaskName == null_name || (task != mEntryTaskName && (oldTask == "*" || oldTask == mEntryTaskName))) {
        mEntryTaskName = task;
        setCurrentTask(task);
    }
    return control(task);
}

float FixedAngleTrace::calTaskTime(const std::string& task) const
{
    // Example: a(0.2) then b(0.3) then null sums to 0.5. The loop a then b then a also gives 0.5,
    // because a is not counted twice.
    float total = 0.0f;
    std::set<std::string> seen;
    std::string name = task;
    while (name != null_name) {
        TTaskMap::const_iterator it = mTaskMap.find(name);
        // an unknown frame ends the sum; so does the first frame seen twice
        if (it == mTaskMap.end() || !seen.insert(name).second)
            break;
        total += it->second.time;
        name = it->second.next;
    }
    return total;
}

bool FixedAngleTrace::isPoseReached(const std::string& pose, math::AngDeg angErr) const
{
    TPoseMap::const_iterator it = mPoseMap.find(pose);
    // An unknown pose counts as reached.
    if (it == mPoseMap.end())
        return true;
    const JointPerception& present = core::WorldModel::GetSingleton().lastPerception().joints();
    const JointPerception::TJointMap& joints = it->second.jointMap();
    // Only the joints the pose holds are compared, each by its clipped angle difference.
    for (JointPerception::TJointMap::const_iterator j = joints.begin(); j != joints.end(); ++j) {
        const math::AngDeg diff = math::calClipAng(present.jointAng(j->first), j->second.angle());
        if (std::fabs(diff) > angErr)
            return false;
    }
    return true;
}

FixedAngleTrace::TActionPtr FixedAngleTrace::continueTask()
{
    mIsStartNextTask = false;
    // The copy keeps the name fixed while control changes mTaskName.
    const std::string name = mTaskName;
    return control(name);
}

bool FixedAngleTrace::addTask(const std::string& name, const Task& t)
{
    std::pair<TTaskMap::iterator, bool> r = mTaskMap.insert(std::make_pair(name, t));
    if (!r.second)
        r.first->second = t; // assigned in place: the present-frame pointer stays valid
    // True for a new name, false for a replaced one.
    return r.second;
}

bool FixedAngleTrace::addPose(const std::string& name, const JointPerception& jp)
{
    std::pair<TPoseMap::iterator, bool> r = mPoseMap.insert(std::make_pair(name, jp));
    // mDesiredPose is a copy, so a replaced pose takes effect at the next setCurrentTask.
    if (!r.second)
        r.first->second = jp;
    return r.second;
}

bool FixedAngleTrace::changeTask(std::string taskName, Task task)
{
    TTaskMap::iterator it = mTaskMap.find(taskName);
    if (it == mTaskMap.end())
        return false;
    // The stored changeFoot is kept whatever the given task holds. An unknown name returns false
    // and adds nothing.
    task.changeFoot = it->second.changeFoot;
    it->second = task;
    return true;
}

std::string FixedAngleTrace::getCurrentPose() const
{
    return mTask ? mTask->pose : std::string();
}

void FixedAngleTrace::saveToFile() const
{
    saveToFile(task_file, pose_file);
}

bool FixedAngleTrace::saveToFile(const std::string& taskFile, const std::string& poseFile) const
{
    std::ofstream tasks(taskFile.c_str(), std::ios::trunc);
    std::ofstream poses(poseFile.c_str(), std::ios::trunc);
    if (!tasks || !poses) {
        std::cerr << "FixedAngleTrace can not open file: " << (!tasks ? taskFile : poseFile) << std::endl;
        return false;
    }
    // The output is in the block format loadBlocks reads: a name line, a data line and a blank
    // line, in map order.
    for (TTaskMap::const_iterator it = mTaskMap.begin(); it != mTaskMap.end(); ++it)
        tasks << it->first << '\n' << it->second << "\n\n";
    for (TPoseMap::const_iterator it = mPoseMap.begin(); it != mPoseMap.end(); ++it) {
        poses << it->first << '\n';
        it->second.writePose(poses);
        poses << "\n\n";
    }
    // True only when every write to both streams succeeded.
    return static_cast<bool>(tasks) && static_cast<bool>(poses);
}

} // namespace controller
