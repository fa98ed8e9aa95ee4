/*
 * A thread reads the pipe given to start() into a string capped at keep_ bytes, dropping the
 * oldest bytes first, while text() copies that string under the mutex. start() also makes a second
 * pipe; finish() writes a byte into it to wake the thread, which then reads only what is already
 * buffered and returns. finish() then joins the thread and closes all three descriptors, and the
 * destructor calls finish() too.
 */
#include "outputtail.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tovana {

OutputTail::OutputTail(size_t keep) : keep_(keep) {}

OutputTail::~OutputTail()
{
    finish();
}

bool OutputTail::start(int readFd)
{
    int wake[2];
    // On failure readFd is still closed, because start takes ownership of it either way; no thread
    // runs, and finish only resets the descriptors.
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(readFd);
        return false;
    }
    fd_ = readFd;
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // The thread reads fd_ and the wake descriptors, so they are assigned before it starts.
    thread_ = std::thread(&OutputTail::run, this);
    return true;
}

void OutputTail::finish()
{
    if (thread_.joinable()) {
        const char byte = 1;
        // One byte is enough, since the thread only checks whether the wake pipe is readable; the
        // write is retried when a signal interrupts it.
        while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // This runs whether or not a thread was started, and a second finish() finds every descriptor
    // at -1 and does nothing.
    for (int *fd : {&fd_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::string OutputTail::text() const
{
    std::lock_guard lock(mutex_);
    return tail_;
}

void OutputTail::run()
{
    char buffer[4096];
    bool stopping = false;
    int readsAfterStop = 0;
    for (;;) {
        // Bounds the drain after a stop to 64 reads (at most 256 KiB with the 4096-byte buffer),
        // so a writer that keeps filling the pipe cannot hold finish() forever.
        if (stopping && ++readsAfterStop > 64)
            return; // something else still writes into the pipe; stop anyway
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Once asked to stop, take only what is already in the pipe.
        const int ready = ::poll(fds, stopping ? 1 : 2, stopping ? 0 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // A zero-timeout poll that finds nothing returns 0, meaning the pipe is drained; a poll
        // error ends the thread as well.
        if (ready <= 0)
            return;
        if (!stopping && (fds[1].revents & POLLIN))
            stopping = true;
        // POLLHUP and POLLERR lead to a read too, which then returns 0 or an error and ends the
        // loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // end of output
            append(buffer, static_cast<size_t>(n));
        } else if (stopping) {
            return;
        }
    }
}

void OutputTail::append(const char *data, size_t size)
{
    std::lock_guard lock(mutex_);
    tail_.append(data, size);
    // Keeps only the newest keep_ bytes: with keep 16384, a 16000-byte tail plus 1000 new bytes
    // drops the first 616.
    if (tail_.size() > keep_)
        tail_.erase(0, tail_.size() - keep_);
}

}
