#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace tovana {

// One thread that lives as long as the process and runs tasks handed to it.
// A child that must die with the application is started here: Linux delivers the
// parent-death signal when the *thread* that started it ends, and a caller's thread
// (a pool worker, say) may end long before the application does.
class LauncherThread
{
public:
    static LauncherThread &instance();

    // Runs task on the launcher thread and returns when it has finished.
    void run(const std::function<void()> &task);

private:
    LauncherThread();
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()> *task_ = nullptr;
    unsigned long long finished_ = 0;
    std::mutex callers_;
};

}
