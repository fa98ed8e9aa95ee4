#include "engine/qprocessrunningprocess.h"

#include <QTimer>

#include <chrono>

namespace tovana {

namespace {
constexpr std::chrono::milliseconds kKillGrace{3000};
}

QProcessRunningProcess::QProcessRunningProcess(const CommandRequest &request,
                                               CommandRunner::OutputHandler onStandardOutput,
                                               CommandRunner::OutputHandler onStandardError)
    : m_process(std::make_unique<QProcess>())
{
    QProcess *process = m_process.get();
    if (!request.workingDirectory.isEmpty())
        process->setWorkingDirectory(request.workingDirectory);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, onStandardOutput] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (onStandardOutput && !chunk.isEmpty())
            onStandardOutput(chunk);
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, onStandardError] {
        const QByteArray chunk = process->readAllStandardError();
        if (onStandardError && !chunk.isEmpty())
            onStandardError(chunk);
    });
    process->start(request.program, request.arguments);
    // Writes before the start completes are buffered by QProcess and sent once
    // the program runs.
    if (!request.standardInput.isEmpty())
        process->write(request.standardInput);
}

QProcessRunningProcess::~QProcessRunningProcess()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    // No blocking wait on the event loop: the program is asked to end, killed
    // if it has not after a grace period, and reaped when it is gone.
    QProcess *process = m_process.release();
    QObject::disconnect(process, &QProcess::readyReadStandardOutput, nullptr, nullptr);
    QObject::disconnect(process, &QProcess::readyReadStandardError, nullptr, nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(kKillGrace, process, [process] { process->kill(); });
    process->terminate();
}

bool QProcessRunningProcess::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

void QProcessRunningProcess::write(const QByteArray &bytes)
{
    if (!m_inputClosed)
        m_process->write(bytes);
}

void QProcessRunningProcess::closeInput()
{
    // QProcess closes the channel only after its write buffer has drained.
    m_inputClosed = true;
    m_process->closeWriteChannel();
}

void QProcessRunningProcess::terminate()
{
    if (m_process->state() != QProcess::NotRunning)
        m_process->terminate();
}

}
