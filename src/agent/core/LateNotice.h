// A line on standard error that is written once when a wait has lasted too
// long, from a thread of its own so that it comes even while the waiting
// thread is blocked in a receive; it is dropped when the wait ends first.
#ifndef CORE_LATE_NOTICE_H
#define CORE_LATE_NOTICE_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace core {

class LateNotice
{
public:
    /** Writes @p line and a line end to standard error after @p delay unless destroyed first. */
    LateNotice(const std::string& line, std::chrono::milliseconds delay);
    /** Ends the wait: the line is not written if it is not out yet. */
    ~LateNotice();
    LateNotice(const LateNotice&) = delete;
    LateNotice& operator=(const LateNotice&) = delete;

    /** Whether the line has been written. */
    bool said() const;

private:
    void watch(std::chrono::milliseconds delay);

    const std::string mLine;
    mutable std::mutex mMutex;
    std::condition_variable mCond;
    bool mOver;
    bool mSaid;
    std::thread mThread;
};

} // namespace core

#endif
