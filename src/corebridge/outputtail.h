#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace tovana {

// Drains a pipe on a thread of its own and keeps the last bytes written to it, so a
// chatty child never blocks on a full pipe and its last words can be reported.
class OutputTail
{
public:
    explicit OutputTail(size_t keep = 16 * 1024);
    ~OutputTail();
    OutputTail(const OutputTail &) = delete;
    OutputTail &operator=(const OutputTail &) = delete;

    // Takes ownership of readFd and starts draining it.
    bool start(int readFd);

    // Reads what is left without waiting, then stops the thread and closes the pipe.
    void finish();

    std::string text() const;

private:
    void run();
    void append(const char *data, size_t size);

    const size_t keep_;
    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string tail_;
};

}
