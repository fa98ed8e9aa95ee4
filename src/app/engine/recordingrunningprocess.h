#pragma once

#include "engine/runningprocess.h"

#include <functional>
#include <memory>

namespace tovana {

// The long-running program of RecordingCommandRunner: it "runs" until
// terminated and reports writes, the closing of its standard input and the
// termination back to the recorder.
class RecordingRunningProcess : public RunningProcess {
public:
    RecordingRunningProcess(std::function<void(const QByteArray &)> onWrite, std::function<void()> onTerminate,
                            std::function<void()> onCloseInput = {});

    bool isRunning() const override { return m_running && !(m_ended && *m_ended); }
    void write(const QByteArray &bytes) override;
    void closeInput() override;
    void terminate() override;

    bool isInputClosed() const { return m_inputClosed; }
    // Once *ended is true, the program has ended by itself.
    void setEndedFlag(std::shared_ptr<const bool> ended) { m_ended = std::move(ended); }

private:
    std::function<void(const QByteArray &)> m_onWrite;
    std::function<void()> m_onTerminate;
    std::function<void()> m_onCloseInput;
    bool m_running = true;
    bool m_inputClosed = false;
    std::shared_ptr<const bool> m_ended;
};

}
