#pragma once

#include "engine/commandrunner.h"
#include "engine/runningprocess.h"

#include <QProcess>

#include <memory>

namespace tovana {

// A long-running program behind QProcess; its outputs are handed on chunk by
// chunk as they arrive.
class QProcessRunningProcess : public RunningProcess {
public:
    QProcessRunningProcess(const CommandRequest &request, CommandRunner::OutputHandler onStandardOutput,
                           CommandRunner::OutputHandler onStandardError);
    ~QProcessRunningProcess() override;

    bool isRunning() const override;
    void write(const QByteArray &bytes) override;
    void closeInput() override;
    void terminate() override;

private:
    std::unique_ptr<QProcess> m_process;
    bool m_inputClosed = false;
};

}
