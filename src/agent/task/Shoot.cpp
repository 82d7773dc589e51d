/*
 * A kick that, after its queued subtasks have run, drives the key-frame engine through the kicking
 * leg's frames and back to squat. The first Shoot built reads the two kick tables into maps shared
 * by every instance. getDesiredAnkleAngle looks up the ankle table by the ball's distance from the
 * target. resetForTest rearms the one-time read.
 */
#include "task/Shoot.h"

#include "controller/FixedAngleTrace.h"
#include "core/WorldModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace task {

using math::Vector2f;

const char* const Shoot::ankle_table_file = "data/shoot_rankle-dist.data";
const char* const Shoot::duration_table_file = "data/shoot_duration-dist.data";

bool Shoot::mReadTables = true;
std::string Shoot::mAnkleFile = Shoot::ankle_table_file;
std::string Shoot::mDurationFile = Shoot::duration_table_file;

namespace {

controller::FixedAngleTrace& engine()
{
    return controller::FixedAngleTrace::GetSingleton();
}

} // namespace

Shoot::Shoot(const Vector2f& target, bool isLeftLeg, bool maxForce, Task* primary)
    : BasicKick(target, Vector2f(-0.14f, 0.05f), 2.0f, isLeftLeg, primary), mMaxForce(maxForce)
{
    kickType = 1.0f;
    mRaiseRFootTask = "qx_kick2R";
    mRaiseLFootTask = "qx_kick2L";
    mBaiRtuiTask = "qx_kick3R";
    mBaiLtuiTask = "qx_kick3L";
    mAccRTask = "qx_kick4R";
    mAccLTask = "qx_kick4L";
    if (mReadTables) {
        // The flag is cleared before reading, so a missing file is not tried again by later shots.
        mReadTables = false;
        generateAnkleDistTable();
        generateDurationDistTable();
    }
}

boost::shared_ptr<action::Action> Shoot::perform()
{
    controller::FixedAngleTrace& fat = engine();
    // When the kick is not to go on, the subtasks are dropped, the duration is zeroed and the body
    // squats at once.
    if (!shouldContinueKick()) {
        mDuration = 0.0f;
        clear();
        return fat.controlPreferThan("squat", "*");
    }
    if (!mSubTaskList.empty()) {
        // A negative start time marks the first cycle: the time is recorded and the duration
        // estimated with the right leg's raise time.
        if (mStartTime < 0.0f) {
            fat.setCurrentTask(mRaiseRFootTask);
            mStartTime = core::WorldModel::GetSingleton().getSimTime();
            // the right chain's time stands for either leg
            mDuration = 2.0f * mMoveCoMDuration + fat.calTaskTime(mRaiseRFootTask) + mSquatDuration;
        }
        boost::shared_ptr<action::Action> act = Task::perform();
        if (act)
            return act;
        fat.setCurrentTask(raiseTask());
    }
    const std::string frame = fat.currentTaskName();
    // While either raise frame runs, the raise task is requested again; a swing or acceleration
    // frame is kept; any other frame returns to squat.
    if (frame == mRaiseRFootTask || frame == mRaiseLFootTask)
        return fat.controlPreferThan(raiseTask(), "*");
    if (frame == mBaiRtuiTask || frame == mBaiLtuiTask || frame == mAccRTask || frame == mAccLTask)
        return fat.controlPreferThan(frame, "*");
    return fat.controlPreferThan("squat", "*");
}

int Shoot::readTable(std::istream& is, const std::string& source, std::map<float, float>& table)
{
    int stored = 0;
    int lineNo = 0;
    char line[table_line_length + 1];
    for (;;) {
        // getline fails at the end of input or on a line that overflows the buffer; either way the
        // stream fails and reading stops.
        if (!is.getline(line, sizeof line)) {
            // the end of the input, or a line longer than a record may be
            if (!is.eof())
                std::cerr << "Shoot: " << source << ":" << lineNo + 1 << ": line longer than " << table_line_length
                          << " characters; the table ends before it" << std::endl;
            break;
        }
        const int recordLine = ++lineNo;
        // a record line is followed by one more character (the empty line after it)
        if (is.get() == '\n')
            ++lineNo;
        float key, x, y;
        char rest;
        // "1.5 3 4" gives n = 3 and stores key 1.5 with distance 5; "1.5 3 4 x" gives n = 4 and is
        // skipped; an empty line is skipped silently.
        const int n = std::sscanf(line, "%f %f %f %c", &key, &x, &y, &rest);
        if (n == 3) {
            // "nan", "inf" and numbers beyond the float range read as numbers
            // too; a NaN key would even stand for every key of the table
            const float dist = Vector2f(x, y).length();
            if (!std::isfinite(key) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dist)) {
                std::cerr << "Shoot: " << source << ":" << recordLine
                          << ": a number that is not finite, line skipped" << std::endl;
                continue;
            }
            // A repeated key overwrites the earlier entry but is still counted in the return
            // value.
            table[key] = dist;
            ++stored;
        } else if (line[0] != '\0') {
            std::cerr << "Shoot: " << source << ":" << recordLine << ": not three numbers, line skipped"
                      << std::endl;
        }
    }
    return stored;
}

int Shoot::readTableFile(const std::string& file, std::map<float, float>& table)
{
    std::ifstream in(file.c_str());
    if (!in)
        return 0;
    return readTable(in, file, table);
}

void Shoot::generateAnkleDistTable()
{
    readTableFile(mAnkleFile, mAnkleDist);
}

void Shoot::generateDurationDistTable()
{
    readTableFile(mDurationFile, mDurationDist);
}

math::AngDeg Shoot::getDesiredAnkleAngle()
{
    const float dist = (core::WorldModel::GetSingleton().getInterceptBallGlobalPos2D() - mTarget).length();
    math::AngDeg ankle = 0.0f;
    float err = 999.0f;
    // Strict < keeps the smallest key among equal errors, since the map is in ascending order.
    for (TAnkleDist::const_iterator e = mAnkleDist.begin(); e != mAnkleDist.end(); ++e) {
        const float d = std::fabs(e->second - dist);
        if (d < err) {
            ankle = e->first;
            err = d;
        }
    }
    return ankle;
}

float Shoot::getDesiredDuration()
{
    const float dist = (core::WorldModel::GetSingleton().getBallGlobalPos2D() - mTarget).length();
    return (dist >= 3.0f || mMaxForce) ? 0.1f : 0.2f;
}

void Shoot::resetForTest(const std::string& ankleFile, const std::string& durationFile)
{
    // The tables are static, so this empties them for every Shoot; the next one built reads the
    // given files.
    mAnkleDist.clear();
    mDurationDist.clear();
    mReadTables = true;
    mAnkleFile = ankleFile;
    mDurationFile = durationFile;
}

} // namespace task
