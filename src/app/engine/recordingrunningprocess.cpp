/*
 * A fake running process that forwards writes, input closing and termination to the recorder's
 * callbacks; any of those callbacks may be empty.
 */
#include "engine/recordingrunningprocess.h"

namespace tovana {

RecordingRunningProcess::RecordingRunningProcess(std::function<void(const QByteArray &)> onWrite,
                                                 std::function<void()> onTerminate,
                                                 std::function<void()> onCloseInput)
    : m_onWrite(std::move(onWrite))
    , m_onTerminate(std::move(onTerminate))
    , m_onCloseInput(std::move(onCloseInput))
{
}

void RecordingRunningProcess::write(const QByteArray &bytes)
{
    // Writes after the program ended, was terminated or had its input closed are dropped without
    // calling back.
    if (isRunning() && !m_inputClosed && m_onWrite)
        m_onWrite(bytes);
}

void RecordingRunningProcess::closeInput()
{
    if (m_inputClosed)
        return;
    m_inputClosed = true;
    if (m_onCloseInput)
        m_onCloseInput();
}

void RecordingRunningProcess::terminate()
{
    // Only the first terminate() reports; later calls do nothing, as does a second closeInput().
    if (!m_running)
        return;
    m_running = false;
    if (m_onTerminate)
        m_onTerminate();
}

}
