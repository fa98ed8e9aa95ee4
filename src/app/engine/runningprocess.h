#pragma once

#include <QByteArray>

namespace tovana {

// A long-running program started through CommandRunner::start (the TUN
// helper). Its standard input stays open until it ends.
class RunningProcess {
public:
    virtual ~RunningProcess() = default;

    // Whether the program started and has not ended yet.
    virtual bool isRunning() const = 0;
    // Writes to its standard input and flushes.
    virtual void write(const QByteArray &bytes) = 0;
    // Sends the termination signal; does not wait.
    virtual void terminate() = 0;
};

}
