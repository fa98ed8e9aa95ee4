#include "engine/recordingrunningprocess.h"

namespace tovana {

RecordingRunningProcess::RecordingRunningProcess(std::function<void(const QByteArray &)> onWrite,
                                                 std::function<void()> onTerminate)
    : m_onWrite(std::move(onWrite))
    , m_onTerminate(std::move(onTerminate))
{
}

void RecordingRunningProcess::write(const QByteArray &bytes)
{
    if (m_running && m_onWrite)
        m_onWrite(bytes);
}

void RecordingRunningProcess::terminate()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_onTerminate)
        m_onTerminate();
}

}
