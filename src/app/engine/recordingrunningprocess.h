#pragma once

#include "engine/runningprocess.h"

#include <functional>

namespace tovana {

// The long-running program of RecordingCommandRunner: it "runs" until
// terminated and reports writes and the termination back to the recorder.
class RecordingRunningProcess : public RunningProcess {
public:
    RecordingRunningProcess(std::function<void(const QByteArray &)> onWrite, std::function<void()> onTerminate);

    bool isRunning() const override { return m_running; }
    void write(const QByteArray &bytes) override;
    void terminate() override;

private:
    std::function<void(const QByteArray &)> m_onWrite;
    std::function<void()> m_onTerminate;
    bool m_running = true;
};

}
