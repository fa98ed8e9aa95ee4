#pragma once

#include <QByteArray>

namespace tovana {

// A long-running program started through CommandRunner::start (the TUN
// helper). Its standard input stays open until closeInput() or its end.
class RunningProcess {
public:
    virtual ~RunningProcess() = default;

    // Whether the program started and has not ended yet.
    virtual bool isRunning() const = 0;
    // Writes to its standard input and flushes.
    virtual void write(const QByteArray &bytes) = 0;
    // Closes its standard input once everything written so far (the request's
    // standard input included) has been handed to the program; later writes
    // are dropped.
    virtual void closeInput() = 0;
    // Sends the termination signal; does not wait.
    virtual void terminate() = 0;
};

}
