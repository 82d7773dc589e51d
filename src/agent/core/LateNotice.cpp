/*
 * Each notice runs a watcher thread that waits on a condition variable for the delay, or until
 * mOver is set. The destructor sets mOver under the mutex, wakes the watcher and joins it. As a
 * result the line is written at most once, and never after destruction has finished.
 */
#include "core/LateNotice.h"

#include <iostream>

namespace core {

LateNotice::LateNotice(const std::string& line, std::chrono::milliseconds delay)
    : mLine(line), mOver(false), mSaid(false)
{
    mThread = std::thread([this, delay] { watch(delay); });
}

LateNotice::~LateNotice()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOver = true;
    }
    mCond.notify_all();
    mThread.join();
}

bool LateNotice::said() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSaid;
}

void LateNotice::watch(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mCond.wait_for(lock, delay, [this] { return mOver; }))
        return;
    mSaid = true;
    std::cerr << mLine << std::endl;
}

} // namespace core
