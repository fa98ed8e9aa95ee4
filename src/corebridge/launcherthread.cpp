#include "launcherthread.h"

#include <thread>

namespace tovana {

LauncherThread &LauncherThread::instance()
{
    // Never destroyed, and its thread never joined: it must outlive every child it starts.
    static LauncherThread *launcher = new LauncherThread;
    return *launcher;
}

LauncherThread::LauncherThread()
{
    std::thread(&LauncherThread::loop, this).detach();
}

void LauncherThread::run(const std::function<void()> &task)
{
    std::lock_guard serial(callers_);
    std::unique_lock lock(mutex_);
    const unsigned long long ticket = finished_ + 1;
    task_ = &task;
    wake_.notify_one();
    done_.wait(lock, [&] { return finished_ >= ticket; });
}

void LauncherThread::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return task_ != nullptr; });
        const std::function<void()> *task = task_;
        task_ = nullptr;
        lock.unlock();
        try {
            (*task)();
        } catch (...) {
            // The tasks report through their own state; nothing may end this thread.
        }
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
}

}
